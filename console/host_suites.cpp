/*
 * Keeps the module's view of the host in file-scope state. The setters store the basic suite and
 * plug-in reference from the last entry call. Each suite accessor asks its holder for the suite
 * through the current basic suite and returns the dereferenced pointer, so a suite that cannot be
 * acquired raises out of the accessor. All four holders are given back together, either by
 * ReleaseHostSuites or by the static object's destructor when the module unloads.
 */
#include "console/host_suites.h"

#include "hostapi/module/host_suite_holder.h"

namespace {

using hostapi::HostSuiteHolder;

SPBasicSuite* basicSuite = nullptr;
SPPluginRef pluginReference = nullptr;

HostSuiteHolder descriptorHolder{kActionDescriptorSuite, kActionDescriptorSuiteVersion3};
HostSuiteHolder referenceHolder{kActionReferenceSuite, kActionReferenceSuiteVersion3};
HostSuiteHolder controlHolder{kActionControlSuite, kActionControlSuiteVersion3};
HostSuiteHolder pluginsHolder{kSPPluginsSuite, kSPPluginsSuiteVersion4};

// ReleaseHostSuites walks only this list: a holder added above but left out here would never be
// given back.
HostSuiteHolder* const kHolders[] = {&descriptorHolder, &referenceHolder, &controlHolder, &pluginsHolder};

// A host that unloads the module without "Shutdown" still gets its suites back, through the last basic suite.
struct ReleaseAtUnload {
  ~ReleaseAtUnload() { ReleaseHostSuites(); }
} releaseAtUnload;

}  // namespace

// Accessors called after this acquire through the new basic suite; holders already filled keep the
// suite they got.
void SetHostBasicSuite(SPBasicSuite* basic) { basicSuite = basic; }
SPBasicSuite* GetHostBasicSuite() { return basicSuite; }
void SetConsolePluginReference(SPPluginRef self) { pluginReference = self; }
SPPluginRef GetConsolePluginReference() { return pluginReference; }

void ReleaseHostSuites() { hostapi::ReleaseHostSuites(kHolders, basicSuite); }

const ActionDescriptorSuite& DescriptorSuite() {
  return *hostapi::AcquireHostSuiteAs<ActionDescriptorSuite>(descriptorHolder, basicSuite);
}
const ActionReferenceSuite& ReferenceSuite() {
  return *hostapi::AcquireHostSuiteAs<ActionReferenceSuite>(referenceHolder, basicSuite);
}
const ActionControlSuite& ControlSuite() {
  return *hostapi::AcquireHostSuiteAs<ActionControlSuite>(controlHolder, basicSuite);
}
const SPPluginsSuite& PluginsSuite() {
  return *hostapi::AcquireHostSuiteAs<SPPluginsSuite>(pluginsHolder, basicSuite);
}
