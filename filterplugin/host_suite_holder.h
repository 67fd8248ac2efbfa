// The host suites the filter module uses, each acquired through the basic suite at its first use within a host
// call and all released again before the call returns: a holder keeps the suite's table while it is held.
#pragma once

#include <cstdint>

namespace velourette {

struct HostSuiteHolder {
  const char* name;
  int32_t version;
  const void* suite = nullptr;  // null while not acquired
  int32_t lastError = 0;        // the basic suite's answer to the last acquisition
};

// "SP Plug-ins Suite" 4 (the module's own file), the colour space suite 1 (Lab documents), the action descriptor
// suite 5 (script parameters).
extern HostSuiteHolder PluginsSuiteHolder;
extern HostSuiteHolder ColorSpaceSuiteHolder;
extern HostSuiteHolder ActionDescriptorSuiteHolder;
// The window script suite that a host running modules under test offers (others do not).
extern HostSuiteHolder WindowScriptSuiteHolder;

// The held suite, acquired first when it is not held. Raises CHostError: 'Parm' without a basic suite, the
// basic suite's answer when it refuses.
const void* AcquireHostSuite(HostSuiteHolder& holder);
template <class Suite>
const Suite* AcquireHostSuiteAs(HostSuiteHolder& holder) {
  return static_cast<const Suite*>(AcquireHostSuite(holder));
}

// The held suite or the one the host gives now; null, without an error, when the host has none.
const void* TryAcquireHostSuite(HostSuiteHolder& holder);

// Gives every held suite back through the call's basic suite and empties the holders.
void ReleaseHostSuites();

}  // namespace velourette
