// What the toolkit supplies to the application's run sequence: the system's information message box, and while
// the services live the context menus that value drop-down boxes open their lists with. Each deliverable derives
// its services from this and adds its About dialog and its usage uploader.
#pragma once

#include "app/application_dialog.h"
#include "controls/context_menu_value_presenter.h"

class CToolkitApplicationServices : public CApplicationServices {
 public:
  // Registers the drop-down lists' presenter; the destructor removes it unless another was registered since.
  CToolkitApplicationServices();
  ~CToolkitApplicationServices() override;
  CToolkitApplicationServices(const CToolkitApplicationServices&) = delete;
  CToolkitApplicationServices& operator=(const CToolkitApplicationServices&) = delete;

  // The message box with the information icon and an OK button, owned by the active window.
  void ShowInformationMessage(const std::u16string& message, const std::u16string& title) override;
  CApplicationDialog* CreateMainAboutDialog(CApplication&) override { return nullptr; }
  CUsageInfoUploaderBase* CreateUsageInfoUploader() override { return nullptr; }

 private:
  CContextMenuValuePresenter valueMenuPresenter_;
};
