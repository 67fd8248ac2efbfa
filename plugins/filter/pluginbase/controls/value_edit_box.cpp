// The numeric edit box: text from the value, caret and selection, keys, clipboard and the shared caret timer.
#include "controls/value_edit_box.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "controls/clipboard_text.h"
#include "controls/base/text_tables.h"
#include "controls/control_draw.h"
#include "controls/native_window.h"
#include "controls/value_holder.h"
#include "platform/ui/virtual_keys.h"

namespace {

// Half of the blink period: each tick inverts the caret, so one on-and-off cycle takes two ticks.
constexpr uint32_t kCaretBlinkMs = 500;

// Function-local statics hold the shared timer and the number of living boxes; the box constructor
// and destructor are their only writers here, and SharedTimer and BoxCount read them.
std::unique_ptr<CValueEditBoxTimer>& TimerSlot() {
  static std::unique_ptr<CValueEditBoxTimer> timer;
  return timer;
}

int& Count() {
  static int count = 0;
  return count;
}

// Widens each byte to one UTF-16 unit; it is only given std::to_string output, which holds ASCII
// digits and a minus sign.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

}  // namespace

bool ParseEditedNumber(const std::u16string& text, long long& value) {
  // The length limit applies before any digit is read, so "000000000000000000001" (21 characters)
  // is refused even though it would read as 1.
  if (text.size() > static_cast<size_t>(kValueEditMaxChars)) return false;
  size_t position = 0;
  bool negative = false;
  if (position < text.size() && (text[position] == u'+' || text[position] == u'-')) {
    negative = text[position] == u'-';
    ++position;
  }
  long long magnitude = 0;
  for (; position < text.size(); ++position) {
    const char16_t c = text[position];
    if (c < u'0' || c > u'9') return false;
    magnitude = magnitude * 10 + (c - u'0');
    // Beyond any int: stop before the arithmetic could overflow.
    if (magnitude > 2147483648LL) return false;
  }
  value = negative ? -magnitude : magnitude;
  // The loop lets the magnitude reach 2147483648 so that "-2147483648" passes; "2147483648"
  // without a minus gets through the loop and is refused here.
  return value >= -2147483648LL && value <= 2147483647LL;
}

void CValueEditBoxTimer::OnTimer() {
  // A copy: a redraw must not see the set change under it.
  const std::set<CValueEditBox*> boxes = boxes_;
  for (CValueEditBox* box : boxes) {
    // Boxes whose owner is disabled or unfocused keep their caret state unchanged.
    if (!box->IsEditing()) continue;
    box->SetCaretVisible(!box->IsCaretVisible());
    box->GetOwner()->Invalidate(true, false);
  }
}

CValueEditBoxTimer* CValueEditBox::SharedTimer() { return TimerSlot().get(); }
int CValueEditBox::BoxCount() { return Count(); }

CValueEditBox::CValueEditBox(CGenericControl* owner, CValueHolder* holder) : CValueComponent(owner, holder) {
  // The second test also covers a box built while the count is positive but the slot is empty, so
  // the registration that follows always finds a timer.
  if (Count()++ == 0 || !TimerSlot()) {
    TimerSlot() = std::make_unique<CValueEditBoxTimer>();
    TimerSlot()->Start(kCaretBlinkMs);
  }
  TimerSlot()->Register(this);
}

CValueEditBox::~CValueEditBox() {
  // The box leaves the set before anything else, so later ticks no longer reach it; the last box
  // stops and frees the timer, and the next box built makes a fresh one.
  if (TimerSlot()) TimerSlot()->Unregister(this);
  if (--Count() == 0 && TimerSlot()) {
    TimerSlot()->Stop();
    TimerSlot().reset();
  }
}

bool CValueEditBox::IsEditing() { return owner_ && owner_->IsEnabled() && owner_->HasFocus(); }

std::u16string CValueEditBox::ValueText() {
  CValueHolder* holder = GetValueHolder();
  const int style = holder ? holder->GetStyle() : 0;
  const int value = GetValue();
  switch (style) {
    case kStylePlain:
    case kStylePercent: return Ascii(std::to_string(value));
    case kStyleSigned:
    // Only values of 1 and above get a '+', so 0 shows as "0" and negatives keep their own '-': 12
    // gives "+12", -3 gives "-3".
    case kStyleSignedPercent: return (value >= 1 ? u"+" : u"") + Ascii(std::to_string(value));
    default: return u"";
  }
}

