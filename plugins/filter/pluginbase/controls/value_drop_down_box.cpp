// The value drop-down box: items, drawing and the pop-up list.
#include "controls/value_drop_down_box.h"

#include <algorithm>
#include <optional>

#include "controls/control_draw.h"
#include "controls/generic_button.h"
#include "platform/text/ascii.h"

namespace {

// A function-local static holds the single presenter that every box shares. It stays null until
// SetValueMenuPresenter is called.
CValueMenuPresenter*& Presenter() {
  static CValueMenuPresenter* presenter = nullptr;
  return presenter;
}

}  // namespace

void SetValueMenuPresenter(CValueMenuPresenter* presenter) { Presenter() = presenter; }
CValueMenuPresenter* GetValueMenuPresenter() { return Presenter(); }

void CValueDropDownBox::AddItem(const char16_t* text) {
  // A plain item takes the current item count as its value, so items added only this way get 0, 1,
  // 2 and so on.
  AddValueItem(text, static_cast<int>(values_.size()), true);
}

void CValueDropDownBox::AddValueItem(const char16_t* text, int value, bool enabled) {
  texts_.emplace_back(text ? text : u"");
  values_.push_back(value);
  enabled_.push_back(enabled);
}

void CValueDropDownBox::AddSeparator() { AddValueItem(u"", kSeparatorValue, true); }

void CValueDropDownBox::ClearItems() {
  texts_.clear();
  values_.clear();
  enabled_.clear();
}

void CValueDropDownBox::SelectValue(int value) { SetValue(value); }
int CValueDropDownBox::GetItemCount() { return static_cast<int>(values_.size()); }

int CValueDropDownBox::GetItemValue(int index) {
  if (values_.empty()) return 0;
  // The index is clamped into range. With three items, an index of 5 returns the value of item 2.
  // An empty box returns 0.
  return values_[static_cast<size_t>(std::clamp(index, 0, GetItemCount() - 1))];
}

int CValueDropDownBox::GetSelectedIndex() {
  // Returns the first index holding the current value, and 0 when none does, so an unmatched value
  // reads as the first item.
  const int value = GetValue();
  for (size_t i = 0; i < values_.size(); ++i) {
    if (values_[i] == value) return static_cast<int>(i);
  }
  return 0;
}

std::u16string CValueDropDownBox::GetSelectedText() {
  if (texts_.empty()) return u"";
  return texts_[static_cast<size_t>(GetSelectedIndex())];
}

void CValueDropDownBox::OpenList(POINT) {
  CValueMenuPresenter* presenter = GetValueMenuPresenter();
  if (!owner_ || !presenter) return;
  const int current = GetValue();
  std::vector<ValueMenuEntry> entries;
  for (size_t i = 0; i < values_.size(); ++i) {
    // Disabled items are left out of the pop-up entirely, separators included.
    if (!enabled_[i]) continue;
    ValueMenuEntry entry;
    if (values_[i] == kSeparatorValue) {
      entry.separator = true;
    } else {
      entry.text = texts_[i];
      // The command id is the value plus one, so a result of 0 can mean that nothing was chosen.
      // Value 0 becomes command 1, and is turned back into 0 below.
      entry.commandId = values_[i] + 1;
      entry.checked = values_[i] == current;
    }
    entries.push_back(std::move(entry));
  }
  const RECT rect = GetOwnerRect();
  const int chosen = presenter->Show(owner_, POINT{rect.left, rect.bottom}, entries);
  if (chosen > 0 && chosen != kSeparatorValue) SetValue(chosen - 1);
}

void CValueDropDownBox::PaintFace(ControlDraw& draw, const RECT& rect) {
  const bool enabled = owner_->IsEnabled();
  const bool hot = owner_->IsHot();
  auto* button = dynamic_cast<CGenericButton*>(owner_);
  // A box owned by a button uses the button's pressed state; any other owner counts as pressed
  // while it holds the capture.
  const bool pressed = button ? button->IsPressed() : owner_->IsCaptured();
  if (frameKind_ == 1) {
    // No platform themes here: the plain frame.
    draw.DrawRect(rect, draw.Lighten(draw.PaletteColor8()));
  } else if (frameKind_ == 4) {
    const COLORREF face = draw.PaletteColor6();
    draw.FillGradientRect(rect, hot && enabled ? draw.Lighten(draw.Lighten(face)) : draw.Lighten(face), face, true);
    draw.DrawRect(rect, draw.Lighten(draw.PaletteColor8()));
  } else {
    draw.DrawStateFace(rect, enabled, hot, pressed, false, false, std::nullopt, frameKind_, std::nullopt);
  }
}

void CValueDropDownBox::Paint(ControlDraw& draw) {
  if (!owner_) return;
  RECT rect = GetOwnerRect();
  // Each side is moved in by inset_, and the right and bottom edges by one more pixel.
  rect = RECT{rect.left + inset_, rect.top + inset_, rect.right - 1 - inset_, rect.bottom - 1 - inset_};
  const int fontKind = GetFontKind();
  const bool small = fontKind == 7 || fontKind == 8 || fontKind == 9;
  // Font kinds 7, 8 and 9 get a 15-wide arrow area; any other font gets a square area as wide as
  // the box is tall.
  const int arrowWidth = small ? 15 : rect.Height();
  const int half = small ? 1 : 2;
  const RECT arrow{rect.right - arrowWidth, rect.top, rect.right, rect.bottom};
  PaintFace(draw, rect);
  PaintFace(draw, arrow);
  const COLORREF color = TextColor(draw);
  const int cx = (arrow.left + arrow.right) / 2;
  const int cy = (arrow.top + arrow.bottom) / 2;
  // A downward triangle around the centre. With half = 2 it is 8 wide and 4 tall, and the fourth
  // point repeats the first to close the outline.
  const POINT points[4] = {{cx - 2 * half, cy - half}, {cx + 2 * half, cy - half}, {cx, cy + half},
                           {cx - 2 * half, cy - half}};
  draw.FillPolygon(points, 3, color);
  draw.DrawPolyline(points, 4, color);
  const RECT textRect{rect.left + 4, rect.top + 4, rect.right - 3, rect.bottom - 2};
  // The selected text is drawn in upper case, inside margins of 4 on the left and top, 3 on the
  // right and 2 at the bottom.
  draw.DrawTextInRect(vl::text::AsciiUpper(GetSelectedText()), fontKind, textRect, color, GetAlignment(), false);
}
