// The list file of the standalone program ("-l"): one image per line, in UTF-8. A line may carry a prefix that
// ends at its first TAB (a number, a label); what follows the TAB is the path. Lines are read whole, however long.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CListFile {
 public:
  // Larger files are not read: a list of paths is far smaller (a million photos of 60-byte paths), and the program
  // would otherwise take as much memory as a wrong file (a 3 GB photo, say) holds.
  static constexpr int64_t kMaxBytes = int64_t{64} << 20;

  // The entries of the file's bytes, one per line: the text after the first TAB, or the whole line without a TAB,
  // without its line end ("\n" or "\r\n"). An empty line gives an empty entry; a line that is not UTF-8 (or holds
  // a NUL) gives one that names no file (vl::text::HasUnpairedSurrogate). Text after the last line end is a line
  // too. A UTF-8 byte order mark at the start is skipped.
  static std::vector<std::u16string> Parse(std::string_view bytes);

  // False when the file cannot be read: missing, not a regular file, or larger than kMaxBytes; `failure` (when
  // given) then says why, in words for the user.
  static bool Read(const std::u16string& path, std::vector<std::u16string>& entries, std::u16string* failure = nullptr);
};
