// CUndoRedoDropDown: the undo/redo control of the preview's caption bar: an Undo and a Redo button and a list of
// every state of the session's undo history, each row saying what changed to reach it. The buttons and the list
// act through the filter window (undo, redo, go to a state); the list is rebuilt from the history by Fill.
#pragma once

#include <cstdint>
#include <string>

#include "controls/spin_drop_down.h"
#include "filterui/presets/history_tree_item_drawer.h"
#include "filterui/presets/thumbnail_drop_down.h"
#include "filterui/presets/thumbnail_drop_down_item_drawer.h"

class CGenericFilterMob;
class CHistory;
class CSDKValue;

class CUndoRedoDropDown : public CSpinDropDown, public CThumbnailDropDown, public CThumbnailDropDownDataProvider {
 public:
  // Image ids of the step buttons and their disabled forms (the Silver theme maps 10005 and 10006 itself).
  static constexpr int kUndoImage = 10005;
  static constexpr int kRedoImage = 10006;
  static constexpr int kUndoDisabledImage = 20005;
  static constexpr int kRedoDisabledImage = 20006;

  CUndoRedoDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog);
  ~CUndoRedoDropDown() override;

  // Rebuilds the rows from the session's history and selects the current state's row.
  void Fill();

  // Redo is the up step, Undo the down step; each steps through the window, then refills.
  void StepUp() override;
  void StepDown() override;
  bool CanStepUp() override;
  bool CanStepDown() override;
  // A chosen row takes the session to its state (row 0: the initial settings).
  void OnListSelection(CTreeItem* item, bool byClick) override;
  void AddPopupContent(CFilterParamGroup* group) override;

  // CThumbnailDropDownDataProvider: row n stands for history state n - 1, row 0 for the base values.
  const CSDKValueDataList* GetItemValues(CTreeItem* item) override;
  int64_t GetItemId(CTreeItem* item) override;
  std::u16string GetItemName(CTreeItem* item) override { (void)item; return {}; }
  bool ShowsThumbnails() override { return true; }

  // A value as a history row shows it: "On"/"Off" for switches, the quoted label of a choice, else the number
  // with "+" for positive values of a signed range and "%" for percentages; the bare number without a definition.
  static std::u16string FormatValue(const CSDKValue* definition, int32_t value);

  CThumbnailDropDownItemDrawer& GetItemDrawer() { return drawer_; }
  CHistoryTreeItemDrawer& GetHistoryDrawer() { return historyDrawer_; }

 private:
  CGenericFilterMob* Window();
  CHistory* History();

  CThumbnailDropDownItemDrawer drawer_;
  CHistoryTreeItemDrawer historyDrawer_;
};

// A new undo/redo drop-down added as the group's last child; null when the group refuses it.
CUndoRedoDropDown* AddUndoRedoDropDown(CGenericContainer* group, const char16_t* text);
