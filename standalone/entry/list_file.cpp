#include "standalone/entry/list_file.h"

#include <algorithm>
#include <utility>

#include "platform/os/regular_file.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"

namespace {

// A line that is not UTF-8, or that holds a NUL (which no file name does), keeps its bytes apart from every UTF-8 name,
// as a command line's does: its photo is refused by that name instead of being left out without a word, and it is
// never taken for another file.
std::u16string EntryOf(std::string_view line) {
  std::u16string entry = vl::text::BytesToUtf16(line);
  std::replace(entry.begin(), entry.end(), u'\0', char16_t{0xDC00});
  return entry;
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
    entries.push_back(EntryOf(line));
    start = next;
  }
  return entries;
}

bool CListFile::Read(const std::u16string& path, std::vector<std::u16string>& entries, std::u16string* failure) {
  const auto fail = [failure](std::u16string why) {
    if (failure) *failure = std::move(why);
    return false;
  };
  if (vl::text::HasUnpairedSurrogate(path))
    return fail(u"its name is not UTF-8 text, and such a name cannot be opened");
  std::string bytes;
  vl::os::ReadRefusal refusal = vl::os::ReadRefusal::None;
  if (!vl::os::ReadRegularFile(vl::text::Utf16ToUtf8(path), kMaxBytes, bytes, &refusal)) {
    switch (refusal) {
      case vl::os::ReadRefusal::Missing: return fail(u"there is no such file");
      case vl::os::ReadRefusal::NotAllowed: return fail(u"you may not read it");
      case vl::os::ReadRefusal::Folder: return fail(u"it is a folder, not a file");
      case vl::os::ReadRefusal::NotAFile: return fail(u"it is a FIFO, a device or a socket, not a file");
      case vl::os::ReadRefusal::TooLarge:
        return fail(u"it is larger than " + vl::text::FormatInteger(kMaxBytes >> 20) +
                    u" MB, far more than a list of photos takes");
      case vl::os::ReadRefusal::Failed:
      case vl::os::ReadRefusal::None: break;
    }
    return fail(u"it could not be read to its end");
  }
  entries = Parse(bytes);
  return true;
}
