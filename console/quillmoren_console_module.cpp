// The automation console module QuillmorenPluginConsole64.8li: its entry, the only symbol it exports, and its
// property list and terminology in the sections the host reads.
#include "console/console_entry.h"
#include "console/console_resources.h"
#include "hostapi/automation.h"
#include "hostapi/module_resources.h"

HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(18500))
constexpr auto kPropertyList = hostapi::BuildResource<WriteConsolePropertyList>();
HOST_RESOURCE(HOST_TERMINOLOGY_SECTION(18500))
constexpr auto kTerminology = hostapi::BuildResource<WriteConsoleTerminology>();

extern "C" HOST_MODULE_ENTRY int32_t AutoPluginMain(const char* caller, const char* selector, void* message) {
  return RunConsoleEntry(caller, selector, message);
}
