/*
 * Tests CValueSerializer and the list methods built on it against hand-written documents. They
 * cover one sequence item per index on write, clamping on read, which element wins when several
 * are present, odd sequence items, elements hidden inside CDATA text, long and stored sequences,
 * the XML-key fallback and the group mask. The helpers build definitions, run the serializer on a
 * fresh copy of a definition's data, and wrap items in the VM_ element.
 */
#include "app/values/value_serializer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/values/sdk_value_list.h"
#include "app/values/xml_document.h"
#include "platform/text/utf.h"

namespace {

// Builds a definition with the given range, default and XML key, and false as the last argument.
// Values read with it keep only the common index, unlike the definitions built with true further
// down.
CSDKValue Definition(FourCharCode code, int32_t min, int32_t max, int32_t defaultValue, std::u16string_view key = u"") {
  return CSDKValue(code, u"n", u"n", u"n", min, max, defaultValue, 1, 100, 0, 2, 2, -1, key, false);
}

std::u16string Write(const CSDKValueData& value) {
  CValueSerializer serializer;
  serializer.SetValueData(const_cast<CSDKValueData*>(&value));
  std::u16string out;
  // Write is expected to succeed for every value passed here, including one with an empty map.
  EXPECT_TRUE(serializer.Write(out));
  return out;
}

// Reads a document into a fresh copy of the definition's value and returns it.
CSDKValueData Read(const CSDKValue& definition, const std::u16string& document, bool* read = nullptr) {
  // Starts from the definition's own value data, as CSDKValueDataList::ReadXml does, so whatever
  // the document lacks keeps the definition's state and the definition itself is left untouched.
  CSDKValueData value(static_cast<const CSDKValueData&>(definition));
  CValueSerializer serializer;
  serializer.SetValueData(&value);
  serializer.SetDefinition(&definition);
  const bool result = serializer.Read(document);
  if (read) *read = result;
  return value;
}

std::u16string Sequence(FourCharCode code, std::u16string_view items) {
  std::u16string number;
  // The document number is widened digit by digit, giving the same decimal name that the
  // serializer writes.
  for (char c : std::to_string(FourCCDocumentNumber(code))) number.push_back(static_cast<char16_t>(c));
  return u"<hwv:VM_" + number + u"><rdf:Seq>" + std::u16string(items) + u"</rdf:Seq></hwv:VM_" + number + u">";
}

TEST(ValueSerializer, WritesOneSequenceItemPerIndex) {
  EXPECT_EQ(Write(CSDKValueData(FourCC("prBl"), 50)),
            u"<hwv:VM_1886536300>\r\n<rdf:Seq>\r\n<rdf:_1>-1,50</rdf:_1>\r\n</rdf:Seq>\r\n</hwv:VM_1886536300>\r\n");
  CSDKValueData indexed(FourCC("prBl"), 1);
  // Indices set out of order are still written in ascending order, -1 first, and the items are
  // numbered again from _1.
  indexed.SetValueAt(3, -3);
  indexed.SetValueAt(0, 2);
  EXPECT_EQ(Write(indexed),
            u"<hwv:VM_1886536300>\r\n<rdf:Seq>\r\n<rdf:_1>-1,1</rdf:_1>\r\n<rdf:_2>0,2</rdf:_2>\r\n"
            u"<rdf:_3>3,-3</rdf:_3>\r\n</rdf:Seq>\r\n</hwv:VM_1886536300>\r\n");
  CSDKValueData empty(FourCC("prBl"), 0);
  empty.ValueMapRef().clear();
  EXPECT_EQ(Write(empty), u"");
  CValueSerializer withoutValue;
  std::u16string out;
  EXPECT_FALSE(withoutValue.Write(out));
}

TEST(ValueSerializer, ReadsSingleValuesClampedToTheRange) {
  struct Case {
    int32_t min, max;
    std::u16string_view text;
    int32_t expected;
  };
  // " 42abc" shows the number parser skipping leading space and stopping at trailing text. "abc"
  // reads as 0 and still counts as read, because the element was found.
  const Case cases[] = {
      {0, 100, u"150", 100},   {0, 100, u"-5", 0},         {0, -1, u"77", 0},  // the minimum wins an empty range
      {0, 100, u" 42abc", 42}, {0, 100, u"abc", 0},        {-20, 20, u"+7", 7},
      {0, 100, u"99999999999999", 100},  // saturates before clamping
  };
  for (const Case& c : cases) {
    const CSDKValue definition = Definition(FourCC("stvB"), c.min, c.max, 3);
    bool read = false;
    const CSDKValueData value =
        Read(definition, u"<hwv:V_1937012290>" + std::u16string(c.text) + u"</hwv:V_1937012290>", &read);
    EXPECT_TRUE(read);
    EXPECT_EQ(value.GetValue(), c.expected) << std::string(c.text.begin(), c.text.end());
  }
}

TEST(ValueSerializer, SequenceItemsOverrideTheSingleValue) {
  const CSDKValue definition = Definition(FourCC("stvB"), 0, 100, 3);
  const std::u16string document =
      u"<hwv:V_1937012290>30</hwv:V_1937012290>" + Sequence(FourCC("stvB"), u"<rdf:_1>-1,40</rdf:_1>");
  // The single element is read first, and the sequence item for -1 then replaces its 30.
  EXPECT_EQ(Read(definition, document).GetValue(), 40);
}

TEST(ValueSerializer, TheSavedCommonValueWinsOverLaterIndices) {
  // Every item also sets the common value; the one written for index -1 is what was saved as common value.
  const CSDKValue definition = Definition(FourCC("stvB"), 0, 100, 3);
  const CSDKValueData value =
      Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>-1,40</rdf:_1><rdf:_2>0,50</rdf:_2><rdf:_3>3,60</rdf:_3>"));
  // The items for 0 and 3 are dropped afterwards because this definition lacks the per-index flag.
  EXPECT_EQ(value.GetValueMap(), (CSDKValueData::ValueMap{{-1, 40}}));
  // Without an item for -1 the last item read stays the common value.
  EXPECT_EQ(Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>0,50</rdf:_1><rdf:_2>3,60</rdf:_2>")).GetValue(), 60);
}

TEST(ValueSerializer, PerIndexDefinitionsKeepEveryIndex) {
  CSDKValue definition = Definition(FourCC("stvB"), 0, 100, 3);
  definition.SetPerIndexFlag(true);
  const CSDKValueData value =
      Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>-1,40</rdf:_1><rdf:_2>2,150</rdf:_2>"));
  // Index 2 keeps its own entry, clamped from 150 to 100, and the current index is left at -1.
  EXPECT_EQ(value.GetValueMap(), (CSDKValueData::ValueMap{{-1, 40}, {2, 100}}));
  EXPECT_EQ(value.GetIndex(), -1);
}

TEST(ValueSerializer, ItemQuirks) {
  const CSDKValue definition = Definition(FourCC("stvB"), 0, 100, 3);
  // An item without a comma is skipped; a missing number ends the sequence.
  EXPECT_EQ(Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>-1,10</rdf:_1><rdf:_2>oops</rdf:_2>"
                                                       u"<rdf:_3>-1,30</rdf:_3>"))
                .GetValue(),
            30);
  EXPECT_EQ(Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>-1,10</rdf:_1><rdf:_3>-1,30</rdf:_3>")).GetValue(), 10);
  bool read = true;
  // With no usable item, the value keeps the definition's default of 3 and Read reports false.
  EXPECT_EQ(Read(definition, Sequence(FourCC("stvB"), u"<rdf:_1>no comma</rdf:_1>"), &read).GetValue(), 3);
  EXPECT_FALSE(read);
  // The first occurrence wins; other text, another root or a byte-order mark around the element do no harm.
  EXPECT_EQ(Read(definition, u"\uFEFF<root>junk<hwv:V_1937012290>7</hwv:V_1937012290>"
                             u"<hwv:V_1937012290>8</hwv:V_1937012290></root>")
                .GetValue(),
            7);
}

TEST(ValueSerializer, ElementsInsideATextAreNotValues) {
  const CSDKValue definition = Definition(FourCC("stvB"), 0, 100, 3);
  std::u16string document;
  // The text element wraps both value elements in a CDATA section, so they count as text and Read
  // finds neither.
  AppendTextElement(document, u"Description",
                    Sequence(FourCC("stvB"), u"<rdf:_1>-1,77</rdf:_1>") + u"<hwv:V_1937012290>66</hwv:V_1937012290>");
  bool read = true;
  EXPECT_EQ(Read(definition, document, &read).GetValue(), 3);
  EXPECT_FALSE(read);
  document += Sequence(FourCC("stvB"), u"<rdf:_1>-1,12</rdf:_1>");
  EXPECT_EQ(Read(definition, document).GetValue(), 12);
}

TEST(ValueSerializer, LongSequencesReadEveryItem) {
  const CSDKValue definition = CSDKValue(FourCC("stvB"), u"n", u"n", u"n", 0, 1'000'000, 0, 1, 100, 0, 2, 2, -1, u"",
                                         true);
  std::u16string items;
  constexpr int kItems = 50'000;
  // Item i stores the value i at index i; together with the common entry already in the copy, this
  // gives kItems + 1 entries. Read looks for each item from the position after the one before, so
  // the text is passed over once.
  for (int i = 1; i <= kItems; ++i) {
    const std::u16string number = vl::text::Utf8ToUtf16(std::to_string(i));
    items += u"<rdf:_" + number + u">" + number + u"," + number + u"</rdf:_" + number + u">";
  }
  const CSDKValueData value = Read(definition, Sequence(FourCC("stvB"), items));
  EXPECT_EQ(value.GetValueMap().size(), static_cast<size_t>(kItems) + 1);
  EXPECT_EQ(value.GetValueAt(kItems), kItems);
}

TEST(ValueSerializer, RegressionDocumentsReadEveryItemAndWriteBackEqual) {
  const CSDKValue definition = CSDKValue(FourCC("stvB"), u"n", u"n", u"n", 0, 100, 3, 1, 100, 0, 2, 2, -1, u"", true);
  const auto path = std::filesystem::path(std::getenv("VL_TESTDATA")) / "regressions" / "value_serializer" /
                    "long_sequence.xml";
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::u16string document;
  // The file is read as UTF-16 little-endian: each pair of bytes becomes one character, low byte
  // first, and a trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    document.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8));
  bool read = false;
  const CSDKValueData value = Read(definition, document, &read);
  ASSERT_TRUE(read);
  EXPECT_EQ(value.GetValueMap().size(), 10001u);
  EXPECT_EQ(value.GetValue(), 5);
  EXPECT_EQ(value.GetValueAt(1), 1);
  EXPECT_EQ(value.GetValueAt(5050), 50);
  EXPECT_EQ(value.GetValueAt(9999), 99);
  EXPECT_EQ(value.GetValueAt(10000), 0);
  // Writing the value that was read and reading it back must give an equal value, every index
  // included.
  EXPECT_TRUE(Read(definition, Write(value)).Equals(value));
}

TEST(ValueSerializer, TheXmlKeyIsOnlyAFallback) {
  const CSDKValue keyed = Definition(FourCC("stnP"), 0, 100, 3, u"Portrait Size");
  EXPECT_EQ(Read(keyed, u"<hwv:Portrait Size>12</hwv:Portrait Size>").GetValue(), 12);
  // When both elements are present, the V_ element for the code wins over the keyed one, even
  // though it comes later in the text.
  EXPECT_EQ(Read(keyed, u"<hwv:Portrait Size>12</hwv:Portrait Size><hwv:V_1937010256>9</hwv:V_1937010256>").GetValue(),
            9);
  bool read = true;
  // A definition without a key ignores the keyed element, so nothing is read and the default
  // stays.
  EXPECT_EQ(Read(Definition(FourCC("stnP"), 0, 100, 3), u"<hwv:Portrait Size>12</hwv:Portrait Size>", &read).GetValue(),
            3);
  EXPECT_FALSE(read);
}

TEST(ValueSerializer, ListWriteFollowsTheGroupMask) {
  CSDKValueList definitions;
  definitions.Append(Definition(FourCC("stvB"), 0, 40, 20));
  definitions.Append(Definition(FourCC("pdOu"), 0, 2, 0));
  // These flags put the second definition outside kGroupPresets but inside kGroupLastUsed, as the
  // expectations below show.
  definitions.Items()[1].SetFlags(0xD90000);
  CSDKValueDataList values;
  values.AssignFromValues(definitions);
  // undf has no definition, so no mask can leave it out.
  values.Append(CSDKValueData(FourCC("undf"), 1));
  auto codesWritten = [&](int32_t mask) {
    std::u16string out;
    EXPECT_TRUE(values.WriteXml(out, &definitions, mask));
    std::vector<bool> written;
    for (FourCharCode code : {FourCC("stvB"), FourCC("pdOu"), FourCC("undf")}) {
      std::u16string tag = u"<hwv:VM_";
      for (char c : std::to_string(FourCCDocumentNumber(code))) tag.push_back(static_cast<char16_t>(c));
      // The closing ">" is part of the search so that one document number cannot match as the
      // start of a longer one.
      written.push_back(out.find(tag + u">") != std::u16string::npos);
    }
    return written;
  };
  EXPECT_EQ(codesWritten(kGroupPresets), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(codesWritten(kGroupLastUsed), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(codesWritten(0), (std::vector<bool>{true, true, true}));
}

TEST(ValueSerializer, ListReadAppendsWhatTheDocumentHolds) {
  CSDKValueList definitions;
  definitions.Append(Definition(FourCC("stvB"), 0, 40, 20));
  definitions.Append(Definition(FourCC("stvM"), 0, 40, 0));
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("old "), 1));
  // V_1 matches none of the definitions, so nothing is read and the existing item stays alone in
  // the list.
  EXPECT_FALSE(values.ReadXml(u"<hwv:V_1>5</hwv:V_1>", &definitions));
  EXPECT_EQ(values.size(), 1u);
  EXPECT_FALSE(values.ReadXml(u"<hwv:V_1937012290>5</hwv:V_1937012290>", nullptr));
  const CSDKValueList noDefinitions;
  EXPECT_FALSE(values.ReadXml(u"<hwv:V_1937012290>5</hwv:V_1937012290>", &noDefinitions));
  // Only stvM is in the document, so only stvM is appended, after the item that was there before.
  EXPECT_TRUE(values.ReadXml(u"<hwv:V_1937012301>5</hwv:V_1937012301>", &definitions));
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values.Items()[1].GetCode(), FourCC("stvM"));
  EXPECT_EQ(values.Items()[1].GetValue(), 5);

  CSDKValueList inPlace = definitions;
  // Reading in place clamps 50 to stvM's maximum of 40 and leaves stvB at its value of 20.
  EXPECT_TRUE(inPlace.ReadXml(u"<hwv:V_1937012301>50</hwv:V_1937012301>"));
  EXPECT_EQ(inPlace.GetValueById(FourCC("stvM")), 40);
  EXPECT_EQ(inPlace.GetValueById(FourCC("stvB")), 20);
  EXPECT_FALSE(inPlace.ReadXml(u"nothing"));
}

}  // namespace
