// CFilterEnhPresetDropDown: the Enhancements group's drop-down of built-in enhancement presets. It is bound to the
// window's enhancement-preset code; choosing an item with a preset code applies that preset to the session and
// tells the window, while the item valued 0 ("Custom") applies nothing.
#pragma once

#include <cstdint>

#include "controls/filter_drop_down.h"

class CFilterEnhPresetDropDown : public CFilterDropDown {
 public:
  CFilterEnhPresetDropDown(CGenericContainer* parent, const char16_t* text, int32_t* presetCode);
  ~CFilterEnhPresetDropDown() override;

  // Enabled with a preset code chosen: the code becomes the session's preset selection, the preset is applied and
  // the window hears of the change; then the ordinary synchronisation.
  void SyncValue() override;
};