void CValueEditBox::GetText(char16_t* out, int capacity) {
  if (!out || capacity <= 0) return;
  const std::u16string text = ValueText();
  // One slot is kept for the terminator: with capacity 3 and "+12", only "+1" is copied.
  const size_t length = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.begin(), length, out);
  out[length] = 0;
}

void CValueEditBox::Paint(ControlDraw& draw) {
  if (!owner_) return;
  const RECT rect = GetOwnerRect();
  // The edit field's frame takes two pixels at the right: the text keeps two more clear of it, in both modes so
  // that the digits stay where they are when the box takes the focus (two pixels in, they touched the frame).
  const RECT inner{rect.left + 4, rect.top + 2, rect.right - 4, rect.bottom - 2};
  const int fontKind = GetFontKind();
  if (IsEditing()) {
    const std::u16string text = ValueText();
    // Boundaries are computed only for the first 20 characters, the same limit the edits keep.
    const int length = static_cast<int>(std::min<size_t>(text.size(), kValueEditMaxChars));
    draw.FillRectColor(rect, owner_->GetBackgroundColor(draw));
    draw.FillRectColor(rect, draw.PanelShade());
    RECT frame = rect;
    draw.DrawDoubleFrame(frame, true, false, std::nullopt);
    draw.DrawTextInRect(text, fontKind, inner, draw.ColorFallback(), 2, false);
    // A character's boundary is measured with a "0" after the rest of the text, so that trailing characters keep
    // their advance instead of their ink width.
    int zeroWidth = 0;
    int height = 0;
    MeasureComponentText(draw, u"0", fontKind, zeroWidth, height);
    // Measuring the text from i onward plus "0", then subtracting the width of "0", gives the
    // width from character i to the end; with right alignment that is character i's left edge.
    // Example: 6-pixel digits, "1234", inner.right 48: i = 0 measures "12340" as 30, so the
    // boundary is 48 - 24 = 24.
    for (int i = 0; i < length; ++i) {
      int width = 0;
      MeasureComponentText(draw, text.substr(static_cast<size_t>(i)) + u"0", fontKind, width, height);
      boundaries_[i] = inner.right - (width - zeroWidth);
    }
    // Entries past the text are set to the right edge, so CharIndexAt and the selection can read
    // boundaries_[length] and a few entries beyond it.
    for (int i = length; i < length + 5; ++i) boundaries_[i] = inner.right;
    if (HasSelection()) {
      const int low = std::clamp(std::min(anchor_, caret_), 0, length);
      const int high = std::clamp(std::max(anchor_, caret_), 0, length);
      // The selection spans from its low index's boundary to its high index's boundary, and the
      // selected characters are drawn again there in the panel shade over palette colour 10.
      const RECT selected{boundaries_[low], inner.top, boundaries_[high], inner.bottom};
      draw.FillRectColor(selected, draw.PaletteColor10());
      draw.DrawTextInRect(std::u16string_view(text).substr(static_cast<size_t>(low), static_cast<size_t>(high - low)),
                          fontKind, selected, draw.PanelShade(), 0, false);
    }
    if (caretVisible_) {
      // The caret sits one pixel left of its boundary and runs from the box's top row to its last
      // row.
      const int x = boundaries_[std::clamp(caret_, 0, length)] - 1;
      draw.DrawLine(POINT{x, rect.top}, POINT{x, rect.bottom - 1}, draw.ColorFallback());
    }
    return;
  }
  std::u16string text = ValueText();
  // Auto replaces 0 only outside edit mode, so a focused box shows the digit that will be edited.
  if (showAuto_ && GetValue() == 0) text = T7[Text7::kAuto];
  draw.DrawTextInRect(text, fontKind, inner, TextColor(draw), 2, false);
  // A hot, enabled box gets a rectangle one pixel in from the top and bottom, in its background
  // colour darkened.
  if (owner_->IsEnabled() && owner_->IsHot()) {
    draw.DrawRect(RECT{rect.left, rect.top + 1, rect.right, rect.bottom - 1},
                  draw.Darken(owner_->GetBackgroundColor(draw)));
  }
}

