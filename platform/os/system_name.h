// The operating system's own name for the usage report of the hardware ("Debian GNU/Linux 12 (bookworm)").
#pragma once

#include <string>
#include <string_view>

namespace vl::os {

// PRETTY_NAME of an os-release text, unquoted and unescaped; NAME and VERSION joined by a space when it has no
// PRETTY_NAME; empty when it has neither.
std::string PrettyNameFromOsRelease(std::string_view osRelease);

// The running system's name from /etc/os-release (or /usr/lib/os-release), else the kernel's name and release
// ("Linux 6.1.0"); UTF-8.
std::string SystemName();

}  // namespace vl::os
