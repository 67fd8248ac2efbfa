#include "filterplugin/host_suite_holder.h"

#include "filterplugin/host_error.h"
#include "filterplugin/plugin_call_state.h"
#include "hostapi/action_suites.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/sp_suites.h"
#include "hostapi/window_script_suite.h"

namespace velourette {

HostSuiteHolder PluginsSuiteHolder{kSPPluginsSuite, kSPPluginsSuiteVersion4};
HostSuiteHolder ColorSpaceSuiteHolder{kColorSpaceSuite, kColorSpaceSuiteVersion1};
HostSuiteHolder ActionDescriptorSuiteHolder{kActionDescriptorSuite, kActionDescriptorSuiteVersion5};
HostSuiteHolder WindowScriptSuiteHolder{kWindowScriptSuite, kWindowScriptSuiteVersion1};

const void* AcquireHostSuite(HostSuiteHolder& holder) {
  if (holder.suite != nullptr) return holder.suite;
  if (CurrentBasicSuite == nullptr || CurrentBasicSuite->AcquireSuite == nullptr) throw CHostError(kHostErrorParm);
  const void* suite = nullptr;
  holder.lastError = CurrentBasicSuite->AcquireSuite(holder.name, holder.version, &suite);
  if (holder.lastError != 0) throw CHostError(holder.lastError);
  if (suite == nullptr) throw CHostError(kHostErrorParm);
  holder.suite = suite;
  return suite;
}

const void* TryAcquireHostSuite(HostSuiteHolder& holder) {
  if (holder.suite != nullptr) return holder.suite;
  if (CurrentBasicSuite == nullptr || CurrentBasicSuite->AcquireSuite == nullptr) return nullptr;
  const void* suite = nullptr;
  holder.lastError = CurrentBasicSuite->AcquireSuite(holder.name, holder.version, &suite);
  if (holder.lastError == 0) holder.suite = suite;
  return holder.suite;
}

void ReleaseHostSuites() {
  for (HostSuiteHolder* holder :
       {&ActionDescriptorSuiteHolder, &ColorSpaceSuiteHolder, &PluginsSuiteHolder, &WindowScriptSuiteHolder}) {
    if (holder->suite != nullptr && CurrentBasicSuite != nullptr && CurrentBasicSuite->ReleaseSuite != nullptr) {
      CurrentBasicSuite->ReleaseSuite(holder->name, holder->version);
    }
    holder->suite = nullptr;
  }
}

}  // namespace velourette
