/*
 * Implements the factory hooks that make the usage uploader, the About and Preferences dialogs and
 * the filter window. Each new filter window gets a host made by the deliverable's MakeWindowHost,
 * which is held in windowHost_ until the next window replaces it. Documents and warnings go
 * through the window's own OpenDocument and the platform message box.
 */
#include "filterui/window/product_services.h"

#include "filterui/appdialogs/about_dialog.h"
#include "filterui/appdialogs/vl_preferences_dialog.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"

CUsageInfoUploaderBase* CProductApplicationServices::CreateUsageInfoUploader() {
  // The two-argument form is used only when a service was given at construction.
  if (service_) return new CUsageInfoUploader(deliverable_, *service_);
  return new CUsageInfoUploader(deliverable_);
}

CApplicationDialog* CProductApplicationServices::CreateMainAboutDialog(CApplication& application) {
  return new CMainAboutDialog(&application);
}

CApplicationDialog* CProductFilterServices::CreateFilterPanel(CApplication& application,
                                                              VLAPIEX::CVLFunction& function) {
  auto* window = new CVelouretteFilterMob(&application, &function);
  // Assigning windowHost_ destroys the host of any earlier window, so that window must no longer
  // use it. A null host leaves the new window without a strip or output options.
  windowHost_ = MakeWindowHost(application);
  window->SetHost(windowHost_.get());
  return window;
}

void CProductFilterServices::ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) {
  // A window of any other type ignores the list.
  if (auto* filterWindow = dynamic_cast<CGenericFilterMob*>(&window)) filterWindow->ApplyValueList(values);
}

CApplicationDialog* CProductFilterServices::CreateAboutDialog(CApplication& application) {
  return new CAboutDialog(&application);
}

CApplicationDialog* CProductFilterServices::CreatePreferencesDialog(CApplication& application,
                                                                    VLAPIEX::CVLFunction& function) {
  return new CVLPreferencesDialog(&application, &function, batchSettings_);
}

bool CProductFilterServices::OpenDocument(CApplicationDialog* window, const std::u16string& name) {
  auto* dialog = dynamic_cast<CGenericDialog*>(window);
  // A null window, or one that is not a CGenericDialog, gives false without opening anything.
  return dialog && dialog->OpenDocument(name.c_str());
}

void CProductFilterServices::ShowWarningMessage(const std::u16string& text, const std::u16string& caption) {
  vl::ui::MessageBox(vl::ui::GetActiveWindow(), text, caption, vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
}
