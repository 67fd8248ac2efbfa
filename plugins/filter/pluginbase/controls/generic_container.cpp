// Containers: layout of children by direction and alignment, and state changes passed on to the children.
#include "controls/generic_container.h"

#include <algorithm>

#include "controls/generic_dialog.h"

CGenericContainer::CGenericContainer(CGenericContainer* parent, const char16_t* text)
    : CGenericControl(parent, text) {}

// The base call clears only this container's own flag. A child's IsLayoutLocked also looks up its
// parent chain, so each child is unlocked as well.
void CGenericContainer::UnlockLayout() {
  CGenericControl::UnlockLayout();
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->UnlockLayout();
}

// No CGenericControl::CreateWindows call is made here, so the container itself gets no native
// window; only its descendants do.
void CGenericContainer::CreateWindows(bool visible) {
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->CreateWindows(visible);
  // A child value of zero or less is not passed on, and children keep whatever value they already
  // had.
  if (childValue_ > 0) {
    for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->SetChildValue(childValue_);
  }
  // Registered again at the end, so that a container always comes after its descendants.
  if (CGenericDialog* dialog = GetDialog()) {
    dialog->RemoveControl(this);
    dialog->AddControl(this);
  }
}

void CGenericContainer::Refresh() {
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->Refresh();
}

void CGenericContainer::RefreshIfValueBound() {
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->RefreshIfValueBound();
}

void CGenericContainer::SetVisible(bool visible) {
  CGenericControl::SetVisible(visible);
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->SetVisible(visible);
}

void CGenericContainer::RestoreVisibility() {
  CGenericControl::RestoreVisibility();
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->RestoreVisibility();
}

void CGenericContainer::Enable(bool enabled) {
  CGenericControl::Enable(enabled);
  EnableChildren(enabled);
}

void CGenericContainer::SetShown(bool shown) {
  CGenericControl::SetShown(shown);
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->SetShown(shown);
}

void CGenericContainer::Invalidate(bool updateNow, bool erase) {
  CGenericControl::Invalidate(updateNow, erase);
  // Children are invalidated without erasing, whatever erase the container was given.
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->Invalidate(updateNow, false);
}

void CGenericContainer::NotifyDescendants(bool flag) {
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->NotifyDescendants(flag);
}

CGenericControl* CGenericContainer::GetCapturedControl() { return capturedControl_; }
void CGenericContainer::SetCapturedControl(CGenericControl* control) { capturedControl_ = control; }

// Example: kLayoutDown in area 0, 0, 200, 100 with spacing 4, and two fill-aligned children with
// margin 2 and heights 20 and 30. The first child gets 2, 0, 198, 20 and the offset becomes 24.
// The second child gets 2, 24, 198, 54.
void CGenericContainer::LayoutChildren(const RECT* area, int direction, int spacing, RECT* bounds,
                                       const std::vector<CGenericControl*>* subset, bool reverse) {
  // If no child is placed, bounds stay inverted (left above right), and callers must treat that as
  // empty. An empty child list returns here with that value.
  if (bounds) *bounds = RECT{32767, 32767, -32767, -32767};
  const RECT whole = area ? *area : GetClientRect();
  std::vector<CGenericControl*> children;
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) children.push_back(child);
  if (children.empty()) return;
  const bool backwards = direction == kLayoutUp || direction == kLayoutLeft;
  // Up and Left reverse the list and stack from the far edge, so the first child still ends up on
  // top or at the left. Passing reverse undoes that reversal.
  if (backwards != reverse) std::reverse(children.begin(), children.end());

  // Stacking down or up aligns each child horizontally, and stacking right or left aligns it
  // vertically. Overlay aligns both axes and never moves the offset, so every child shares the
  // same area.
  const bool layoutX = direction == kLayoutDown || direction == kLayoutOverlay || direction == kLayoutUp;
  const bool layoutY = direction == kLayoutRight || direction == kLayoutOverlay || direction == kLayoutLeft;
  int offset = 0;
  for (CGenericControl* child : children) {
    // A child left out of the subset does not advance the offset, so the listed children close up
    // the gap.
    if (subset && std::find(subset->begin(), subset->end(), child) == subset->end()) continue;
    // A child counts as locked when its own flag or any flag on its parent chain is set.
    if (child->IsLayoutLocked()) continue;
    if (layoutX && child->GetHAlign() == kAlignSkip) continue;
    if (layoutY && child->GetVAlign() == kAlignSkip) continue;
    const int width = child->GetLayoutWidth();
    const int height = child->GetLayoutHeight();
    const int margin = child->GetMargin();
    RECT r = whole;
    if (layoutX) {
      switch (child->GetHAlign()) {
        case kAlignFill: r.left += margin; r.right -= margin; break;
        case kAlignNear: r.left += margin + child->GetLeft(); r.right = r.left + width; break;
        case kAlignFar: r.right -= margin + child->GetRight(); r.left = r.right - width; break;
        // Centring ignores the margin, and integer division rounds to the near side. For example,
        // 11 pixels spare puts 5 on the left.
        case kAlignCentre: r.left += (r.right - r.left - width) / 2; r.right = r.left + width; break;
        case kAlignFillOffsets: r.left += margin + child->GetLeft(); r.right -= margin + child->GetRight(); break;
        default: break;
      }
    }
    if (layoutY) {
      switch (child->GetVAlign()) {
        case kAlignFill: r.top += margin; r.bottom -= margin; break;
        case kAlignNear: r.top += margin + child->GetTop(); r.bottom = r.top + height; break;
        case kAlignFar: r.bottom -= margin + child->GetBottom(); r.top = r.bottom - height; break;
        case kAlignCentre: r.top += (r.bottom - r.top - height) / 2; r.bottom = r.top + height; break;
        case kAlignFillOffsets: r.top += margin + child->GetTop(); r.bottom -= margin + child->GetBottom(); break;
        default: break;
      }
    }
    // The stacking axis takes the child's own size; its alignment and margin on that axis do not count.
    switch (direction) {
      case kLayoutDown: r.top = whole.top + offset; r.bottom = r.top + height; offset += spacing + height; break;
      case kLayoutUp: r.bottom = whole.bottom - offset; r.top = r.bottom - height; offset += spacing + height; break;
      case kLayoutRight: r.left = whole.left + offset; r.right = r.left + width; offset += spacing + width; break;
      case kLayoutLeft: r.right = whole.right - offset; r.left = r.right - width; offset += spacing + width; break;
      default: break;
    }
    // When measuring, the union grows and no child moves.
    if (bounds) {
      bounds->left = std::min(bounds->left, r.left);
      bounds->top = std::min(bounds->top, r.top);
      bounds->right = std::max(bounds->right, r.right);
      bounds->bottom = std::max(bounds->bottom, r.bottom);
    } else {
      // SetRect stores the rectangle even for controls without a window, and it moves a native
      // window only when the layout is unlocked.
      child->SetRect(r);
    }
  }
}

void CGenericContainer::EnableChildren(bool enabled) {
  for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) child->Enable(enabled);
}
