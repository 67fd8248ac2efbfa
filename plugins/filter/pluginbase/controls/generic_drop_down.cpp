// Drop-downs: the pop-up list dialog, opening and closing, placement on the screen and the drop-down's input.
#include "controls/generic_drop_down.h"

#include <algorithm>
#include <cmath>

#include "controls/control_draw.h"
#include "controls/dpi_scale.h"
#include "controls/dpi_units.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/push_button.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"

// --- The list.

CGenericDropDownTreeControl::CGenericDropDownTreeControl(CGenericContainer* parent, CGenericDropDown* dropDown)
    : CTreeControl(parent, u" ", true, false), dropDown_(dropDown) {}

// Passes the item selected at this moment to the drop-down and redraws it. The list closes only
// when a click left an item selected. A change by key or wheel, or a click that ended with nothing
// selected, keeps it open.
void CGenericDropDownTreeControl::OnSelectionChanged(bool byClick) {
  CGenericDropDown* dropDown = dropDown_;
  if (!dropDown) return;
  // Taken before the drop-down hears of it: an edit drop-down clears the selection once it took the text.
  CTreeItem* chosen = GetSelectedItem();
  dropDown->OnListSelection(chosen, byClick);
  dropDown->Refresh();
  // A null item after a click means nothing was chosen, so the list stays open.
  if (byClick && chosen) dropDown->ShowDropDown(false);
}

void CGenericDropDownTreeControl::OnExpansionChanged() {
  // Resizes the pop-up to the new rows. With alignLeft false, the left edge stays where it is
  // unless the wider list would run past the work area's right edge.
  if (dropDown_) dropDown_->PositionPopup(true, false);
}

// --- The pop-up.

CGenericDropDownDlg::CGenericDropDownDlg() = default;

CGenericDropDownDlg::~CGenericDropDownDlg() {
  // Once linked, the body group owns the list. If linking failed, tree_ was already nulled, so
  // nothing is deleted twice.
  if (!treeLinked_) delete tree_;
}

void CGenericDropDownDlg::BuildContent() {
  CFilterParamGroup* root = GetRootGroup();
  if (!root) root = CreateRootGroup();
  // Without a root group there is nowhere to put the list; the dialog stays empty.
  if (!root) return;
  body_ = root->AddGroup(u"");
  if (!body_) return;
  body_->SetMargin(0);
  body_->SetLook(3);
  body_->SetDirection(kLayoutOverlay);
  // The list is linked only once, so building the content again does not add it a second time.
  if (tree_ && !treeLinked_) {
    treeLinked_ = body_->AddChild(tree_) != nullptr;
    if (!treeLinked_) tree_ = nullptr;  // AddChild deleted it
  }
  if (tree_) {
    tree_->SetHAlign(kAlignFill);
    tree_->SetVAlign(kAlignFill);
    tree_->SetMargin(1);
  }
  // Lets a subclass add its own controls next to the list in the overlay group.
  if (dropDown_) dropDown_->AddPopupContent(body_);
  SetRedrawOnResize(true);
}

void CGenericDropDownDlg::LayoutList() {
  CFilterParamGroup* root = GetRootGroup();
  if (!root) return;
  // The dialog answers its client area in logical units.
  root->SetRect(GetClientRect());
}

void CGenericDropDownDlg::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  // Only a starting size: PositionPopup sets the window's real size and place each time the list
  // opens.
  SetClientSize(400, 370, true);
  LayoutList();
}

void CGenericDropDownDlg::OnResizeRedraw() {
  LayoutList();
  Invalidate(true, false);
}

void CGenericDropDownDlg::OnActivate(bool active) {
  CGenericDialog::OnActivate(active);
  // Only a deactivation closes the list. Activation is ignored, as is the case with no drop-down
  // or a pop-up that keeps itself active.
  if (active || !dropDown_ || GetPopupKeepActive()) return;
  const bool wasOpen = dropDown_->IsOpen();
  dropDown_->ShowDropDown(false);
  // The deactivation came from a press on the hot drop button. Its coming click would otherwise
  // open the list again at once, so that click is marked to be skipped.
  if (wasOpen && dropDown_->GetHot()) dropDown_->SetSuppressReopen(true);
}

