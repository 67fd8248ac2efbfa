// The control tree: children, actions, geometry in logical units, and the state a control mirrors into its
// native window.
#include "controls/generic_control.h"

#include "controls/context_menu.h"
#include "controls/control_draw.h"
#include "controls/dpi_units.h"
#include "controls/generic_container.h"
#include "controls/generic_control_owner.h"
#include "controls/native_window.h"
#include "platform/ui/cursor.h"
#include "platform/ui/monitor.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

// Cap on the child chain. AppendChild and InsertChildBefore apply it differently.
constexpr int kMaxChildren = 40;

}  // namespace

// A null text becomes the empty string, so GetText always returns a valid string.
CGenericControl::CGenericControl(CGenericContainer* parent, const char16_t* text)
    : text_(text ? text : u""), parent_(parent) {}

// The control's own handler sees the action first. If the handler returns false, the action
// bubbles to the parent. At the root it counts as handled, even when no handler took it.
bool CGenericControl::HandleAction(CGenericControl* sender, intptr_t parameter, int kind) {
  if (actionHandler_ && actionHandler_->HandleAction(sender, parameter, kind)) return true;
  if (parent_) return parent_->HandleAction(sender, parameter, kind);
  return true;
}

CGenericControl::~CGenericControl() {
  // Each control deletes its next sibling, so deleting the first child frees the whole chain. A
  // child still linked to siblings takes them with it, which is why DetachChild unlinks it first.
  delete firstChild_;
  firstChild_ = nullptr;
  delete nextSibling_;
  nextSibling_ = nullptr;
  // Setting the provider to null releases any provider still held.
  SetContextMenuProvider(nullptr);
  CGenericControl::DestroyNativeWindow();
}

int CGenericControl::GetMaxChildren() { return kMaxChildren; }

bool CGenericControl::AppendChild(CGenericControl* child) {
  // A null child is refused. On refusal the caller still owns the child; AddChild deletes it.
  if (!child) return false;
  if (!firstChild_) {
    firstChild_ = child;
    return true;
  }
  // Looks at no more than 40 children for the end of the chain: a 41st child still fits, a 42nd does not.
  CGenericControl* current = firstChild_;
  for (int looked = 0; looked < GetMaxChildren(); ++looked) {
    if (!current->nextSibling_) {
      current->nextSibling_ = child;
      return true;
    }
    current = current->nextSibling_;
  }
  return false;
}

// Takes ownership. A refused child is deleted and null is returned, so the caller must not use the
// pointer it passed in.
CGenericControl* CGenericControl::AddChild(CGenericControl* child) {
  if (!AppendChild(child)) {
    delete child;
    return nullptr;
  }
  return child;
}

bool CGenericControl::InsertChildBefore(CGenericControl* sibling, CGenericControl* child) {
  // Refused once 40 children exist, whereas AppendChild still accepts a 41st. With no children, or
  // with a null sibling, the child goes in front.
  if (!child || GetChildCount() >= GetMaxChildren()) return false;
  if (!firstChild_ || !sibling) {
    child->nextSibling_ = firstChild_;
    firstChild_ = child;
    return true;
  }
  // Linked after the first child whose next sibling is the given one; with none (the first child itself was
  // given, or a control that is no child), at the end.
  CGenericControl* current = firstChild_;
  while (current->nextSibling_ && current->nextSibling_ != sibling) current = current->nextSibling_;
  child->nextSibling_ = current->nextSibling_;
  current->nextSibling_ = child;
  return true;
}

CGenericControl* CGenericControl::InsertChild(CGenericControl* sibling, CGenericControl* child) {
  // Like AddChild, a refused child is deleted.
  if (!InsertChildBefore(sibling, child)) {
    delete child;
    return nullptr;
  }
  return child;
}

// Returns null for a negative index or one past the end. The returned child belongs to the caller
// and has no next sibling, so deleting it frees only its own subtree.
CGenericControl* CGenericControl::DetachChild(int index) {
  if (index < 0 || !firstChild_) return nullptr;
  CGenericControl* previous = nullptr;
  CGenericControl* current = firstChild_;
  for (int i = 0; i < index && current; ++i) {
    previous = current;
    current = current->nextSibling_;
  }
  if (!current) return nullptr;
  if (previous) {
    previous->nextSibling_ = current->nextSibling_;
  } else {
    firstChild_ = current->nextSibling_;
  }
  current->nextSibling_ = nullptr;
  return current;
}

