// CManagePresetsButton: the button of the filter panel's preset row that opens the preset manager over the filter
// window, reports how it ended to the usage statistics and has the preset drop-down read the presets again.
#pragma once

#include "controls/push_button.h"

class CManagePresetsButton : public CPushButton {
 public:
  CManagePresetsButton(CGenericContainer* parent, const char16_t* text);
  ~CManagePresetsButton() override;

  void OnClick(POINT point) override;
};
