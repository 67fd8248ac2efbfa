/*
 * Checks Printf against expected wide strings: each conversion with its flags, width and
 * precision, conversions with no argument and a truncated conversion printing nothing, and doubles
 * given to integer conversions being truncated, held to the 64-bit ranges or written as nan and
 * inf.
 */
#include "platform/text/text_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace vl::text {
namespace {

TEST(TextFormat, FormatsEachConversion) {
  const std::u16string name = u"Soft \u00e9";
  EXPECT_EQ(Printf(u"%d of %s", 3, name), u"3 of Soft \u00e9");
  // Under %05d, -3 gets its zeros after the sign, and the width of 5 counts the sign.
  EXPECT_EQ(Printf(u"[%5d|%-4d|%05d]", 42, 7, -3), u"[   42|7   |-0003]");
  EXPECT_EQ(Printf(u"%x %X %o %u", 255u, 255, 8, 4000000000u), u"ff FF 10 4000000000");
  EXPECT_EQ(Printf(u"%.2f %e", 3.14159, 1000.0), u"3.14 1.000000e+03");
  EXPECT_EQ(Printf(u"%c%c", u'\u00e9', u'x'), u"\u00e9x");
  EXPECT_EQ(Printf(u"%6.3s|%-3s|", u"abcdef", u"a"), u"   abc|a  |");
  // The l and ll modifiers are accepted and change nothing.
  EXPECT_EQ(Printf(u"100%% %ld %lld", 5L, -6LL), u"100% 5 -6");
}

TEST(TextFormat, MissingArgumentsAndTruncatedSpecsPrintNothing) {
  // With no arguments, both conversions print nothing and the literal text is kept.
  EXPECT_EQ(Printf(u"a%db%sc"), u"abc");
  EXPECT_EQ(Printf(u"tail %", 1), u"tail ");
  EXPECT_EQ(Printf(u"%08.3f", -1.5), u"-001.500");
}

TEST(TextFormat, DoublesForIntegerConversionsAreTruncatedAndHeldToTheirRange) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // 18446744073709549568.0 is the largest double below 2^64 and prints exactly, 2^64 itself
  // saturates to all ones, and negatives under %u and %o give 0.
  const struct {
    const char16_t* format;
    double value;
    const char16_t* expected;
  } cases[] = {
      {u"%d", 2.9, u"2"},
      {u"%d", -2.9, u"-2"},
      {u"%i", 1e300, u"9223372036854775807"},
      {u"%d", -1e300, u"-9223372036854775808"},
      {u"%d", 9223372036854775808.0, u"9223372036854775807"},
      {u"%d", -9223372036854775808.0, u"-9223372036854775808"},
      {u"%u", 1e300, u"18446744073709551615"},
      {u"%u", 18446744073709549568.0, u"18446744073709549568"},
      {u"%x", 18446744073709551616.0, u"ffffffffffffffff"},
      {u"%u", -0.5, u"0"},
      {u"%o", -1e300, u"0"},
      {u"%d", nan, u"nan"},
      {u"%d", inf, u"inf"},
      {u"%i", -inf, u"-inf"},
      {u"%x", nan, u"nan"},
      {u"%X", inf, u"inf"},
      {u"%u", -inf, u"-inf"},
      {u"%o", inf, u"inf"},
      {u"%.3d", -inf, u"-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printf(c.format, c.value), c.expected) << "value " << c.value;
  }
  // The width and the '-' flag still apply to the nan and inf text.
  EXPECT_EQ(Printf(u"[%6d|%-5u]", inf, -inf), u"[   inf|-inf ]");
}

}  // namespace
}  // namespace vl::text
