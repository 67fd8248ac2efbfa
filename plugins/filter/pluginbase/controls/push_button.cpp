// Push, OK, Cancel and menu buttons.
#include "controls/push_button.h"

#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/generic_dialog.h"

CPushButton::CPushButton(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {
  SetStyleValue(1);
  (void)reserved_;
}

COLORREF CPushButton::GetFocusColor(ControlDraw& draw) {
  // A default button that does not hold the focus gets the palette colour lightened twice; a
  // focused button, default or not, uses the foreground colour.
  if (default_ && !HasFocus()) return draw.Lighten(draw.Lighten(draw.PaletteColor8()));
  return draw.ForegroundColor();
}

// A default button draws its ring even while another control holds the focus, in the colour
// GetFocusColor picks for that case.
bool CPushButton::DrawsFocus() { return HasFocus() || default_; }

void COKButton::OnClick(POINT) {
  CGenericDialog* dialog = GetDialog();
  // Without a dialog the click does nothing, and a dialog that refuses CanAcceptOk stays open.
  if (dialog && dialog->CanAcceptOk()) dialog->Close(1);
}

void CCancelButton::OnClick(POINT) {
  CGenericDialog* dialog = GetDialog();
  if (dialog && dialog->CanAcceptCancel(false)) dialog->Close(2);
}

COKButton* CGenericContainer::AddOkButton(const char16_t* text) {
  // The container takes the new button through AddChild, and the cast relies on AddChild handing
  // back the control it was given.
  return static_cast<COKButton*>(AddChild(new COKButton(this, text)));
}

CCancelButton* CGenericContainer::AddCancelButton(const char16_t* text) {
  return static_cast<CCancelButton*>(AddChild(new CCancelButton(this, text)));
}

CMenuButton::CMenuButton(CGenericContainer* parent, const char16_t* text, CGenericControl* owner)
    : CPushButton(parent, text), owner_(owner) {}

// Every rectangle is ignored; only PlaceAtOwnerRight moves the button, by calling the base SetRect
// directly.
void CMenuButton::SetRect(const RECT&) {}

void CMenuButton::PlaceAtOwnerRight() {
  if (!owner_) return;
  const RECT owner = owner_->GetRect();
  // A square as tall as the owner at its right end: an owner at {0,0,120,24} puts the button at
  // {96,0,120,24}.
  CGenericControl::SetRect(RECT{owner.right - (owner.bottom - owner.top), owner.top, owner.right, owner.bottom});
}

void CMenuButton::OnClick(POINT point) {
  // Clicks and keys go to the owner as if it had taken them itself; without an owner the button is
  // inert and key handlers report false.
  if (owner_) owner_->OnClick(point);
}

bool CMenuButton::OnKeyDown(uint32_t key) { return owner_ && owner_->OnKeyDown(key); }
bool CMenuButton::OnKeyUp(uint32_t key) { return owner_ && owner_->OnKeyUp(key); }

void CMenuButton::OnLButtonDown(POINT point) {
  // The button's own press handling runs first, then the owner sees the same press.
  CPushButton::OnLButtonDown(point);
  if (owner_) owner_->OnLButtonDown(point);
}

void CMenuButton::OnLButtonUp(POINT point) {
  CPushButton::OnLButtonUp(point);
  if (owner_) owner_->OnLButtonUp(point);
}

void CMenuButton::OnMouseWheel(POINT point, int delta) {
  if (owner_) owner_->OnMouseWheel(point, delta);
}

void CMenuButton::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  RECT r = GetPaintRect();
  draw.FillRectColor(r, GetBackgroundColor(draw));
  const int padding = owner_ ? owner_->GetPadding() : 0;
  if (GetFrameKind() == 4) {
    // The face joins the owner's box: its divider line falls on the button's left edge.
    r = RECT{r.left + padding, r.top + padding, r.right - padding, r.bottom - padding};
    // Inset by the padding, shifted left by it and widened left by it again, so the face reaches
    // into the owner's box: button {96,0,120,24} with padding 2 gives {98,2,118,22}, then
    // {96,2,116,22}, then {94,2,116,22}.
    r = r.Offset(-padding, 0);
    r.left -= padding;
    // The second value is the padding as a fraction of the face's width, 2/22 in that example.
    const float ticks[2] = {2.0f, r.right > r.left ? static_cast<float>(padding) / static_cast<float>(r.right - r.left)
                                                   : 0.0f};
    PaintFrame(draw, r, IsEnabled(), ticks);
    // Back to the button's own left edge, so the image is placed inside the button rather than
    // over the owner.
    r.left += padding;
    SetImageId(10007);
    SetDisabledImageId(20007);
  } else {
    PaintFrame(draw, r, IsEnabled(), nullptr);
  }
  if (GetImageId() > 0) {
    PaintImage(draw, r);
  } else {
    // Without an image, a downward triangle 8 wide and 4 tall centred in the face; the fill uses
    // the first three points and the outline repeats the first to close itself.
    const int cx = (r.left + r.right) / 2;
    const int cy = (r.top + r.bottom) / 2;
    const POINT triangle[4] = {{cx, cy + 2}, {cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
    const COLORREF color = IsEnabled() ? draw.ForegroundColor() : draw.PaletteColor3();
    draw.FillPolygon(triangle, 3, color);
    draw.DrawPolyline(triangle, 4, color);
  }
  draw.EndBuffer();
}

CPushButton* CGenericContainer::AddPushButton(const char16_t* text) {
  return static_cast<CPushButton*>(AddChild(new CPushButton(this, text)));
}
