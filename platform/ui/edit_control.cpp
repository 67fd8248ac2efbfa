// The EDIT class: text, caret and selection, layout of one or several lines, keys, mouse, clipboard and paint.
#include "platform/ui/edit_control.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/display.h"
#include "platform/gfx/font.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cursor.h"
#include "platform/ui/input.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// Per-box editing state. caret and anchor are text positions in UTF-16 units, and the selection
// lies between them in either order; scrollX is the horizontal scroll in pixels and firstLine the
// index of the top visible line; selecting is set while a mouse drag is under way.
struct EditState {
  size_t caret = 0;
  size_t anchor = 0;
  int scrollX = 0;
  int firstLine = 0;
  bool selecting = false;
  // Blinking: the caret's phase and the timer that flips it, running only while the box has the focus.
  bool caretShown = true;
  uintptr_t blinkTimer = 0;
  std::optional<EditColors> colors;
};

// Edit boxes live on the user-interface thread.
std::map<uintptr_t, EditState>& States() {
  // Keyed by the handle's value; EditProc makes an entry on WM_CREATE and erases it on WM_DESTROY.
  static std::map<uintptr_t, EditState> states;
  return states;
}

// operator[] creates a default state for a handle that has none, so any lookup leaves an entry
// behind.
EditState& StateOf(WindowHandle window) { return States()[static_cast<uintptr_t>(window)]; }

// The box each blink timer belongs to (thread timers carry no window).
std::map<uintptr_t, WindowHandle>& BlinkingBoxes() {
  // Maps each blink timer id to its box, so OnBlink can find the window to repaint.
  static std::map<uintptr_t, WindowHandle> boxes;
  return boxes;
}

// Safe to call repeatedly: with no timer it returns before touching the map.
void StopBlinking(WindowHandle window) {
  EditState& state = StateOf(window);
  if (state.blinkTimer == 0) return;
  KillTimer(state.blinkTimer);
  BlinkingBoxes().erase(state.blinkTimer);
  state.blinkTimer = 0;
}

// A timer id no longer in the map (already stopped) is ignored. Each tick flips the phase and
// repaints without erasing; Paint draws the caret only in the shown phase.
void OnBlink(WindowHandle, uint32_t, uintptr_t timerId, uint32_t) {
  const auto found = BlinkingBoxes().find(timerId);
  if (found == BlinkingBoxes().end()) return;
  const WindowHandle window = found->second;
  EditState& state = StateOf(window);
  state.caretShown = !state.caretShown;
  InvalidateRect(window, nullptr, false);
}

// Shows the caret at once and starts a full blink period from now, so it stays visible while the user types or
// clicks; nothing blinks without the focus.
void RestartBlinking(WindowHandle window) {
  // Stopping first keeps at most one timer per box.
  StopBlinking(window);
  EditState& state = StateOf(window);
  state.caretShown = true;
  InvalidateRect(window, nullptr, false);
  if (GetFocus() != window) return;
  state.blinkTimer = SetTimer(kCaretBlinkMilliseconds, &OnBlink);
  // SetTimer gives 0 when no timer was made, and then nothing is mapped.
  if (state.blinkTimer != 0) BlinkingBoxes()[state.blinkTimer] = window;
}

// A half-open range [start, end) of text positions; the line feed or wrap space that ends a line
// belongs to neither neighbour.
struct Line {
  size_t start = 0;
  size_t end = 0;
};

// Everything a step of editing needs to know about one box, read fresh for each message.
class EditView {
 public:
  // The record may be missing, so style and font fall back to defaults; scratch_ is a 1 by 1
  // surface used only as the measuring context's target. The padding is 2 logical pixels scaled by
  // the DPI and rounded, e.g. 144 dpi gives scale 1.5 and int(3.5) = 3; only a multi-line box is
  // padded vertically, since a single line is centred by TextTop.
  explicit EditView(WindowHandle window)
      : record_(detail::Find(window)), state_(StateOf(window)), scratch_(1, 1),
        measure_(&scratch_) {
    style_ = record_ ? record_->style : 0;
    exStyle_ = record_ ? record_->exStyle : 0;
    font_ = record_ ? reinterpret_cast<const vl::gfx::Font*>(record_->font) : nullptr;
    if (!font_) font_ = &InterfaceFont();
    measure_.SelectFont(font_);
    // At least 1, because HitTest, EnsureCaretVisible and the wheel code divide by it.
    lineHeight_ = std::max(1, font_->LineHeight());
    GetClientRect(window, client_);
    const float scale = static_cast<float>(vl::gfx::LogicalDpi()) / 96.0f;
    const int frame = (exStyle_ & WS_EX_CLIENTEDGE) ? 1 : 0;
    const int padding = static_cast<int>(2 * scale + 0.5f);
    inner_ = Rect{client_.left + frame + padding, client_.top + frame + (Multiline() ? padding : 0),
                  client_.right - frame - padding, client_.bottom - frame - (Multiline() ? padding : 0)};
    Layout();
  }

