/*
 * Tests the text-search reader and writer of settings documents, and the small text helpers. They
 * check which element text comes back in edge cases, that text elements escape "]]>" and drop
 * U+0000, that any text round-trips without hiding the elements next to it, and that sequential
 * reading moves past each element.
 */
#include "app/values/xml_document.h"

#include <gtest/gtest.h>

#include "app/values/text_helpers.h"

namespace {

TEST(XmlDocument, ExtractElement) {
  struct Case {
    std::u16string_view document;
    std::u16string_view prefix, name;
    bool found;
    std::u16string_view text;
  };
  // Once a section is found, text outside the CDATA section is dropped, while a "]]>" before the
  // section start makes the content come back whole. The attribute case fails because only the
  // exact opening tag is searched for.
  const Case cases[] = {
      {u"<hwv:Name>Soft</hwv:Name>", u"hwv", u"Name", true, u"Soft"},
      {u"<hwv:Name><![CDATA[A&B]]></hwv:Name>", u"hwv", u"Name", true, u"A&B"},
      {u"<hwv:Name>&amp;</hwv:Name>", u"hwv", u"Name", true, u"&amp;"},
      {u"<hwv:Name> x<![CDATA[in]]>y </hwv:Name>", u"hwv", u"Name", true, u"in"},
      {u"<hwv:Name>]]><![CDATA[in]]></hwv:Name>", u"hwv", u"Name", true, u"]]><![CDATA[in]]>"},
      {u"<hwv:Name><![CDATA[open</hwv:Name>", u"hwv", u"Name", true, u"<![CDATA[open"},
      {u"<hwv:Name></hwv:Name>", u"hwv", u"Name", true, u""},
      {u"<Name>plain</Name>", u"", u"Name", true, u"plain"},
      {u"</hwv:Name><hwv:Name>x", u"hwv", u"Name", false, u""},
      {u"<hwv:Name>x", u"hwv", u"Name", false, u""},
      {u"<hwv:Name a=\"1\">x</hwv:Name>", u"hwv", u"Name", false, u""},
      {u"<hwv:Name>a</hwv:Name><hwv:Name>b</hwv:Name>", u"hwv", u"Name", true, u"a"},
  };
  for (const Case& c : cases) {
    // out starts non-empty so that the failure cases can show it is left untouched.
    std::u16string out = u"unchanged";
    EXPECT_EQ(XmlExtractElement(out, c.document, c.prefix, c.name), c.found);
    EXPECT_EQ(out, c.found ? std::u16string(c.text) : u"unchanged");
  }
}

TEST(XmlDocument, TextElementsCannotEndTheirSectionEarly) {
  std::u16string out;
  AppendTextElement(out, u"Description", u"a]]>b]]]>c");
  EXPECT_EQ(out, u"<hwv:Description><![CDATA[a]] >b]]] >c]]></hwv:Description>\r\n");
  std::u16string read;
  ASSERT_TRUE(XmlExtractElement(read, out, u"hwv", u"Description"));
  // The escape is not undone on reading, so the text comes back with "]] >".
  EXPECT_EQ(read, u"a]] >b]]] >c");
}

TEST(XmlDocument, AnyTextReadsBackAmongOtherElements) {
  const std::u16string_view texts[] = {
      u"plain",
      u"a</hwv:Name>b",
      u"<hwv:Name>inner</hwv:Name>",
      u"<hwv:VM_1937012290><rdf:Seq><rdf:_1>-1,7</rdf:_1></rdf:Seq></hwv:VM_1937012290>",
      u"<![CDATA[nested",
      u"",
  };
  for (std::u16string_view text : texts) {
    std::u16string document;
    AppendTextElement(document, u"Name", text);
    AppendTextElement(document, u"Group", text);
    AppendNumberElement(document, u"ID", 7);
    std::u16string name, group, id;
    // Each element is found even when the text before it looks like its closing tag, because tags
    // inside CDATA sections are skipped.
    ASSERT_TRUE(XmlExtractElement(name, document, u"hwv", u"Name"));
    ASSERT_TRUE(XmlExtractElement(group, document, u"hwv", u"Group"));
    ASSERT_TRUE(XmlExtractElement(id, document, u"hwv", u"ID"));
    EXPECT_EQ(name, text);
    EXPECT_EQ(group, text);
    EXPECT_EQ(id, u"7");
  }
}

TEST(XmlDocument, TextElementsLeaveOutNullCharacters) {
  std::u16string out;
  AppendTextElement(out, u"Name", std::u16string_view(u"a\0b\0", 4));
  EXPECT_EQ(out, u"<hwv:Name><![CDATA[ab]]></hwv:Name>\r\n");
  // Without its U+0000 the text holds "]]>", which must not end the section.
  out.clear();
  AppendTextElement(out, u"Name", std::u16string_view(u"a]\0]>b", 6));
  EXPECT_EQ(out, u"<hwv:Name><![CDATA[a]] >b]]></hwv:Name>\r\n");
  std::u16string read;
  ASSERT_TRUE(XmlExtractElement(read, out, u"hwv", u"Name"));
  EXPECT_EQ(read, u"a]] >b");
}

TEST(XmlDocument, ElementsInSequence) {
  const std::u16string document = u"<a>1</a><b><![CDATA[<a>no</a>]]></b><a>2</a><a>3";
  std::u16string text;
  size_t position = 0;
  ASSERT_TRUE(XmlExtractNextElement(text, document, u"", u"a", position));
  EXPECT_EQ(text, u"1");
  // The <a> inside the CDATA section of <b> is skipped, so the second call returns 2.
  ASSERT_TRUE(XmlExtractNextElement(text, document, u"", u"a", position));
  EXPECT_EQ(text, u"2");
  // position now points just past the "</a>" after 2, at the last four characters "<a>3".
  EXPECT_EQ(position, document.size() - 4);
  // That last element has no closing tag, so the call fails and text keeps its previous content.
  EXPECT_FALSE(XmlExtractNextElement(text, document, u"", u"a", position));
  EXPECT_EQ(text, u"2");
}

TEST(TextHelpers, NumbersJoinsAndSuffixes) {
  struct Case {
    int64_t value;
    int width;
    std::u16string_view expected;
  };
  // As with printf padding, -42 at width 5 gives "-0042" with the sign counted in the width, and a
  // width below the digit count does not cut any digits.
  const Case cases[] = {{42, 0, u"42"},  {-42, 0, u"-42"}, {42, 5, u"00042"},
                        {-42, 5, u"-0042"}, {12345, 3, u"12345"}, {0, 0, u"0"}};
  for (const Case& c : cases) {
    std::u16string text = u"#";
    AppendNumber(text, c.value, c.width);
    EXPECT_EQ(text, u"#" + std::u16string(c.expected));
  }
  // Joining adds no separator.
  EXPECT_EQ(ConcatString(u"Velourette 3", u"PluginUsersGuide.pdf"), u"Velourette 3PluginUsersGuide.pdf");
  EXPECT_TRUE(WStringEndsWith(u"a/LastUsed.xml", u"LastUsed.xml"));
  EXPECT_TRUE(WStringEndsWith(u"abc", u""));
  // The comparison is case-sensitive, and a suffix longer than the text never matches.
  EXPECT_FALSE(WStringEndsWith(u"lastused.xml", u"LastUsed.xml"));
  EXPECT_FALSE(WStringEndsWith(u"xml", u".xml"));
}

}  // namespace
