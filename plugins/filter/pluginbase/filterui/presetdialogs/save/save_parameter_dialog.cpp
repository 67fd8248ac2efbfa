/*
 * Builds and runs the Save Settings dialog, which turns the session's current parameter values
 * into a custom preset. MakeSubsets copies each qualifying group header of the session into
 * subsets_ with value 1, and BuildContent gives each copy a check button bound to that element's
 * address, next to name, group and notes fields bound to fixed char16_t buffers. CreateWindows
 * then sizes the window, fills the drop-down lists from the existing presets, lays it out and
 * focuses the name. CanAcceptOk reads the fields into their buffers, keeps only parameters under
 * checked subsets, saves them through the application and makes the result the current preset.
 */
#include "filterui/presetdialogs/save/save_parameter_dialog.h"

#include <algorithm>

#include "app/application.h"
#include "controls/edit_drop_down.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/shared_fonts.h"
#include "controls/text_box.h"
#include "filterui/presetdialogs/preset_dialog_look.h"
#include "platform/text/ascii.h"
#include "platform/ui/message_box.h"

namespace {

// Image ids the check button shows while checked, enabled or disabled; the tests expect 10004 on a
// checked face.
constexpr int kCheckedImage = 10004;
constexpr int kCheckedDisabledImage = 20004;
// Group membership bit 0, or no membership at all without the exclusion of group 1: the groups a preset holds.
constexpr int32_t kSubsetMember = 0x1;
constexpr int32_t kMembershipBits = 0xFFFF;
constexpr int32_t kSubsetExcluded = 0x10000;

// A group-level value is a header when bit 0 is set, or when the low 16 bits and bit 16 are all
// clear. With flags 0 it is one. With 0xD90000 or 0x1FF0000 the low bits are clear but bit 16 is
// set, so it is not.
bool IsSubsetHeader(const CSDKValue& parameter) {
  if (parameter.GetLevel() != kValueLevelGroup) return false;
  const int32_t flags = parameter.GetFlags();
  return (flags & kSubsetMember) != 0 || ((flags & kMembershipBits) == 0 && (flags & kSubsetExcluded) == 0);
}

CFilterLabel* AddLabel(CFilterParamGroup& row, const char16_t* text, int width, int height) {
  CFilterLabel* label = row.AddFilterLabel(text);
  if (label) {
    label->SetWidth(width);
    label->SetHeight(height);
    // One line, centred beside its field.
    label->SetWordWrap(false);
  }
  return label;
}

CEditDropDown* AddEditField(CFilterParamGroup& row, CGenericDialog& dialog, const std::u16string& text,
                            const char16_t* tooltip, char16_t* buffer, int size) {
  // The cast assumes AddChild returns the control it was given; a null result makes the helper
  // return null.
  auto* field = static_cast<CEditDropDown*>(row.AddChild(new CEditDropDown(&row, u"", &dialog)));
  if (!field) return nullptr;
  field->SetWidth(250);
  field->SetHeight(22);
  field->SetTooltip(tooltip);
  // The field writes its text into the caller's buffer, at most size characters, which CanAcceptOk
  // later reads through ReadIntoBuffer.
  field->SetTextBuffer(buffer, size);
  field->SetText(text.c_str());
  return field;
}

}  // namespace

// --- The check button.

CSaveParamCheckButton::CSaveParamCheckButton(CGenericContainer* parent, CSDKValue* subset)
    : CImageCheckbox(parent, u"", subset) {
  SetImageId(kCheckedImage);
  SetDisabledImageId(kCheckedDisabledImage);
}

// An unchecked button reports 0, so its face draws no image and only the frame shows.
int CSaveParamCheckButton::GetImageId() { return IsChecked() ? CImageCheckbox::GetImageId() : 0; }

int CSaveParamCheckButton::GetDisabledImageId() { return IsChecked() ? CImageCheckbox::GetDisabledImageId() : 0; }

