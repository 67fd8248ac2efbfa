// Opening a web address or a document with the desktop's default program: xdg-open started directly with an
// argument vector (never through a shell), so nothing in the address or the path can become a command. Only
// http and https addresses without spaces or control characters are opened, and only documents that are
// existing regular files (passed as an absolute path, so that no path reads as an option).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vl::ui {

bool OpenUrl(std::string_view url);
bool OpenDocument(const std::string& path);

// Whether OpenUrl would accept the address.
bool IsOpenableUrl(std::string_view url);

// For tests: run this program instead of xdg-open (empty restores it). The program gets the same argument.
void SetOpenerProgramForTesting(std::string program);

}  // namespace vl::ui