int CValueEditBox::CharIndexAt(int x) {
  const int length = static_cast<int>(std::min<size_t>(ValueText().size(), kValueEditMaxChars));
  // The boundaries come from the last paint; an empty text, or a point left of the first
  // character's edge, gives index 0.
  if (length == 0 || x < boundaries_[0]) return 0;
  for (int j = 0; j < length; ++j) {
    // A point inside character j's span puts the caret after that character: with boundaries 24,
    // 30, 36, 42 and 48, x = 31 gives 2. A point at or past the last boundary falls through to
    // length.
    if (boundaries_[j] <= x && x < boundaries_[j + 1]) return j + 1;
  }
  return length;
}

void CValueEditBox::OnMouseDown(POINT point) {
  caret_ = CharIndexAt(point.x);
  // A click drops any selection; the anchor is set only once a drag leaves the click's index.
  anchor_ = -1;
  caretVisible_ = true;
  selecting_ = true;
}

void CValueEditBox::OnMouseMove(POINT point) {
  if (!selecting_) return;
  const int index = CharIndexAt(point.x);
  // The first move to another index fixes the anchor at the click's index; moving back onto the
  // anchor clears the selection again.
  if (anchor_ < 0 && index != caret_) anchor_ = caret_;
  if (index == anchor_) anchor_ = -1;
  caret_ = index;
  caretVisible_ = true;
}

// Ends the drag, so later moves no longer touch the caret.
void CValueEditBox::OnMouseUp(POINT) { selecting_ = false; }

bool CValueEditBox::OnSetCursor(POINT) {
  if (!IsEditing()) return false;
  owner_->SetCursorIBeam();
  return true;
}

// The indices are clamped to the text passed in, which may be shorter than the displayed text.
bool CValueEditBox::RemoveSelection(std::u16string& text) {
  if (!HasSelection()) return false;
  const int length = static_cast<int>(text.size());
  const int low = std::clamp(std::min(anchor_, caret_), 0, length);
  const int high = std::clamp(std::max(anchor_, caret_), 0, length);
  text.erase(static_cast<size_t>(low), static_cast<size_t>(high - low));
  caret_ = low;
  anchor_ = -1;
  return true;
}

bool CValueEditBox::ApplyValue(long long value) {
  CValueHolder* holder = GetValueHolder();
  // Without a holder every value is refused; both the minimum and the maximum are themselves
  // accepted.
  if (!holder || value < holder->GetMin() || value > holder->GetMax()) return false;
  SetValue(static_cast<int32_t>(value));
  caretVisible_ = true;
  return true;
}

void CValueEditBox::Apply(const std::u16string& text, int oldCaret, int oldAnchor) {
  long long value = 0;
  // On refusal the edited copy is dropped and the caret and anchor return to where they were
  // before the key, so the box keeps the old value and the old caret.
  if (ParseEditedNumber(text, value) && ApplyValue(value)) return;
  caret_ = oldCaret;
  anchor_ = oldAnchor;
}

