// The "Save Settings" dialog: turns the filter's current values into a custom preset. The user names the preset,
// picks or types its group, adds notes and chooses which of the filter's parameter groups (settings subsets) go
// into it; OK saves it through the application, which writes its file, and makes it the current preset.
#pragma once

#include <string>
#include <vector>

#include "app/values/sdk_value.h"
#include "filterui/controls/image_checkbox.h"
#include "controls/generic_dialog.h"

class CApplication;
class CEditDropDown;
class CTextBox;

// The check button of one settings subset: shows the check image only while checked, so that an unchecked
// button is an empty frame.
class CSaveParamCheckButton : public CImageCheckbox {
 public:
  CSaveParamCheckButton(CGenericContainer* parent, CSDKValue* subset);

  int GetImageId() override;
  int GetDisabledImageId() override;
  void Paint(ControlDraw& draw) override;
};

class CSaveParameterDialog : public CGenericDialog {
 public:
  static constexpr int kNameSize = 201;
  static constexpr int kNotesSize = 501;

  // The texts the fields show when the dialog opens.
  CSaveParameterDialog(CApplication* application, std::u16string initialName = {}, std::u16string initialGroup = {},
                       std::u16string initialNotes = {});

  void SetInitialName(std::u16string name) { initialName_ = std::move(name); }
  void SetInitialGroup(std::u16string group) { initialGroup_ = std::move(group); }
  void SetInitialNotes(std::u16string notes) { initialNotes_ = std::move(notes); }

  // Once the window exists: size, the lists of existing names and groups, the focus, the layout.
  void CreateWindows(bool visible) override;
  void BuildContent() override;
  // The name field takes the focus again once the window is shown.
  void OnCreated() override;
  // Saves the preset; refused while the name is empty after trimming, or when the file cannot be written.
  bool CanAcceptOk() override;

  // True when an item of the field's list equals the text exactly.
  static bool ListContains(CEditDropDown* field, const std::u16string& text);

  CEditDropDown* GetNameField() const { return nameField_; }
  CEditDropDown* GetGroupField() const { return groupField_; }
  CTextBox* GetNotesField() const { return notesField_; }
  std::vector<CSDKValue>& GetSubsets() { return subsets_; }
  const std::vector<CSaveParamCheckButton*>& GetSubsetButtons() const { return subsetButtons_; }

 private:
  void MakeSubsets();
  void FillLists();

  // Stable addresses: the check buttons are bound to the elements.
  std::vector<CSDKValue> subsets_;
  std::vector<CSaveParamCheckButton*> subsetButtons_;
  char16_t groupText_[kNameSize] = {};
  CEditDropDown* groupField_ = nullptr;
  char16_t nameText_[kNameSize] = {};
  CEditDropDown* nameField_ = nullptr;
  char16_t notesText_[kNotesSize] = {};
  CTextBox* notesField_ = nullptr;
  std::u16string initialName_;
  std::u16string initialGroup_;
  std::u16string initialNotes_;
};
