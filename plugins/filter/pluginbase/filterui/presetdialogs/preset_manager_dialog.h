// The preset manager: a modal dialog that shows the custom presets of the preset folder in a check-box tree by
// group, renames them, edits their notes, deletes them, imports and exports preset files, and picks the folder
// that holds them. Files change at once; a new folder is committed only on OK. Both ways out reload the
// application's preset list, so the opener refreshes its own list after the dialog in either case.
#pragma once

#include <string>
#include <vector>

#include "controls/checkbox_tree_control.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"

class CApplication;
class CFilterLabel;
class CPreset;
class CPresetManagerDialog;

class CPresetManagerCheckboxTreeControl : public CCheckboxTreeControl {
 public:
  CPresetManagerCheckboxTreeControl(CGenericContainer* parent, CPresetManagerDialog* dialog);

  void OnSelectionChanged(bool byClick) override;
  // A committed in-place edit: the dialog renames (field 0) or rewrites the notes (field 1).
  bool CanAcceptEdit(int field) override;
  void OnCheckStateChanged() override;
  // Copies the files of the checked presets, in tree order, into the folder.
  void ExportCheckedPresets(const std::u16string& destination);

 private:
  CPresetManagerDialog* dialog_;
};

// The layer the automation console's dialog shares with the manager.
class CPresetManagerDialog_ : public CGenericDialog {
 public:
  using CGenericDialog::CGenericDialog;
};

class CPresetManagerDialog : public CPresetManagerDialog_ {
 public:
  explicit CPresetManagerDialog(CApplication* application);

  // Once the window exists: size, the shown folder, the tree, the layout.
  void CreateWindows(bool visible) override;
  // Re-enabling every child keeps the buttons' rules.
  void EnableChildren(bool enabled) override;
  void BuildContent() override;
  // OK commits a new folder (falling back to the built-in default preset when the current one was a custom
  // preset) and reloads the presets; always accepted.
  bool CanAcceptOk() override;
  // Cancel reloads the presets of the committed folder; always accepted.
  bool CanAcceptCancel(bool fromCloseBox) override;

  virtual void BuildBody(CFilterParamGroup* body);
  virtual void UpdateButtons();
  virtual void OnCheckedChanged();
  virtual CApplication* GetPresetApplication() { return presetApplication_; }
  virtual void SetPresetApplication(CApplication* application) { presetApplication_ = application; }

  // Shows the presets of the shown folder without committing it.
  void ApplyLocation();
  // Refills the tree from the application's current presets.
  void RefreshTree();
  // Stores the selected row's edited name or notes in its preset and its file; false refuses the edit.
  bool CommitEdit(bool rename);
  // The shown folder becomes `folder`: the label shows it and its presets are listed.
  void ShowFolder(const std::u16string& folder);
  // The shown folder becomes the committed preset folder, and the tree lists the application's current presets.
  void ShowCommittedFolder();
  // True when the shown folder is not the committed one: a folder chosen with Browse or Reset and not yet OK'd.
  bool HasUncommittedFolder();

  // The buttons' actions.
  void Browse();
  void ResetLocation();
  void BeginRename();
  void BeginNotes();
  void DeleteChosen();
  void Import();
  void Export();

  const std::u16string& GetShownFolder() const { return shownFolder_; }
  CPresetManagerCheckboxTreeControl* GetTree() const { return tree_; }
  CFilterLabel* GetLocationLabel() const { return locationLabel_; }
  CPushButton* GetRenameButton() const { return rename_; }
  CPushButton* GetNotesButton() const { return notes_; }
  CPushButton* GetDeleteButton() const { return delete_; }
  CPushButton* GetImportButton() const { return import_; }
  CPushButton* GetExportButton() const { return export_; }
  bool IsAnyChecked() const { return anyChecked_; }

 private:
  // Writes the preset under its new name and notes into its own folder, then removes the old file.
  bool RewritePreset(CPreset& preset, const std::u16string& name, const std::u16string& description);

  CFilterLabel* locationLabel_ = nullptr;
  CPresetManagerCheckboxTreeControl* tree_ = nullptr;
  std::u16string shownFolder_;
  CPushButton* rename_ = nullptr;
  CPushButton* notes_ = nullptr;
  CPushButton* delete_ = nullptr;
  CPushButton* import_ = nullptr;
  CPushButton* export_ = nullptr;
  bool anyChecked_ = false;
  CApplication* presetApplication_ = nullptr;
};

// The manager's buttons: each runs its action on the dialog that owns it.
template <void (CPresetManagerDialog::*Action)()>
class CPresetManagerPushButton : public CPushButton {
 public:
  using CPushButton::CPushButton;
  void OnClick(POINT) override {
    if (auto* dialog = dynamic_cast<CPresetManagerDialog*>(GetDialog())) (dialog->*Action)();
  }
};

using CRenamePushButton = CPresetManagerPushButton<&CPresetManagerDialog::BeginRename>;
using CDescribePushButton = CPresetManagerPushButton<&CPresetManagerDialog::BeginNotes>;
using CBrowsePushButton = CPresetManagerPushButton<&CPresetManagerDialog::Browse>;
using CResetPushButton = CPresetManagerPushButton<&CPresetManagerDialog::ResetLocation>;
using CDeletePushButton = CPresetManagerPushButton<&CPresetManagerDialog::DeleteChosen>;
using CImportPushButton = CPresetManagerPushButton<&CPresetManagerDialog::Import>;
using CExportPushButton = CPresetManagerPushButton<&CPresetManagerDialog::Export>;
