// Placement and measuring of groups.
#include "controls/filter_param_group.h"

#include <algorithm>

#include "controls/generic_dialog.h"
#include "controls/native_window.h"

CFilterParamGroup::CFilterParamGroup(CGenericContainer* parent, const char16_t* caption)
    : CGenericContainer(parent, caption) {
  SetMargin(5);
  SetFontKind(3);
}

CFilterParamGroup* CFilterParamGroup::AddGroup(const char16_t* caption) {
  return static_cast<CFilterParamGroup*>(AddChild(new CFilterParamGroup(this, caption)));
}

int CFilterParamGroup::GetCaptionHeight() {
  if (!framed_ || text_.empty()) return 0;
  switch (look_) {
    case 0: return 26;
    case 1: return 22;
    case 2: return 26;
    case 4: return 56;
    case 5: return 48;
    default: return 0;
  }
}

const NativeClass* CFilterParamGroup::GetNativeClass() { return &kOwnerDrawStaticClass; }

void CFilterParamGroup::CreateWindows(bool visible) {
  CreateNativeWindow();
  CGenericContainer::CreateWindows(visible);
}

RECT CFilterParamGroup::InnerRect(const RECT& rect) {
  RECT inner = rect;
  if (direction_ == kLayoutDown) inner.top += leadOffset_;
  if (direction_ == kLayoutRight) inner.left += leadOffset_;
  if (framed_ || contentInset_) {
    if (direction_ == kLayoutDown) {
      inner.left += frameInset_;
      inner.right -= frameInset_;
    } else if (direction_ == kLayoutRight) {
      inner.top += frameInset_;
      inner.bottom -= FarInset();
    }
  }
  inner.top += GetCaptionHeight();
  return inner;
}

void CFilterParamGroup::SetRect(const RECT& rect) {
  CGenericDialog* dialog = GetDialog();
  const bool root = dialog && dialog->GetRootGroup() == this;
  if (!root && rect == rect_) return;
  CGenericControl::SetRect(rect);
  const RECT inner = InnerRect(rect);
  LayoutChildren(&inner, direction_, spacing_, nullptr, nullptr, false);
  Invalidate(false, false);
}

int CFilterParamGroup::GetLayoutHeight() {
  if (!expanded_) return GetCaptionHeight();
  if (height_ > 0) return height_;
  if (direction_ == kLayoutDown) {
    RECT bounds;
    const RECT inner = InnerRect(rect_);
    LayoutChildren(&inner, direction_, spacing_, &bounds, nullptr, false);
    const int content = bounds.bottom >= bounds.top ? bounds.bottom - bounds.top : 0;
    return GetCaptionHeight() + content + leadOffset_ + ((framed_ || contentInset_) ? FarInset() : 0);
  }
  if (direction_ == kLayoutRight) {
    int tallest = GetCaptionHeight();
    for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
      tallest = std::max(tallest, child->GetLayoutHeight() + 2 * child->GetMargin());
    }
    return tallest;
  }
  return height_;
}

int CFilterParamGroup::GetLayoutWidth() {
  if (width_ > 0) return width_;
  if (direction_ == kLayoutRight) {
    RECT bounds;
    const RECT inner = InnerRect(rect_);
    LayoutChildren(&inner, direction_, spacing_, &bounds, nullptr, false);
    const int content = bounds.right >= bounds.left ? bounds.right - bounds.left : 0;
    return content + leadOffset_ + ((framed_ || contentInset_) ? frameInset_ : 0);
  }
  if (direction_ == kLayoutDown) {
    int widest = 0;
    for (CGenericControl* child = firstChild_; child; child = child->GetNextSibling()) {
      widest = std::max(widest, child->GetLayoutWidth() + 2 * child->GetMargin());
    }
    return widest + ((framed_ || contentInset_) ? spacing_ : 0);
  }
  return width_;
}
