// The rich-text viewer class: the plain text of a rich-text document, indents, zoom, wrapping, wheel and paint.
#include "platform/ui/rich_text_control.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/display.h"
#include "platform/gfx/font.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/rtf_text.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// Per-window viewer settings plus a cache of the zoomed font; a zoom of 0/0 means factor 1, and a
// dragOffset of -1 means no drag is in progress.
struct RichTextState {
  int startIndent = 0;  // twips
  int rightIndent = 0;
  int zoomNumerator = 0;
  int zoomDenominator = 0;
  int firstLine = 0;
  int dragOffset = -1;  // while the thumb is dragged: the pointer's distance from its top
  std::unique_ptr<vl::gfx::Font> zoomedFont;
  const vl::gfx::Font* zoomedFrom = nullptr;
  int zoomedHeight = 0;
};

std::map<uintptr_t, RichTextState>& RichTextStates() {
  static std::map<uintptr_t, RichTextState> states;
  return states;
}

RichTextState& RichTextStateOf(WindowHandle window) { return RichTextStates()[static_cast<uintptr_t>(window)]; }

// An unset or non-positive pair counts as factor 1, so a fresh window shows the unscaled font.
float Zoom(const RichTextState& state) {
  if (state.zoomNumerator <= 0 || state.zoomDenominator <= 0) return 1.0f;
  return static_cast<float>(state.zoomNumerator) / static_cast<float>(state.zoomDenominator);
}

// Starts from the window's own font, or the interface font when it has none, and returns that font
// untouched at zoom 1. Otherwise it builds a font of the same family and weight at the scaled
// height, for example height 16 at zoom 3/2 gives 24. That font is kept in the state and rebuilt
// only when the base font or the scaled height changes. A height that rounds to 0 is passed on as
// -1.
const vl::gfx::Font& ShownFont(WindowHandle window, RichTextState& state) {
  detail::WindowRecord* record = detail::Find(window);
  const auto* base = record ? reinterpret_cast<const vl::gfx::Font*>(record->font) : nullptr;
  if (!base) base = &InterfaceFont();
  const float zoom = Zoom(state);
  if (zoom == 1.0f) return *base;
  const int height = static_cast<int>(std::lround(base->Height() * zoom));
  if (!state.zoomedFont || state.zoomedFrom != base || state.zoomedHeight != height) {
    state.zoomedFont = std::make_unique<vl::gfx::Font>(base->Family(), height == 0 ? -1 : height, base->Weight());
    state.zoomedFrom = base;
    state.zoomedHeight = height;
  }
  return *state.zoomedFont;
}

// 1440 twips make an inch, so at 96 dpi an indent of 720 twips is 48 pixels.
int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * vl::gfx::LogicalDpi() / 1440.0)); }

// The vertical scroll bar: arrow buttons at both ends and a thumb in the track between them.
struct Bar {
  Rect rect;  // empty: no bar
  Rect up;
  Rect down;
  Rect track;
  Rect thumb;
};

// One layout pass: the text area inside the frame and indents, the wrapped lines, the font and the
// bar geometry. LayOut rebuilds it from scratch for each paint, press, drag and wheel message.
struct Laid {
  Rect area;
  std::vector<std::u16string> lines;
  int lineHeight = 1;
  const vl::gfx::Font* font = nullptr;
  Bar bar;
  // At least 1 even when the area is shorter than one line, which keeps the thumb and page
  // arithmetic off zero.
  int VisibleLines() const { return std::max(1, area.Height() / lineHeight); }
  // The greatest first line that still leaves a full window of lines; 0 when everything fits.
  int LastFirstLine() const { return std::max(0, static_cast<int>(lines.size()) - VisibleLines()); }
};

// 17 pixels at 96 dpi, scaled to the display; at 144 dpi that is 25.5, rounded to 26.
int ScrollBarWidth() { return static_cast<int>(std::lround(17.0 * vl::gfx::LogicalDpi() / 96.0)); }

void WrapLines(WindowHandle window, Laid& laid);

