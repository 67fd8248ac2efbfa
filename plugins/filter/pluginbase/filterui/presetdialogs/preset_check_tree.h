// The preset tree as the preset manager and its import dialog show it: the preset drop-down's tree of the custom
// presets, with group rows that can be selected and without the built-in group, whose presets are not managed.
#pragma once

#include <vector>

class CApplication;
class CPreset;
class CTreeControl;

// Clears the selection and every row, then builds the rows (expanded, all unchecked) and redraws the tree.
void FillPresetCheckTree(CTreeControl& tree, CApplication& application);
// The presets of the checked preset rows, in tree order.
std::vector<CPreset*> CheckedPresetsOf(CTreeControl& tree);
