// The custom presets of an application as rows of a check-box tree: one group row per preset group, in ascending
// order of the group names ("Custom Presets" for the presets without a group, so it comes first), each holding its
// presets in the order of the application's list. The built-in group is left out. Used by the preset manager and
// its import dialog.
#pragma once

#include <vector>

class CApplication;
class CPreset;
class CTreeControl;
class CTreeItem;

// Clears the selection and every row, then builds the rows (expanded, all unchecked) and redraws the tree.
void FillPresetCheckTree(CTreeControl& tree, CApplication& application);
// The preset of a preset row; null for a group row or none.
CPreset* PresetOfRow(const CTreeItem* row);
// The presets of the checked preset rows, in tree order.
std::vector<CPreset*> CheckedPresetsOf(CTreeControl& tree);
