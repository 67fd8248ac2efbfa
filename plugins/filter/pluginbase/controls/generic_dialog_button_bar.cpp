// The dialog's root group and button bar: the group that fills the dialog, the body group above the bar, OK and
// Cancel with the other bar buttons, and the bar's layout along the bottom edge or down a side.
#include "controls/generic_dialog.h"

#include "controls/base/text_tables.h"
#include "controls/filter_param_group.h"
#include "controls/push_button.h"

// Null until CreateRootGroup has run; the callers below then fall back to the dialog itself.
CGenericContainer* CGenericDialog::GetButtonContainer() { return rootGroup_; }

// Bar buttons go into the root group when there is one, and otherwise straight into the dialog, so
// their parent depends on whether CreateRootGroup ran first.
CGenericContainer* CGenericDialog::ButtonParent() {
  CGenericContainer* container = GetButtonContainer();
  return container ? container : this;
}

// Each bar button gets the same 90 x 22 size with margin 1 and is recorded in buttons_, the list
// that LayoutButtonBar places and LayoutBody locks.
void CGenericDialog::JoinButtonBar(CPushButton* button) {
  button->SetWidth(90);
  button->SetHeight(22);
  button->SetMargin(1);
  buttons_.push_back(button);
}

// Returns null with nothing recorded when no button is made; otherwise the button joins the bar,
// becomes the default button and is kept in okButton_.
COKButton* CGenericDialog::AddOkButton() {
  COKButton* button = ButtonParent()->AddOkButton(T7[Text7::kOk]);
  if (!button) return nullptr;
  JoinButtonBar(button);
  button->SetDefault(true);
  okButton_ = button;
  return button;
}

CCancelButton* CGenericDialog::AddCancelButton() {
  CCancelButton* button = ButtonParent()->AddCancelButton(T7[Text7::kCancel]);
  if (!button) return nullptr;
  JoinButtonBar(button);
  cancelButton_ = button;
  return button;
}

// Without a rect, the bar is the bottom 43 units of the client area, narrowed by 20 on each side
// only when horizontal. A 400 x 200 client gives {20, 157, 380, 200}, and the buttons are spaced 5
// apart.
void CGenericDialog::LayoutButtonBar(const RECT* rect, bool vertical) {
  RECT area;
  if (rect) {
    area = *rect;
  } else {
    area = GetClientRect();
    area.top = area.bottom - 43;
    if (!vertical) {
      area.left += 20;
      area.right -= 20;
    }
  }
  CGenericContainer* container = GetButtonContainer();
  if (!container) container = this;
  container->LayoutChildren(&area, vertical ? kLayoutDown : kLayoutLeft, 5, nullptr, &buttons_,
                            !vertical && OkButtonOutermost());
}

// The bar buttons stay locked while every child is laid out over the client area, so that pass
// does not place them; LayoutButtonBar places them only after they are unlocked.
void CGenericDialog::LayoutBody(int direction, int spacing, const RECT* inset, bool vertical) {
  for (CGenericControl* button : buttons_) button->SetLayoutLocked(true);
  const RECT client = GetClientRect();
  LayoutChildren(&client, direction, spacing, nullptr, nullptr, false);
  for (CGenericControl* button : buttons_) button->SetLayoutLocked(false);
  CGenericContainer* container = GetButtonContainer();
  if (inset && container) {
    // The inset is added edge by edge, so a positive left or top and a negative right or bottom
    // shrink the area. The top also drops by the caption height.
    RECT area = container->GetRect();
    area.left += inset->left;
    area.right += inset->right;
    area.bottom += inset->bottom;
    area.top += inset->top + rootGroup_->GetCaptionHeight();
    LayoutButtonBar(&area, vertical);
  } else {
    LayoutButtonBar(nullptr, vertical);
  }
}

// A first call adds the group to the dialog. A later call nests a new group in the current root,
// and that group replaces rootGroup_. A null group leaves rootGroup_ as it was.
CFilterParamGroup* CGenericDialog::CreateRootGroup() {
  CFilterParamGroup* group;
  if (rootGroup_) {
    group = rootGroup_->AddGroup(u"");
  } else {
    group = static_cast<CFilterParamGroup*>(AddChild(new CFilterParamGroup(this, u"")));
  }
  if (!group) return nullptr;
  group->SetHAlign(kAlignNear);
  group->SetVAlign(kAlignNear);
  rootGroup_ = group;
  // The root group fills the dialog: its content lies on top of each other, the button bar included.
  rootGroup_->SetDirection(kLayoutOverlay);
  rootGroup_->SetHAlign(kAlignFillOffsets);
  rootGroup_->SetVAlign(kAlignFillOffsets);
  rootGroup_->SetMargin(0);
  rootGroup_->SetLeft(0);
  rootGroup_->SetTop(0);
  rootGroup_->SetRight(0);
  rootGroup_->SetBottom(0);
  return rootGroup_;
}

// The root is made on demand. The body fills the root and ends 50 units above its bottom, clear of
// the 43-unit strip LayoutButtonBar uses by default.
CFilterParamGroup* CGenericDialog::AddBodyGroup() {
  CFilterParamGroup* root = GetRootGroup();
  if (!root) root = CreateRootGroup();
  if (!root) return nullptr;
  CFilterParamGroup* body = root->AddGroup(u"");
  if (!body) return nullptr;
  body->SetHAlign(kAlignFill);
  body->SetVAlign(kAlignFillOffsets);
  body->SetMargin(5);
  body->SetTop(0);
  body->SetBottom(50);
  return body;
}