bool CGenericControl::DeleteChild(int index) {
  CGenericControl* child = DetachChild(index);
  if (!child) return false;
  delete child;
  return true;
}

CGenericControl* CGenericControl::GetChildAt(int index) {
  // Null for a negative index, and null past the end because the walk stops on the chain's null.
  if (index < 0) return nullptr;
  CGenericControl* current = firstChild_;
  for (int i = 0; i < index && current; ++i) current = current->nextSibling_;
  return current;
}

int CGenericControl::GetChildCount() {
  int count = 0;
  for (CGenericControl* current = firstChild_; current; current = current->nextSibling_) ++count;
  return count;
}

CGenericControl* CGenericControl::GetFirstChild() { return firstChild_; }
void CGenericControl::SetFirstChild(CGenericControl* child) { firstChild_ = child; }
void CGenericControl::SetLayoutLocked(bool locked) { layoutLocked_ = locked; }

// Locked when this control or any ancestor on the parent chain is locked. A locked container
// therefore blocks SetRect for all its descendants.
bool CGenericControl::IsLayoutLocked() {
  if (layoutLocked_) return true;
  return parent_ && parent_->IsLayoutLocked();
}

void CGenericControl::UnlockLayout() { layoutLocked_ = false; }

const NativeClass* CGenericControl::GetNativeClass() { return nullptr; }
vl::ui::WindowProc CGenericControl::GetPreviousWindowProc() { return previousWindowProc_; }
// The base class has no native class, so a plain CGenericControl never wants a window.
bool CGenericControl::WantsNativeWindow() { return GetNativeClass() != nullptr && nativeWindowWanted_; }
void CGenericControl::SetWantsNativeWindow(bool wants) { nativeWindowWanted_ = wants; }
bool CGenericControl::IsSelfPainted() { return true; }

// The logical rectangle is always stored, even when the window does not move. The window moves
// only when the layout is unlocked and a window exists.
void CGenericControl::SetRect(const RECT& rect) {
  rect_ = rect;
  if (IsLayoutLocked() || !HasNativeWindow()) return;
  // A window without the child style is placed at the rectangle's values directly, with no parent
  // offset and no DPI conversion.
  if (!(vl::ui::GetWindowStyle(nativeWindow_) & vl::ui::WS_CHILD)) {
    vl::ui::SetWindowPos(nativeWindow_, vl::ui::HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                         vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE);
    return;
  }
  RECT placed = rect;
  CGenericControl* nativeParent = GetNativeParent();
  CGenericControlOwner* owner = GetControlOwner();
  // A child rectangle is made relative to its nearest windowed ancestor, unless that ancestor is
  // the owner control. For example, 15, 30 inside a group at 10, 20 becomes 5, 10.
  if (nativeParent && (!owner || nativeParent != owner->GetOwnerControl())) {
    placed = placed.Offset(-nativeParent->GetRect().left, -nativeParent->GetRect().top);
  }
  const DpiScale scale = GetDpiScale();
  // Converted to device units at the owner's scale. At 1.5, 90 by 22 becomes 135 by 33.
  vl::ui::MoveWindow(nativeWindow_, LogicalToDevice(placed.left, scale.x), LogicalToDevice(placed.top, scale.y),
                     LogicalToDevice(placed.Width(), scale.x), LogicalToDevice(placed.Height(), scale.y), false);
  // Redrawn at once, because MoveWindow was told not to repaint.
  vl::ui::RedrawWindow(nativeWindow_, nullptr, vl::ui::RDW_INVALIDATE | vl::ui::RDW_UPDATENOW);
}

void CGenericControl::SetSize(int width, int height) {
  // Keeps the top-left corner and rebuilds the rectangle, so the same lock and window rules as
  // SetRect apply.
  SetRect(RECT{rect_.left, rect_.top, rect_.left + width, rect_.top + height});
}

void CGenericControl::MoveTo(int x, int y) { SetRect(RECT{x, y, x + rect_.Width(), y + rect_.Height()}); }
void CGenericControl::OffsetBy(int dx, int dy) { SetRect(rect_.Offset(dx, dy)); }
RECT& CGenericControl::GetRect() { return rect_; }

