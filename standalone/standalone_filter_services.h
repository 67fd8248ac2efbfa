// The windows the filter asks for in the standalone program: the product's filter window over the open images;
// the About and Preferences dialogs; documents opened beside the program; warnings in the system's message box.
#pragma once

#include <memory>

#include "retouch/engine/vl_function.h"
#include "standalone/standalone_window_host.h"

class CStandaloneFilterServices : public VLAPIEX::CFilterFunctionServices {
 public:
  CApplicationDialog* CreateFilterPanel(CApplication& application) override;
  void ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) override;
  CApplicationDialog* CreateAboutDialog(CApplication& application) override;
  // With the batch settings tab, which only this program has.
  CApplicationDialog* CreatePreferencesDialog(CApplication& application) override;
  bool OpenDocument(CApplicationDialog* window, const std::u16string& name) override;
  void ShowWarningMessage(const std::u16string& text, const std::u16string& caption) override;

 private:
  // The program's side of the window shown last; it lives as long as the services.
  std::unique_ptr<CStandaloneWindowHost> windowHost_;
};
