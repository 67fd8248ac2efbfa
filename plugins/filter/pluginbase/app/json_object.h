// A small JSON document model of wide strings, with its own parser and writer, for the usage-statistics records,
// requests and answers. It is not a general JSON library: an object is a list of named children plus one scalar
// text; an array is several children under one name; scalars keep their JSON form (a string keeps its quotation
// marks, with escapes decoded). Children keep document order, equal names included: children of one name stay
// together, and the names follow their first appearance. An index from name to its children keeps adding, looking
// up and writing linear in the number of children.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace util::json {

inline constexpr std::u16string_view kTrue = u"true";
inline constexpr std::u16string_view kFalse = u"false";
inline constexpr std::u16string_view kNull = u"null";
// Objects nested deeper than this are refused: the parser reads answers that come from the network.
inline constexpr int kMaxDepth = 64;
// Longer texts, and texts of more members (children added anywhere in the document, nested objects included), are
// refused for the same reason: no answer comes near them.
inline constexpr size_t kMaxParseLength = 1024 * 1024;
inline constexpr size_t kMaxParseMembers = 10000;

// Filled by the parser: error 1 after an error, with the position (in characters) where it stopped.
struct ParseStatus {
  int32_t error = 0;
  int64_t position = 0;
};

class object {
 public:
  // One name and its children, one element per child in document order (several make an array).
  struct Member {
    std::u16string key;
    std::deque<object> elements;
  };

  object() = default;
  object(const object&) = default;
  object& operator=(const object&) = default;
  // Takes over children and value and leaves the source empty.
  object(object&& other) noexcept;
  object& operator=(object&& other) noexcept;

  // Never throws for bad input: on an error (a text or a number of members beyond the limits above included) the status says so and the object holds the whole text as its value,
  // so that it writes back as the input.
  static object Parse(std::u16string_view text, ParseStatus& status);
  // Compact JSON; a leaf writes as its scalar without enclosing quotation marks, an empty object as "".
  std::u16string ToString() const;

  // The first child with the key; a new empty child under the key when there is none. References stay valid
  // while children are added.
  object& operator[](std::u16string_view key);
  // A copy of the first child with the key; std::out_of_range when there is none.
  object at(std::u16string_view key) const;
  // "true" and "false" are stored as they are, any other text as a string (in quotation marks, unescaped).
  void Assign(std::u16string_view text);
  void Insert(const std::pair<std::u16string, std::u16string>& keyAndText);
  void Clear();

  const std::u16string& GetValue() const { return value_; }
  // Every child with its name, in document order.
  std::vector<std::pair<std::u16string_view, const object*>> GetChildren() const;
  size_t CountChildren(std::u16string_view key) const;
  // Appends a child after any children that already have the key.
  object& AddChild(std::u16string_view key, object child);

 private:
  friend class Parser;
  void AppendMember(std::u16string& out, const Member& member) const;
  Member* Find(std::u16string_view key);
  const Member* Find(std::u16string_view key) const;

  // Stable addresses: references handed out stay valid while children are added.
  std::deque<Member> children_;
  std::unordered_map<std::u16string, size_t> index_;  // name -> its member in children_
  std::u16string value_;
};

}  // namespace util::json
