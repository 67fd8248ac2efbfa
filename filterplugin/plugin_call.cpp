/*
 * Takes the basic suite and plug-in reference from whichever record the selector implies, and
 * gives the three suite holders back through that basic suite.
 */
#include "filterplugin/plugin_call.h"

namespace velourette {

CPluginCall::CPluginCall(int16_t selector, void* record, int16_t* result) : result_(result) {
  // About calls carry no filter record, so filterRecord_ stays null.
  if (selector == kFilterSelectorAbout) {
    const auto* about = static_cast<AboutRecord*>(record);
    basicSuite_ = about != nullptr ? about->sSPBasic : nullptr;
    pluginRef_ = about != nullptr ? about->plugInRef : nullptr;
  } else {
    filterRecord_ = static_cast<FilterRecord*>(record);
    basicSuite_ = filterRecord_ != nullptr ? filterRecord_->sSPBasic : nullptr;
    pluginRef_ = filterRecord_ != nullptr ? filterRecord_->plugInRef : nullptr;
  }
}

void CPluginCall::ReleaseHostSuites() {
  hostapi::HostSuiteHolder* const holders[] = {&actionDescriptorSuite_, &colorSpaceSuite_, &pluginsSuite_};
  hostapi::ReleaseHostSuites(holders, basicSuite_);
}

}  // namespace velourette
