#include "platform/text/utf.h"

#include <gtest/gtest.h>

namespace vl::text {
namespace {

TEST(Utf, RoundTripsAllPlanes) {
  const std::u16string text = u"Ab\u00e9\u20ac\U0001F600z";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(u"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(Utf, MalformedInputBecomesReplacement) {
  struct Case {
    std::string utf8;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a\xFFz", u"a\uFFFDz"},             // invalid lead byte
      {"a\xC3", u"a\uFFFD"},               // truncated sequence
      {"\xC0\xAF", u"\uFFFD"},             // overlong slash
      {"\xED\xA0\x80", u"\uFFFD"},         // encoded surrogate
      {"\xC3(", u"\uFFFD("},               // bad continuation keeps the next byte
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// A name that is not UTF-8 must not turn into the name of another file ("caf\xE9" into "caf\uFFFD").
TEST(Utf, BytesThatAreNotUtf8StayApartFromEveryUtf8Text) {
  EXPECT_EQ(BytesToUtf16("caf\xE9.png"), u"caf\xDCE9.png");
  EXPECT_EQ(BytesToUtf16("\xC3("), u"\xDCC3(");
  EXPECT_EQ(BytesToUtf16("\xC0\xAF"), u"\xDCC0\xDCAF");
  EXPECT_EQ(BytesToUtf16("caf\xEF\xBF\xBD \xC3\xA9"), u"caf\uFFFD \u00E9");
  EXPECT_TRUE(HasUnpairedSurrogate(BytesToUtf16("caf\xE9.png")));
  EXPECT_FALSE(HasUnpairedSurrogate(BytesToUtf16("caf\xEF\xBF\xBD\xF0\x9F\x98\x80")));
  EXPECT_TRUE(HasUnpairedSurrogate(u"\xD83D"));
  EXPECT_TRUE(HasUnpairedSurrogate(u"\xDE00\xD83D"));
}

}  // namespace
}  // namespace vl::text
