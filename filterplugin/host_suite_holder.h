// The host suites the filter module uses, each acquired through the call's basic suite at its first use within a
// host call and all released again before the call returns (the holders of the module side of the interface).
#pragma once

#include "hostapi/module/host_error.h"
#include "hostapi/module/host_suite_holder.h"

namespace velourette {

using hostapi::CHostError;
using hostapi::HostSuiteHolder;

// "SP Plug-ins Suite" 4 (the module's own file), the colour space suite 1 (Lab documents), the action descriptor
// suite 5 (script parameters).
extern HostSuiteHolder PluginsSuiteHolder;
extern HostSuiteHolder ColorSpaceSuiteHolder;
extern HostSuiteHolder ActionDescriptorSuiteHolder;

// The held suite, acquired through the call's basic suite first when it is not held. Raises CHostError: 'Parm'
// without a basic suite, the basic suite's answer when it refuses.
const void* AcquireHostSuite(HostSuiteHolder& holder);
template <class Suite>
const Suite* AcquireHostSuiteAs(HostSuiteHolder& holder) {
  return static_cast<const Suite*>(AcquireHostSuite(holder));
}

// Gives every held suite back through the call's basic suite and empties the holders.
void ReleaseHostSuites();

}  // namespace velourette