bool CGenericDropDownDlg::OnKeyDown(uint32_t key) {
  // Other keys fall through (false) so the list can handle them.
  if (key != vl::ui::VK_RETURN && key != vl::ui::VK_ESCAPE) return false;
  if (dropDown_) dropDown_->ShowDropDown(false);
  return true;
}

COLORREF CGenericDropDownDlg::GetBackgroundColor(ControlDraw& draw) { return draw.PaletteColor4(); }

// --- The drop-down.

CGenericDropDown::CGenericDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog)
    : CGenericContainer(parent, text), ownerDialog_(ownerDialog) {
  // The list is made here, before any window: owners fill it right after construction.
  popup_.SetTreeForConstruction(new CGenericDropDownTreeControl(&popup_, this));
  // AdoptPart returns null when the parent refuses the part. Every use of dropButton_ and label_
  // checks for that.
  dropButton_ = AdoptPart(new CMenuButton(parent, u"", this));
  if (text && *text) {
    label_ = new CFilterLabel(parent, text);
    // Zero sizes: SetRect gives the label its strip of the row later.
    label_->SetWidth(0);
    label_->SetHeight(0);
    label_->SetWordWrap(false);
    label_ = AdoptPart(label_);
  }
}

CGenericDropDown::~CGenericDropDown() {
  CGenericDialog* owner = GetOwnerDialog();
  // While the owner dialog is open and the list is shown, it closes fully, so the owner no longer
  // records the pop-up as open. Otherwise the pop-up's window, if any, is only hidden.
  if (owner && CGenericDialog::IsOpenDialog(owner) && !closed_) {
    ShowDropDown(false);
  } else if (vl::ui::IsWindow(popup_.GetDialogHwnd())) {
    vl::ui::ShowWindow(popup_.GetDialogHwnd(), vl::ui::SW_HIDE);
  }
  popup_.DestroyNativeWindow();
  // Clears the pop-up's pointer back to this drop-down before the pop-up goes.
  popup_.SetDropDown(nullptr);
}

CGenericDialog* CGenericDropDown::GetOwnerDialog() { return ownerDialog_ ? ownerDialog_ : GetDialog(); }

void CGenericDropDown::SetLabelWidth(int width) {
  labelWidth_ = width;
  // Laid out again from the whole row: the drop-down's own rectangle already lacks the old label's width.
  SetRect(fullRect_);
}

void CGenericDropDown::GetTextArea(RECT& rect) {
  rect = GetRect();
  if (!dropButton_) return;
  const RECT button = dropButton_->GetRect();
  // Keeps the button's gap to the right edge. For example, rect 60..310 and button 288..310 give a
  // right edge of 288.
  rect.right = button.left + (rect.right - button.right);
}

// Splits the row into label, text part and square button. For example, row {10,5,310,27} with
// label width 50 gives a label at 10..60, the drop-down at 60..310 and a 22 px button at 288..310.
void CGenericDropDown::SetRect(const RECT& rect) {
  fullRect_ = rect;
  RECT own = rect;
  if (label_ && !label_->GetText().empty()) {
    label_->SetRect(RECT{rect.left, rect.top, rect.left + labelWidth_, rect.bottom});
    own.left += labelWidth_;
  } else if (label_) {
    // A label whose text became empty gets no strip and is hidden.
    label_->SetVisible(false);
  }
  CGenericContainer::SetRect(own);
  if (dropButton_) {
    // The button is as wide as the row is high, at the drop-down's right end.
    dropButton_->CGenericControl::SetRect(
        RECT{own.right - (own.bottom - own.top), own.top, own.right, own.bottom});
  }
}

void CGenericDropDown::CreateWindows(bool visible) {
  CGenericContainer::CreateWindows(visible);
  // Only the first call makes the pop-up's window. A set drop-down pointer marks that this has
  // already happened.
  if (!popup_.GetDropDown()) {
    popup_.SetDropDown(this);
    CGenericDialog* owner = GetOwnerDialog();
    if (!popup_.GetApplication()) popup_.SetApplication(GetApplication());
    popup_.Show(owner, u"", false);
  }
  AfterCreateWindows();
}

