/*
 * Checks ParseDecimalPrefix against a table of expected values and characters consumed, and the
 * formatters at zero, a negative, INT64_MIN and UINT64_MAX.
 */
#include "platform/text/decimal.h"

#include <gtest/gtest.h>

namespace vl::text {
namespace {

TEST(Decimal, ParsesLikeTheCLibraryButSaturatesTo32Bits) {
  struct Case {
    std::u16string text;
    int32_t value;
    size_t consumed;
  };
  // consumed counts skipped white space and the sign: "  \t-17xyz" reads 6 characters. A lone sign
  // reads nothing. "2147483648" saturates but still consumes all 10 digits. -2147483647 - 1 spells
  // INT32_MIN, since 2147483648 does not fit an int literal.
  const Case cases[] = {
      {u"42", 42, 2},
      {u"  \t-17xyz", -17, 6},
      {u"+8", 8, 2},
      {u"", 0, 0},
      {u"abc", 0, 0},
      {u"-", 0, 0},
      {u"2147483647", 2147483647, 10},
      {u"2147483648", 2147483647, 10},
      {u"-2147483648", -2147483647 - 1, 11},
      {u"-99999999999999999999", -2147483647 - 1, 21},
      {u"007", 7, 3},
  };
  for (const Case& c : cases) {
    DecimalParse parse = ParseDecimalPrefix(c.text);
    EXPECT_EQ(parse.value, c.value);
    EXPECT_EQ(parse.consumed, c.consumed);
  }
}

TEST(Decimal, FormatsFullRange) {
  EXPECT_EQ(FormatInteger(0), u"0");
  EXPECT_EQ(FormatInteger(-123), u"-123");
  EXPECT_EQ(FormatInteger(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(FormatUnsigned(UINT64_MAX), u"18446744073709551615");
}

}  // namespace
}  // namespace vl::text
