/*
 * Checks T7 and T8 as data. Every index below kT7Count and kT8Count holds a non-null pointer, some
 * indices share one pointer, and chosen entries keep their exact characters: an empty text,
 * newlines, carriage returns, quotes, and leading or trailing spaces.
 */
#include "controls/text_tables.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(TextTables, EveryEntryIsPresent) {
  for (int i = 0; i < kT7Count; ++i) ASSERT_NE(T7[i], nullptr) << "T7 " << i;
  for (int i = 0; i < kT8Count; ++i) ASSERT_NE(T8[i], nullptr) << "T8 " << i;
  // An empty entry still counts as present: it is a non-null pointer to an empty text.
  EXPECT_EQ(std::u16string_view(T7[37]), u"");
  EXPECT_EQ(std::u16string_view(T8[142]), u"Plugin:");
  EXPECT_EQ(std::u16string_view(T7[252]), u"Enhancements to achieve more of a typical low key look");
}

TEST(TextTables, SharedEntriesAreOneTextObject) {
  // Pointer equality, not text equality: both indices hold the same string object, even across the
  // two tables.
  EXPECT_EQ(T7[14], T7[91]);
  EXPECT_EQ(T7[113], T8[105]);
  EXPECT_EQ(std::u16string_view(T7[14]), u"Best Fit");
  EXPECT_EQ(std::u16string_view(T8[105]), u"Check for Updates");
}

TEST(TextTables, TextsKeepTheirControlCharactersQuotesAndSpaces) {
  struct Case {
    const char16_t* entry;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {T7[31], u"Same\nLayer"},
      {T7[32], u"New\nLayer"},
      {T7[33], u"Output\nMask"},
      {T7[110], u"%s\r\nPlease re-start the Hushweave filter."},
      {T7[111], u" Beta "},
      {T7[129], u"Copyright (c) Quillmoren.\rAll rights reserved."},
      {T7[107], u" from "},
      {T7[215], u"Auto-switch to \"Expand Mask Color\""},
      {T7[216], u"Center-Weighted \"Auto Mask\""},
      {T8[84], u"Changes to \"Performance\" parameters will take effect next time you start the filter."},
      {T8[90], u"Portrait Size "},
      {T8[94], u"Document"},
  };
  for (const Case& c : cases) EXPECT_EQ(std::u16string_view(c.entry), c.expected);
}

}  // namespace
