/*
 * Checks the JSON model through parsing, writing and building: round trips, the position and
 * written text of failed parses, the depth, length and member limits, reference stability, copies
 * and moves, and document order with interleaved names. A folder of stored answers must all fail
 * and write back unchanged.
 */
#include "app/json_object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/text/utf.h"

namespace {

using util::json::object;
using util::json::ParseStatus;

// Without a status pointer the parse must succeed; with one the caller checks the status itself.
object Parse(std::u16string_view text, ParseStatus* statusOut = nullptr) {
  ParseStatus status;
  object parsed = object::Parse(text, status);
  if (statusOut) *statusOut = status;
  else EXPECT_EQ(status.error, 0) << std::string(text.begin(), text.end());
  return parsed;
}

TEST(JsonObject, ParsesMembersWithTheirJsonForm) {
  object parsed = Parse(u"{\"a\":1,\"b\":\"x\"}");
  EXPECT_EQ(parsed[u"a"].GetValue(), u"1");
  EXPECT_EQ(parsed[u"b"].GetValue(), u"\"x\"");
  // GetValue keeps a string's quotation marks, ToString of a leaf drops them.
  EXPECT_EQ(parsed[u"b"].ToString(), u"x");
  EXPECT_EQ(parsed.ToString(), u"{\"a\":1,\"b\":\"x\"}");
}

TEST(JsonObject, RoundTrips) {
  struct Case {
    std::u16string_view text;
    std::u16string_view written;
  };
  // A one-element array collapses to its element, empty arrays, empty objects and missing values
  // leave no child and write as an empty string, repeated keys become an array, escapes are
  // decoded (\/ writes as a plain slash), and text after the top-level object is ignored.
  const Case cases[] = {
      {u"{\"a\":[1,2]}", u"{\"a\":[1,2]}"},
      {u"{\"a\":[1]}", u"{\"a\":1}"},
      {u"{\"a\":[]}", u""},
      {u"{\"a\":{}}", u""},
      {u"{\"a\":1,\"a\":2}", u"{\"a\":[1,2]}"},
      {u" { \"t\" : true , \"f\":false,\"n\":null } ", u"{\"t\":true,\"f\":false,\"n\":null}"},
      {u"{\"o\":{\"x\":-1.5e3,\"y\":\"\"}}", u"{\"o\":{\"x\":-1.5e3,\"y\":\"\"}}"},
      {u"{\"a\":[{\"x\":1},{\"y\":2}]}", u"{\"a\":[{\"x\":1},{\"y\":2}]}"},
      {u"{\"s\":\"q\\\"b\\\\s\\/\\u00e9\\u20AC\"}", u"{\"s\":\"q\\\"b\\\\s/\u00e9\u20ac\"}"},
      {u"{\"a\":\"x\"} trailing [ text", u"{\"a\":\"x\"}"},
      {u"{\"a\":1,\"b\":2,\"a\":3}", u"{\"a\":[1,3],\"b\":2}"},
      {u"{\"a\":}", u""},
      {u"{}", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Parse(c.text).ToString(), c.written) << std::string(c.text.begin(), c.text.end());
}

TEST(JsonObject, ArraysAtTheTopAreChildrenOfTheEmptyKey) {
  object parsed = Parse(u"[1,2]");
  EXPECT_EQ(parsed.CountChildren(u""), 2u);
  EXPECT_EQ(parsed.ToString(), u"{\"\":[1,2]}");
}

TEST(JsonObject, TextThatIsNotAnObject) {
  // Whitespace alone gives an empty object; other non-object text becomes a string value from its
  // first non-space character, trailing space included.
  EXPECT_TRUE(Parse(u"   \n\t").GetChildren().empty());
  EXPECT_EQ(Parse(u"   \n\t").ToString(), u"");
  object hello = Parse(u"hello ");
  EXPECT_EQ(hello.GetValue(), u"\"hello \"");
  EXPECT_EQ(hello.ToString(), u"hello ");
}

TEST(JsonObject, ErrorsKeepTheWholeText) {
  struct Case {
    std::u16string_view text;
    int64_t position;
  };
  // Each position is where parsing stopped, e.g. {"a":1-2} stops at 6 after strtold reads the 1,
  // and {"a":{"b":1} at 12, the end of the text, because the outer brace never closes.
  const Case cases[] = {
      {u"{\"a\":[[1]]}", 6},  {u"{\"a\"}", 4},      {u"{1}", 2},           {u"{,}", 1},
      {u"{\"a\":1,,\"b\":2}", 7}, {u"{\"a\":tru}", 8}, {u"{\"a\":1", 6},       {u"{\"a\":\"x", 7},
      {u"{\"a\":\"\\q\"}", 7}, {u"{\"a\":\"\\u12G4\"}", 10}, {u"{\"a\":1-2}", 6}, {u"{\"a\" \"b\":1}", 5},
      {u"{\"a\":1 2}", 7},    {u"{{\"a\":1}}", 1},  {u"{\"a\":1]}", 6},     {u"{\"a\":1:2}", 6},
      {u"[1,2", 4},           {u"{\"a\":{\"b\":1}", 12}, {u"{\"a\":+1}", 5},
  };
  for (const Case& c : cases) {
    ParseStatus status;
    const object parsed = Parse(c.text, &status);
    EXPECT_EQ(status.error, 1) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(status.position, c.position) << std::string(c.text.begin(), c.text.end());
    EXPECT_TRUE(parsed.GetChildren().empty());
    EXPECT_EQ(parsed.ToString(), c.text);
  }
}

TEST(JsonObject, NestingIsLimited) {
  // nested(d) builds d levels of objects, the innermost holding a:1; 64 levels pass, 65 fail, and
  // 100000 fail at the same 65th level without recursing deeper.
  auto nested = [](int depth) {
    std::u16string text;
    for (int i = 1; i < depth; ++i) text += u"{\"a\":";
    text += u"{\"a\":1}";
    for (int i = 1; i < depth; ++i) text += u"}";
    return text;
  };
  ParseStatus status;
  object::Parse(nested(util::json::kMaxDepth), status);
  EXPECT_EQ(status.error, 0);
  object::Parse(nested(util::json::kMaxDepth + 1), status);
  EXPECT_EQ(status.error, 1);
  object::Parse(nested(100000), status);  // no stack exhaustion
  EXPECT_EQ(status.error, 1);
}

TEST(JsonObject, BuildingAndWriting) {
  object record;
  record[u"text"].Assign(u"a\tb\u0001/c\"\\\r");
  record[u"number"].Assign(u"12");
  record[u"flag"].Assign(u"true");
  record[u"nothing"].Assign(u"null");
  record[u"k\"ey"];
  record.Insert({u"inserted", u"v"});
  EXPECT_EQ(record.ToString(),
            u"{\"text\":\"a\\tb\\u0001/c\\\"\\\\\\r\",\"number\":\"12\",\"flag\":true,\"nothing\":\"null\","
            u"\"k\\\"ey\":\"\",\"inserted\":\"v\"}");
  object nested;
  nested[u"inner"] = record;
  EXPECT_EQ(nested.ToString(), u"{\"inner\":" + record.ToString() + u"}");
}

TEST(JsonObject, AccessCopiesAndMoves) {
  object parsed = Parse(u"{\"a\":1,\"a\":2}");
  EXPECT_EQ(parsed.at(u"a").GetValue(), u"1");
  try {
    parsed.at(u"missing");
    FAIL();
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "util::json::object::array::at() : key not found");
  }
  // This reference stays valid while a later child is added, because children live in deques.
  object& first = parsed[u"a"];
  parsed[u"b"].Assign(u"x");  // adding children keeps references valid
  EXPECT_EQ(first.GetValue(), u"1");
  object copy = parsed;
  copy[u"a"].Assign(u"changed");
  EXPECT_EQ(parsed[u"a"].GetValue(), u"1");
  // The copy taken earlier was deep, so changing it left parsed alone; moving hands over both a
  // elements and leaves the source empty.
  object moved = std::move(copy);
  EXPECT_TRUE(copy.GetChildren().empty());  // NOLINT: the moved-from state is specified
  EXPECT_EQ(moved.CountChildren(u"a"), 2u);
  moved.Clear();
  EXPECT_EQ(moved.ToString(), u"");
}

TEST(JsonObject, InterleavedKeysKeepTheirElementsInDocumentOrder) {
  // Three a values, two b values and one c interleaved: each name's values are grouped in document
  // order, and names follow their first appearance.
  const object parsed = Parse(u"{\"a\":1,\"b\":2,\"a\":{\"x\":3},\"c\":4,\"b\":5,\"a\":6}");
  EXPECT_EQ(parsed.ToString(), u"{\"a\":[1,{\"x\":3},6],\"b\":[2,5],\"c\":4}");
  std::u16string order;
  for (const auto& [key, child] : parsed.GetChildren()) order += std::u16string(key) + child->ToString() + u";";
  EXPECT_EQ(order, u"a1;a{\"x\":3};a6;b2;b5;c4;");
  EXPECT_EQ(parsed.CountChildren(u"a"), 3u);
  EXPECT_EQ(parsed.CountChildren(u"missing"), 0u);

  // Built objects keep the same order: AddChild after another key appends to k's array, and a copy
  // grows without touching the original.
  object built;
  object& first = built.AddChild(u"k", object());
  first.Assign(u"1");
  built[u"other"].Assign(u"true");
  built.AddChild(u"k", object()).Assign(u"2");
  EXPECT_EQ(first.GetValue(), u"\"1\"");
  EXPECT_EQ(built.ToString(), u"{\"k\":[\"1\",\"2\"],\"other\":true}");
  object copy = built;
  copy.AddChild(u"k", object()).Assign(u"3");
  EXPECT_EQ(copy.at(u"k").GetValue(), u"\"1\"");
  EXPECT_EQ(copy.CountChildren(u"k"), 3u);
  EXPECT_EQ(built.CountChildren(u"k"), 2u);
  copy.Clear();
  copy[u"k"].Assign(u"new");
  EXPECT_EQ(copy.ToString(), u"{\"k\":\"new\"}");
}

// Answers come from the network: a text or a member count past the limits fails cleanly, keeping the text.
TEST(JsonObject, AnswersBeyondTheLimitsAreRefused) {
  // members(n, nested) builds n members whose names cycle through a, b and c; with nested the
  // first member is o:{x:1}, which counts as two members, o and x.
  auto members = [](size_t count, bool nested) {
    std::u16string text = u"{";
    for (size_t i = 0; i < count; ++i) {
      if (i > 0) text += u',';
      if (nested && i == 0) {
        text += u"\"o\":{\"x\":1}";
      } else {
        text += u'"';
        text += static_cast<char16_t>(u'a' + i % 3);
        text += u"\":1";
      }
    }
    return text + u"}";
  };
  // padded(length) pads a valid object with spaces to exactly length characters, so only the
  // length limit can refuse it.
  auto padded = [](size_t length) {
    std::u16string text = u"{\"a\":1}";
    text.resize(length, u' ');
    return text;
  };
  // Worked positions: 10001 plain members put the closing brace at 1 + 6 * 10000 + 5, one for the
  // opening brace, six per member with its comma and five for the last; the nested variant counts
  // 12 for o:{x:1} and its comma.
  const struct {
    std::u16string text;
    bool accepted;
    int64_t position;
  } cases[] = {
      {members(util::json::kMaxParseMembers, false), true, 0},
      // Stopped where the member past the limit is added: at the closing brace after it.
      {members(util::json::kMaxParseMembers + 1, false), false, 1 + 6 * 10000 + 5},
      {members(util::json::kMaxParseMembers - 1, true), true, 0},  // the nested object and its member
      {members(util::json::kMaxParseMembers, true), false, 1 + 12 + 6 * 9998 + 5},
      {padded(util::json::kMaxParseLength), true, 0},
      {padded(util::json::kMaxParseLength + 1), false, static_cast<int64_t>(util::json::kMaxParseLength)},
  };
  // Refused cases must also hold no children and write back the exact input.
  for (const auto& c : cases) {
    ParseStatus status;
    const object parsed = object::Parse(c.text, status);
    EXPECT_EQ(status.error, c.accepted ? 0 : 1) << c.text.size();
    if (c.accepted) continue;
    EXPECT_EQ(status.position, c.position) << c.text.size();
    EXPECT_TRUE(parsed.GetChildren().empty());
    EXPECT_EQ(parsed.ToString(), c.text);
  }
}

TEST(JsonObject, RegressionAnswersFailCleanly) {
  // Every file in regressions/json under the folder named by VL_TESTDATA must fail to parse and
  // still write back as its own text.
  const auto folder = std::filesystem::path(std::getenv("VL_TESTDATA")) / "regressions" / "json";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::u16string text = vl::text::Utf8ToUtf16(bytes.str());
    ParseStatus status;
    const object parsed = object::Parse(text, status);
    EXPECT_EQ(status.error, 1) << entry.path();
    EXPECT_EQ(parsed.ToString(), text) << entry.path();
    ++files;
  }
  // An empty folder fails the test, since at least one file must have been read.
  EXPECT_GE(files, 1);
}

}  // namespace