void CGenericControl::SetText(const char16_t* text) {
  text_ = text ? text : u"";
  if (HasNativeWindow()) vl::ui::SetWindowText(nativeWindow_, text_);
}

const std::u16string& CGenericControl::GetText() { return text_; }

// A null text clears the tooltip. The owner's tooltip window is asked to update only if it exists.
void CGenericControl::SetTooltip(const char16_t* text) {
  tooltip_ = text ? text : u"";
  CGenericControlOwner* owner = GetControlOwner();
  if (owner && vl::ui::IsWindow(owner->GetOwnerControl()->GetTooltipHwnd())) {
    vl::ui::SendMessage(owner->GetOwnerControl()->GetTooltipHwnd(), vl::ui::TTM_UPDATE, 0, 0);
  }
}

const std::u16string& CGenericControl::GetTooltip(POINT) { return tooltip_; }
void CGenericControl::CopyRect(RECT& rect) { rect = rect_; }
// Estimates 6 units per character, so "OK" is 12 wide.
int CGenericControl::GetTextWidth() { return 6 * static_cast<int>(text_.size()); }
int CGenericControl::GetControlId() { return controlId_; }
void CGenericControl::SetCommandId(unsigned id) { commandId_ = id; }
unsigned CGenericControl::GetCommandId() { return commandId_; }
HWND CGenericControl::GetHwnd() { return nativeWindow_; }
bool CGenericControl::HasNativeWindow() { return !vl::ui::IsNone(nativeWindow_); }
void CGenericControl::SetFontKind(int kind) { fontKind_ = kind; }
int CGenericControl::GetFontKind() { return fontKind_; }
void CGenericControl::SetStyleValue(int value) { styleValue_ = value; }
int CGenericControl::GetStyleValue() { return styleValue_; }
// These four getters walk the parent chain. A control with no parent gets none or null from them.
HWND CGenericControl::GetDialogHwnd() { return parent_ ? parent_->GetDialogHwnd() : HWND::None; }
HWND CGenericControl::GetOuterHwnd() { return parent_ ? parent_->GetOuterHwnd() : HWND::None; }
CGenericDialog* CGenericControl::GetDialog() { return parent_ ? parent_->GetDialog() : nullptr; }
CGenericControlOwner* CGenericControl::GetControlOwner() { return parent_ ? parent_->GetControlOwner() : nullptr; }

DpiScale CGenericControl::GetDpiScale() {
  CGenericControlOwner* owner = GetControlOwner();
  // With no owner, the scale is a default-constructed DpiScale.
  return owner ? owner->GetDpiScale() : DpiScale{};
}

CApplication* CGenericControl::GetApplication() {
  CGenericControlOwner* owner = GetControlOwner();
  return owner ? owner->GetOwnerControl()->GetApplication() : nullptr;
}

// Returns the nearest ancestor that has a native window, falling back to the owner control. It is
// null when there is no owner.
CGenericControl* CGenericControl::GetNativeParent() {
  for (CGenericControl* ancestor = parent_; ancestor; ancestor = ancestor->GetParent()) {
    if (ancestor->HasNativeWindow()) return ancestor;
  }
  CGenericControlOwner* owner = GetControlOwner();
  return owner ? owner->GetOwnerControl() : nullptr;
}

RECT CGenericControl::GetClientRect() {
  // The window rectangle's size at the origin: device pixels when a window exists, otherwise the
  // size of the logical rectangle.
  const RECT window = GetWindowRect();
  return RECT{0, 0, window.Width(), window.Height()};
}

RECT CGenericControl::GetWindowRect() {
  // Without a window this returns the logical rectangle. With one, it returns screen coordinates
  // in device pixels.
  if (!HasNativeWindow()) return rect_;
  RECT screen;
  vl::ui::GetWindowRect(nativeWindow_, screen);
  return screen;
}

RECT CGenericControl::GetPaintRect() {
  if (!HasNativeWindow()) return rect_;
  RECT client;
  vl::ui::GetClientRect(nativeWindow_, client);
  const int x = scrollOrigin_.x;
  const int y = scrollOrigin_.y;
  // The scroll origin is added before the conversion, so it is taken in device units. A 135 by 33
  // client area at scale 1.5 gives 90 by 22.
  return RectToLogical(RECT{x, y, x + client.Width(), y + client.Height()}, GetDpiScale());
}

