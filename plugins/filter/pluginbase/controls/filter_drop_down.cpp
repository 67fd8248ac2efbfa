// Drop-down parameter controls.
#include "controls/filter_drop_down.h"

#include "app/values/sdk_value.h"
#include "controls/control_draw.h"
#include "platform/ui/virtual_keys.h"

// The int constructor always creates both the caption label and the box. The box gets this control
// both as its owner and as the value holder it writes through.
CFilterDropDown::CFilterDropDown(CGenericContainer* parent, const char16_t* text, int32_t* variable, int style)
    : CFilterParameterButton(parent, text, variable, style),
      caption_(std::make_unique<CLabel>(this)),
      box_(std::make_unique<CValueDropDownBox>(this, this)) {
  SetHeight(23);
}

CFilterDropDown::CFilterDropDown(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style,
                                 CValueDropDownBox* box)
    : CFilterParameterButton(parent, text, definition, style) {
  SetHeight(23);
  if (!text_.empty()) caption_ = std::make_unique<CLabel>(this);
  // The box is owned either way and is deleted with the control.
  box_.reset(box ? box : new CValueDropDownBox(this, this));
  // Definitions of any other kind start with no items.
  if (definition && definition->GetKind() == kValueKindChoice) {
    for (const std::u16string& label : definition->GetChoices()) AddItem(label.c_str());
  }
}

void CFilterDropDown::AddItem(const char16_t* text) {
  if (box_) box_->AddItem(text);
}

void CFilterDropDown::AddValueItem(const char16_t* text, int value, bool enabled) {
  if (box_) box_->AddValueItem(text, value, enabled);
}

void CFilterDropDown::AddSeparator() {
  if (box_) box_->AddSeparator();
}

void CFilterDropDown::ClearItems() {
  if (box_) box_->ClearItems();
}

void CFilterDropDown::SelectValue(int value) {
  if (box_) box_->SelectValue(value);
}

int CFilterDropDown::GetItemCount() { return box_ ? box_->GetItemCount() : 0; }

void CFilterDropDown::SetLabelAlignment(int alignment) {
  if (caption_) caption_->SetAlignment(alignment);
}

void CFilterDropDown::SetRect(const RECT& rect) {
  CGenericButton::SetRect(rect);
  const int width = rect.Width();
  const int height = rect.Height();
  if (box_) {
    box_->SetInset(GetPadding());
    // The box starts at labelWidth_ whether or not there is a caption. With the default 80 and a
    // rect 100 wide, it spans 80 to 100.
    box_->SetRect(RECT{labelWidth_, 0, width, height});
  }
  if (caption_) caption_->SetRect(RECT{0, 0, labelWidth_, height});
}

void CFilterDropDown::OnClick(POINT point) {
  // Only a point inside the box opens the list. A click on the caption goes straight to the base
  // handling.
  if (box_ && box_->HitTest(point)) {
    // frameKind_ is kept on this control, so the box is given it before opening, as it is before
    // painting.
    box_->SetFrameKind(frameKind_);
    box_->OpenList(point);
    SetHot(false);
    Invalidate(true, false);
    // SyncValue then reports the value the list left.
    SyncValue();
  }
  CGenericButton::OnClick(point);
}

bool CFilterDropDown::OnKeyDown(uint32_t key) {
  using namespace vl::ui;
  switch (key) {
    // Widening to long long keeps the step past either end of the int range from overflowing
    // before WriteClamped clamps it. Up steps one value down and Down steps one value up.
    case VK_UP: WriteClamped(static_cast<long long>(GetValue()) - 1); break;
    case VK_DOWN: WriteClamped(static_cast<long long>(GetValue()) + 1); break;
    case VK_HOME: WriteClamped(GetMin()); break;
    case VK_END: WriteClamped(GetMax()); break;
    // Unhandled keys return false and change nothing.
    default: return false;
  }
  // Every handled key reports, even when clamping left the value as it was.
  SyncValue();
  Invalidate(true, false);
  return true;
}

void CFilterDropDown::OnMouseWheel(POINT, int delta) {
  if (delta == 0) return;
  // A negative delta steps up and a positive one steps down, one value per event whatever the
  // delta's size; -120 on 2 gives 3.
  WriteClamped(static_cast<long long>(GetValue()) + (delta < 0 ? 1 : -1));
  SyncValue();
  Invalidate(true, false);
}

void CFilterDropDown::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  draw.FillRectColor(GetPaintRect(), GetBackgroundColor(draw));
  // The box paints first and the caption over it, both inside the same buffer.
  if (box_) {
    box_->SetFrameKind(frameKind_);
    box_->Paint(draw);
  }
  if (caption_) caption_->Paint(draw);
  draw.EndBuffer();
}
