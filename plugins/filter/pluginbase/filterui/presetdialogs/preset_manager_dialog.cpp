/*
 * The preset manager dialog: a folder label with Browse and Reset, a check-box tree of presets,
 * and Rename, Notes, Delete, Import and Export buttons. shownFolder_, the folder being viewed, is
 * kept apart from the folder committed in the preferences. Viewing another folder sets the
 * preference only long enough to run LoadPresets and refill the tree, then puts it back. Only OK
 * commits the shown folder and saves the preferences, while both OK and Cancel reload from the
 * committed folder. The tree passes selection, check and edit events back to the dialog, which
 * keeps anyChecked_ and the button states in step.
 */
#include "filterui/presetdialogs/preset_manager_dialog.h"

#include <cstdint>

#include "app/application.h"
#include "app/generic_file.h"
#include "app/preset_codes.h"
#include "app/preset_file.h"
#include "app/values/four_char_code.h"
#include "controls/browse_for_folder.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "filterui/presetdialogs/copy_preset_files.h"
#include "filterui/presetdialogs/preset_check_tree.h"
#include "filterui/presetdialogs/preset_dialog_look.h"
#include "filterui/presetdialogs/preset_manager_import_dialog.h"
#include "filterui/presetdialogs/preset_tree.h"
#include "platform/text/ascii.h"
#include "platform/text/decimal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_messages.h"

namespace {

constexpr char16_t kNameTaken[] = u"A preset with the specified name already exists. Please specify a different name.";
constexpr char16_t kNotWritten[] = u"The preset file could not be written; the preset keeps its name and notes.";
// DeleteQuestion completes this with either the preset's name or the count.
constexpr char16_t kDeleteQuestion[] = u"Are you sure you want to permanently delete the ";
// Names listed in the question for several checked presets.
constexpr size_t kListedNames = 4;

// The folder the presets live in when none was chosen: the Settings folder.
std::u16string CommittedFolder(CApplication& application) {
  // An empty preference means the settings folder. HasUncommittedFolder therefore compares against
  // the folder after this mapping.
  std::u16string folder = application.GetPreferences()->GetPresetFolder();
  if (folder.empty()) application.GetSettingsFolder(folder);
  return folder;
}

// Takes one of three forms. With no checks it asks about the selected preset, which must then be
// non-null. With one check it names that preset. With more it gives the count and up to four
// names: with 6 checked it reads "6 checked presets?", a blank line, four quoted names on their
// own lines, then "...".
std::u16string DeleteQuestion(const std::vector<CPreset*>& checked, const CPreset* selected) {
  std::u16string question = kDeleteQuestion;
  if (checked.empty()) return question + u"preset '" + selected->GetName() + u"'?";
  if (checked.size() == 1) return question + u"checked preset '" + checked.front()->GetName() + u"'?";
  question += vl::text::FormatInteger(static_cast<int64_t>(checked.size()));
  question += u" checked presets?\n";
  for (size_t i = 0; i < checked.size() && i < kListedNames; ++i) question += u"\n'" + checked[i]->GetName() + u"'";
  if (checked.size() > kListedNames) question += u"\n...";
  return question;
}

}  // namespace

// --- The tree.

CPresetManagerCheckboxTreeControl::CPresetManagerCheckboxTreeControl(CGenericContainer* parent,
                                                                     CPresetManagerDialog* dialog)
    : CCheckboxTreeControl(parent, u"Presets"), dialog_(dialog) {}

// A new selection can change which buttons apply.
void CPresetManagerCheckboxTreeControl::OnSelectionChanged(bool) { dialog_->UpdateButtons(); }

// Field 0 is the name and any other field the notes. CommitEdit's answer is passed back as the
// tree's acceptance of the edit.
bool CPresetManagerCheckboxTreeControl::CanAcceptEdit(int field) { return dialog_->CommitEdit(field == 0); }

void CPresetManagerCheckboxTreeControl::OnCheckStateChanged() { dialog_->OnCheckedChanged(); }

// Copies the files of the checked presets under their own names. Without an application nothing is
// copied.
void CPresetManagerCheckboxTreeControl::ExportCheckedPresets(const std::u16string& destination) {
  std::vector<std::u16string> files;
  for (CPreset* preset : CheckedPresetsOf(*this)) files.push_back(preset->GetFilePath());
  if (CApplication* application = dialog_->GetPresetApplication())
    CopyPresetFiles(files, destination, dialog_, *application);
}

// --- The dialog.

