// Velourette3.8bf: the exported entry of the filter module and the resources by which the host knows it.
#include "filterplugin/plugin_main.h"
#include "filterplugin/plugin_resources.h"
#include "hostapi/module_resources.h"

extern "C" HOST_MODULE_ENTRY void PluginMain(int16_t selector, void* record, intptr_t* data, int16_t* result) {
  velourette::RunPluginMain(selector, record, data, result);
}

HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16001))
constexpr auto kPropertyList = hostapi::BuildResource<velourette::WritePropertyList>();
HOST_RESOURCE(HOST_TERMINOLOGY_SECTION(16001))
constexpr auto kTerminology = hostapi::BuildResource<velourette::WriteTerminology>();