void CGenericDropDown::SetVisible(bool visible) {
  CGenericContainer::SetVisible(visible);
  if (dropButton_) dropButton_->SetVisible(visible);
  // The label follows the drop-down's visibility only while it has text.
  if (label_) label_->SetVisible(visible && !label_->GetText().empty());
}

void CGenericDropDown::Enable(bool enabled) {
  CGenericContainer::Enable(enabled);
  if (dropButton_) dropButton_->Enable(enabled);
  if (label_) label_->Enable(enabled);
}

void CGenericDropDown::Refresh() {
  CGenericContainer::Refresh();
  if (dropButton_) dropButton_->Refresh();
  if (label_) label_->Refresh();
}

bool CGenericDropDown::GetHot() { return dropButton_ && dropButton_->IsHot(); }

void CGenericDropDown::ShowDropDown(bool open) {
  CGenericDialog* owner = GetOwnerDialog();
  const HWND popupWindow = popup_.GetDialogHwnd();
  if (open) {
    if (owner && !owner->GetPopupKeepActive()) owner->SetPopupOpened(true);
    // Recomputes size and place at every opening, with the left edge on the drop-down's left edge.
    PositionPopup(true, true);
    // Recorded before the list takes the focus: the control losing it sees that the focus stays in the pop-up.
    if (owner) owner->SetOpenPopup(&popup_);
    // Showing, activating and focusing happen only when the list was closed. Opening an open list
    // only re-places and redraws it.
    if (closed_ && vl::ui::IsWindow(popupWindow)) {
      popup_.SetVisible(true);
      // Focusing a window of another top-level window activates it first.
      vl::ui::SetActiveWindow(popupWindow);
      if (CGenericDropDownTreeControl* tree = GetTree()) tree->SetFocus();
    }
    popup_.Invalidate(true, false);
  } else if (!closed_ && !closing_) {
    // closing_ and closed_ stop a nested close, such as the one the hide's deactivation would
    // start.
    closing_ = true;
    // Closed before the pop-up hides: hiding it deactivates it, and a deactivation of a list it takes for open
    // would swallow the next click on the drop-down.
    closed_ = true;
    popup_.SetVisible(false);
    closing_ = false;
    if (owner) {
      owner->SetOpenPopup(nullptr);
      if (!owner->GetPopupKeepActive()) owner->SetPopupOpened(false);
    }
  }
  // Also records the state after a close of a list that was already closed.
  closed_ = !open;
}

