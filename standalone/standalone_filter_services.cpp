/*
 * Makes the filter's window host, for the standalone program's own application only.
 */
#include "standalone/standalone_filter_services.h"

#include "standalone/standalone_plugin_application.h"
#include "standalone/standalone_window_host.h"

std::unique_ptr<CFilterWindowHost> CStandaloneFilterServices::MakeWindowHost(CApplication& application) {
  auto* standalone = dynamic_cast<CStandalonePluginApplication*>(&application);
  // Any other application gets no host.
  if (standalone == nullptr) return nullptr;
  return std::make_unique<CStandaloneWindowHost>(*standalone);
}
