// Spin drop-downs: the two step buttons, their places and their enabled states.
#include "controls/spin_drop_down.h"

#include "controls/control_draw.h"
#include "controls/scroll_bar.h"

CSpinDropDownButton::CSpinDropDownButton(CGenericContainer* parent, CSpinDropDown* owner, bool isUp)
    : CPushButton(parent, u""), owner_(owner), isUp_(isUp) {}

// Left empty: CSpinDropDown::SetRect places the buttons by calling CGenericControl::SetRect
// directly, so a call through this override leaves the button where it is.
void CSpinDropDownButton::SetRect(const RECT&) {}

// The owner is asked before each step, so no step is taken past either end even while the button
// is still enabled. A button without an owner does nothing.
void CSpinDropDownButton::Step() {
  if (!owner_) return;
  if (isUp_) {
    if (owner_->CanStepUp()) owner_->StepUp();
  } else if (owner_->CanStepDown()) {
    owner_->StepDown();
  }
}

// With auto-repeat the first step comes with the press, after the push button has handled it.
void CSpinDropDownButton::OnLButtonDown(POINT point) {
  CPushButton::OnLButtonDown(point);
  if (GetAutoRepeat()) Step();
}

// Without auto-repeat the step runs once, on the click, before the push button's own click
// handling.
void CSpinDropDownButton::OnClick(POINT point) {
  if (!GetAutoRepeat()) Step();
  CPushButton::OnClick(point);
}

void CSpinDropDownButton::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT paint = GetPaintRect();
  draw.FillRectColor(paint, GetBackgroundColor(draw));
  // Both buttons take the owner's padding, so they are inset alike.
  const int padding = owner_ ? owner_->GetPadding() : GetPadding();
  RECT face{paint.left + padding, paint.top + padding, paint.right - padding, paint.bottom - padding};
  if (GetFrameKind() == 4) {
    face.left -= padding;
    face.right += padding;
  }
  const bool enabled = IsEnabled();
  PaintFrame(draw, face, enabled, nullptr);
  // The arrow is a square with the face's shorter side, centred in the face. The up button passes
  // 270 and the down button 90.
  const int size = std::min(face.Width(), face.Height());
  const int left = (face.left + face.right - size) / 2;
  const int top = (face.top + face.bottom - size) / 2;
  const COLORREF color = enabled ? draw.ForegroundColor() : draw.PaletteColor3();
  DrawArrowTriangle(draw, RECT{left, top, left + size, top + size}, isUp_ ? 270 : 90, color, color);
  draw.EndBuffer();
}

CSpinDropDown::CSpinDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog)
    : CGenericDropDown(parent, text, ownerDialog) {
  // The buttons are created in the parent container and adopted as parts. All three buttons get
  // kAlignSkip on both axes, and SetRect below places them. The drop button may be missing, so it
  // is skipped when null.
  upButton_ = AdoptPart(new CSpinDropDownButton(parent, this, true));
  downButton_ = AdoptPart(new CSpinDropDownButton(parent, this, false));
  for (CGenericControl* button : {static_cast<CGenericControl*>(upButton_), static_cast<CGenericControl*>(downButton_),
                                  static_cast<CGenericControl*>(GetDropButton())}) {
    if (!button) continue;
    button->SetHAlign(kAlignSkip);
    button->SetVAlign(kAlignSkip);
  }
}

void CSpinDropDown::SetRect(const RECT& rect) {
  // The height goes to all three buttons before the base SetRect runs. A height of 0 leaves their
  // heights alone.
  const int height = GetHeight();
  if (height != 0) {
    for (CGenericControl* button : {static_cast<CGenericControl*>(upButton_),
                                    static_cast<CGenericControl*>(downButton_),
                                    static_cast<CGenericControl*>(GetDropButton())}) {
      if (button) button->SetHeight(height);
    }
  }
  CGenericDropDown::SetRect(rect);
  RECT area;
  GetTextArea(area);
  const int padding = GetPadding();
  // The text area is split in two. With area 80..238 and no padding the middle is 159, so down
  // gets 80..159 and up gets 160..237, one pixel short of the drop button.
  const int middle = (area.left + area.right + 2 * padding) / 2;
  auto place = [&](CSpinDropDownButton* button, int left, int right) {
    if (!button) return;
    button->SetPadding(padding);
    // A framed button reaches one pixel further right.
    if (button->GetFrameKind() > 0) ++right;
    // The call is qualified to get past CSpinDropDownButton::SetRect, which ignores every
    // rectangle.
    button->CGenericControl::SetRect(RECT{left, area.top, right, area.bottom});
  };
  place(downButton_, area.left, middle);
  place(upButton_, middle + 1, area.right - 1);
}

void CSpinDropDown::UpdateButtonStates() {
  const bool enabled = IsEnabled();
  if (upButton_) {
    // Each step button is enabled only when the drop-down is enabled and the owner allows its
    // step. The drop button follows CanOpen.
    upButton_->CGenericControl::Enable(enabled && CanStepUp());
    upButton_->Invalidate(true, false);
  }
  if (downButton_) {
    downButton_->CGenericControl::Enable(enabled && CanStepDown());
    downButton_->Invalidate(true, false);
  }
  if (CMenuButton* drop = GetDropButton()) {
    drop->CGenericControl::Enable(enabled && CanOpen());
    drop->Invalidate(true, false);
  }
}

void CSpinDropDown::Enable(bool enabled) {
  // The base enables the control first and the buttons are narrowed afterwards, so enabling the
  // drop-down never enables a step the owner refuses.
  CGenericDropDown::Enable(enabled);
  UpdateButtonStates();
}

void CSpinDropDown::SetVisible(bool visible) {
  // Only the two step buttons are forwarded here.
  CGenericDropDown::SetVisible(visible);
  if (upButton_) upButton_->SetVisible(visible);
  if (downButton_) downButton_->SetVisible(visible);
}

void CSpinDropDown::Refresh() {
  CGenericDropDown::Refresh();
  if (upButton_) upButton_->Refresh();
  if (downButton_) downButton_->Refresh();
}

void CSpinDropDown::SetButtonsDrawMode(int mode) {
  for (CGenericButton* button : {static_cast<CGenericButton*>(upButton_), static_cast<CGenericButton*>(downButton_),
                                 static_cast<CGenericButton*>(GetDropButton())}) {
    if (button) button->SetDrawMode(mode);
  }
}

void CSpinDropDown::SetButtonsFrameKind(int kind) {
  for (CGenericButton* button : {static_cast<CGenericButton*>(upButton_), static_cast<CGenericButton*>(downButton_),
                                 static_cast<CGenericButton*>(GetDropButton())}) {
    if (button) button->SetFrameKind(kind);
  }
}
