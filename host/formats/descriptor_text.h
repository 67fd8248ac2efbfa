// The text form of descriptors, shared by script files and by descriptors handed to modules as handles. One item
// per line, indented two spaces per level:
//   'key' integer -5
//   'key' unitfloat '#Prc' 50
//   'key' boolean true
//   'key' enumerated 'tpPs' 'psLg'
//   'key' string "bytes"
//   'key' data "bytes"
//   'key' reference            then one line per part, target first, and "end":
//     'Lyr ' enumerated 'Ordn' 'Trgt' | 'Lyr ' index 3 | 'Dcmn' offset 1
//   'key' object 'Clss'        then the object's items and "end"
// A code is four characters in single quotes ('T   '), or 0x and eight hex digits when it has a quote, a
// backslash or a character outside printable ASCII. Strings and data are double-quoted bytes: printable ASCII
// as it is except " and \, which are escaped with \, and every other byte as \xHH. Unit floats are written with
// 17 significant digits, so that they read back to the same double.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/formats/descriptor.h"

namespace vl::host {

std::string QuotedBytes(std::string_view bytes);

// The items of a descriptor, each line starting with `indent` spaces.
void WriteDescriptorText(const Descriptor& descriptor, int indent, std::string& out);

// Splits a line into tokens: codes ('abcd' or 0x...), quoted strings (unescaped, kept with their quote as the
// first character), and words. False with `error` set for an unterminated or badly escaped token.
bool TokenizeLine(std::string_view line, std::vector<std::string>& tokens, std::string& error);

// Reads descriptor items from lines [next, end) until a line "end" (consumed) or the end of the lines when
// `untilEnd` is false. Errors name the line (numbered from `firstLineNumber`).
class DescriptorTextReader {
 public:
  DescriptorTextReader(const std::vector<std::string_view>& lines, std::size_t firstLineNumber)
      : lines_(lines), firstLineNumber_(firstLineNumber) {}

  std::optional<Descriptor> ReadItems(std::size_t& next, bool untilEnd, std::string& error);
  static std::optional<HostCode> ParseCode(const std::string& token);

 private:
  std::optional<Reference> ReadReference(std::size_t& next, std::string& error);
  std::string Where(std::size_t line) const;

  const std::vector<std::string_view>& lines_;
  std::size_t firstLineNumber_;
  int depth_ = 0;
};

// A whole text of items (the form kept in a handle).
std::optional<Descriptor> ParseDescriptorText(std::string_view text, std::string& error);
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace vl::host