CPresetManagerDialog::CPresetManagerDialog(CApplication* application)
    : CPresetManagerDialog_(application), presetApplication_(application) {}

// The body first, then the button bar below it.
void CPresetManagerDialog::BuildContent() {
  CFilterParamGroup* body = AddDialogBody(*this);
  if (body) BuildBody(body);
  AddOkCancel(*this);
}

void CPresetManagerDialog::BuildBody(CFilterParamGroup* body) {
  // The 64 by 24 rounded look is applied only to a button the row accepted; otherwise null is
  // returned. A failed add therefore leaves its member null, and UpdateButtons skips it.
  auto addButton = [](CFilterParamGroup* row, CPushButton* button) {
    if (row && row->AddChild(button)) {
      StyleRoundedButton(*button, 64, 24);
      return button;
    }
    return static_cast<CPushButton*>(nullptr);
  };
  body->AddSpacer(3);
  if (CFilterParamGroup* location = body->AddGroup(u"Preset Location")) {
    location->SetLook(5);
    locationLabel_ = location->AddFilterLabel(u"");
    if (locationLabel_) locationLabel_->SetHeight(48);
  }
  CFilterParamGroup* folderRow = AddRow(*body);
  addButton(folderRow, new CBrowsePushButton(folderRow, u"Browse"));
  addButton(folderRow, new CResetPushButton(folderRow, u"Reset"));
  body->AddSpacer(10);
  if (CFilterParamGroup* presets = body->AddGroup(u"Presets")) {
    presets->SetLook(5);
    presets->SetFrameInset(2);
    // AddChild's result is cast back to the tree type. A null result leaves tree_ null, which each
    // use of tree_ checks.
    tree_ = static_cast<CPresetManagerCheckboxTreeControl*>(
        presets->AddChild(new CPresetManagerCheckboxTreeControl(presets, this)));
    if (tree_) {
      tree_->SetWidth(350);
      tree_->SetHeight(195);
      tree_->SetMargin(0);
    }
  }
  CFilterParamGroup* presetRow = AddRow(*body);
  rename_ = addButton(presetRow, new CRenamePushButton(presetRow, u"Rename"));
  notes_ = addButton(presetRow, new CDescribePushButton(presetRow, u"Notes"));
  delete_ = addButton(presetRow, new CDeletePushButton(presetRow, u"Delete"));
  import_ = addButton(presetRow, new CImportPushButton(presetRow, u"Import"));
  export_ = addButton(presetRow, new CExportPushButton(presetRow, u"Export"));
}

// The size is set and the committed folder shown before the body is laid out. ShowCommittedFolder
// also fills the tree.
void CPresetManagerDialog::CreateWindows(bool visible) {
  CPresetManagerDialog_::CreateWindows(visible);
  SetClientSize(400, 500, true);
  ShowCommittedFolder();
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
}

void CPresetManagerDialog::ShowCommittedFolder() {
  // Without an application, shownFolder_ keeps its value and only the label and the tree are
  // refreshed.
  if (presetApplication_) shownFolder_ = CommittedFolder(*presetApplication_);
  if (locationLabel_) locationLabel_->SetTextAndRedraw(shownFolder_.c_str());
  RefreshTree();
}

// True when Browse, Reset or an import has left a folder in view that differs, as an exact string,
// from the committed one.
bool CPresetManagerDialog::HasUncommittedFolder() {
  return presetApplication_ && shownFolder_ != CommittedFolder(*presetApplication_);
}

void CPresetManagerDialog::EnableChildren(bool enabled) {
  CPresetManagerDialog_::EnableChildren(enabled);
  // Enabling every child would also enable buttons that need a selection or checks, so their
  // states are applied again.
  if (enabled) UpdateButtons();
}

void CPresetManagerDialog::UpdateButtons() {
  // A group row, or no selection at all, gives no preset.
  const bool presetSelected = tree_ && GetItemPreset(tree_->GetSelectedItem());
  auto enable = [](CPushButton* button, bool enabled) {
    if (button) button->Enable(enabled);
  };
  enable(rename_, presetSelected);
  enable(notes_, presetSelected);
  // Delete acts on the checked presets, or on the selected one when none is checked. Export acts
  // only on checked presets.
  enable(delete_, presetSelected || anyChecked_);
  enable(export_, anyChecked_);
}

void CPresetManagerDialog::OnCheckedChanged() {
  // Recomputed from the tree on each check change rather than counted.
  anyChecked_ = tree_ && !CheckedPresetsOf(*tree_).empty();
  UpdateButtons();
}

