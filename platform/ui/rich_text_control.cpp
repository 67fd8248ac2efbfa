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
#include "platform/ui/rtf_text.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

struct RichTextState {
  int startIndent = 0;  // twips
  int rightIndent = 0;
  int zoomNumerator = 0;
  int zoomDenominator = 0;
  int firstLine = 0;
  std::unique_ptr<vl::gfx::Font> zoomedFont;
  const vl::gfx::Font* zoomedFrom = nullptr;
  int zoomedHeight = 0;
};

std::map<uintptr_t, RichTextState>& States() {
  static std::map<uintptr_t, RichTextState> states;
  return states;
}

RichTextState& StateOf(WindowHandle window) { return States()[static_cast<uintptr_t>(window)]; }

const vl::gfx::Font& DefaultFont() {
  static const vl::gfx::Font font("Trebuchet MS", -12, 400);
  return font;
}

float Zoom(const RichTextState& state) {
  if (state.zoomNumerator <= 0 || state.zoomDenominator <= 0) return 1.0f;
  return static_cast<float>(state.zoomNumerator) / static_cast<float>(state.zoomDenominator);
}

const vl::gfx::Font& ShownFont(WindowHandle window, RichTextState& state) {
  detail::WindowRecord* record = detail::Find(window);
  const auto* base = record ? reinterpret_cast<const vl::gfx::Font*>(record->font) : nullptr;
  if (!base) base = &DefaultFont();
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

int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * vl::gfx::LogicalDpi() / 1440.0)); }

struct Laid {
  Rect area;
  std::vector<std::u16string> lines;
  int lineHeight = 1;
  const vl::gfx::Font* font = nullptr;
};

Laid LayOut(WindowHandle window) {
  Laid laid;
  RichTextState& state = StateOf(window);
  laid.font = &ShownFont(window, state);
  laid.lineHeight = std::max(1, laid.font->LineHeight());
  Rect client;
  GetClientRect(window, client);
  laid.area = Rect{client.left + 1 + TwipsToPixels(state.startIndent), client.top + 1,
                   client.right - 1 - TwipsToPixels(state.rightIndent), client.bottom - 1};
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
      if (wordEnd == std::u16string::npos || wordEnd > end) wordEnd = end;
      const std::u16string word = text.substr(position, wordEnd - position);
      const std::u16string candidate = line.empty() ? word : line + u' ' + word;
      if (!line.empty() && measured(candidate) > width) {
        laid.lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      position = wordEnd + 1;
    }
    laid.lines.push_back(line);
    if (feed == std::u16string::npos) break;
    paragraph = feed + 1;
  }
  return laid;
}

void Paint(WindowHandle window) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  if (target && target->surface) {
    const Laid laid = LayOut(window);
    const RichTextState& state = StateOf(window);
    Rect client;
    GetClientRect(window, client);
    const EditColors colors;
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.FillRect(client, colors.background);
    context.FrameRect(client, colors.frame);
    context.SetClipRect(Rect{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1});
    context.SelectFont(laid.font);
    context.SetTextColor(colors.text);
    for (size_t index = static_cast<size_t>(state.firstLine); index < laid.lines.size(); ++index) {
      const int y = laid.area.top + (static_cast<int>(index) - state.firstLine) * laid.lineHeight;
      if (y >= laid.area.bottom) break;
      Rect rect{laid.area.left, y, laid.area.right, y + laid.lineHeight};
      context.DrawText(laid.lines[index], rect, vl::gfx::kTextSingleLine | vl::gfx::kTextNoClip);
    }
  }
  EndPaint(window, paint);
}

intptr_t RichTextProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      States()[static_cast<uintptr_t>(window)];
      return 0;
    case WM_DESTROY:
      States().erase(static_cast<uintptr_t>(window));
      return 0;
    case WM_SETTEXT: {
      // The viewer keeps the plain text of a rich-text document; other text stays as it is.
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string plain = text ? std::u16string(text) : std::u16string();
      std::string bytes;
      bool narrow = true;
      for (char16_t unit : plain) {
        if (unit > 0xFF) narrow = false;
        bytes.push_back(static_cast<char>(unit));
      }
      if (narrow && LooksLikeRtf(bytes)) plain = RtfToPlainText(bytes);
      StateOf(window).firstLine = 0;
      InvalidateRect(window, nullptr, false);
      return DefWindowProc(window, message, wParam, reinterpret_cast<intptr_t>(plain.c_str()));
    }
    case EM_SETPARAFORMAT: {
      const auto* format = reinterpret_cast<const ParaFormat*>(lParam);
      if (!format) return 0;
      RichTextState& state = StateOf(window);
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
      RichTextState& state = StateOf(window);
      state.zoomNumerator = numerator;
      state.zoomDenominator = denominator;
      InvalidateRect(window, nullptr, false);
      return 1;
    }
    case EM_SETSEL:
      return 0;
    case WM_MOUSEWHEEL: {
      const Laid laid = LayOut(window);
      RichTextState& state = StateOf(window);
      const int visible = std::max(1, laid.area.Height() / laid.lineHeight);
      const int last = std::max(0, static_cast<int>(laid.lines.size()) - visible);
      state.firstLine = std::clamp(state.firstLine - 3 * WheelDeltaParam(wParam) / WHEEL_DELTA, 0, last);
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    case WM_SETFONT:
      DefWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      Paint(window);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

RichTextLayout GetRichTextLayout(WindowHandle window) {
  RichTextLayout layout;
  if (!IsWindow(window) || GetClassName(window) != kRichTextClassName) return layout;
  const Laid laid = LayOut(window);
  layout.text = GetWindowText(window);
  layout.lineCount = static_cast<int>(laid.lines.size());
  layout.lineHeight = laid.lineHeight;
  layout.left = laid.area.left;
  layout.right = laid.area.right;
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
