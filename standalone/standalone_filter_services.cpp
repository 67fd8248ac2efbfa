#include "standalone/standalone_filter_services.h"

#include "filterui/appdialogs/about_dialog.h"
#include "filterui/appdialogs/vl_preferences_dialog.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"
#include "standalone/standalone_plugin_application.h"

CApplicationDialog* CStandaloneFilterServices::CreateFilterPanel(CApplication& application) {
  auto* window = new CVelouretteFilterMob(&application);
  if (auto* standalone = dynamic_cast<CStandalonePluginApplication*>(&application)) {
    windowHost_ = std::make_unique<CStandaloneWindowHost>(*standalone);
    window->SetHost(windowHost_.get());
  }
  return window;
}

void CStandaloneFilterServices::ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) {
  if (auto* filterWindow = dynamic_cast<CGenericFilterMob*>(&window)) filterWindow->ApplyValueList(values);
}

CApplicationDialog* CStandaloneFilterServices::CreateAboutDialog(CApplication& application) {
  return new CAboutDialog(&application);
}

CApplicationDialog* CStandaloneFilterServices::CreatePreferencesDialog(CApplication& application) {
  return new CVLPreferencesDialog(&application, true);
}

bool CStandaloneFilterServices::OpenDocument(CApplicationDialog* window, const std::u16string& name) {
  auto* dialog = dynamic_cast<CGenericDialog*>(window);
  return dialog && dialog->OpenDocument(name.c_str());
}

void CStandaloneFilterServices::ShowWarningMessage(const std::u16string& text, const std::u16string& caption) {
  vl::ui::MessageBox(vl::ui::GetActiveWindow(), text, caption, vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
}