  // ES_PASSWORD wins over ES_MULTILINE: a password box is always laid out as one line.
  bool Multiline() const { return (style_ & ES_MULTILINE) && !(style_ & ES_PASSWORD); }
  bool Password() const { return (style_ & ES_PASSWORD) != 0; }
  bool ReadOnly() const { return (style_ & ES_READONLY) != 0; }
  const std::u16string& Text() const { return record_->text; }
  EditState& State() { return state_; }
  const std::vector<Line>& Lines() const { return lines_; }
  int LineHeight() const { return lineHeight_; }
  const Rect& Inner() const { return inner_; }
  const Rect& Client() const { return client_; }
  const vl::gfx::Font* Font() const { return font_; }
  uint32_t ExStyle() const { return exStyle_; }

  // What is drawn for the text: bullets in a password box.
  std::u16string Shown() const {
    // One bullet per UTF-16 unit, so positions and widths in the shown text match those in the
    // real text.
    return Password() ? std::u16string(Text().size(), kPasswordBullet) : Text();
  }

  // Measures the shown text, so a password is measured as bullets, by a calculate-only single-line
  // draw on the scratch context.
  int Width(size_t from, size_t to) {
    if (to <= from) return 0;
    const std::u16string shown = Shown();
    vl::gfx::Rect measured{0, 0, 0, 0};
    measure_.DrawText(std::u16string_view(shown).substr(from, to - from), measured,
                      vl::gfx::kTextCalcRect | vl::gfx::kTextSingleLine);
    return measured.Width();
  }

