// The list file of the standalone program ("-l"): any bytes give one entry at most per line, each the text of its line
// after the first TAB, without line end; a line that is not UTF-8 text (or holds a NUL) gives an entry that names no
// file and keeps its bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/text/utf.h"
#include "standalone/entry/list_file.h"

namespace {

// The bytes an entry stands for: each unpaired surrogate U+DC00 + b is the byte b (a NUL as U+DC00), the rest UTF-8.
std::string BytesOf(const std::u16string& entry) {
  std::string bytes;
  size_t textStart = 0;
  for (size_t index = 0; index < entry.size(); ++index) {
    const char16_t unit = entry[index];
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    if (high && index + 1 < entry.size() && entry[index + 1] >= 0xDC00 && entry[index + 1] <= 0xDFFF) {
      ++index;
      continue;
    }
    if (unit < 0xDC00 || unit > 0xDCFF) continue;
    bytes += vl::text::Utf16ToUtf8(std::u16string_view(entry).substr(textStart, index - textStart));
    bytes.push_back(static_cast<char>(unit - 0xDC00));
    textStart = index + 1;
  }
  return bytes + vl::text::Utf16ToUtf8(std::u16string_view(entry).substr(textStart));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::u16string> entries = CListFile::Parse(bytes);
  const size_t lineFeeds = static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  const size_t lines = lineFeeds + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
  vl::fuzz::Require(entries.size() <= lines, "at most one entry per line");
  size_t searchFrom = 0;
  for (const std::u16string& entry : entries) {
    vl::fuzz::Require(entry.find(u'\n') == std::u16string::npos, "no line feed in an entry");
    vl::fuzz::Require(entry.find(u'\0') == std::u16string::npos, "no NUL in an entry");
    const std::string utf8 = BytesOf(entry);
    vl::fuzz::Require(vl::text::HasUnpairedSurrogate(entry) || vl::text::Utf8ToUtf16(utf8) == entry,
                      "an entry is well-formed text or names no file");
    // Each entry is the text of a later line than the one before.
    const size_t found = bytes.find(utf8, searchFrom);
    vl::fuzz::Require(found != std::string_view::npos, "an entry is text of the file, in order");
    const size_t lineEnd = bytes.find('\n', found);
    searchFrom = lineEnd == std::string_view::npos ? bytes.size() : lineEnd + 1;
  }
  return 0;
}