// The stored ids must be restored after painting. If the zeros of an unchecked paint were left in
// place, the base getters would return 0 from then on, and a button checked again would stay
// empty.
void CSaveParamCheckButton::Paint(ControlDraw& draw) {
  // The button face paints the stored ids: hand it the ones of the current state for this paint.
  const int image = CImageCheckbox::GetImageId();
  const int disabledImage = CImageCheckbox::GetDisabledImageId();
  SetImageId(GetImageId());
  SetDisabledImageId(GetDisabledImageId());
  CImageCheckbox::Paint(draw);
  SetImageId(image);
  SetDisabledImageId(disabledImage);
}

// --- The dialog.

CSaveParameterDialog::CSaveParameterDialog(CApplication* application, std::u16string initialName,
                                           std::u16string initialGroup, std::u16string initialNotes)
    : CGenericDialog(application),
      initialName_(std::move(initialName)),
      initialGroup_(std::move(initialGroup)),
      initialNotes_(std::move(initialNotes)) {}

void CSaveParameterDialog::MakeSubsets() {
  // Clearing first keeps a rebuilt dialog from listing each group twice.
  subsets_.clear();
  CApplication* application = GetApplication();
  // Without an application the list stays empty and the dialog offers no subsets.
  if (!application) return;
  for (const CSDKValue& parameter : *application->GetSession()->GetParameters()) {
    if (!IsSubsetHeader(parameter)) continue;
    CSDKValue subset;
    subset.SetCode(parameter.GetCode());
    subset.SetLevel(parameter.GetLevel());
    subset.SetName(parameter.GetName());
    subset.SetIndex(CSDKValueData::kCommonIndex);
    // Value 1 means checked, so every subset starts checked.
    subset.SetValue(1);
    subsets_.push_back(std::move(subset));
  }
}

void CSaveParameterDialog::BuildContent() {
  // The buffers are emptied before new fields bind to them.
  nameText_[0] = groupText_[0] = notesText_[0] = 0;
  // subsets_ must be complete before the buttons take element addresses, because a later push_back
  // could move the elements.
  MakeSubsets();
  subsetButtons_.clear();
  CFilterParamGroup* body = AddDialogBody(*this);
  if (!body) return;
  for (int i = 0; i < 4; ++i) body->AddSpacer(3);
  // The fields keep one character of their buffers free, as the 200-character limit always has.
  if (CFilterParamGroup* row = AddRow(*body)) {
    AddLabel(*row, u"Preset Name", 85, 22);
    // The limit passed is 199, kNameSize minus 2. The tests see a 250-character name saved as 198
    // characters.
    nameField_ = AddEditField(*row, *this, initialName_, u"Custom preset name", nameText_, kNameSize - 2);
  }
  body->AddSpacer(3);
  if (CFilterParamGroup* row = AddRow(*body)) {
    AddLabel(*row, u"Preset Group", 85, 22);
    groupField_ = AddEditField(*row, *this, initialGroup_, u"Custom preset group name", groupText_, kNameSize - 2);
  }
  body->AddSpacer(3);
  if (CFilterParamGroup* row = AddRow(*body)) {
    AddLabel(*row, u"Notes", 88, 22);
    notesField_ = static_cast<CTextBox*>(row->AddChild(new CTextBox(row, initialNotes_.c_str())));
    if (notesField_) {
      notesField_->SetWidth(250);
      notesField_->SetHeight(60);
      notesField_->SetTooltip(u"Custom preset description");
      // The notes limit is 500, kNotesSize minus 1; 600 typed characters come back as 498 in the
      // saved description.
      notesField_->BindBuffer(notesText_, kNotesSize - 1);
    }
  }
  body->AddSpacer(3);
  for (int i = 0; i < 3; ++i) body->AddSpacer(3);
  if (CFilterParamGroup* group = body->AddGroup(u"Settings Subsets")) {
    group->AddSpacer(3);
    if (CFilterLabel* instruction = group->AddFilterLabel(u"Please specify which settings subsets you wish to save:")) {
      instruction->SetHeight(30);
      instruction->SetFontKind(kFontRegular11);
    }
    group->AddSpacer(3);
    for (CSDKValue& subset : subsets_) {
      if (CFilterParamGroup* row = AddRow(*group)) {
        // Each button holds the address of its subset element, and clicking it toggles that
        // element's value between 1 and 0.
        auto* button = static_cast<CSaveParamCheckButton*>(row->AddChild(new CSaveParamCheckButton(row, &subset)));
        if (button) {
          button->SetWidth(32);
          button->SetHeight(32);
          button->SetFrameKind(4);
          // The check image fills the face, as it does in the preferences.
          button->SetDrawMode(0);
          button->SetMargin(0);
          button->SetPadding(3);
          button->SetHAlign(kAlignNear);
          subsetButtons_.push_back(button);
        }
        row->AddSpacer(3);
        AddLabel(*row, subset.GetName().c_str(), 150, 32);
      }
      group->AddSpacer(3);
    }
  }
  AddOkCancel(*this);
}

