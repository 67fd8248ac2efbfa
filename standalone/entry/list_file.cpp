#include "standalone/entry/list_file.h"

#include <utility>

#include "platform/os/regular_file.h"
#include "platform/text/utf.h"

namespace {

// The converter replaces what is not UTF-8; a line is taken only when it converts back to the same bytes.
bool ConvertExactly(std::string_view utf8, std::u16string& text) {
  if (utf8.find('\0') != std::string_view::npos) return false;
  text = vl::text::Utf8ToUtf16(utf8);
  return vl::text::Utf16ToUtf8(text) == utf8;
}

}  // namespace

std::vector<std::u16string> CListFile::Parse(std::string_view bytes) {
  std::vector<std::u16string> entries;
  // Editors on Windows start a UTF-8 file with a byte order mark; it is not part of the first path.
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  size_t start = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (next != end && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (const size_t tab = line.find('\t'); tab != std::string_view::npos) line.remove_prefix(tab + 1);
    std::u16string entry;
    if (ConvertExactly(line, entry)) entries.push_back(std::move(entry));
    start = next;
  }
  return entries;
}

bool CListFile::Read(const std::u16string& path, std::vector<std::u16string>& entries) {
  std::string bytes;
  if (vl::text::HasUnpairedSurrogate(path)) return false;
  if (!vl::os::ReadRegularFile(vl::text::Utf16ToUtf8(path), kMaxBytes, bytes)) return false;
  entries = Parse(bytes);
  return true;
}
