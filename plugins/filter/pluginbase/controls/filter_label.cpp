// Plain labels of panels.
#include "controls/filter_label.h"

#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/native_window.h"

CFilterLabel::CFilterLabel(CGenericContainer* parent, const char16_t* text) : CGenericControl(parent, text) {
  SetHeight(18);
  tooltip_ = text_;
}

// Windowless controls are not painted: the label draws into an owner-drawn static.
const NativeClass* CFilterLabel::GetNativeClass() { return &kOwnerDrawStaticClass; }

void CFilterLabel::SetText(const char16_t* text) {
  const bool changed = text_ != (text ? text : u"");
  CGenericControl::SetText(text);
  SetTooltip(text_.c_str());
  // The label paints its own text: a new one shows only when it paints again (the progress window's lines).
  if (changed && HasNativeWindow()) Invalidate(true, false);
}

void CFilterLabel::OnDoubleClick(POINT point) {
  if (linked_) linked_->OnDoubleClick(point);
}

void CFilterLabel::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT paint = GetPaintRect();
  draw.FillRectColor(paint, GetBackgroundColor(draw));
  draw.DrawTextInRect(text_, GetFontKind(), paint, IsEnabled() ? draw.ForegroundColor() : draw.PaletteColor3(),
                      GetStyleValue(), wordWrap_);
  draw.EndBuffer();
}

CFilterLabel* CGenericContainer::AddFilterLabel(const char16_t* text) {
  return static_cast<CFilterLabel*>(AddChild(new CFilterLabel(this, text)));
}
