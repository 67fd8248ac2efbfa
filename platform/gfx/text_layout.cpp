// Line breaking for DrawText. Breaking is done here rather than by pango so that lines break only at spaces and
// line feeds, as the toolkit's labels expect; pango only measures and shapes single lines.
#include "platform/gfx/text_layout.h"

#include <cmath>

#include "platform/text/utf.h"

namespace vl::gfx::detail {

namespace {

class LineMeasurer {
 public:
  LineMeasurer(PangoContext* context, const Font& font) : layout_(pango_layout_new(context)) {
    pango_layout_set_font_description(layout_, font.Description());
  }
  ~LineMeasurer() { g_object_unref(layout_); }
  LineMeasurer(const LineMeasurer&) = delete;
  LineMeasurer& operator=(const LineMeasurer&) = delete;

  // The width of a candidate line, shaped in a scratch layout.
  int Width(std::string_view utf8) {
    if (utf8.empty()) return 0;
    return Shape(layout_, utf8);
  }

  // A line that is kept: shaped in a layout of its own, which is then drawn as it is.
  TextLine Line(std::string_view utf8) {
    TextLine line;
    if (utf8.empty()) return line;
    line.layout.reset(pango_layout_new(pango_layout_get_context(layout_)));
    pango_layout_set_font_description(line.layout.get(), pango_layout_get_font_description(layout_));
    line.width = Shape(line.layout.get(), utf8);
    return line;
  }

 private:
  static int Shape(PangoLayout* layout, std::string_view utf8) {
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return static_cast<int>(std::ceil(logical.width / double(PANGO_SCALE) - 1e-4));
  }

  PangoLayout* layout_;
};

std::string_view TrimTrailingSpaces(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Splits one paragraph (no line feeds) greedily at spaces; an empty paragraph is one empty line.
void BreakParagraph(std::string_view paragraph, int width, LineMeasurer& measurer, TextBlock& block) {
  auto skipSpaces = [&paragraph](size_t position) {
    while (position < paragraph.size() && paragraph[position] == ' ') ++position;
    return position;
  };
  size_t start = skipSpaces(0);
  if (start >= paragraph.size()) {
    block.lines.push_back({});
    return;
  }
  while (start < paragraph.size()) {
    // The end of the accepted part of the line: the first word always, further words while they fit.
    size_t accepted = std::string_view::npos;
    size_t position = start;
    while (position < paragraph.size()) {
      size_t wordEnd = paragraph.find(' ', position);
      if (wordEnd == std::string_view::npos) wordEnd = paragraph.size();
      if (accepted != std::string_view::npos &&
          measurer.Width(paragraph.substr(start, wordEnd - start)) > width) {
        break;
      }
      accepted = wordEnd;
      position = skipSpaces(wordEnd);
    }
    std::string_view line = TrimTrailingSpaces(paragraph.substr(start, accepted - start));
    block.lines.push_back(measurer.Line(line));
    start = skipSpaces(accepted);
  }
}

}  // namespace

TextBlock LayoutText(PangoContext* context, const Font& font, std::u16string_view text, bool singleLine,
                     bool wordBreak, int width) {
  TextBlock block;
  block.lineHeight = font.LineHeight();
  if (text.empty()) return block;
  std::string utf8 = vl::text::Utf16ToUtf8(text);
  LineMeasurer measurer(context, font);
  if (singleLine) {
    for (char& c : utf8) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    block.lines.push_back(measurer.Line(utf8));
  } else {
    size_t start = 0;
    while (start <= utf8.size()) {
      size_t end = utf8.find_first_of("\r\n", start);
      if (end == std::string::npos) end = utf8.size();
      std::string_view paragraph = std::string_view(utf8).substr(start, end - start);
      if (wordBreak) BreakParagraph(paragraph, width, measurer, block);
      else block.lines.push_back(measurer.Line(paragraph));
      if (end >= utf8.size()) break;
      // A carriage return followed by a line feed is one break.
      start = end + 1;
      if (utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') ++start;
    }
  }
  for (const TextLine& line : block.lines) {
    if (line.width > block.widestLine) block.widestLine = line.width;
  }
  return block;
}

}  // namespace vl::gfx::detail