  size_t LineOf(size_t position) const {
    size_t found = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].start <= position) found = i;
    }
    return found;
  }

  // The caret's place in text coordinates (before scrolling).
  Point CaretPlace() {
    const size_t line = LineOf(state_.caret);
    // Keeps the measured run inside the line.
    const size_t caret = std::min(state_.caret, lines_[line].end);
    return Point{Width(lines_[line].start, caret), static_cast<int>(line) * lineHeight_};
  }

  // The text position nearest to a horizontal place on a line.
  size_t PositionInLine(size_t line, int x) {
    const Line& entry = lines_[line];
    size_t best = entry.start;
    int bestDistance = std::abs(x);
    for (size_t position = entry.start + 1; position <= entry.end; ++position) {
      const int distance = std::abs(Width(entry.start, position) - x);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = position;
      }
    }
    return best;
  }

  // The text position under a client point.
  size_t HitTest(Point point) {
    int line = 0;
    if (Multiline()) {
      // Integer division truncates toward zero, so a point just above the text would land on
      // firstLine; the next line maps it to the line before instead, letting a drag upwards reach
      // earlier lines.
      line = (point.y - inner_.top) / lineHeight_ + state_.firstLine;
      if (point.y < inner_.top) line = state_.firstLine - 1;
      line = std::clamp(line, 0, static_cast<int>(lines_.size()) - 1);
    }
    return PositionInLine(static_cast<size_t>(line), point.x - inner_.left + state_.scrollX);
  }

  int TextTop() const {
    if (Multiline()) return inner_.top;
    // A single line is centred vertically: a 24-pixel client with a 16-pixel line puts the text at
    // 4.
    return client_.top + (client_.Height() - lineHeight_) / 2;
  }

  // When the caret leaves the view it is brought back with some margin: past the left edge it
  // lands a quarter width in, past the right edge three quarters in. Width 200, scrollX 0, caret x
  // 250 gives scrollX 250 - 150 = 100. Vertical scrolling moves only as far as needed.
  void EnsureCaretVisible() {
    const Point caret = CaretPlace();
    const int width = std::max(1, inner_.Width());
    if (!Multiline() || (style_ & ES_AUTOHSCROLL)) {
      if (caret.x < state_.scrollX) state_.scrollX = std::max(0, caret.x - width / 4);
      if (caret.x >= state_.scrollX + width) state_.scrollX = caret.x - width * 3 / 4;
    } else {
      // Wrapped lines fit the width, so a wrapping box never scrolls sideways.
      state_.scrollX = 0;
    }
    if (Multiline()) {
      const int visibleLines = std::max(1, inner_.Height() / lineHeight_);
      const int line = caret.y / lineHeight_;
      if (line < state_.firstLine) state_.firstLine = line;
      if (line >= state_.firstLine + visibleLines) state_.firstLine = line - visibleLines + 1;
    }
  }

 private:
  // Builds lines_ from the text on every view. A single-line box gets one line over the whole
  // text. A multi-line box gets a line per line-feed paragraph, and wraps at the inner width only
  // without ES_AUTOHSCROLL. Empty text, and the text after a trailing line feed, each give an
  // empty line where the caret can sit.
  void Layout() {
    lines_.clear();
    if (!record_) {
      lines_.push_back(Line{});
      return;
    }
    const std::u16string& text = record_->text;
    if (!Multiline()) {
      lines_.push_back(Line{0, text.size()});
      return;
    }
    const bool wrap = !(style_ & ES_AUTOHSCROLL);
    const int width = std::max(1, inner_.Width());
    size_t paragraph = 0;
    for (;;) {
      const size_t feed = text.find(u'\n', paragraph);
      const size_t paragraphEnd = feed == std::u16string::npos ? text.size() : feed;
      size_t start = paragraph;
      while (wrap && start < paragraphEnd && Width(start, paragraphEnd) > width) {
        // The longest piece that fits, found by halving; then back to the last space inside it.
        size_t low = start + 1, high = paragraphEnd;
        while (low < high) {
          // Rounding up makes low = middle advance, so the search ends.
          const size_t middle = (low + high + 1) / 2;
          if (Width(start, middle) <= width) {
            low = middle;
          } else {
            high = middle - 1;
          }
        }
        size_t end = low;
        // rfind looks at positions up to end, so a space just past the fitting piece also counts;
        // the space must lie after start, to avoid an empty line, and inside the paragraph.
        const size_t space = text.rfind(u' ', end);
        if (space != std::u16string::npos && space > start && space < paragraphEnd) {
          lines_.push_back(Line{start, space});
          // The break space belongs to neither line; without a space the word is cut at end.
          start = space + 1;
        } else {
          lines_.push_back(Line{start, end});
          start = end;
        }
      }
      lines_.push_back(Line{start, paragraphEnd});
      if (feed == std::u16string::npos) break;
      paragraph = feed + 1;
    }
  }

  // Null when the window has no record.
  detail::WindowRecord* record_;
  EditState& state_;
  uint32_t style_ = 0;
  uint32_t exStyle_ = 0;
  const vl::gfx::Font* font_ = nullptr;
  // Declared before measure_, so it is constructed first and measure_ gets a built surface.
  vl::gfx::Surface scratch_;
  vl::gfx::DeviceContext measure_;
  int lineHeight_ = 1;
  Rect client_;
  Rect inner_;
  std::vector<Line> lines_;
};

// Tells the parent the text changed, packing the box's id with EN_CHANGE and passing the box as
// lParam; a box without a parent notifies no one.
void NotifyChange(WindowHandle window) {
  const WindowHandle parent = GetParent(window);
  if (IsWindow(parent)) {
    SendMessage(parent, WM_COMMAND, MakeWParam(static_cast<uint32_t>(GetWindowId(window)), EN_CHANGE),
                static_cast<intptr_t>(window));
  }
}

// A fresh view lays out the current text before scrolling to the caret.
void Refresh(WindowHandle window) {
  EditView view(window);
  view.EnsureCaretVisible();
  InvalidateRect(window, nullptr, false);
}

// Replaces the selection by `inserted` (line feeds dropped from a single-line box, up to the first line break).
void ReplaceSelection(WindowHandle window, std::u16string_view inserted) {
  detail::WindowRecord* record = detail::Find(window);
  if (!record) return;
  EditState& state = StateOf(window);
  // The same rule as EditView::Multiline.
  const bool multiline = (record->style & ES_MULTILINE) && !(record->style & ES_PASSWORD);
  std::u16string text;
  for (char16_t unit : inserted) {
    if (unit == u'\r') continue;
    if (unit == u'\n' && !multiline) break;
    text.push_back(unit);
  }
  const size_t length = record->text.size();
  const size_t from = std::min(std::min(state.caret, state.anchor), length);
  const size_t to = std::min(std::max(state.caret, state.anchor), length);
  if (from == to && text.empty()) return;
  record->text.replace(from, to - from, text);
  state.caret = state.anchor = from + text.size();
  // Refreshing before notifying means the parent sees the new caret and scroll when it handles
  // EN_CHANGE.
  Refresh(window);
  NotifyChange(window);
}

