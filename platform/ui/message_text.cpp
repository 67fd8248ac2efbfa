/*
 * Wraps the text of a message box into lines of at most a given number of UTF-16 units:
 * WrapMessageLines splits the text at its own line breaks, and AppendWrappedLine breaks each such
 * line at its last fitting space or cuts a word that is too long for a line.
 */
#include "platform/ui/message_text.h"

namespace vl::ui {
namespace {

bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void AppendWrappedLine(std::u16string_view line, size_t columns, std::u16string& out) {
  while (line.size() > columns) {
    size_t cut = line.rfind(u' ', columns);
    size_t next = cut + 1;
    // A space at position 0 would leave an empty piece, so it counts as no space.
    if (cut == std::u16string_view::npos || cut == 0) {
      // A word longer than a line: cut it, but not between the two halves of a character.
      cut = columns;
      // For "abc😀def" with 4 columns, position 4 is the character's second half, so the cut moves
      // back to 3 and gives "abc".
      if (IsLowSurrogate(line[cut]) && cut > 1) --cut;
      next = cut;
    }
    out.append(line.substr(0, cut));
    out.push_back(u'\n');
    line.remove_prefix(next);
  }
  out.append(line);
}

}  // namespace

std::u16string WrapMessageLines(std::u16string_view text, size_t columns) {
  if (columns == 0) return std::u16string(text);
  std::u16string out;
  out.reserve(text.size() + text.size() / columns + 1);
  for (;;) {
    const size_t end = text.find(u'\n');
    AppendWrappedLine(text.substr(0, end), columns, out);
    if (end == std::u16string_view::npos) break;
    out.push_back(u'\n');
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace vl::ui