void CPresetManagerDialog::RefreshTree() {
  if (tree_ && presetApplication_) FillPresetCheckTree(*tree_, *presetApplication_);
  // A refilled tree starts with nothing checked, so the flag is reset to match.
  anyChecked_ = false;
  UpdateButtons();
}

// Loads the shown folder's presets without committing it. The preference is switched only for
// LoadPresets and RefreshTree, then restored, so a Cancel still finds the committed folder.
void CPresetManagerDialog::ApplyLocation() {
  if (!presetApplication_) return;
  CPreferences& preferences = *presetApplication_->GetPreferences();
  const std::u16string committed = preferences.GetPresetFolder();
  preferences.SetPresetFolder(shownFolder_);
  presetApplication_->LoadPresets(true);
  RefreshTree();
  preferences.SetPresetFolder(committed);
}

void CPresetManagerDialog::ShowFolder(const std::u16string& folder) {
  shownFolder_ = folder;
  if (locationLabel_) locationLabel_->SetTextAndRedraw(shownFolder_.c_str());
  ApplyLocation();
}

void CPresetManagerDialog::Browse() {
  std::u16string folder = shownFolder_;
  // A cancelled browse changes nothing.
  if (BrowseForFolder(folder, this, u"Preset Location")) ShowFolder(folder);
}

void CPresetManagerDialog::ResetLocation() {
  if (!presetApplication_) return;
  std::u16string folder;
  // Shows the settings folder. If the committed preference is empty, this equals the committed
  // folder and OK sees no change.
  presetApplication_->GetSettingsFolder(folder);
  ShowFolder(folder);
}

void CPresetManagerDialog::BeginRename() {
  // Editing starts only on a preset row; field 0 is the name.
  if (tree_ && GetItemPreset(tree_->GetSelectedItem())) tree_->BeginEdit(0);
}

void CPresetManagerDialog::BeginNotes() {
  // Field 1 is the notes.
  if (tree_ && GetItemPreset(tree_->GetSelectedItem())) tree_->BeginEdit(1);
}