// The selected units, clamped to the text, in text order whichever end the caret is.
std::u16string Selected(WindowHandle window) {
  detail::WindowRecord* record = detail::Find(window);
  if (!record) return {};
  const EditState& state = StateOf(window);
  const size_t length = record->text.size();
  const size_t from = std::min(std::min(state.caret, state.anchor), length);
  const size_t to = std::min(std::max(state.caret, state.anchor), length);
  return record->text.substr(from, to - from);
}

bool IsPasswordBox(WindowHandle window) { return (GetWindowStyle(window) & ES_PASSWORD) != 0; }
bool IsReadOnlyBox(WindowHandle window) { return (GetWindowStyle(window) & ES_READONLY) != 0; }

void Copy(WindowHandle window) {
  // A password never leaves its box.
  if (IsPasswordBox(window)) return;
  const std::u16string selected = Selected(window);
  // An empty selection leaves the clipboard as it was.
  if (!selected.empty()) CurrentClipboard().SetText(selected);
}

void Cut(WindowHandle window) {
  // Nothing is removed unless it first reached the clipboard.
  if (IsPasswordBox(window) || IsReadOnlyBox(window)) return;
  const std::u16string selected = Selected(window);
  if (selected.empty()) return;
  CurrentClipboard().SetText(selected);
  ReplaceSelection(window, u"");
}

void Paste(WindowHandle window) {
  if (IsReadOnlyBox(window)) return;
  // A password box accepts a paste; only read-only refuses it. No clipboard text means no change.
  const std::optional<std::u16string> text = CurrentClipboard().GetText();
  if (text) ReplaceSelection(window, *text);
}

// Only space, line feed and tab separate words; punctuation counts as part of a word.
bool IsWordUnit(char16_t unit) { return unit != u' ' && unit != u'\n' && unit != u'\t'; }

// Skips separators, then the word before them. In "ab  cd", position 6 gives 4, and position 4
// skips both spaces to 2 and then the word to 0.
size_t WordLeft(const std::u16string& text, size_t position) {
  while (position > 0 && !IsWordUnit(text[position - 1])) --position;
  while (position > 0 && IsWordUnit(text[position - 1])) --position;
  return position;
}

// Skips the rest of the word, then the separators after it, landing on the next word's start: in
// "ab  cd", 0 gives 4.
size_t WordRight(const std::u16string& text, size_t position) {
  while (position < text.size() && IsWordUnit(text[position])) ++position;
  while (position < text.size() && !IsWordUnit(text[position])) ++position;
  return position;
}

// With extend the anchor stays put, so the selection grows from it.
void MoveCaret(WindowHandle window, size_t position, bool extend) {
  EditState& state = StateOf(window);
  state.caret = position;
  if (!extend) state.anchor = position;
  Refresh(window);
}

