#include "standalone/standalone_filter_services.h"

#include <algorithm>

#include "controls/message_dialog.h"
#include "filterui/appdialogs/about_dialog.h"
#include "filterui/appdialogs/vl_preferences_dialog.h"
#include "platform/text/decimal.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"
#include "standalone/standalone_plugin_application.h"

std::u16string CStandaloneFilterServices::ConfirmationText(const std::vector<std::u16string>& names, size_t shown) {
  std::u16string text = u"Retouch " + vl::text::FormatInteger(static_cast<int64_t>(names.size())) +
                        (names.size() == 1 ? u" image" : u" images") +
                        u" with the current settings and save the result over each file?\n";
  for (size_t index = 0; index < names.size() && index < shown; ++index) text += u"\n" + names[index];
  if (names.size() > shown) {
    text += u"\n... and " + vl::text::FormatInteger(static_cast<int64_t>(names.size() - shown)) + u" more";
  }
  return text;
}

CApplicationDialog* CStandaloneFilterServices::CreateFilterPanel(CApplication& application) {
  std::vector<std::u16string> names;
  if (auto* standalone = dynamic_cast<CStandalonePluginApplication*>(&application)) {
    for (CFileStandaloneImage* image : standalone->GetOpenImages()) {
      if (image) names.push_back(image->GetDisplayName());
    }
  }
  // Kind 3: the information icon; button set 2: OK and Cancel.
  return new CMessageDialog(ConfirmationText(names), u"Velourette 3", 3, 2, &application, false);
}

void CStandaloneFilterServices::ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) {
  auto* dialog = dynamic_cast<CGenericDialog*>(&window);
  CApplication* application = dialog ? dialog->GetApplication() : nullptr;
  if (!application) return;
  for (CSDKValue& parameter : *application->GetSession()->GetParameters()) {
    const CSDKValueData* entry = values.FindByKey(parameter.GetCode());
    if (!entry) continue;
    parameter.CSDKValueData::Assign(*entry);
    // Values from presets arrive unchecked: each index is kept within the parameter's range.
    if (parameter.GetMin() > parameter.GetMax()) continue;
    std::vector<ValueIndex> indices;
    parameter.CollectIndices(indices);
    for (ValueIndex index : indices) {
      parameter.SetValueAt(index, std::clamp(parameter.GetValueAt(index), parameter.GetMin(), parameter.GetMax()));
    }
  }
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
