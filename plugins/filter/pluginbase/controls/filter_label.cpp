// The text label.
#include "controls/filter_label.h"

#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/native_window.h"

CFilterLabel::CFilterLabel(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {
  SetHeight(18);
  SetTooltip(text);
}

bool CFilterLabel::IsWordWrap() { return wordWrap_; }
void CFilterLabel::SetWordWrap(bool wrap) { wordWrap_ = wrap; }

const NativeClass* CFilterLabel::GetNativeClass() { return &kOwnerDrawButtonClass; }

void CFilterLabel::Paint(ControlDraw& draw) {
  const RECT client = GetPaintRect();
  draw.FillRectColor(client, GetBackgroundColor(draw));
  const COLORREF color = IsEnabled() ? draw.ForegroundColor() : draw.PaletteColor3();
  draw.DrawTextInRect(text_, fontKind_, client, color, styleValue_, wordWrap_);
}

void CFilterLabel::OnDoubleClick(POINT point) {
  if (linked_) linked_->OnDoubleClick(point);
}

CFilterLabel* CGenericContainer::AddFilterLabel(const char16_t* text) {
  return static_cast<CFilterLabel*>(AddChild(new CFilterLabel(this, text)));
}
