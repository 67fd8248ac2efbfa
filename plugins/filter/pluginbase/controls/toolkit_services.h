// What the toolkit supplies to the application's run sequence: the system's information message box. Each
// deliverable derives its services from this and adds its About dialog and its usage uploader.
#pragma once

#include "app/application_dialog.h"

class CToolkitApplicationServices : public CApplicationServices {
 public:
  // The message box with the information icon and an OK button, owned by the active window.
  void ShowInformationMessage(const std::u16string& message, const std::u16string& title) override;
  CApplicationDialog* CreateMainAboutDialog(CApplication&) override { return nullptr; }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override { return nullptr; }
};
