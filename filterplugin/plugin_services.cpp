/*
 * Answers the filter window's colour-mode and new-output questions from the current host call,
 * reached by casting the application to the plug-in application; when that cast fails, the colour
 * mode is RGB and a null record is passed on.
 */
#include "filterplugin/plugin_services.h"

#include "filterplugin/host_outputs.h"
#include "filterplugin/image_ps_data_provider.h"
#include "filterplugin/ps_plugin_application.h"

namespace velourette {

std::u16string CPluginWindowHost::GetColourModeText() {
  auto* plugin = dynamic_cast<CPSPluginApplication*>(&application_);
  CImagePSDataProvider* provider = plugin != nullptr ? plugin->GetPSDataProvider() : nullptr;
  const FilterRecord* record = provider != nullptr ? provider->GetFilterRecord() : nullptr;
  // A null provider or record anywhere along the chain also gives RGB.
  return record != nullptr && IsHostLabMode(*record) ? u"LAB" : u"RGB";
}

bool CPluginWindowHost::MakesNewOutputs() {
  auto* plugin = dynamic_cast<CPSPluginApplication*>(&application_);
  return HostMakesNewOutputs(plugin != nullptr ? plugin->GetFilterRecord() : nullptr);
}

}  // namespace velourette