void CSaveParameterDialog::FillLists() {
  CApplication* application = GetApplication();
  // The lists need both fields, so without them this returns and both lists stay as they are.
  if (!nameField_ || !groupField_ || !application) return;
  nameField_->ClearItems();
  groupField_->ClearItems();
  for (const CPreset& preset : *application->GetPresets()) {
    // Only custom presets with a non-empty group add a group, each group once. Saving presets in
    // Mine, no group, Studio and Mine gives the list Mine, Studio.
    if (!preset.IsBuiltIn() && !preset.GetGroup().empty() && !ListContains(groupField_, preset.GetGroup()))
      groupField_->AddItem(preset.GetGroup());
    // Built-in names too: saving under one makes a custom preset of that name.
    if (!ListContains(nameField_, preset.GetName())) nameField_->AddItem(preset.GetName());
  }
  // Items are sorted only after all are added, so the order of the preset list does not matter.
  nameField_->SortItems();
  groupField_->SortItems();
}

void CSaveParameterDialog::CreateWindows(bool visible) {
  CGenericDialog::CreateWindows(visible);
  SetClientSize(380, 420, true);
  FillLists();
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
  if (nameField_) nameField_->SetFocus();
}

void CSaveParameterDialog::OnCreated() {
  // Showing and activating the window may hand the focus elsewhere: the user types the name first.
  if (nameField_) nameField_->SetFocus();
}

// The comparison is an exact, case-sensitive search through every item: "alpha" does not match
// "Alpha".
bool CSaveParameterDialog::ListContains(CEditDropDown* field, const std::u16string& text) {
  if (!field) return false;
  for (int i = 0; i < field->GetItemCount(); ++i) {
    if (field->GetItemText(i) == text) return true;
  }
  return false;
}

bool CSaveParameterDialog::CanAcceptOk() {
  CApplication* application = GetApplication();
  // A missing application or field refuses OK without saving.
  if (!application || !nameField_ || !groupField_ || !notesField_) return false;
  // The fields' window texts reach the buffers only here, so anything typed counts only after
  // these calls.
  groupField_->ReadIntoBuffer();
  nameField_->ReadIntoBuffer();
  notesField_->ReadIntoBuffer();
  // A preset without a name can never be loaded again.
  if (vl::text::Trim(nameText_).empty()) return false;
  CSDKValueDataList values;
  // Only parameter-level values are saved, and only those whose parent group is a subset with
  // value 1. Parameters of a group that is not a subset, such as one with bit 16 set, are never
  // saved. With Enhancements unchecked, its parameter stUM is left out.
  for (const CSDKValue& parameter : *application->GetSession()->GetParameters()) {
    if (parameter.GetLevel() != kValueLevelParameter) continue;
    auto subset = std::find_if(subsets_.begin(), subsets_.end(),
                               [&](const CSDKValue& s) { return s.GetCode() == parameter.GetParentGroup(); });
    if (subset != subsets_.end() && subset->GetValue() == 1) values.Append(static_cast<const CSDKValueData&>(parameter));
  }
  // Nor can a preset without a value: with every group unchecked there is nothing to save.
  if (values.empty()) return false;
  const CPreset* preset = application->SavePreset(nameText_, groupText_, notesText_, values);
  // A failed write shows a warning and keeps the dialog open; an empty name or an empty selection
  // refuses without any message.
  if (!preset) {
    ShowPresetMessage(this, u"The preset file could not be written.", vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
    return false;
  }
  application->GetSession()->SetCurrentPresetId(preset->GetId());
  // The base check runs last, so the dialog can close only after the preset has been written and
  // made current.
  return CGenericDialog::CanAcceptOk();
}
