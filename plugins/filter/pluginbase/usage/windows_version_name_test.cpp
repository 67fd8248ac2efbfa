/*
 * Tests WindowsVersionNameFromFileVersion on a table of file-version words, and checks that
 * GetWindowsVersionName gives the name the running system reports.
 */
#include "usage/windows_version_name.h"

#include <gtest/gtest.h>

#include "platform/os/system_name.h"
#include "platform/text/utf.h"

namespace {

TEST(WindowsVersionName, NamesFollowTheKernelFileVersion) {
  struct Case {
    std::optional<uint32_t> version;
    std::u16string_view name;
  };
  // A word of 0 is read as 6.1, which gives Windows 7. Majors above 10 print as major.minor from
  // the two 16-bit halves, so 0xFFFFFFFF gives 65535.65535. Major 10 with any minor is Windows 10.
  // Major 6 with minors outside 1..3, and majors other than 6 and 10 up to 10, give the bare
  // "Windows".
  const Case cases[] = {
      {std::nullopt, u"Windows 7"},       {0, u"Windows 7"},           {0x000A0000, u"Windows 10"},
      {0x000A0005, u"Windows 10"},        {0x00060003, u"Windows 8.1"}, {0x00060002, u"Windows 8"},
      {0x00060001, u"Windows 7"},         {0x00060004, u"Windows"},     {0x00060000, u"Windows"},
      {0x00050001, u"Windows"},           {0x00090000, u"Windows"},     {0x000B0002, u"Windows 11.2"},
      {0x000C0000, u"Windows 12.0"},      {0xFFFFFFFF, u"Windows 65535.65535"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowsVersionNameFromFileVersion(c.version), c.name) << (c.version ? *c.version : 0xDEAD);
}

TEST(WindowsVersionName, TheRunningSystemIsNamedByItself) {
  // The system's UTF-8 name is converted to UTF-16 here the same way the function converts it.
  EXPECT_EQ(GetWindowsVersionName(), vl::text::Utf8ToUtf16(vl::os::SystemName()));
}

}  // namespace