// The bar sits inside the right edge of the frame, with each arrow at most half its height and the
// track between them. The thumb's height is the visible share of the lines, at least 8 pixels and
// at most the track. With a 200-pixel track, 10 of 40 lines visible and firstLine 15, the thumb is
// 50 pixels, last is 30 and top = track.top + 150 * 15 / 30 = 75.
void PlaceBar(Laid& laid, const Rect& client, int firstLine) {
  const int width = ScrollBarWidth();
  Bar& bar = laid.bar;
  bar.rect = Rect{client.right - 1 - width, client.top + 1, client.right - 1, client.bottom - 1};
  const int arrow = std::min(width, bar.rect.Height() / 2);
  bar.up = Rect{bar.rect.left, bar.rect.top, bar.rect.right, bar.rect.top + arrow};
  bar.down = Rect{bar.rect.left, bar.rect.bottom - arrow, bar.rect.right, bar.rect.bottom};
  bar.track = Rect{bar.rect.left, bar.up.bottom, bar.rect.right, bar.down.top};
  const int total = std::max(1, static_cast<int>(laid.lines.size()));
  const int trackHeight = bar.track.Height();
  const int thumbHeight = std::min(trackHeight, std::max(8, trackHeight * laid.VisibleLines() / total));
  const int last = laid.LastFirstLine();
  // When last is 0 nothing can scroll, so the thumb stays at the top and no division by last
  // occurs.
  const int top = bar.track.top + (last > 0 ? (trackHeight - thumbHeight) * std::clamp(firstLine, 0, last) / last : 0);
  bar.thumb = Rect{bar.rect.left, top, bar.rect.right, top + thumbHeight};
}

// With WS_VSCROLL a text taller than the window gets the bar, and is wrapped again beside it.
Laid LayOut(WindowHandle window) {
  Laid laid;
  RichTextState& state = RichTextStateOf(window);
  laid.font = &ShownFont(window, state);
  laid.lineHeight = std::max(1, laid.font->LineHeight());
  Rect client;
  GetClientRect(window, client);
  laid.area = Rect{client.left + 1 + TwipsToPixels(state.startIndent), client.top + 1,
                   client.right - 1 - TwipsToPixels(state.rightIndent), client.bottom - 1};
  WrapLines(window, laid);
  // A bar narrows the text area, which can add lines, so the text is wrapped again at the narrower
  // width and the bar is placed from the new line count.
  if ((GetWindowStyle(window) & WS_VSCROLL) &&
      static_cast<int>(laid.lines.size()) * laid.lineHeight > laid.area.Height()) {
    // The area never reaches past the bar's left edge, even with a small right indent.
    laid.area.right = std::min(laid.area.right, client.right - 1 - ScrollBarWidth());
    laid.lines.clear();
    WrapLines(window, laid);
    PlaceBar(laid, client, state.firstLine);
  }
  return laid;
}