RECT CGenericControl::GetScreenRect() {
  // Converts the logical rectangle to device units and shifts it by the dialog client area's
  // screen origin.
  const RECT device = RectToDevice(rect_, GetDpiScale());
  const POINT origin = vl::ui::ClientToScreen(GetDialogHwnd(), POINT{0, 0});
  return device.Offset(origin.x, origin.y);
}

void CGenericControl::CreateWindows(bool visible) {
  // A control that already has a window is left alone, so a second call creates and registers
  // nothing.
  if (HasNativeWindow()) return;
  CreateNativeWindow();
  if (visible) Refresh();
  RegisterWithDialog();
}

void CGenericControl::RegisterWithDialog() {
  if (CGenericControlOwner* owner = GetControlOwner()) owner->AddControl(this);
}

void CGenericControl::Refresh() {}

void CGenericControl::RefreshIfValueBound() {
  if (IsValueBound()) Refresh();
}

void CGenericControl::SetVisible(bool visible) {
  // The flag is kept even without a window, so RestoreVisibility can apply it later.
  visible_ = visible;
  if (!HasNativeWindow()) return;
  vl::ui::ShowWindow(nativeWindow_, visible ? vl::ui::SW_SHOWNOACTIVATE : vl::ui::SW_HIDE);
  if (visible) {
    // Showing also raises the window to the top of the z-order without activating it.
    vl::ui::SetWindowPos(nativeWindow_, vl::ui::HWND_TOP, 0, 0, 0, 0,
                         vl::ui::SWP_NOMOVE | vl::ui::SWP_NOSIZE | vl::ui::SWP_NOACTIVATE);
  }
}

void CGenericControl::RestoreVisibility() {
  // Only shows the control again. A control with the flag cleared is not hidden by this call.
  if (visible_) SetVisible(true);
}

void CGenericControl::Enable(bool enabled) {
  enabled_ = enabled;
  if (!HasNativeWindow()) return;
  vl::ui::EnableWindow(nativeWindow_, enabled);
  // Erased and invalidated, so the enabled or disabled look is repainted.
  vl::ui::InvalidateRect(nativeWindow_, nullptr, true);
}

void CGenericControl::SetEnableAllowed(bool allowed) { enableAllowed_ = allowed; }
bool CGenericControl::IsEnableAllowed() { return enableAllowed_; }

void CGenericControl::SetShown(bool shown) {
  shown_ = shown;
  // Only turning the control on repaints it, and only when it has a window.
  if (shown && HasNativeWindow()) Invalidate(true, false);
}

bool CGenericControl::IsShown() {
  // False as soon as this control or any ancestor has been set not shown.
  for (CGenericControl* control = this; control; control = control->GetParent()) {
    if (!control->shown_) return false;
  }
  return true;
}

void CGenericControl::Invalidate(bool updateNow, bool erase) {
  // Skips controls that have no window or are not shown through the whole parent chain.
  if (!HasNativeWindow() || !IsShown()) return;
  vl::ui::InvalidateRect(nativeWindow_, nullptr, erase);
  if (updateNow) vl::ui::UpdateWindow(nativeWindow_);
}

void CGenericControl::SetResourceCursor(int id) {
  cursorId_ = id;
  // The cursor changes at once, and its id is kept in cursorId_.
  vl::ui::SetCursor(LoadResourceCursor(id));
}

bool CGenericControl::IsVisible() { return visible_; }
bool CGenericControl::IsEnabled() { return enabled_; }
bool CGenericControl::IsHot() { return GetHot(); }

bool CGenericControl::HasFocus() { return HasNativeWindow() && vl::ui::GetFocus() == nativeWindow_; }

void CGenericControl::SetFocus() {
  if (!HasNativeWindow()) return;
  // Focus is moved only while the dialog is the active window, so this never activates the dialog.
  if (vl::ui::GetActiveWindow() == GetDialogHwnd()) vl::ui::SetFocus(nativeWindow_);
}

bool CGenericControl::ContainsPoint(POINT point) {
  // Both edges are included: for 10, 10, 100, 32, the point 100, 32 is inside.
  return point.x >= rect_.left && point.x <= rect_.right && point.y >= rect_.top && point.y <= rect_.bottom;
}

