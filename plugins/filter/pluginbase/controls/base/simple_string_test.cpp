/*
 * Checks the string through its public methods only: text assembly, numbers at the int extremes,
 * the 128-then-1024 growth, and null and empty input.
 */
#include "controls/base/simple_string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// GetBuffer makes the buffer when there is none, so reading a fresh string's text changes its
// capacity.
std::u16string TextOf(CSimpleString& text) { return text.GetBuffer(); }

TEST(SimpleString, AppendsTextAndNumbers) {
  CSimpleString version(u"x");
  version.AppendNumber(3);
  version.Append(u".");
  version.AppendNumber(5);
  version.Append(u".");
  version.AppendNumber(7);
  EXPECT_EQ(TextOf(version), u"x3.5.7");

  CSimpleString extremes;
  extremes.AppendNumber(INT_MIN);
  extremes.Append(u" ");
  extremes.AppendNumber(-42);
  EXPECT_EQ(TextOf(extremes), u"-2147483648 -42");
}

TEST(SimpleString, GrowsIn1024StepsKeepingItsText) {
  const std::u16string hundred(100, u'a'), twoHundred(200, u'b');
  CSimpleString text(hundred.c_str());
  EXPECT_EQ(text.GetCapacity(), 128);
  text.Append(twoHundred.c_str());
  EXPECT_EQ(TextOf(text), hundred + twoHundred);
  // 100 + 200 characters plus the terminator need 301, and 128 + 1024 is the first step that fits.
  EXPECT_EQ(text.GetCapacity(), 1152);
  text.Reserve(1153);
  EXPECT_EQ(text.GetCapacity(), 2176);
  // A request below the capacity leaves both the capacity and the text as they are.
  text.Reserve(100);
  EXPECT_EQ(text.GetCapacity(), 2176);
  EXPECT_EQ(TextOf(text), hundred + twoHundred);
}

TEST(SimpleString, EmptyAndNullTexts) {
  CSimpleString fresh;
  // A default-built string has no buffer until its text is read.
  EXPECT_EQ(fresh.GetCapacity(), 0);
  EXPECT_EQ(TextOf(fresh), u"");
  EXPECT_EQ(fresh.GetCapacity(), 128);

  CSimpleString text(u"keep");
  text.Append(nullptr);
  text.Append(u"");
  EXPECT_EQ(TextOf(text), u"keep");
  text.Set(nullptr);
  EXPECT_EQ(TextOf(text), u"");
  text.Set(u"again");
  text.Set(u"");
  EXPECT_EQ(TextOf(text), u"");
}

}  // namespace
