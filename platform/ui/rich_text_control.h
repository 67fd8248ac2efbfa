// The read-only rich-text viewer of the window layer, the window class "RichEdit20A". A text set on it that is a
// rich-text document is shown as its plain text (rtf_text.h), wrapped at spaces between the paragraph indents,
// at the zoom factor, in the window's font; the wheel scrolls it, and with WS_VSCROLL a text taller than the window
// gets a vertical scroll bar (arrows scroll a line, the track a page, the thumb drags). It keeps a selection as a
// number pair but shows none, and nothing can be typed into it.
#pragma once

#include <cstdint>

#include "platform/ui/window.h"

namespace vl::ui {

inline constexpr char16_t kRichTextClassName[] = u"RichEdit20A";

// lParam: a ParaFormat; the indents are in twips (1/1440 inch).
inline constexpr uint32_t EM_SETPARAFORMAT = WM_USER + 71;
// wParam numerator, lParam denominator; 0 / 0 resets the zoom to 1.
inline constexpr uint32_t EM_SETZOOM = WM_USER + 225;
inline constexpr uint32_t PFM_STARTINDENT = 0x00000001;
inline constexpr uint32_t PFM_RIGHTINDENT = 0x00000002;

struct ParaFormat {
  uint32_t size = sizeof(ParaFormat);
  uint32_t mask = 0;
  int32_t startIndent = 0;
  int32_t rightIndent = 0;
};

// What the viewer lays out now (for tests): its text lines and the pixel height of one line.
struct RichTextLayout {
  std::u16string text;
  int lineCount = 0;
  int lineHeight = 0;
  int left = 0;
  int right = 0;
  int firstLine = 0;
  Rect scrollBar;  // empty without a bar
  Rect scrollThumb;
};
RichTextLayout GetRichTextLayout(WindowHandle window);

}  // namespace vl::ui