bool CGenericControl::IsValueBound() { return false; }
bool CGenericControl::IsTabStop() { return false; }
int CGenericControl::GetLayoutHeight() { return height_; }
int CGenericControl::GetLayoutWidth() { return width_; }
bool CGenericControl::IsHitTestable() { return false; }
bool CGenericControl::SuppressesTooltip() { return false; }

bool CGenericControl::IsCaptured() {
  CGenericControlOwner* owner = GetControlOwner();
  // The owner keeps a single captured control, so capturing one control replaces any other.
  // Without an owner nothing is captured.
  return owner && owner->GetCapturedControl() == this;
}

void CGenericControl::CaptureMouse() {
  if (CGenericControlOwner* owner = GetControlOwner()) owner->SetCapturedControl(this);
}

void CGenericControl::ReleaseMouse() {
  if (CGenericControlOwner* owner = GetControlOwner()) owner->SetCapturedControl(nullptr);
}

bool CGenericControl::GetHot() { return hot_; }
void CGenericControl::SetHot(bool hot) { hot_ = hot; }
int CGenericControl::GetUserValue() { return userValue_; }
void CGenericControl::SetUserValue(int value) { userValue_ = value; }

// Does nothing without a provider or a menu. Otherwise it refreshes each item's enabled, checked
// and text state from the virtual hooks, tracks the menu, and passes the result as the action
// kind, with the point packed into the parameter.
void CGenericControl::OpenContextMenu(POINT point) {
  if (!contextMenuProvider_) return;
  CContextMenu* menu = contextMenuProvider_->GetMenu();
  if (!menu) return;
  // The count is read again after each item: an item's text may change the menu.
  for (int position = 0; position < menu->GetItemCount(); ++position) {
    const int id = menu->GetItemId(position);
    menu->EnableItem(id, IsMenuItemEnabled(id));
    menu->CheckItem(id, IsMenuItemChecked(id));
    if (const char16_t* text = GetMenuItemText(id)) menu->SetItemText(id, text);
  }
  const int command = menu->Track(this, point);
  HandleAction(this, PointToParameter(point), command);
  // Repaints right away and takes focus back after the menu has closed.
  Invalidate(true, false);
  SetFocus();
}

bool CGenericControl::IsMenuItemEnabled(int) { return true; }
bool CGenericControl::IsMenuItemChecked(int) { return false; }
const char16_t* CGenericControl::GetMenuItemText(int) { return nullptr; }

COLORREF CGenericControl::GetBackgroundColor(ControlDraw& draw) {
  // The background colour comes from the root of the parent chain; a root control answers black.
  if (parent_) return parent_->GetBackgroundColor(draw);
  return draw.ColorBlack();
}

void CGenericControl::SetChildValue(int value) { childValue_ = value; }

void CGenericControl::OnMouseMove(POINT) {}
void CGenericControl::OnMouseDrag(POINT) {}
void CGenericControl::OnLButtonDown(POINT) {}
void CGenericControl::OnLButtonUp(POINT) {}

void CGenericControl::ShowContextMenu(POINT point) {
  // Window and client coordinates coincide: the layer's windows have no frame.
  OpenContextMenu(point);
}

void CGenericControl::OnRButtonUp(POINT) {}
void CGenericControl::OnMouseLeave() {}
void CGenericControl::OnMouseEnter() {}
void CGenericControl::OnDoubleClick(POINT) {}
void CGenericControl::OnMouseWheel(POINT, int) {}
void CGenericControl::OnStep(POINT, int) {}
void CGenericControl::OnClick(POINT) {}
bool CGenericControl::OnKeyDown(uint32_t) { return false; }
bool CGenericControl::OnKeyUp(uint32_t) { return false; }

bool CGenericControl::OnSetCursor(POINT) {
  // Returning true tells the caller that the cursor has been set.
  SetCursorArrow();
  return true;
}

void CGenericControl::Paint(ControlDraw&) {}
void CGenericControl::PaintDecoration(ControlDraw&) {}
void CGenericControl::OnColorProfileChanged() {}
bool CGenericControl::IsColorManaged() { return false; }

