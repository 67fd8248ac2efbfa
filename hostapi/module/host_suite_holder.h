// A module's hold on one host suite by name and version: the suite's table while it is held, acquired through the
// host's basic suite at its first use and given back with the others when the module is done with them (the
// filter at the end of each call, the console at "Shutdown").
#pragma once

#include <cstdint>
#include <span>

#include "hostapi/sp_suites.h"

namespace hostapi {

struct HostSuiteHolder {
  const char* name;
  int32_t version;
  const void* suite = nullptr;  // null while not acquired
  int32_t lastError = 0;        // the basic suite's answer to the last acquisition
};

// The held suite, acquired first when it is not held. Raises CHostError: 'Parm' without a basic suite, else the
// basic suite's non-zero answer.
const void* AcquireHostSuite(HostSuiteHolder& holder, SPBasicSuite* basic);
template <class Suite>
const Suite* AcquireHostSuiteAs(HostSuiteHolder& holder, SPBasicSuite* basic) {
  return static_cast<const Suite*>(AcquireHostSuite(holder, basic));
}
// The held suite or the one the host gives now; null, raising nothing, when the host has none.
const void* TryAcquireHostSuite(HostSuiteHolder& holder, SPBasicSuite* basic);

// Gives every held suite of the list back through the basic suite and empties the holders.
void ReleaseHostSuites(std::span<HostSuiteHolder* const> holders, SPBasicSuite* basic);

}  // namespace hostapi
