// The preset tree: grouping the application's presets into rows, and finding a preset's row.
#include "filterui/presetdialogs/preset_tree.h"

#include <map>
#include <set>
#include <string>

#include "app/application.h"
#include "app/preset.h"
#include "controls/base/text_tables.h"
#include "controls/tree_control.h"

namespace {

void AddGroup(CTreeItem& root, const std::u16string& group, const std::multimap<std::u16string, CPreset*>& presets,
              bool groupRowsSelectable) {
  CTreeItem* row = root.AddChild(group.empty() ? T7[Text7::kCustomPresets] : group, 0);
  row->SetSelectable(groupRowsSelectable);
  row->SetExpanded(true);
  const auto [first, last] = presets.equal_range(group);
  for (auto it = first; it != last; ++it) {
    CPreset* preset = it->second;
    CTreeItem* presetRow = row->AddChild(preset->GetName(), reinterpret_cast<intptr_t>(preset));
    presetRow->SetSecondText(preset->GetDescription());
  }
}

}  // namespace

void FillPresetTree(CApplication& application, CTreeControl& tree, bool groupRowsSelectable, bool redraw,
                    bool genericFirst) {
  tree.SelectItem(nullptr, false, false);
  tree.Root().DeleteChildren();
  // Group names in ordinal order; a multimap keeps the presets of one group in the order they are stored.
  std::set<std::u16string> groups;
  std::multimap<std::u16string, CPreset*> byGroup;
  for (CPreset& preset : *application.GetPresets()) {
    groups.insert(preset.GetGroup());
    byGroup.emplace(preset.GetGroup(), &preset);
  }
  const std::u16string generic = T7[Text7::kGenericPresets];
  if (genericFirst && groups.erase(generic) != 0) AddGroup(tree.Root(), generic, byGroup, groupRowsSelectable);
  for (const std::u16string& group : groups) AddGroup(tree.Root(), group, byGroup, groupRowsSelectable);
  if (redraw) {
    tree.UpdateLayout();
    tree.Invalidate(true, false);
  }
}

CPreset* GetItemPreset(CTreeItem* item) {
  return item != nullptr ? reinterpret_cast<CPreset*>(item->GetUserData()) : nullptr;
}

bool CPresetTreeItemFinder::Accept(CTreeItem* item) {
  // Group rows carry no preset: reading one there would take a null row for a preset.
  const CPreset* preset = GetItemPreset(item);
  return preset != nullptr && preset->GetId() == presetId_;
}
