// The tree of presets the preset drop-down (and the preset dialogs) list: one row per preset group, the built-in
// group first when asked, then the other groups in ascending order of their names, each with its presets in the
// order the application keeps them. CPresetTreeItemFinder finds the row of a preset id.
#pragma once

#include <cstdint>

#include "controls/tree_item.h"

class CApplication;
class CPreset;
class CTreeControl;

// Rebuilds the tree from the application's presets. Group rows are expanded and have no user data; preset rows
// carry their CPreset. Presets without a group are listed under "Custom Presets".
void FillPresetTree(CApplication& application, CTreeControl& tree, bool groupRowsSelectable, bool redraw,
                    bool genericFirst);

// The preset of a preset row; null for a group row.
CPreset* GetItemPreset(CTreeItem* item);

class CPresetTreeItemFinder : public CTreeItemFinder {
 public:
  explicit CPresetTreeItemFinder(int64_t presetId) : presetId_(presetId) {}
  // A preset row whose preset has the id; group rows never match.
  bool Accept(CTreeItem* item) override;

 private:
  int64_t presetId_;
};
