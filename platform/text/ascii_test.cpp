/*
 * Checks that only A..Z and a..z change case (É stays as it is and does not equal é), that
 * ordering and suffix tests ignore ASCII case, and that trimming strips ASCII white space from the
 * chosen ends.
 */
#include "platform/text/ascii.h"

#include <gtest/gtest.h>

namespace vl::text {
namespace {

TEST(Ascii, FoldsOnlyLatinLetters) {
  EXPECT_EQ(AsciiLower(u"AbC-\u00C9Z"), u"abc-\u00C9z");
  EXPECT_EQ(AsciiUpper(u"abc\u00e9"), u"ABC\u00e9");
  EXPECT_TRUE(EqualsIgnoreAsciiCase(u"Preset.HWV", u"preset.hwv"));
  EXPECT_FALSE(EqualsIgnoreAsciiCase(u"\u00C9", u"\u00E9"));
  EXPECT_LT(CompareIgnoreAsciiCase(u"abc", u"ABD"), 0);
  EXPECT_GT(CompareIgnoreAsciiCase(u"abcd", u"ABC"), 0);
  EXPECT_TRUE(EndsWithIgnoreAsciiCase(u"Soft12.HwV", u".hwv"));
  // A suffix longer than the text gives false.
  EXPECT_FALSE(EndsWithIgnoreAsciiCase(u"hwv", u".hwv"));
}

TEST(Ascii, Trims) {
  EXPECT_EQ(Trim(u" \t\r\n x y \n"), u"x y");
  EXPECT_EQ(Trim(u"   "), u"");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
}

}  // namespace
}  // namespace vl::text
