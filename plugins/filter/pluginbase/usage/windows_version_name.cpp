#include "usage/windows_version_name.h"

#include "platform/os/system_name.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"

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
  // There is no kernel32 here whose version could be read; naming this system "Windows 7" would report a machine that
  // does not exist, so the report carries the system's own name, and the name for unreadable version data only when
  // the system gives none.
  std::u16string name = vl::text::Utf8ToUtf16(vl::os::SystemName());
  return name.empty() ? WindowsVersionNameFromFileVersion(std::nullopt) : name;
}