// Each line feed starts a paragraph. Words are split at single spaces and added greedily while the
// joined line measures no wider than the area. A word wider than the area stays whole on its own
// line, an empty paragraph gives an empty line, and empty text still yields one empty line.
void WrapLines(WindowHandle window, Laid& laid) {
  // Text is measured on a throwaway 1x1 surface, since only the calculated rectangle is needed.
  vl::gfx::Surface scratch(1, 1);
  vl::gfx::DeviceContext measure(&scratch);
  measure.SelectFont(laid.font);
  const int width = std::max(1, laid.area.Width());
  auto measured = [&](std::u16string_view piece) {
    vl::gfx::Rect rect{0, 0, 0, 0};
    measure.DrawText(piece, rect, vl::gfx::kTextCalcRect | vl::gfx::kTextSingleLine);
    return rect.Width();
  };
  const std::u16string text = GetWindowText(window);
  size_t paragraph = 0;
  for (;;) {
    const size_t feed = text.find(u'\n', paragraph);
    const size_t end = feed == std::u16string::npos ? text.size() : feed;
    std::u16string line;
    size_t position = paragraph;
    while (position < end) {
      size_t wordEnd = text.find(u' ', position);
      // A space found beyond this paragraph belongs to a later one, so the word is cut at the line
      // feed.
      if (wordEnd == std::u16string::npos || wordEnd > end) wordEnd = end;
      const std::u16string word = text.substr(position, wordEnd - position);
      const std::u16string candidate = line.empty() ? word : line + u' ' + word;
      if (!line.empty() && measured(candidate) > width) {
        laid.lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // Steps past the space; at the paragraph's end this passes end and stops the loop.
      position = wordEnd + 1;
    }
    laid.lines.push_back(line);
    if (feed == std::u16string::npos) break;
    paragraph = feed + 1;
  }
}

// The thumb is drawn 2 pixels narrower than the bar on each side. The arrow triangles are sized
// from a quarter of the bar's width, at least 2, and centred in their arrow boxes.
void PaintBar(vl::gfx::DeviceContext& context, const Bar& bar) {
  constexpr vl::gfx::Color kTrack = 0x00F0F0F0;
  constexpr vl::gfx::Color kThumb = 0x00CDCDCD;
  constexpr vl::gfx::Color kArrow = 0x00606060;
  context.FillRect(bar.rect, kTrack);
  context.FillRect(Rect{bar.thumb.left + 2, bar.thumb.top, bar.thumb.right - 2, bar.thumb.bottom}, kThumb);
  const vl::gfx::Pen pen{vl::gfx::PenStyle::kSolid, kArrow};
  const int x = (bar.rect.left + bar.rect.right) / 2;
  const int half = std::max(2, bar.rect.Width() / 4);
  const int upY = (bar.up.top + bar.up.bottom) / 2;
  const int downY = (bar.down.top + bar.down.bottom) / 2;
  const vl::gfx::Point up[] = {{x - half, upY + half / 2}, {x, upY - half / 2}, {x + half, upY + half / 2}};
  const vl::gfx::Point down[] = {{x - half, downY - half / 2}, {x, downY + half / 2}, {x + half, downY - half / 2}};
  context.Polygon(up, &pen, &kArrow);
  context.Polygon(down, &pen, &kArrow);
}

// Clamps to 0..LastFirstLine and repaints only when the first line really moves.
void ScrollTo(WindowHandle window, const Laid& laid, int firstLine) {
  RichTextState& state = RichTextStateOf(window);
  const int clamped = std::clamp(firstLine, 0, laid.LastFirstLine());
  if (clamped == state.firstLine) return;
  state.firstLine = clamped;
  InvalidateRect(window, nullptr, false);
}

// A press on the bar: the arrows scroll a line, the track beside the thumb a page, the thumb starts a drag.
bool PressBar(WindowHandle window, Point point) {
  // Lays out afresh so that hit tests use the bar as it would be painted now; a press with no bar,
  // or outside it, returns false and changes nothing.
  const Laid laid = LayOut(window);
  const Bar& bar = laid.bar;
  if (bar.rect.IsEmpty() || !bar.rect.Contains(point)) return false;
  RichTextState& state = RichTextStateOf(window);
  if (bar.up.Contains(point)) {
    ScrollTo(window, laid, state.firstLine - 1);
  } else if (bar.down.Contains(point)) {
    ScrollTo(window, laid, state.firstLine + 1);
  } else if (point.y < bar.thumb.top) {
    ScrollTo(window, laid, state.firstLine - laid.VisibleLines());
  } else if (point.y >= bar.thumb.bottom) {
    ScrollTo(window, laid, state.firstLine + laid.VisibleLines());
  } else {
    // The pointer's offset inside the thumb is kept so the thumb does not jump under the pointer
    // while dragging. Capture keeps move and release messages coming when the pointer leaves the
    // window.
    state.dragOffset = point.y - bar.thumb.top;
    SetCapture(window);
  }
  return true;
}

void DragThumb(WindowHandle window, Point point) {
  const Laid laid = LayOut(window);
  const Bar& bar = laid.bar;
  // room is how far the thumb's top can travel. With no room there is nothing to map, and the
  // division below needs room to be positive.
  const int room = bar.track.Height() - bar.thumb.Height();
  if (bar.rect.IsEmpty() || room <= 0) return;
  const int top = point.y - RichTextStateOf(window).dragOffset - bar.track.top;
  ScrollTo(window, laid, static_cast<int>(std::lround(static_cast<double>(top) * laid.LastFirstLine() / room)));
}

void PaintRichText(WindowHandle window) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  if (target && target->surface) {
    const Laid laid = LayOut(window);
    const RichTextState& state = RichTextStateOf(window);
    Rect client;
    GetClientRect(window, client);
    const EditColors colors;
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.FillRect(client, colors.background);
    context.FrameRect(client, colors.frame);
    context.SetClipRect(Rect{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
    context.SelectFont(laid.font);
    context.SetTextColor(colors.text);
    // Lines are drawn from firstLine downward, and the loop stops at the first line starting at or
    // below the area's bottom. A partly shown last line is cut by the clip rectangle set above.
    for (size_t index = static_cast<size_t>(state.firstLine); index < laid.lines.size(); ++index) {
      const int y = laid.area.top + (static_cast<int>(index) - state.firstLine) * laid.lineHeight;
      if (y >= laid.area.bottom) break;
      Rect rect{laid.area.left, y, laid.area.right, y + laid.lineHeight};
      context.DrawText(laid.lines[index], rect, vl::gfx::kTextSingleLine | vl::gfx::kTextNoClip);
    }
    if (!laid.bar.rect.IsEmpty()) PaintBar(context, laid.bar);
  }
  EndPaint(window, paint);
}

intptr_t RichTextProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      RichTextStates()[static_cast<uintptr_t>(window)];
      return 0;
    case WM_DESTROY:
      RichTextStates().erase(static_cast<uintptr_t>(window));
      return 0;
    case WM_SETTEXT: {
      // The viewer keeps the plain text of a rich-text document; other text stays as it is.
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string plain = text ? std::u16string(text) : std::u16string();
      std::string bytes;
      bool narrow = true;
      // Each unit is copied as one byte for the rich-text test. Any unit above 0xFF skips that
      // test, so such text is kept as given.
      for (char16_t unit : plain) {
        if (unit > 0xFF) narrow = false;
        bytes.push_back(static_cast<char>(unit));
      }
      if (narrow && LooksLikeRtf(bytes)) plain = RtfToPlainText(bytes);
      // New text always starts scrolled to the top.
      RichTextStateOf(window).firstLine = 0;
      InvalidateRect(window, nullptr, false);
      // The default handler gets the converted text while plain is still alive, so the pointer
      // passed stays valid for the call.
      return DefWindowProc(window, message, wParam, reinterpret_cast<intptr_t>(plain.c_str()));
    }
    case EM_SETPARAFORMAT: {
      const auto* format = reinterpret_cast<const ParaFormat*>(lParam);
      if (!format) return 0;
      RichTextState& state = RichTextStateOf(window);
      // Only the indents named in mask change; each is clamped to 0..14400 twips, which is 10
      // inches.
      if (format->mask & PFM_STARTINDENT) state.startIndent = std::clamp(format->startIndent, 0, 14400);
      if (format->mask & PFM_RIGHTINDENT) state.rightIndent = std::clamp(format->rightIndent, 0, 14400);
      InvalidateRect(window, nullptr, false);
      return 1;
    }
    case EM_SETZOOM: {
      const auto numerator = static_cast<int>(static_cast<intptr_t>(wParam));
      const auto denominator = static_cast<int>(lParam);
      const bool reset = numerator == 0 && denominator == 0;
      // The zoom must lie between 1/64 and 64.
      if (!reset && (numerator <= 0 || denominator <= 0 || numerator > 64 * denominator ||
                     denominator > 64 * numerator)) {
        return 0;
      }
      // Rejected pairs return 0 and leave the old zoom. Accepted pairs, 0/0 included, are stored
      // as given, and ShownFont rebuilds the font on the next layout.
      RichTextState& state = RichTextStateOf(window);
      state.zoomNumerator = numerator;
      state.zoomDenominator = denominator;
      InvalidateRect(window, nullptr, false);
      return 1;
    }
    // Selection requests are accepted and ignored.
    case EM_SETSEL:
      return 0;
    case WM_MOUSEWHEEL: {
      const Laid laid = LayOut(window);
      RichTextState& state = RichTextStateOf(window);
      // Three lines per WHEEL_DELTA of rotation, and a positive delta moves toward the top. The
      // wheel scrolls whether or not there is a bar. A delta whose triple is under WHEEL_DELTA is
      // lost to integer division.
      const int visible = std::max(1, laid.area.Height() / laid.lineHeight);
      const int last = std::max(0, static_cast<int>(laid.lines.size()) - visible);
      state.firstLine = std::clamp(state.firstLine - 3 * WheelDeltaParam(wParam) / WHEEL_DELTA, 0, last);
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Presses away from the bar do nothing.
      PressBar(window, Point{PointParamX(lParam), PointParamY(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      // Only a thumb drag started by PressBar, with capture still held, moves the text.
      if (RichTextStateOf(window).dragOffset >= 0 && GetCapture() == window) {
        DragThumb(window, Point{PointParamX(lParam), PointParamY(lParam)});
      }
      return 0;
    case WM_LBUTTONUP:
      RichTextStateOf(window).dragOffset = -1;
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SETFONT:
      DefWindowProc(window, message, wParam, lParam);
      // The default handler stores the font; the repaint lays out the text again in it.
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintRichText(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

RichTextLayout GetRichTextLayout(WindowHandle window) {
  RichTextLayout layout;
  // Any handle that is not a live viewer window gets the default layout.
  if (!IsWindow(window) || GetClassName(window) != kRichTextClassName) return layout;
  const Laid laid = LayOut(window);
  layout.text = GetWindowText(window);
  layout.lineCount = static_cast<int>(laid.lines.size());
  layout.lineHeight = laid.lineHeight;
  layout.left = laid.area.left;
  layout.right = laid.area.right;
  layout.firstLine = RichTextStateOf(window).firstLine;
  layout.scrollBar = laid.bar.rect;
  layout.scrollThumb = laid.bar.thumb;
  return layout;
}

namespace detail {

void RegisterRichTextClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    Registry::Get().AddClass(std::make_shared<ClassRecord>(ClassRecord{kRichTextClassName, &RichTextProc, 0, 0}));
  });
}

}  // namespace detail
}  // namespace vl::ui
