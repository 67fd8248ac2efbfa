// The program's standard error as a terminal: a run without a window on a server shows its progress there, but
// only when a person watches it, not when it goes to a log file.
#pragma once

#include <string_view>

namespace vl::os {

bool IsStandardErrorTerminal();
// Writes the UTF-8 text to standard error as it stands and flushes it.
void WriteStandardError(std::string_view text);

}  // namespace vl::os
