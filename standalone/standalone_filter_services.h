// The windows the filter asks for, as the standalone program has them today: in place of the filter window a
// confirmation that names the open images and renders them on OK; the About and Preferences dialogs; documents
// opened beside the program; warnings in the system's message box.
#pragma once

#include "retouch/engine/vl_function.h"

class CStandaloneFilterServices : public VLAPIEX::CFilterFunctionServices {
 public:
  CApplicationDialog* CreateFilterPanel(CApplication& application) override;
  void ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) override;
  CApplicationDialog* CreateAboutDialog(CApplication& application) override;
  // With the batch settings tab, which only this program has.
  CApplicationDialog* CreatePreferencesDialog(CApplication& application) override;
  bool OpenDocument(CApplicationDialog* window, const std::u16string& name) override;
  void ShowWarningMessage(const std::u16string& text, const std::u16string& caption) override;

  // The confirmation's text: how many images, then their names (at most `shown`, then how many more).
  static std::u16string ConfirmationText(const std::vector<std::u16string>& names, size_t shown = 12);
};
