// The text of a message box laid out in lines: the system's message box breaks lines only where the text does, so
// a message naming long paths ran off both sides of the screen.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vl::ui {

// Breaks every line longer than `columns` at its last space within them (the space becomes the line break); a word
// longer than a line is cut at the line's end. The text's own line breaks stay.
std::u16string WrapMessageLines(std::u16string_view text, size_t columns);

}  // namespace vl::ui
