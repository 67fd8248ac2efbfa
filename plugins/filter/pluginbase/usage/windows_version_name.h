// The name of the operating system's version as the usage reports of the hardware give it: derived from the file
// version of the system's kernel library, in the service's own vocabulary ("Windows 10", "Windows 8.1", ...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the version data of the kernel library held: nothing when its size or data could not be had; otherwise the
// most significant file-version word (major in the high half, minor in the low half), 0 when the data carried no
// fixed version information.
std::u16string WindowsVersionNameFromFileVersion(std::optional<uint32_t> fileVersionMostSignificant);

// The name for the running system: its own name where it gives one (this is not Windows), else the name above for
// unreadable version data.
std::u16string GetWindowsVersionName();