bool CValueEditBox::OnKeyDown(uint32_t key) {
  using namespace vl::ui;
  // Every key starts from the current value's text, cut to 20 characters; the caret and anchor are
  // clamped to it because the value may have changed since the last key.
  std::u16string text = ValueText();
  if (text.size() > static_cast<size_t>(kValueEditMaxChars)) text.resize(kValueEditMaxChars);
  const int length = static_cast<int>(text.size());
  caret_ = std::clamp(caret_, 0, length);
  if (anchor_ > length) anchor_ = length;
  const int oldCaret = caret_;
  const int oldAnchor = anchor_;
  const bool shift = IsShiftDown();
  const bool ctrl = IsCtrlDown();

  // Plus is the keypad key, or the main "=" key with Shift; minus is the keypad key, or the main
  // "-" key without Shift, so Shift with "-" is neither.
  const bool plus = key == VK_ADD || (key == VK_OEM_PLUS && shift);
  const bool minus = key == VK_SUBTRACT || (key == VK_OEM_MINUS && !shift);
  if (plus || minus) {
    // The key sets the sign of the magnitude instead of negating it, so plus on 25 stays 25;
    // taking llabs of a 64-bit value keeps the magnitude of -2147483648 representable.
    const long long magnitude = std::llabs(static_cast<long long>(GetValue()));
    if (!ApplyValue(plus ? magnitude : -magnitude)) {
      caret_ = oldCaret;
      anchor_ = oldAnchor;
    }
    return true;
  }

  int digit = -1;
  // Top-row digits count only without Ctrl; keypad digits count always.
  if (key >= u'0' && key <= u'9' && !ctrl) digit = static_cast<int>(key - u'0');
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) digit = static_cast<int>(key - VK_NUMPAD0);
  if (digit >= 0) {
    const bool anchorPastFirst = HasSelection() && anchor_ > 0;
    const bool hadSelection = RemoveSelection(text);
    const size_t remaining = text.size();
    // At 20 characters the digit is not inserted, but the caret still advances and the unchanged
    // text is applied again.
    if (text.size() < static_cast<size_t>(kValueEditMaxChars)) {
      text.insert(text.begin() + caret_, static_cast<char16_t>(u'0' + digit));
    }
    // When the removed selection started past the first character and left 2 or 3 characters, the
    // text is cut back to that length, which drops its last character: "1234" with "34" selected
    // becomes "12", then "129", then "12" again; with "2" selected it becomes "134", then "1934",
    // then "193".
    if (hadSelection && anchorPastFirst && (remaining == 2 || remaining == 3)) text.resize(remaining);
    ++caret_;
    Apply(text, oldCaret, oldAnchor);
    return true;
  }

  if (key == VK_BACK || key == VK_DELETE) {
    if (!RemoveSelection(text)) {
      if (key == VK_BACK) {
        // Backspace at the start and Delete at the end change nothing but still count as handled.
        if (caret_ == 0) return true;
        text.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
      } else {
        if (caret_ >= length) return true;
        text.erase(static_cast<size_t>(caret_), 1);
      }
    }
    Apply(text, oldCaret, oldAnchor);
    return true;
  }

  if (key == VK_HOME || key == VK_END || key == VK_LEFT || key == VK_RIGHT) {
    int target = caret_;
    if (key == VK_HOME) target = 0;
    if (key == VK_END) target = length;
    if (key == VK_LEFT) target = std::max(0, caret_ - 1);
    if (key == VK_RIGHT) target = std::min(length, caret_ + 1);
    // Shift sets the anchor only when none exists, so repeated Shift+Left grows one selection from
    // where it began.
    if (shift) {
      if (anchor_ < 0) anchor_ = caret_;
    } else {
      anchor_ = -1;
    }
    caret_ = target;
    caretVisible_ = true;
    return true;
  }

  // Letters arrive as upper-case key codes; lower-case codes are taken too.
  const uint32_t letter = (key >= u'a' && key <= u'z') ? key - (u'a' - u'A') : key;
  if (ctrl && (letter == u'C' || letter == u'X' || letter == u'V')) {
    if (letter == u'C' || letter == u'X') {
      // Copy and cut without a selection do nothing but are still handled.
      if (!HasSelection()) return true;
      const int low = std::clamp(std::min(anchor_, caret_), 0, length);
      const int high = std::clamp(std::max(anchor_, caret_), 0, length);
      const std::u16string selected = text.substr(static_cast<size_t>(low), static_cast<size_t>(high - low));
      SetClipboardText(selected.c_str());
      if (letter == u'C') return true;
      RemoveSelection(text);
      Apply(text, oldCaret, oldAnchor);
      return true;
    }
    const std::optional<std::u16string> pasted = GetClipboardText();
    if (!pasted || pasted->empty()) return true;
    // The limit is checked against the text before the selection is removed, so a paste that
    // replaces a selection can be refused even when the result would fit.
    if (text.size() + pasted->size() > static_cast<size_t>(kValueEditMaxChars)) return true;
    RemoveSelection(text);
    // Pasted text is inserted as it is; anything that is not a signed decimal number is refused
    // afterwards by the parser in Apply.
    text.insert(static_cast<size_t>(caret_), *pasted);
    caret_ += static_cast<int>(pasted->size());
    Apply(text, oldCaret, oldAnchor);
    return true;
  }
  // Any other key is left to the caller.
  return false;
}