// True means the key was handled, so EditProc skips DefWindowProc. GetKeyState is negative while a
// key is down. Moves go through MoveCaret, edits through ReplaceSelection; both re-lay out and
// scroll.
bool OnKeyDown(WindowHandle window, uint32_t key) {
  EditView view(window);
  EditState& state = view.State();
  const std::u16string& text = view.Text();
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  const size_t from = std::min(state.caret, state.anchor);
  const size_t to = std::max(state.caret, state.anchor);
  const size_t line = view.LineOf(state.caret);
  switch (key) {
    case VK_LEFT: {
      size_t position = state.caret;
      // Without Shift, an arrow over a selection only collapses it to that side.
      if (from != to && !shift) {
        position = from;
      } else if (position > 0) {
        position = ctrl ? WordLeft(text, position) : position - 1;
      }
      MoveCaret(window, position, shift);
      return true;
    }
    case VK_RIGHT: {
      size_t position = state.caret;
      if (from != to && !shift) {
        position = to;
      } else if (position < text.size()) {
        position = ctrl ? WordRight(text, position) : position + 1;
      }
      MoveCaret(window, position, shift);
      return true;
    }
    case VK_HOME:
      // Home and End work on the wrapped line; with Ctrl on the whole text.
      MoveCaret(window, ctrl ? 0 : view.Lines()[line].start, shift);
      return true;
    case VK_END:
      MoveCaret(window, ctrl ? text.size() : view.Lines()[line].end, shift);
      return true;
    case VK_UP:
    case VK_DOWN: {
      // A single-line box consumes Up and Down without moving.
      if (!view.Multiline()) return true;
      const int target = static_cast<int>(line) + (key == VK_UP ? -1 : 1);
      if (target < 0 || target >= static_cast<int>(view.Lines().size())) {
        // Past the first or last line the caret goes to the start or end of the text.
        MoveCaret(window, key == VK_UP ? 0 : text.size(), shift);
        return true;
      }
      // The caret's current x is reused, so crossing a short line changes the column.
      const int x = view.CaretPlace().x;
      MoveCaret(window, view.PositionInLine(static_cast<size_t>(target), x), shift);
      return true;
    }
    case VK_DELETE:
      if (view.ReadOnly()) return true;
      // An empty selection is widened by one unit forward and then deleted; at the end of the text
      // nothing is selected and ReplaceSelection returns early.
      if (from == to && state.caret < text.size()) state.anchor = state.caret + 1;
      ReplaceSelection(window, u"");
      return true;
    case VK_BACK:
      if (view.ReadOnly()) return true;
      if (from == to && state.caret > 0) {
        state.anchor = state.caret;
        state.caret -= 1;
      }
      ReplaceSelection(window, u"");
      return true;
    case VK_RETURN:
      // The same condition under which WM_GETDLGCODE asks for Enter; otherwise Enter is swallowed
      // here without effect.
      if (view.Multiline() && !view.ReadOnly() && ((GetWindowStyle(window) & ES_WANTRETURN) || ctrl)) {
        ReplaceSelection(window, u"\n");
      }
      return true;
    default:
      break;
  }
  if (!ctrl) return false;
  switch (key) {
    case 'A':
      // Ctrl+A selects everything with the caret at the end.
      state.anchor = 0;
      state.caret = text.size();
      Refresh(window);
      return true;
    case 'C': Copy(window); return true;
    case 'X': Cut(window); return true;
    case 'V': Paste(window); return true;
    default: return false;
  }
}

// BeginPaint is always paired with EndPaint, even without a surface. Everything is filled and
// drawn here, which is why WM_ERASEBKGND does nothing. Text is clipped to the inner rectangle,
// lines above firstLine are skipped and drawing stops at the first line below the inner bottom.
void Paint(WindowHandle window) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  if (target && target->surface) {
    EditView view(window);
    EditState& state = view.State();
    const EditColors colors = state.colors.value_or(EditColors{});
    const bool enabled = IsWindowEnabled(window);
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.FillRect(view.Client(), enabled ? colors.background : colors.disabledBackground);
    if (view.ExStyle() & WS_EX_CLIENTEDGE) context.FrameRect(view.Client(), colors.frame);
    context.SetClipRect(view.Inner());
    context.SelectFont(view.Font());
    const std::u16string shown = view.Shown();
    const size_t from = std::min(state.caret, state.anchor);
    const size_t to = std::max(state.caret, state.anchor);
    const bool focused = GetFocus() == window;
    const int top = view.TextTop();
    for (size_t index = static_cast<size_t>(std::max(0, state.firstLine)); index < view.Lines().size(); ++index) {
      const Line& line = view.Lines()[index];
      const int y = top + (static_cast<int>(index) - state.firstLine) * view.LineHeight();
      if (y >= view.Inner().bottom) break;
      const int left = view.Inner().left - state.scrollX;
      // Three runs: before, inside and after the selection.
      const size_t marks[] = {line.start, std::clamp(from, line.start, line.end), std::clamp(to, line.start, line.end),
                              line.end};
      for (int run = 0; run < 3; ++run) {
        const size_t runStart = marks[run];
        const size_t runEnd = marks[run + 1];
        if (runEnd <= runStart && run != 1) continue;
        // Each run's x is measured from the line start, so runs join where a whole-line draw would
        // put them.
        const int x = left + view.Width(line.start, runStart);
        const int width = view.Width(runStart, runEnd);
        // The highlight shows only while the box has the focus.
        const bool selected = run == 1 && focused && from != to;
        if (selected) {
          context.FillRect(Rect{x, y, x + width, y + view.LineHeight()}, colors.selection);
        }
        if (runEnd <= runStart) continue;
        context.SetTextColor(!enabled ? colors.disabledText : (selected ? colors.selectionText : colors.text));
        Rect rect{x, y, x + width + 1, y + view.LineHeight()};
        context.DrawText(std::u16string_view(shown).substr(runStart, runEnd - runStart), rect,
                         vl::gfx::kTextSingleLine | vl::gfx::kTextNoClip);
      }
    }
    // A one-pixel bar in the text colour, drawn only with focus, when enabled and in the shown
    // blink phase.
    if (focused && enabled && state.caretShown) {
      const Point caret = view.CaretPlace();
      const int x = view.Inner().left - state.scrollX + caret.x;
      const int y = top + caret.y - state.firstLine * view.LineHeight();
      context.FillRect(Rect{x, y, x + 1, y + view.LineHeight()}, colors.text);
    }
  }
  EndPaint(window, paint);
}