vl::gfx::MonitorId CGenericControl::MonitorFromPoint(POINT screenPoint) {
  return vl::ui::DisplayIdOf(vl::ui::MonitorFromPoint(screenPoint));
}

// SetCursorOpenHand and SetCursorGrab use the same resource id.
void CGenericControl::SetCursorOpenHand() { SetResourceCursor(129); }
void CGenericControl::SetCursorClosedHand() { SetResourceCursor(130); }
void CGenericControl::SetCursorPointingHand() { SetResourceCursor(128); }
void CGenericControl::SetCursorCrosshair() { SetResourceCursor(132); }
void CGenericControl::SetCursorZoomIn() { SetResourceCursor(133); }
void CGenericControl::SetCursorZoomOut() { SetResourceCursor(134); }
void CGenericControl::SetCursorMagnifier() { SetResourceCursor(136); }
void CGenericControl::SetCursorArrow() { vl::ui::SetCursor(vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kArrow)); }
void CGenericControl::SetCursorWait() { vl::ui::SetCursor(vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kWait)); }
void CGenericControl::SetCursorIBeam() { vl::ui::SetCursor(vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kIBeam)); }
void CGenericControl::SetCursorSizeWE() { SetResourceCursor(137); }
void CGenericControl::SetCursorSizeNS() { SetResourceCursor(138); }
void CGenericControl::SetCursorGrab() { SetResourceCursor(129); }
void CGenericControl::SetCursorPicker() { SetResourceCursor(139); }
void CGenericControl::SetCursorPickerPlus() { SetResourceCursor(140); }
void CGenericControl::SetCursorPickerRing() { SetResourceCursor(141); }

void CGenericControl::NotifyDescendants(bool) {}
void CGenericControl::OnFocusChanged(bool) {}
void CGenericControl::OnDialogClick() {}

int CGenericControl::GetHAlign() { return hAlign_; }
void CGenericControl::SetHAlign(int value) { hAlign_ = value; }
int CGenericControl::GetVAlign() { return vAlign_; }
void CGenericControl::SetVAlign(int value) { vAlign_ = value; }
int CGenericControl::GetWidth() { return width_; }
void CGenericControl::SetWidth(int value) { width_ = value; }
int CGenericControl::GetHeight() { return height_; }
void CGenericControl::SetHeight(int value) { height_ = value; }
int CGenericControl::GetMargin() { return margin_; }
void CGenericControl::SetMargin(int value) { margin_ = value; }
int CGenericControl::GetPadding() { return padding_; }
void CGenericControl::SetPadding(int value) { padding_ = value; }
int CGenericControl::GetLeft() { return left_; }
void CGenericControl::SetLeft(int value) { left_ = value; }
int CGenericControl::GetTop() { return top_; }
void CGenericControl::SetTop(int value) { top_ = value; }
int CGenericControl::GetRight() { return right_; }
void CGenericControl::SetRight(int value) { right_ = value; }
int CGenericControl::GetBottom() { return bottom_; }
void CGenericControl::SetBottom(int value) { bottom_ = value; }
POINT CGenericControl::GetScrollOrigin() { return scrollOrigin_; }
void CGenericControl::SetScrollOrigin(POINT origin) { scrollOrigin_ = origin; }
bool CGenericControl::GetExtraFlag1() { return extraFlag1_; }
void CGenericControl::SetExtraFlag1(bool value) { extraFlag1_ = value; }
bool CGenericControl::GetExtraFlag2() { return extraFlag2_; }
void CGenericControl::SetExtraFlag2(bool value) { extraFlag2_ = value; }
bool CGenericControl::GetExtraFlag3() { return extraFlag3_; }
void CGenericControl::SetExtraFlag3(bool value) { extraFlag3_ = value; }
CControlActionHandler* CGenericControl::GetActionHandler() { return actionHandler_; }
void CGenericControl::SetActionHandler(CControlActionHandler* handler) { actionHandler_ = handler; }

void CGenericControl::SetContextMenuProvider(CContextMenuProvider* provider) {
  // Setting the same provider again does nothing, so a held provider is never released while it is
  // kept. The old provider is released before the new one is stored.
  if (contextMenuProvider_ == provider) return;
  if (contextMenuProvider_) contextMenuProvider_->Release();
  contextMenuProvider_ = provider;
}
