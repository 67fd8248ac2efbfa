/*
 * Defines the three suite holders and passes acquisition and release on to hostapi with the
 * current call's basic suite, so the same basic suite fetches a suite and later gives it back.
 */
#include "filterplugin/host_suite_holder.h"

#include "filterplugin/plugin_call_state.h"
#include "hostapi/action_suites.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/sp_suites.h"

namespace velourette {

HostSuiteHolder PluginsSuiteHolder{kSPPluginsSuite, kSPPluginsSuiteVersion4};
HostSuiteHolder ColorSpaceSuiteHolder{kColorSpaceSuite, kColorSpaceSuiteVersion1};
HostSuiteHolder ActionDescriptorSuiteHolder{kActionDescriptorSuite, kActionDescriptorSuiteVersion5};

const void* AcquireHostSuite(HostSuiteHolder& holder) { return hostapi::AcquireHostSuite(holder, CurrentBasicSuite); }

void ReleaseHostSuites() {
  // Given back in the reverse of the order they are defined.
  HostSuiteHolder* const holders[] = {&ActionDescriptorSuiteHolder, &ColorSpaceSuiteHolder, &PluginsSuiteHolder};
  hostapi::ReleaseHostSuites(holders, CurrentBasicSuite);
}

}  // namespace velourette