void CGenericDropDown::PositionPopup(bool reposition, bool alignLeft) {
  CGenericDropDownTreeControl* tree = GetTree();
  const HWND popupWindow = popup_.GetDialogHwnd();
  if (!tree) return;
  const RECT a = GetScreenRect();
  CGenericDialog* owner = GetOwnerDialog();
  vl::ui::MonitorInfo monitor;
  // Without monitor information the pop-up keeps its size and place.
  if (!vl::ui::GetMonitorInfo(vl::ui::MonitorFromWindow(owner ? owner->GetDialogHwnd() : HWND::None), monitor)) {
    return;
  }
  const RECT s = monitor.workArea;
  const int above = a.top - s.top;
  const int below = s.bottom - a.bottom;
  const int margin = tree->GetMargin();
  // Pads are the list's margin on both sides plus its left/right (or top/bottom) values.
  const int hPad = 2 * margin + tree->GetLeft() + tree->GetRight();
  const int vPad = 2 * margin + tree->GetTop() + tree->GetBottom();
  const DpiScale scale = GetDpiScale();
  // Rounds the scaled logical width to the nearest pixel: width 150 at scale 1.5 gives 225. A
  // width of 0 takes the drop-down's own width.
  int w = static_cast<int>(std::trunc(static_cast<float>(popupWidth_) * scale.x + 0.5f));
  if (w == 0) w = a.Width();
  const int cw = std::min(w, s.Width()) - hPad;
  int limit = std::max(above, below);
  // A maximum height of 0 means no cap beyond the room above or below.
  if (popupMaxHeight_ != 0) limit = std::min(limit, popupMaxHeight_);
  const int ch = limit - vPad;
  // The list lays out in logical units; the placement is in screen pixels.
  auto contentHeight = [&] { return LogicalToDevice(tree->GetContentHeight(), scale.y); };
  auto contentWidth = [&] { return LogicalToDevice(tree->GetContentWidth(), scale.x); };
  int d = 0;
  if (tree->IsFitWidth() && !tree->IsGridLayout()) {
    tree->Layout(DeviceToLogical(cw, scale.x));
    // The list is laid out again narrower by a scroll bar when it would need a vertical one.
    if (contentHeight() > ch) tree->Layout(DeviceToLogical(cw - kScrollBarSize, scale.x));
    d = std::min(cw, s.Width() - hPad);
  } else {
    tree->Layout(0);
    // The natural width, plus a bar when the rows overflow, is widened to at least cw and narrowed
    // to at most the work area.
    const int needed = contentWidth() + (contentHeight() > ch ? kScrollBarSize : 0);
    d = needed < cw ? cw : std::min(needed, s.Width() - hPad);
  }
  // A horizontal bar is added to the height when the content is wider than the list.
  const int e = contentHeight() + (contentWidth() > d ? kScrollBarSize : 0);
  const int popupWidth = d + hPad;
  // A list with no room at all is 0 high, never negative.
  const int popupHeight = std::max(std::min(e, ch) + vPad, 0);
  RECT current{0, 0, 0, 0};
  if (vl::ui::IsWindow(popupWindow)) vl::ui::GetWindowRect(popupWindow, current);
  int left = current.left;
  int top = current.top;
  if (reposition) {
    // The list opens upwards only when it does not fit below and more room lies above. For
    // example, with 600 above, 50 below and a height of 402, the top is a.top − 402.
    top = (popupHeight > below && above > below) ? a.top - popupHeight : a.bottom;
    // Pulls the pop-up left so that its right edge stays within the work area. For example,
    // s.right = a.right − 30 and width 200 give a.left − 30.
    const int candidate = std::min(a.left, s.right - popupWidth);
    left = alignLeft ? candidate : (left > candidate ? candidate : left);
  }
  if (vl::ui::IsWindow(popupWindow)) {
    vl::ui::SetWindowPos(popupWindow, vl::ui::HWND_TOP, left, top, popupWidth, popupHeight,
                         vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE);
  }
}

void CGenericDropDown::OnClick(POINT) {
  // Spends a skip set on deactivation: this click closed the list and must not reopen it.
  if (suppressReopen_) {
    suppressReopen_ = false;
    return;
  }
  ShowDropDown(true);
}

// A release of a button or key also drops the flag, so it never blocks a later gesture.
void CGenericDropDown::OnLButtonUp(POINT) { suppressReopen_ = false; }

bool CGenericDropDown::OnKeyUp(uint32_t) {
  suppressReopen_ = false;
  return false;
}

bool CGenericDropDown::OnKeyDown(uint32_t key) {
  if (key == vl::ui::VK_RETURN || key == vl::ui::VK_ESCAPE) {
    // Enter and Escape belong to the drop-down only while the list is open.
    if (closed_) return false;
    ShowDropDown(false);
    return true;
  }
  // Up, Down, Home and End move the selection as 0, 1, 2 and 3, whether the list is open or
  // closed.
  int direction = -1;
  if (key == vl::ui::VK_UP) direction = 0;
  if (key == vl::ui::VK_DOWN) direction = 1;
  if (key == vl::ui::VK_HOME) direction = 2;
  if (key == vl::ui::VK_END) direction = 3;
  if (direction < 0) return false;
  if (CGenericDropDownTreeControl* tree = GetTree()) tree->MoveSelection(direction, true, false);
  return true;
}

void CGenericDropDown::OnMouseWheel(POINT, int delta) {
  if (delta == 0) return;
  // A wheel turned toward the user (negative delta) moves down, one turned away moves up, one step
  // per message.
  if (CGenericDropDownTreeControl* tree = GetTree()) tree->MoveSelection(delta <= 0 ? 1 : 0, true, false);
}