// Returns whether the tree may keep the edited text. With no preset row or no application, any
// edit is accepted.
bool CPresetManagerDialog::CommitEdit(bool rename) {
  CTreeItem* row = tree_ ? tree_->GetSelectedItem() : nullptr;
  CPreset* preset = GetItemPreset(row);
  if (!preset || !presetApplication_) return true;
  // A notes edit is saved under the unchanged name, using the row's second text as the new notes.
  if (!rename) return RewritePreset(*preset, preset->GetName(), row->GetSecondText());
  const std::u16string name = row->GetText();
  if (name == preset->GetName()) return true;
  // A preset file without a name is never listed again.
  if (vl::text::Trim(name).empty()) return false;
  // Names are compared in ASCII lower case with every other custom preset, so renaming to "soft"
  // is refused while "Soft" exists. Built-in presets may share a name.
  const std::u16string folded = vl::text::AsciiLower(name);
  for (const CPreset& other : *presetApplication_->GetPresets()) {
    if (&other == preset || other.IsBuiltIn() || vl::text::AsciiLower(other.GetName()) != folded) continue;
    ShowPresetMessage(this, kNameTaken, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
    return false;
  }
  // A rename keeps the current notes.
  return RewritePreset(*preset, name, preset->GetDescription());
}

// Saves the preset with the new name and notes to a file whose name comes from its group and the
// new name. The old file is deleted only once that save has succeeded.
bool CPresetManagerDialog::RewritePreset(CPreset& preset, const std::u16string& name,
                                         const std::u16string& description) {
  const std::u16string oldPath = preset.GetFilePath();
  // The preset stays in the folder its file is in, which is the shown folder, not the committed one.
  std::u16string folder;
  if (oldPath.empty()) {
    folder = shownFolder_;
  } else {
    // Without after, the folder part keeps its trailing separator.
    SplitPathAtLastBackslash(oldPath, folder, false);
  }
  CGenericFile target(folder);
  target.AppendToPath(PresetFileName(preset.GetGroup(), name));
  target.AppendExtension(u"xml");
  // Another preset whose file already has the target path blocks the save, so a rename never
  // writes over another preset's file.
  for (const CPreset& other : *presetApplication_->GetPresets()) {
    if (&other != &preset && other.GetFilePath() == target.GetPath()) {
      ShowPresetMessage(this, kNameTaken, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
      return false;
    }
  }
  // Kept so that a failed save can restore the preset.
  const std::u16string oldName = preset.GetName();
  const std::u16string oldDescription = preset.GetDescription();
  preset.SetName(name);
  preset.SetDescription(description);
  CPresetFile file;
  // On a failed save the old name and notes are restored, so the preset in memory still matches
  // its old file.
  if (!file.SaveAs(preset, target.GetPath())) {
    preset.SetName(oldName);
    preset.SetDescription(oldDescription);
    ShowPresetMessage(this, kNotWritten, vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
    return false;
  }
  // Only a written new file lets the old one go.
  if (!oldPath.empty() && oldPath != target.GetPath()) file.Delete(oldPath);
  return true;
}

// Deletes the checked presets, or the selected one when none is checked, after a single yes/no
// question.
void CPresetManagerDialog::DeleteChosen() {
  if (!tree_ || !presetApplication_) return;
  const std::vector<CPreset*> checked = CheckedPresetsOf(*tree_);
  const CPreset* selected = GetItemPreset(tree_->GetSelectedItem());
  if (checked.empty() && !selected) return;
  if (ShowPresetMessage(this, DeleteQuestion(checked, selected), vl::ui::MB_YESNO | vl::ui::MB_ICONQUESTION) !=
      vl::ui::IDYES) {
    return;
  }
  // Ids first: each deletion moves the presets behind it in the application's list.
  std::vector<int64_t> ids;
  // The selection counts only when nothing is checked.
  if (checked.empty()) ids.push_back(selected->GetId());
  for (const CPreset* preset : checked) ids.push_back(preset->GetId());
  for (const int64_t id : ids) presetApplication_->DeletePresetById(id);
  // The tree is rebuilt from the changed list, and its checks are cleared.
  RefreshTree();
}

void CPresetManagerDialog::Export() {
  std::u16string folder;
  // Browsing starts from an empty folder; a cancelled browse exports nothing.
  if (tree_ && BrowseForFolder(folder, this, u"Export Path")) tree_->ExportCheckedPresets(folder);
}

// The chosen folder's presets are loaded for the import dialog by switching the preference for a
// while. The files the user picks are copied into the shown folder, then the committed folder is
// restored and the shown folder reloaded.
void CPresetManagerDialog::Import() {
  if (!presetApplication_) return;
  std::u16string folder;
  if (!BrowseForFolder(folder, this, u"Import Path")) return;
  CPreferences& preferences = *presetApplication_->GetPreferences();
  const std::u16string committed = preferences.GetPresetFolder();
  preferences.SetPresetFolder(folder);
  presetApplication_->LoadPresets(true);
  {
    // The block ends the import dialog's life before the preference is restored and the presets
    // are reloaded.
    CPresetManagerImportDialog importDialog(presetApplication_);
    importDialog.SetPresetApplication(presetApplication_);
    if (importDialog.DoModal(this, u"Import Presets", false)) {
      // The copies go into shownFolder_, the folder in view, which may not be committed yet.
      CopyPresetFiles(importDialog.GetSelectedFiles(), shownFolder_, this, *presetApplication_);
    }
  }
  preferences.SetPresetFolder(committed);
  // ApplyLocation reloads from the shown folder, so the copied files show up in the tree.
  ApplyLocation();
}

// Commits a changed folder and saves the preferences. The reload after that runs in every case, so
// the application is left with the committed folder's presets.
bool CPresetManagerDialog::CanAcceptOk() {
  if (presetApplication_) {
    CPreferences& preferences = *presetApplication_->GetPreferences();
    if (HasUncommittedFolder()) {
      preferences.SetPresetFolder(shownFolder_);
      presetApplication_->SavePreferences();
      // A custom preset of the old folder cannot stay current: it is not listed any more.
      CSession& session = *presetApplication_->GetSession();
      const CPreset* current = presetApplication_->FindPresetById(session.GetCurrentPresetId());
      // A current preset that cannot be found also falls back to the default.
      if (!current || !current->IsBuiltIn()) {
        session.ApplyPreset(PresetCode::kDefault);
        session.SetCurrentPresetId(PresetCode::kDefault);
      }
    }
    presetApplication_->LoadPresets(true);
  }
  return CPresetManagerDialog_::CanAcceptOk();
}

bool CPresetManagerDialog::CanAcceptCancel(bool fromCloseBox) {
  // Reloading reads the committed folder again, because every temporary change of the preference
  // was undone, so any shown folder is dropped.
  if (presetApplication_) presetApplication_->LoadPresets(true);
  return CPresetManagerDialog_::CanAcceptCancel(fromCloseBox);
}
