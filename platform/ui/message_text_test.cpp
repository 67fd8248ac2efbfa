#include "platform/ui/message_text.h"

#include <gtest/gtest.h>

#include "platform/text/utf.h"

namespace vl::ui {
namespace {

TEST(MessageText, LongLinesBreakAtSpacesAndOverlongWordsAreCut) {
  const struct {
    std::u16string text;
    size_t columns;
    std::u16string wrapped;
  } cases[] = {
      {u"short", 10, u"short"},
      {u"one two three four", 9, u"one two\nthree\nfour"},
      {u"one two three", 7, u"one two\nthree"},
      // The text's own breaks stay, and each of its lines is wrapped alone.
      {u"a b c\n\nd e f", 3, u"a b\nc\n\nd e\nf"},
      // A path longer than a line is cut where the line ends.
      {u"see /a/very/long/path now", 8, u"see\n/a/very/\nlong/pat\nh now"},
      // Never between the two halves of a character.
      {u"abc\U0001F600def", 4, u"abc\n\U0001F600de\nf"},
      {u"", 5, u""},
      {u"any length", 0, u"any length"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapMessageLines(c.text, c.columns), c.wrapped) << vl::text::Utf16ToUtf8(c.text);
  }
}

}  // namespace
}  // namespace vl::ui
