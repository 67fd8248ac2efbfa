// The component base, labels and value components.
#include "controls/control_component.h"

#include "controls/control_draw.h"
#include "controls/value_holder.h"
#include "controls/win_control_dc.h"

// Without an owner the stored rectangle comes back unmoved. With one, a rectangle (5, 5, 50, 20)
// in a paint rectangle starting at (100, 40) gives (105, 45, 150, 60).
RECT CControlComponent::GetOwnerRect() {
  if (!owner_) return rect_;
  const RECT paint = owner_->GetPaintRect();
  return rect_.Offset(paint.left, paint.top);
}

// Unlike RectContains, a point on the right or bottom edge still hits.
bool CControlComponent::HitTest(POINT point) {
  const RECT rect = GetOwnerRect();
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

const std::u16string* CControlComponent::GetText() { return owner_ ? &owner_->GetText() : nullptr; }
int CControlComponent::GetAlignment() { return owner_ ? owner_->GetStyleValue() : 0; }
int CControlComponent::GetFontKind() { return owner_ ? owner_->GetFontKind() : 0; }

// Dereferences owner_ unchecked, so callers need an owner, as CLabel::Paint checks first.
COLORREF CControlComponent::TextColor(ControlDraw& draw) {
  if (!owner_->IsEnabled()) return draw.PaletteColor3();
  return owner_->IsHot() ? draw.Lighten(draw.ForegroundColor()) : draw.ForegroundColor();
}

// An empty own text falls back to the owner's, so a label cannot show an empty string while its
// owner has text.
const std::u16string* CLabel::GetText() { return text_.empty() ? CControlComponent::GetText() : &text_; }
int CLabel::GetAlignment() { return alignment_ == -1 ? CControlComponent::GetAlignment() : alignment_; }

void CLabel::Paint(ControlDraw& draw) {
  if (!owner_) return;
  const std::u16string* text = GetText();
  if (!text) return;
  const int fontKind = GetFontKind();
  int width = 0;
  int height = 0;
  MeasureComponentText(draw, *text, fontKind, width, height);
  RECT rect = GetOwnerRect();
  // Centres the measured height: height 14 in a rectangle from 0 to 30 gives top 8 and bottom 22.
  const int top = rect.top + (rect.Height() - height) / 2;
  rect.top = top;
  rect.bottom = top + height;
  draw.DrawTextInRect(*text, fontKind, rect, TextColor(draw), GetAlignment(), false);
}

int32_t CValueComponent::GetValue() { return holder_ ? holder_->GetValue() : 0; }

// Without a holder the value is dropped.
void CValueComponent::SetValue(int32_t value) {
  if (holder_) holder_->SetValue(value);
}

// Only a WinControlDC with a device context measures; otherwise 6 units per character by 14, so
// "Gain" gives 24 by 14.
void MeasureComponentText(ControlDraw& draw, std::u16string_view text, int fontKind, int& width, int& height) {
  if (auto* dc = dynamic_cast<WinControlDC*>(&draw); dc && dc->GetHDC()) {
    dc->MeasureText(text, fontKind, width, height, false);
    return;
  }
  width = 6 * static_cast<int>(text.size());
  height = 14;
}

// Out of line: GCC 12 at -O3 inlines a short literal into the assignment and reports the copy as an overflow (a
// false positive of -Wstringop-overflow).
void CLabel::SetText(const char16_t* text) { text_ = text ? text : u""; }