// The window procedure of the EDIT class; every message builds its own view, so layout always
// follows the current text, style and font.
intptr_t EditProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      States()[static_cast<uintptr_t>(window)] = EditState{};
      return 0;
    case WM_DESTROY:
      // The timer must go before the state: StopBlinking reads the state through StateOf, which
      // would recreate an entry after the erase.
      StopBlinking(window);
      States().erase(static_cast<uintptr_t>(window));
      return 0;
    case WM_SETTEXT: {
      // Resets caret, selection and scroll to the start of the new text, and notifies the parent
      // of the change.
      const intptr_t result = DefWindowProc(window, message, wParam, lParam);
      EditState& state = StateOf(window);
      state.caret = state.anchor = 0;
      state.scrollX = state.firstLine = 0;
      InvalidateRect(window, nullptr, false);
      NotifyChange(window);
      return result;
    }
    case WM_SETFONT:
      // Layout and line height come from the font on every view, so a repaint is enough.
      DefWindowProc(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_GETDLGCODE: {
      // Chars and arrows are always wanted, so the dialog leaves them to the box; Enter is wanted
      // only under the condition where OnKeyDown inserts a line feed, so otherwise Enter still
      // reaches the dialog as IDOK. lParam, when set, is the message being asked about.
      intptr_t code = DLGC_WANTCHARS | DLGC_WANTARROWS;
      const uint32_t style = GetWindowStyle(window);
      const auto* asked = reinterpret_cast<const Message*>(lParam);
      if ((style & ES_MULTILINE) && !(style & ES_PASSWORD) && asked && asked->message == WM_KEYDOWN &&
          asked->wParam == VK_RETURN && ((style & ES_WANTRETURN) || GetKeyState(VK_CONTROL) < 0)) {
        code |= DLGC_WANTALLKEYS;
      }
      return code;
    }
    case WM_KEYDOWN:
      // Key messages restart the blink, so the caret stays visible while typing.
      RestartBlinking(window);
      if (OnKeyDown(window, static_cast<uint32_t>(wParam))) return 0;
      return DefWindowProc(window, message, wParam, lParam);
    case WM_CHAR: {
      RestartBlinking(window);
      const auto unit = static_cast<char16_t>(wParam);
      // Control characters come as keys (Enter, Backspace, Tab); Ctrl combinations are commands.
      if (unit < 0x20 || unit == 0x7F || GetKeyState(VK_CONTROL) < 0 || IsReadOnlyBox(window)) return 0;
      ReplaceSelection(window, std::u16string_view(&unit, 1));
      return 0;
    }
    case EM_GETSEL: {
      const EditState& state = StateOf(window);
      const auto from = static_cast<uint32_t>(std::min(state.caret, state.anchor));
      const auto to = static_cast<uint32_t>(std::max(state.caret, state.anchor));
      // Each end is written through its pointer when one is given, and both are also returned
      // packed together.
      if (wParam) *reinterpret_cast<uint32_t*>(wParam) = from;
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = to;
      return static_cast<intptr_t>(MakeWParam(from, to));
    }
    case EM_SETSEL: {
      EditState& state = StateOf(window);
      const size_t length = GetWindowText(window).size();
      const auto start = static_cast<intptr_t>(wParam);
      // A negative start collapses the selection onto the caret; otherwise a negative end means
      // the text's end, so (0, -1) selects all with the caret last. Both ends are clamped to the
      // length.
      if (start < 0) {
        state.anchor = state.caret;
      } else {
        state.anchor = std::min(static_cast<size_t>(start), length);
        state.caret = lParam < 0 ? length : std::min(static_cast<size_t>(lParam), length);
      }
      Refresh(window);
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // The text is read up to its terminating null; a null pointer changes nothing.
      if (text) ReplaceSelection(window, text);
      return 0;
    }
    case WM_COPY: Copy(window); return 0;
    case WM_CUT: Cut(window); return 0;
    case WM_PASTE: Paste(window); return 0;
    case WM_CLEAR:
      if (!IsReadOnlyBox(window)) ReplaceSelection(window, u"");
      return 0;
    case WM_LBUTTONDOWN: {
      // Focus comes first: RestartBlinking starts a timer only for the focused box.
      SetFocus(window);
      EditView view(window);
      const size_t position = view.HitTest(Point{PointParamX(lParam), PointParamY(lParam)});
      const bool shift = (wParam & MK_SHIFT) != 0;
      view.State().selecting = true;
      // Capture keeps moves and the button release coming while the pointer is outside the box.
      SetCapture(window);
      MoveCaret(window, position, shift);
      RestartBlinking(window);
      return 0;
    }
    case WM_MOUSEMOVE: {
      EditState& state = StateOf(window);
      // Dragging stops once capture has gone elsewhere.
      if (state.selecting && GetCapture() == window) {
        EditView view(window);
        MoveCaret(window, view.HitTest(Point{PointParamX(lParam), PointParamY(lParam)}), true);
      }
      return 0;
    }
    case WM_LBUTTONUP:
      StateOf(window).selecting = false;
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    // Arrives only because the class is registered with CS_DBLCLKS. Selects the run of word units
    // around the point with the caret at its end; on a separator the selection is empty.
    case WM_LBUTTONDBLCLK: {
      EditView view(window);
      const size_t position = view.HitTest(Point{PointParamX(lParam), PointParamY(lParam)});
      const std::u16string& text = view.Text();
      size_t start = position, end = position;
      while (start > 0 && IsWordUnit(text[start - 1])) --start;
      while (end < text.size() && IsWordUnit(text[end])) ++end;
      EditState& state = view.State();
      state.anchor = start;
      state.caret = end;
      Refresh(window);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      if (!(GetWindowStyle(window) & ES_MULTILINE)) return DefWindowProc(window, message, wParam, lParam);
      EditView view(window);
      EditState& state = view.State();
      const int visible = std::max(1, view.Inner().Height() / view.LineHeight());
      const int last = std::max(0, static_cast<int>(view.Lines().size()) - visible);
      // Three lines per notch, upward for a positive delta, e.g. firstLine 10 and delta +120 give
      // 7; clamped so the last page stays full. The caret does not move.
      state.firstLine = std::clamp(state.firstLine - 3 * WheelDeltaParam(wParam) / WHEEL_DELTA, 0, last);
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    case WM_SETFOCUS:
      RestartBlinking(window);
      return 0;
    case WM_KILLFOCUS:
      StopBlinking(window);
      // Repainted so the caret and the selection highlight disappear.
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, false);
      return 0;
    case WM_SETCURSOR:
      // wParam is the window under the pointer; the I-beam is shown only over the box itself, and
      // returning 1 keeps the default cursor from replacing it.
      if (static_cast<WindowHandle>(wParam) == window) {
        SetCursor(LoadSystemCursor(SystemCursor::kIBeam));
        return 1;
      }
      return DefWindowProc(window, message, wParam, lParam);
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

// Ignored for windows that are not edit boxes; the colours replace the defaults Paint otherwise
// uses.
void SetEditColors(WindowHandle edit, const EditColors& colors) {
  if (!IsWindow(edit) || GetClassName(edit) != kEditClassName) return;
  StateOf(edit).colors = colors;
  InvalidateRect(edit, nullptr, false);
}

namespace detail {

void RegisterEditClass() {
  static std::once_flag once;
  // Registers the class once per process, even when called repeatedly or from several threads.
  std::call_once(once, [] {
    detail::Registry::Get().AddClass(
        std::make_shared<detail::ClassRecord>(detail::ClassRecord{kEditClassName, &EditProc, CS_DBLCLKS, 0}));
  });
}

}  // namespace detail
}  // namespace vl::ui
