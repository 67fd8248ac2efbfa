/*
 * Fills a check-box tree with the application's presets and reads back the checked ones.
 * FillPresetCheckTree lets FillPresetTree build the rows, drops the built-in group row and redraws
 * the tree. CheckedPresetsOf keeps only the checked rows that carry a preset.
 */
#include "filterui/presetdialogs/preset_check_tree.h"

#include <list>

#include "controls/base/text_tables.h"
#include "controls/tree_control.h"
#include "filterui/presetdialogs/preset_tree.h"

void FillPresetCheckTree(CTreeControl& tree, CApplication& application) {
  FillPresetTree(application, tree, true, false, true);
  // Asked for first, the built-in group is the first row when there is one.
  std::list<CTreeItem>& groups = tree.Root().Children();
  // Only the first row is compared, by its displayed text against the table text of the built-in
  // group. An empty tree is left alone.
  if (!groups.empty() && groups.front().GetText() == T7[Text7::kGenericPresets]) groups.pop_front();
  // Rows, layout and painting are redone after the removal so that the dropped group does not stay
  // on screen.
  tree.InvalidateRows();
  tree.UpdateLayout();
  tree.Invalidate(true, false);
}

std::vector<CPreset*> CheckedPresetsOf(CTreeControl& tree) {
  std::vector<CTreeItem*> rows;
  tree.Root().CollectChecked(rows, true);
  std::vector<CPreset*> presets;
  for (CTreeItem* row : rows) {
    if (CPreset* preset = GetItemPreset(row)) presets.push_back(preset);
  }
  return presets;
}
