/*
 * Checks whether standard error is a terminal, and writes text there, flushed at once.
 */
#include "platform/os/terminal.h"

#include <unistd.h>

#include <cstdio>

namespace vl::os {

bool IsStandardErrorTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void WriteStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace vl::os
