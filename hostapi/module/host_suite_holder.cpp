/*
 * Acquires a host suite through the basic suite at most once per holder and keeps its table there
 * until ReleaseHostSuites gives it back. Acquisition failures become CHostError, which
 * TryAcquireHostSuite turns into null.
 */
#include "hostapi/module/host_suite_holder.h"

#include "hostapi/module/host_error.h"

namespace hostapi {

const void* AcquireHostSuite(HostSuiteHolder& holder, SPBasicSuite* basic) {
  // A held table is returned without asking the host again, so repeated uses count as one
  // acquisition.
  if (holder.suite != nullptr) return holder.suite;
  if (basic == nullptr || basic->AcquireSuite == nullptr) throw CHostError(kHostErrorParm);
  const void* suite = nullptr;
  // lastError is stored before the check, so it keeps the host's refusal even after the throw.
  holder.lastError = basic->AcquireSuite(holder.name, holder.version, &suite);
  if (holder.lastError != 0) throw CHostError(holder.lastError);
  if (suite == nullptr) throw CHostError(kHostErrorParm);
  holder.suite = suite;
  return suite;
}

const void* TryAcquireHostSuite(HostSuiteHolder& holder, SPBasicSuite* basic) {
  try {
    return AcquireHostSuite(holder, basic);
  } catch (const CHostError&) {
    return nullptr;
  }
}

void ReleaseHostSuites(std::span<HostSuiteHolder* const> holders, SPBasicSuite* basic) {
  for (HostSuiteHolder* holder : holders) {
    // Empty holders are skipped, so a second release gives nothing back twice.
    if (holder->suite != nullptr && basic != nullptr && basic->ReleaseSuite != nullptr)
      basic->ReleaseSuite(holder->name, holder->version);
    holder->suite = nullptr;
  }
}

}  // namespace hostapi
