#include "console/host_suites.h"

#include <array>

namespace {

SPBasicSuite* basicSuite = nullptr;
SPPluginRef pluginReference = nullptr;

HostSuiteHolder descriptorHolder{nullptr, kActionDescriptorSuiteVersion3, kActionDescriptorSuite, 0};
HostSuiteHolder referenceHolder{nullptr, kActionReferenceSuiteVersion3, kActionReferenceSuite, 0};
HostSuiteHolder controlHolder{nullptr, kActionControlSuiteVersion3, kActionControlSuite, 0};
HostSuiteHolder pluginsHolder{nullptr, kSPPluginsSuiteVersion4, kSPPluginsSuite, 0};

const std::array<HostSuiteHolder*, 4> kHolders{&descriptorHolder, &referenceHolder, &controlHolder, &pluginsHolder};

// A host that unloads the module without "Shutdown" still gets its suites back, through the last basic suite.
struct ReleaseAtUnload {
  ~ReleaseAtUnload() { ReleaseHostSuites(); }
} releaseAtUnload;

template <typename Suite>
const Suite& Acquired(HostSuiteHolder& holder) {
  return *static_cast<const Suite*>(AcquireHostSuite(holder));
}

}  // namespace

void SetHostBasicSuite(SPBasicSuite* basic) { basicSuite = basic; }
SPBasicSuite* GetHostBasicSuite() { return basicSuite; }
void SetConsolePluginReference(SPPluginRef self) { pluginReference = self; }
SPPluginRef GetConsolePluginReference() { return pluginReference; }

const void* AcquireHostSuite(HostSuiteHolder& holder) {
  if (holder.suite) return holder.suite;
  if (!basicSuite || !basicSuite->AcquireSuite) throw CHostError(kHostErrorParm);
  const void* suite = nullptr;
  const int32_t result = basicSuite->AcquireSuite(holder.name, holder.version, &suite);
  if (result != 0 || !suite) {
    holder.lastError = result != 0 ? result : kHostErrorParm;
    throw CHostError(holder.lastError);
  }
  holder.suite = suite;
  return suite;
}

void ReleaseHostSuites() {
  for (HostSuiteHolder* holder : kHolders) {
    if (!holder->suite) continue;
    if (basicSuite && basicSuite->ReleaseSuite) basicSuite->ReleaseSuite(holder->name, holder->version);
    holder->suite = nullptr;
  }
}

const ActionDescriptorSuite& DescriptorSuite() { return Acquired<ActionDescriptorSuite>(descriptorHolder); }
const ActionReferenceSuite& ReferenceSuite() { return Acquired<ActionReferenceSuite>(referenceHolder); }
const ActionControlSuite& ControlSuite() { return Acquired<ActionControlSuite>(controlHolder); }
const SPPluginsSuite& PluginsSuite() { return Acquired<SPPluginsSuite>(pluginsHolder); }
