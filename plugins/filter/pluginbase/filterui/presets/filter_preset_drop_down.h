// CFilterPresetDropDown: the preset row of the filter panel. A combo drop-down bound to the session's preset
// selector (stvS) whose list is the preset tree: group rows, and under them the presets with their descriptions
// and pictures. Choosing a preset applies it to the session and tells the filter window.
#pragma once

#include <cstdint>
#include <string>

#include "controls/combo_drop_down.h"
#include "controls/value_holder.h"
#include "filterui/presets/thumbnail_drop_down.h"
#include "filterui/presets/thumbnail_drop_down_item_drawer.h"

class CSDKValue;

class CFilterPresetDropDown : public CComboDropDown,
                              public CThumbnailDropDown,
                              public CThumbnailDropDownDataProvider,
                              public CValueHolder {
 public:
  // The pop-up list is 300 wide in the panel; ownerDialog null: the panel's dialog owns the pop-up.
  CFilterPresetDropDown(CGenericContainer* parent, const char16_t* text, CSDKValue* presetSelector,
                        CGenericDialog* ownerDialog);
  ~CFilterPresetDropDown() override;

  // Rebuilds the tree from the application's presets, keeps the groups the user collapsed collapsed, and selects
  // the row of the current preset (none when no preset has the selector's value).
  void Fill();
  // Applies the chosen preset: the selector takes its id, the session its values, and the window hears of it.
  void OnItemChosen(CTreeItem* item);
  // The frame kind of the drop button and the selection button.
  void SetInnerButtonKind(int kind);
  // The selection button's font; SetLabelFontKind sets the caption's.
  void SetFontKind(int kind) override;
  void SetLabelFontKind(int kind);

  void OnListSelection(CTreeItem* item, bool byClick) override;
  void AddPopupContent(CFilterParamGroup* group) override;
  // Tells the window (source 0, not immediate, update the controls) when the selector changed since the last
  // report.
  void SyncValue() override;

  // CThumbnailDropDownDataProvider: a preset row stands for its preset.
  const CSDKValueDataList* GetItemValues(CTreeItem* item) override;
  int64_t GetItemId(CTreeItem* item) override;
  std::u16string GetItemName(CTreeItem* item) override;
  bool ShowsThumbnails() override { return true; }

  CThumbnailDropDownItemDrawer& GetItemDrawer() { return drawer_; }

 private:
  CThumbnailDropDownItemDrawer drawer_;
  // No value was reported yet, so the first synchronisation reports.
  int32_t reportedValue_ = 0xEFFF;
};
