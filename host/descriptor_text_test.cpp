// The text form of descriptors: every type round-trips exactly, and what is not the form is refused with its line.
#include <gtest/gtest.h>

#include "host/formats/descriptor_text.h"
#include "hostapi/action_suites.h"

namespace vl::host {
namespace {

Descriptor EveryType() {
  Descriptor inner;
  inner.Put(kKeyOpacity, UnitFloat{kUnitPercent, 0.1});
  Reference reference;
  // The reference has three parts, one each of the index, enumerated and offset forms.
  reference.parts.push_back(ReferencePart{kClassLayer, kReferenceFormIndex, 0, 0, -1});
  reference.parts.push_back(ReferencePart{kClassDocument, kReferenceFormEnumerated, kTypeOrdinal, kEnumTarget, 0});
  reference.parts.push_back(ReferencePart{kClassDocument, kReferenceFormOffset, 0, 0, 7});
  inner.Put(kKeyTarget, reference);
  Descriptor descriptor;
  // The lowest int32 is written as -2147483647 - 1 because 2147483648 does not fit in an int
  // literal.
  descriptor.Put(HOST_CODE('i', 'n', 't', ' '), std::int32_t{-2147483647 - 1});
  // A third has no exact decimal form, so this checks that floats are written with enough digits
  // to read back bit for bit.
  descriptor.Put(HOST_CODE('f', 'l', 't', ' '), UnitFloat{HOST_CODE('#', 'P', 'x', 'l'), -1.0 / 3.0});
  descriptor.Put(HOST_CODE('b', 'o', 'o', 'l'), true);
  descriptor.Put(HOST_CODE('e', 'n', 'u', 'm'), Enumerated{HOST_CODE('t', 'p', 'P', 's'), HOST_CODE('p', 's', 'L', 'g')});
  descriptor.Put(kKeyName, Text{std::string("a \"quoted\" \\ name\x01\xff", 19)});
  descriptor.Put(HOST_CODE('p', 'd', 'R', 'w'), RawData{{'<', 'x', '/', '>', 0, '\n', 0x80, '"'}});
  // This key is not four printable characters and holds a quote, a backslash and a control byte;
  // it must come out in hex, as checked below.
  descriptor.Put(HOST_CODE('\'', 'q', '\\', 1), Text{""});
  descriptor.Put(kKeyTo, ObjectValue{kClassLayer, inner});
  // The outer descriptor gets its own copy of the reference, beside the one inside the nested
  // object.
  descriptor.Put(kKeyTarget, reference);
  return descriptor;
}

TEST(DescriptorTextTest, EveryTypeReadsBackExactlyAndInOrder) {
  const Descriptor descriptor = EveryType();
  std::string text;
  WriteDescriptorText(descriptor, 0, text);
  std::string error;
  auto read = ParseDescriptorText(text, error);
  ASSERT_TRUE(read) << error << "\n" << text;
  // Equality compares the items in order, so the reading must keep the written key order as well
  // as the values.
  EXPECT_TRUE(*read == descriptor) << text;
  // Codes that are not four printable characters, and bytes outside printable ASCII, are written in hex.
  EXPECT_NE(text.find("0x27715C01 string \"\""), std::string::npos) << text;
  EXPECT_NE(text.find("\\x00\\x0A\\x80\\\""), std::string::npos) << text;
}

TEST(DescriptorTextTest, PutReplacesAKeyInItsPlace) {
  Descriptor descriptor;
  descriptor.Put(HOST_CODE('a', 'a', 'a', 'a'), std::int32_t{1});
  descriptor.Put(HOST_CODE('b', 'b', 'b', 'b'), std::int32_t{2});
  // Putting an existing key again replaces its value and type but keeps its position: the count
  // stays 2 and 'aaaa' stays first.
  descriptor.Put(HOST_CODE('a', 'a', 'a', 'a'), true);
  ASSERT_EQ(descriptor.Count(), 2u);
  EXPECT_EQ(descriptor.Items()[0].key, HOST_CODE('a', 'a', 'a', 'a'));
  EXPECT_EQ(TypeOf(descriptor.Items()[0].value), kTypeBoolean);
}

TEST(DescriptorTextTest, WhatIsNotTheFormIsRefusedWithItsLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Each error is matched by substring, so a case need only name the fragment that identifies its
  // refusal. 2147483648 is one past the largest int32.
  const Case cases[] = {
      {"'abcd' integer 1\n'abcd' integer 2\n", "line 2: the key 'abcd' appears twice"},
      {"'abcd' integer one\n", "line 1: not a value"},
      {"'abcd' integer 2147483648\n", "line 1: not a value"},
      {"'abc' integer 1\n", "four characters"},
      {"'abcd' string \"open\n", "closing quote"},
      {"'abcd' string \"\\q\"\n", "an escape"},
      {"'abcd' float 1.5\n", "line 1: not a value"},
      {"'abcd' object 'Lyr '\n  'Opct' boolean true\n", "without its \"end\""},
      {"'abcd' reference\n  'Lyr ' index\nend\n", "line 2: not a reference part"},
      {"end\n", "an item is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseDescriptorText(c.text, error));
    // The expected fragment must appear somewhere in the message the parser writes to error.
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace vl::host
