/*
 * Turns text into the object model with one Parser, whose position and member count are shared by
 * every nested ParseObject call, and writes the model back through ToString and AppendMember.
 * ParseObject walks the characters holding a key, a pending value token and a few flags, and adds
 * a leaf child at each comma or closing brace. The string, number and literal readers leave the
 * position where they stop, and Parse reports it on failure. A failed parse discards what was
 * built and keeps the whole input as the object's value.
 */
#include "app/json_object.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace util::json {
namespace {

bool IsSpace(char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

bool IsLiteral(std::u16string_view text) { return text == kTrue || text == kFalse || text == kNull; }

bool IsQuoted(std::u16string_view text) { return text.size() >= 2 && text.front() == u'"' && text.back() == u'"'; }

// At most one leading and one trailing quotation mark removed.
std::u16string_view StripQuotes(std::u16string_view text) {
  if (!text.empty() && text.front() == u'"') text.remove_prefix(1);
  if (!text.empty() && text.back() == u'"') text.remove_suffix(1);
  return text;
}

void AppendEscaped(std::u16string& out, std::u16string_view text) {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  for (const char16_t c : text) {
    switch (c) {
      case u'"': out += u"\\\""; break;
      case u'\\': out += u"\\\\"; break;
      case 8: out += u"\\b"; break;
      case 9: out += u"\\t"; break;
      case 10: out += u"\\n"; break;
      case 12: out += u"\\f"; break;
      case 13: out += u"\\r"; break;
      default:
        if (c < 32) {
          out += u"\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

}  // namespace

// The object grammar of the model: members separated by commas, arrays only as member values (not nested), nested
// objects parsed recursively from the shared position.
class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text) {}

  bool ParseObject(object& out, int depth);
  size_t Position() const { return position_; }
  void AddChild(object& parent, std::u16string_view key, object child);

 private:
  bool AtEnd() const { return position_ >= text_.size(); }
  bool Fail() { return false; }
  bool ReadString(std::u16string& token);
  bool ReadNumber(std::u16string& token);
  bool ReadLiteral(std::u16string& token);

  std::u16string_view text_;
  size_t position_ = 0;
  // Children added so far in the whole document, nested objects included, because one Parser
  // serves every level.
  size_t members_ = 0;
  bool tooManyMembers_ = false;
};

// Past kMaxParseMembers the child is dropped and the flag set; callers check tooManyMembers_ right
// after adding and fail, so the reported position is where the member past the limit was added.
void Parser::AddChild(object& parent, std::u16string_view key, object child) {
  if (++members_ > kMaxParseMembers) {
    tooManyMembers_ = true;
    return;
  }
  parent.AddChild(key, std::move(child));
}

// Called on the opening quotation mark; the token keeps both quotation marks with escapes decoded.
// On failure the position rests on the offending character, or at the end of the text.
bool Parser::ReadString(std::u16string& token) {
  token = u"\"";
  ++position_;
  while (!AtEnd()) {
    const char16_t c = text_[position_];
    if (c == u'"') {
      token += u'"';
      ++position_;
      return true;
    }
    if (c != u'\\') {
      token += c;
      ++position_;
      continue;
    }
    if (++position_ >= text_.size()) return Fail();
    switch (text_[position_]) {
      case u'"': token += u'"'; break;
      case u'\\': token += u'\\'; break;
      case u'/': token += u'/'; break;
      case u'b': token += char16_t{8}; break;
      case u'f': token += char16_t{12}; break;
      case u'n': token += char16_t{10}; break;
      case u'r': token += char16_t{13}; break;
      case u't': token += char16_t{9}; break;
      case u'u': {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i) {
          if (++position_ >= text_.size()) return Fail();
          const int digit = HexDigit(text_[position_]);
          if (digit < 0) return Fail();
          unit = static_cast<char16_t>((unit << 4) | digit);
        }
        token += unit;
        break;
      }
      default:
        return Fail();
    }
    ++position_;
  }
  return Fail();  // the text ended inside the string
}

// Collects the longest run of number characters, then lets strtold check it; on a partial
// conversion the position moves to where it stopped, e.g. 1-2 fails just after the 1.
bool Parser::ReadNumber(std::u16string& token) {
  const size_t start = position_;
  std::string ascii;
  while (!AtEnd()) {
    const char16_t c = text_[position_];
    if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E')) break;
    ascii.push_back(static_cast<char>(c));
    ++position_;
  }
  if (AtEnd()) return Fail();  // the text ended inside the number
  // The whole run must be one number for the C library's conversion (the process keeps the "C" locale).
  char* end = nullptr;
  std::strtold(ascii.c_str(), &end);
  if (end != ascii.c_str() + ascii.size()) {
    position_ = start + static_cast<size_t>(end - ascii.c_str());
    return Fail();
  }
  // The token is the number as written, not a converted value, so -1.5e3 writes back unchanged.
  token.assign(text_.substr(start, position_ - start));
  return true;
}

bool Parser::ReadLiteral(std::u16string& token) {
  const std::u16string_view literal = text_[position_] == u't' ? kTrue : text_[position_] == u'f' ? kFalse : kNull;
  for (const char16_t expected : literal) {
    if (AtEnd() || text_[position_] != expected) return Fail();
    ++position_;
  }
  token.assign(literal);
  return true;
}

bool Parser::ParseObject(object& out, int depth) {
  if (depth > kMaxDepth) return Fail();
  while (!AtEnd() && IsSpace(text_[position_])) ++position_;
  if (AtEnd()) return true;

  std::u16string token, key;
  // keySeen: a colon, or a top-level bracket, has come, so the next token is a value. arrayOpen:
  // inside brackets. valueClosed: a closing bracket or a nested object supplied the value, so a
  // following comma needs no token.
  bool keySeen = false, arrayOpen = false, valueClosed = false;
  const bool beganWithBracket = text_[position_] == u'[';
  if (beganWithBracket) {
    // A top-level array: its elements become children under the empty key.
    arrayOpen = true;
    keySeen = true;
  } else if (text_[position_] != u'{') {
    out.Assign(text_.substr(position_));
    position_ = text_.size();
    return true;
  }
  ++position_;

  // Adds the pending scalar under the key; an empty token adds nothing, so [] and a missing value
  // leave no child. Without a colon only an empty key and token pass, which lets {} through and
  // refuses {1}.
  auto addPending = [&]() {
    if (keySeen) {
      if (!token.empty()) {
        object leaf;
        leaf.value_ = token;
        AddChild(out, StripQuotes(key), std::move(leaf));
      }
      return !tooManyMembers_;
    }
    return key.empty() && token.empty();
  };

  while (!AtEnd()) {
    const char16_t c = text_[position_];
    if (IsSpace(c)) {
      ++position_;
      continue;
    }
    if (c == u'"' || (c >= u'0' && c <= u'9') || c == u'-' || c == u't' || c == u'f' || c == u'n') {
      if (!token.empty()) return Fail();
      const bool read = c == u'"' ? ReadString(token) : (c == u't' || c == u'f' || c == u'n') ? ReadLiteral(token)
                                                                                            : ReadNumber(token);
      if (!read) return false;
      continue;
    }
    switch (c) {
      case u':':
        if (keySeen) return Fail();
        key = std::move(token);
        token.clear();
        keySeen = true;
        break;
      case u',':
        // A comma needs a value before it, either a token or a closed array or object, so {,}
        // fails on the comma.
        if (token.empty() && !valueClosed) return Fail();
        if (!addPending()) return Fail();
        if (!arrayOpen) {
          keySeen = false;
          key.clear();
        }
        token.clear();
        valueClosed = false;
        break;
      case u'[':
        if (arrayOpen) return Fail();
        arrayOpen = true;
        break;
      case u']':
        if (!arrayOpen) return Fail();
        arrayOpen = false;
        valueClosed = true;
        break;
      case u'{': {
        if (!keySeen) return Fail();
        object nested;
        // The nested call starts on this same brace and returns with the position on its own
        // closing brace, which the ++position_ below steps over.
        if (!ParseObject(nested, depth + 1)) return false;
        if (AtEnd()) return Fail();  // the nested object never closed
        // An empty nested object is dropped.
        if (!nested.children_.empty() || !nested.value_.empty()) AddChild(out, StripQuotes(key), std::move(nested));
        if (tooManyMembers_) return Fail();
        valueClosed = true;
        break;
      }
      case u'}':
        // The position stays on the brace; the caller steps over it, a top-level caller ignores the rest.
        return addPending() ? true : Fail();
      default:
        return Fail();
    }
    ++position_;
  }
  // Only a top-level array may end with the text, and only after its closing bracket; its last
  // element is still pending and is added here.
  if (beganWithBracket && !arrayOpen) return addPending() ? true : Fail();
  return Fail();  // the text ended inside an object or an array
}

object::object(object&& other) noexcept
    : children_(std::exchange(other.children_, {})),
      index_(std::exchange(other.index_, {})),
      value_(std::exchange(other.value_, {})) {}

object& object::operator=(object&& other) noexcept {
  if (this != &other) {
    children_ = std::exchange(other.children_, {});
    index_ = std::exchange(other.index_, {});
    value_ = std::exchange(other.value_, {});
  }
  return *this;
}

object object::Parse(std::u16string_view text, ParseStatus& status) {
  status.error = 0;
  object result;
  Parser parser(text);
  // A text past the limit is refused at the first character beyond it, before anything is built from it.
  if (text.size() > kMaxParseLength || !parser.ParseObject(result, 1)) {
    status.error = 1;
    status.position = static_cast<int64_t>(text.size() > kMaxParseLength ? kMaxParseLength
                                                                          : std::min(parser.Position(), text.size()));
    // Clear drops what was built before the error; Assign puts one quotation mark on each side of
    // the text, which ToString strips again, so the failed object writes back exactly the input.
    result.Clear();
    result.Assign(text);
  }
  return result;
}

object::Member* object::Find(std::u16string_view key) {
  const auto found = index_.find(std::u16string(key));
  // index_ holds a position in children_ rather than a pointer, so the default copy gets an index
  // that is correct for its own deque.
  return found == index_.end() ? nullptr : &children_[found->second];
}

const object::Member* object::Find(std::u16string_view key) const {
  const auto found = index_.find(std::u16string(key));
  return found == index_.end() ? nullptr : &children_[found->second];
}

object& object::operator[](std::u16string_view key) {
  if (Member* member = Find(key)) return member->elements.front();
  return AddChild(key, object());
}

object object::at(std::u16string_view key) const {
  if (const Member* member = Find(key)) return member->elements.front();
  throw std::out_of_range("util::json::object::array::at() : key not found");
}

void object::Assign(std::u16string_view text) {
  // Only true and false stay bare; a number or null given here becomes a quoted string, so Assign
  // of 12 writes "12".
  if (text == kTrue || text == kFalse) value_.assign(text);
  else value_ = u"\"" + std::u16string(text) + u"\"";
}

void object::Insert(const std::pair<std::u16string, std::u16string>& keyAndText) {
  (*this)[keyAndText.first].Assign(keyAndText.second);
}

void object::Clear() {
  children_.clear();
  index_.clear();
  value_.clear();
}

size_t object::CountChildren(std::u16string_view key) const {
  const Member* member = Find(key);
  return member ? member->elements.size() : 0;
}

std::vector<std::pair<std::u16string_view, const object*>> object::GetChildren() const {
  std::vector<std::pair<std::u16string_view, const object*>> children;
  for (const Member& member : children_) {
    for (const object& element : member.elements) children.emplace_back(member.key, &element);
  }
  return children;
}

object& object::AddChild(std::u16string_view key, object child) {
  // After the last child with the same key, so that an array keeps document order even when keys interleave.
  if (Member* member = Find(key)) return member->elements.emplace_back(std::move(child));
  // A new name goes to the end of children_, so names keep the order of their first appearance;
  // the deque's growth leaves references to earlier children valid.
  Member& member = children_.emplace_back();
  member.key.assign(key);
  index_.emplace(member.key, children_.size() - 1);
  return member.elements.emplace_back(std::move(child));
}

void object::AppendMember(std::u16string& out, const Member& member) const {
  const std::deque<object>& elements = member.elements;
  out += u'"';
  AppendEscaped(out, member.key);
  out += u"\":";
  auto appendElement = [&out](const object& element) {
    if (!element.children_.empty()) {
      out += element.ToString();
      return;
    }
    const std::u16string& value = element.value_;
    // A leaf value that is neither quoted nor a literal came from the number reader and is written
    // raw, a literal is written bare, and anything else, the empty value included, as an escaped
    // string.
    if (!value.empty() && !IsQuoted(value) && !IsLiteral(value)) {
      out += value;  // a number, as written
    } else if (IsLiteral(value)) {
      out += value;
    } else {
      out += u'"';
      AppendEscaped(out, IsQuoted(value) ? std::u16string_view(value).substr(1, value.size() - 2)
                                         : std::u16string_view(value));
      out += u'"';
    }
  };
  // Two or more elements make an array; a single element is written bare, so [1] comes back as 1.
  if (elements.size() >= 2) {
    out += u'[';
    for (size_t i = 0; i < elements.size(); ++i) {
      if (i > 0) out += u',';
      appendElement(elements[i]);
    }
    out += u']';
  } else {
    appendElement(elements.front());
  }
}

std::u16string object::ToString() const {
  if (children_.empty()) return std::u16string(StripQuotes(value_));
  std::u16string out = u"{";
  for (size_t i = 0; i < children_.size(); ++i) {
    if (i > 0) out += u',';
    AppendMember(out, children_[i]);
  }
  out += u'}';
  return out;
}

}  // namespace util::json
