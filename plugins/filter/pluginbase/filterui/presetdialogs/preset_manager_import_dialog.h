// The "Import Presets" dialog of the preset manager: the presets of a picked folder (the application's preset list
// while it runs) in a check-box tree; OK hands back the files of the checked presets for copying.
#pragma once

#include <string>
#include <vector>

#include "controls/checkbox_tree_control.h"
#include "controls/generic_dialog.h"

class CApplication;

class CPresetManagerImportDialog_ : public CGenericDialog {
 public:
  using CGenericDialog::CGenericDialog;
};

class CPresetManagerImportDialog : public CPresetManagerImportDialog_ {
 public:
  explicit CPresetManagerImportDialog(CApplication* application);

  void CreateWindows(bool visible) override;
  void BuildContent() override;
  // Takes the files of the checked presets, in tree order; always accepted.
  bool CanAcceptOk() override;

  virtual CApplication* GetPresetApplication() { return presetApplication_; }
  virtual void SetPresetApplication(CApplication* application) { presetApplication_ = application; }

  CCheckboxTreeControl* GetTree() const { return tree_; }
  const std::vector<std::u16string>& GetSelectedFiles() const { return selectedFiles_; }

 private:
  CCheckboxTreeControl* tree_ = nullptr;
  std::vector<std::u16string> selectedFiles_;
  CApplication* presetApplication_ = nullptr;
};
