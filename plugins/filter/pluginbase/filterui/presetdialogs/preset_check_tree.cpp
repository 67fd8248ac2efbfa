#include "filterui/presetdialogs/preset_check_tree.h"

#include <map>
#include <string>
#include <vector>

#include "app/application.h"
#include "controls/base/text_tables.h"
#include "controls/tree_control.h"

namespace {

constexpr int kCustomPresetsText = 104;  // T7: "Custom Presets"

}  // namespace

void FillPresetCheckTree(CTreeControl& tree, CApplication& application) {
  tree.SelectItem(nullptr, false, false);
  tree.Root().DeleteChildren();
  // Ordinal order of the names; a group keeps the order of the application's list.
  std::map<std::u16string, std::vector<CPreset*>> groups;
  for (CPreset& preset : *application.GetPresets()) {
    if (preset.GetGroup() == T7[Text7::kGenericPresets]) continue;
    groups[preset.GetGroup()].push_back(&preset);
  }
  for (const auto& [name, presets] : groups) {
    CTreeItem* group = tree.Root().AddChild(name.empty() ? std::u16string(T7[kCustomPresetsText]) : name, 0);
    group->SetExpanded(true);
    for (CPreset* preset : presets) {
      CTreeItem* row = group->AddChild(preset->GetName(), reinterpret_cast<intptr_t>(preset));
      row->SetSecondText(preset->GetDescription());
    }
  }
  tree.UpdateLayout();
  tree.Invalidate(true, false);
}

CPreset* PresetOfRow(const CTreeItem* row) {
  // Group rows carry no user data; the tree's hidden root has none either.
  return row ? reinterpret_cast<CPreset*>(row->GetUserData()) : nullptr;
}

std::vector<CPreset*> CheckedPresetsOf(CTreeControl& tree) {
  std::vector<CTreeItem*> rows;
  tree.Root().CollectChecked(rows, true);
  std::vector<CPreset*> presets;
  for (CTreeItem* row : rows) {
    if (CPreset* preset = PresetOfRow(row)) presets.push_back(preset);
  }
  return presets;
}
