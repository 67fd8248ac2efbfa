#include "usage/windows_version_name.h"

#include "platform/text/decimal.h"

std::u16string WindowsVersionNameFromFileVersion(std::optional<uint32_t> fileVersionMostSignificant) {
  if (!fileVersionMostSignificant) return u"Windows 7";
  uint32_t major = *fileVersionMostSignificant >> 16;
  uint32_t minor = *fileVersionMostSignificant & 0xFFFF;
  if (*fileVersionMostSignificant == 0) {
    major = 6;
    minor = 1;
  }
  if (major > 10) return u"Windows " + vl::text::FormatUnsigned(major) + u"." + vl::text::FormatUnsigned(minor);
  if (major == 10) return u"Windows 10";
  if (major == 6) {
    if (minor == 3) return u"Windows 8.1";
    if (minor == 2) return u"Windows 8";
    if (minor == 1) return u"Windows 7";
  }
  return u"Windows";
}

std::u16string GetWindowsVersionName() {
  // This platform has no kernel32 whose version could be read: the name is the one for unreadable version data.
  return WindowsVersionNameFromFileVersion(std::nullopt);
}
