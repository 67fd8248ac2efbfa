// Combo drop-downs: the selection button that shows the choice and opens the list.
#include "controls/combo_drop_down.h"

#include "controls/control_draw.h"

CSelectionButton::CSelectionButton(CGenericContainer* parent, CComboDropDown* owner)
    : CPushButton(parent, u""), owner_(owner) {
  SetStyleValue(0);
}

// The text comes from the owner's tree selection; without an owner, a tree or a selection, the
// default text shows. Example: a selected "Red" shows as "  Red".
void CSelectionButton::UpdateText() {
  CTreeItem* item = owner_ && owner_->GetTree() ? owner_->GetTree()->GetSelectedItem() : nullptr;
  const std::u16string text = u"  " + (item ? item->GetText() : defaultText_);
  SetText(text.c_str());
  Invalidate(true, false);
}

// Ignored on purpose; the combo places the button through CGenericControl::SetRect, which bypasses
// this override.
void CSelectionButton::SetRect(const RECT&) {}

// The push button first takes the press or release for its own look, then the combo handles it as
// its own.
void CSelectionButton::OnLButtonDown(POINT point) {
  CPushButton::OnLButtonDown(point);
  if (owner_) owner_->OnLButtonDown(point);
}

void CSelectionButton::OnLButtonUp(POINT point) {
  CPushButton::OnLButtonUp(point);
  if (owner_) owner_->OnLButtonUp(point);
}

// The click goes only to the combo, not to the push button's own click handling.
void CSelectionButton::OnClick(POINT point) {
  if (owner_) owner_->OnClick(point);
}

void CSelectionButton::OnMouseWheel(POINT point, int delta) {
  if (owner_) owner_->OnMouseWheel(point, delta);
}

// Keys are the combo's; without an owner they are not handled.
bool CSelectionButton::OnKeyDown(uint32_t key) { return owner_ && owner_->OnKeyDown(key); }
bool CSelectionButton::OnKeyUp(uint32_t key) { return owner_ && owner_->OnKeyUp(key); }

// Buffered: background, then the frame inset by the padding, then the text. With frame kind 4 and
// padding 3 the face runs 7 px further right, under the drop button, and the content moves down 1
// px.
void CSelectionButton::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT paint = GetPaintRect();
  draw.FillRectColor(paint, GetBackgroundColor(draw));
  const int padding = GetPadding();
  RECT face{paint.left + padding, paint.top + padding, paint.right - padding, paint.bottom - padding};
  RECT content = face;
  if (GetFrameKind() == 4) {
    // The face runs on under the drop button so that the two read as one box.
    face.right += 2 * padding + 1;
    content = content.Offset(0, 1);
  }
  PaintFrame(draw, face, IsEnabled(), nullptr);
  PaintImage(draw, content);
  draw.EndBuffer();
}

CComboDropDown::CComboDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog)
    : CGenericDropDown(parent, text, ownerDialog) {
  // The button is made on the combo's parent and adopted as a part; its text is set at once, so it
  // shows the default text before anything is chosen.
  selectionButton_ = AdoptPart(new CSelectionButton(parent, this));
  if (selectionButton_) selectionButton_->UpdateText();
}

void CComboDropDown::OnListSelection(CTreeItem*, bool) {
  if (selectionButton_) selectionButton_->UpdateText();
}

void CComboDropDown::SetRect(const RECT& rect) {
  CGenericDropDown::SetRect(rect);
  if (!selectionButton_) return;
  RECT area;
  GetTextArea(area);
  selectionButton_->SetPadding(GetPadding());
  // The base-class call is needed because the button's own SetRect ignores every rectangle.
  selectionButton_->CGenericControl::SetRect(area);
}

// Visibility, enabled state and refresh are mirrored, so the button never differs from its combo.
void CComboDropDown::SetVisible(bool visible) {
  CGenericDropDown::SetVisible(visible);
  if (selectionButton_) selectionButton_->SetVisible(visible);
}

void CComboDropDown::Enable(bool enabled) {
  CGenericDropDown::Enable(enabled);
  if (selectionButton_) selectionButton_->Enable(enabled);
}

void CComboDropDown::Refresh() {
  CGenericDropDown::Refresh();
  if (selectionButton_) selectionButton_->Refresh();
}

// Focus goes to the button, the tab stop, and not to the drop-down itself.
void CComboDropDown::SetFocus() {
  if (selectionButton_) selectionButton_->SetFocus();
}

bool CComboDropDown::GetHot() {
  return CGenericDropDown::GetHot() || (selectionButton_ && selectionButton_->IsHot());
}
