/*
 * Shared building blocks for the layout and messages of the preset dialogs. AddDialogBody and
 * AddRow create unframed groups under the dialog's root group. The button helpers apply the
 * rounded look, and ShowPresetMessage opens a box over the dialog's window, titled from the text
 * table.
 */
#include "filterui/presetdialogs/preset_dialog_look.h"

#include "controls/base/text_tables.h"
#include "controls/filter_param_group.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "platform/ui/message_box.h"

CFilterParamGroup* AddDialogBody(CGenericDialog& dialog) {
  CFilterParamGroup* root = dialog.GetRootGroup();
  // The root group is created on first use. If that fails, no body is made and the caller gets
  // null.
  if (!root) root = dialog.CreateRootGroup();
  if (!root) return nullptr;
  CFilterParamGroup* body = root->AddGroup(u"");
  if (!body) return nullptr;
  body->SetFramed(false);
  body->SetHAlign(kAlignFill);
  body->SetVAlign(kAlignFillOffsets);
  body->SetMargin(5);
  body->SetTop(0);
  // The bottom margin of 50 leaves room for the OK/Cancel bar added after the body.
  body->SetBottom(50);
  body->SetContentInset(true);
  return body;
}

CFilterParamGroup* AddRow(CFilterParamGroup& parent) {
  CFilterParamGroup* row = parent.AddGroup(u"");
  if (!row) return nullptr;
  row->SetFramed(false);
  row->SetMargin(0);
  row->SetDirection(kLayoutRight);
  return row;
}

void StyleRoundedButton(CGenericButton& button, int width, int height) {
  button.SetFrameKind(4);
  button.SetWidth(width);
  button.SetHeight(height);
}

void AddOkCancel(CGenericDialog& dialog) {
  for (CPushButton* button : {static_cast<CPushButton*>(dialog.AddOkButton()),
                              static_cast<CPushButton*>(dialog.AddCancelButton())}) {
    // A button the dialog did not create is skipped.
    if (!button) continue;
    button->SetFrameKind(4);
    button->SetHeight(34);
    button->SetPadding(3);
    // The rounded face fills with the text colour property.
    button->SetTextColor(0x00FFFFFF);
  }
}

int ShowPresetMessage(CGenericDialog* owner, const std::u16string& text, uint32_t type) {
  // Without an owner the box has no parent window.
  return vl::ui::MessageBox(owner ? owner->GetDialogHwnd() : vl::ui::WindowHandle::None, text,
                            T7[Text7::kProductName], type);
}
