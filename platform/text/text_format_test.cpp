#include "platform/text/text_format.h"

#include <gtest/gtest.h>

namespace vl::text {
namespace {

TEST(TextFormat, FormatsEachConversion) {
  const std::u16string name = u"Soft \u00e9";
  EXPECT_EQ(Printf(u"%d of %s", 3, name), u"3 of Soft \u00e9");
  EXPECT_EQ(Printf(u"[%5d|%-4d|%05d]", 42, 7, -3), u"[   42|7   |-0003]");
  EXPECT_EQ(Printf(u"%x %X %o %u", 255u, 255, 8, 4000000000u), u"ff FF 10 4000000000");
  EXPECT_EQ(Printf(u"%.2f %e", 3.14159, 1000.0), u"3.14 1.000000e+03");
  EXPECT_EQ(Printf(u"%c%c", u'\u00e9', u'x'), u"\u00e9x");
  EXPECT_EQ(Printf(u"%6.3s|%-3s|", u"abcdef", u"a"), u"   abc|a  |");
  EXPECT_EQ(Printf(u"100%% %ld %lld", 5L, -6LL), u"100% 5 -6");
}

TEST(TextFormat, MissingArgumentsAndTruncatedSpecsPrintNothing) {
  EXPECT_EQ(Printf(u"a%db%sc"), u"abc");
  EXPECT_EQ(Printf(u"tail %", 1), u"tail ");
  EXPECT_EQ(Printf(u"%08.3f", -1.5), u"-001.500");
}

}  // namespace
}  // namespace vl::text
