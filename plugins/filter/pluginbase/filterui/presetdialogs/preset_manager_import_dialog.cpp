/*
 * Lays out the import dialog as a label, a check-box tree and OK/Cancel, then fills the tree from
 * the application's presets once the windows exist and are laid out; OK collects the checked
 * presets' file paths before the base class accepts.
 */
#include "filterui/presetdialogs/preset_manager_import_dialog.h"

#include "app/application.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "filterui/presetdialogs/preset_check_tree.h"
#include "filterui/presetdialogs/preset_dialog_look.h"

CPresetManagerImportDialog::CPresetManagerImportDialog(CApplication* application)
    : CPresetManagerImportDialog_(application), presetApplication_(application) {}

void CPresetManagerImportDialog::BuildContent() {
  CFilterParamGroup* body = AddDialogBody(*this);
  // With no body nothing is added, tree_ stays null, and the later steps skip the tree.
  if (!body) return;
  body->AddSpacer(3);
  body->AddFilterLabel(u"Presets To Import");
  tree_ = static_cast<CCheckboxTreeControl*>(body->AddChild(new CCheckboxTreeControl(body, u"Presets")));
  if (tree_) {
    tree_->SetWidth(360);
    tree_->SetHeight(280);
  }
  AddOkCancel(*this);
}

void CPresetManagerImportDialog::CreateWindows(bool visible) {
  CPresetManagerImportDialog_::CreateWindows(visible);
  SetClientSize(400, 400, true);
  LayoutBody(kLayoutOverlay, 2, nullptr, false);
  if (tree_ && presetApplication_) FillPresetCheckTree(*tree_, *presetApplication_);
}

bool CPresetManagerImportDialog::CanAcceptOk() {
  // Cleared first, so a second OK does not append the same files again.
  selectedFiles_.clear();
  if (tree_) {
    for (CPreset* preset : CheckedPresetsOf(*tree_)) selectedFiles_.push_back(preset->GetFilePath());
  }
  return CPresetManagerImportDialog_::CanAcceptOk();
}
