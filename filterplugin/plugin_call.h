// What the filter module is handed for one host call: the host's record, the call's result field, the basic suite
// and the plug-in reference, and the host suites acquired through that basic suite while the call lasts. The entry
// makes one for every call on the host's thread and hands it to the call's application, which hands it on to what
// talks to the host (the document's tiles, the script parameters, the output options); the suites are given back
// before the call returns, so that the host may unload the module.
#pragma once

#include <cstdint>

#include "hostapi/action_suites.h"
#include "hostapi/color_space_suite.h"
#include "hostapi/filter_record.h"
#include "hostapi/module/host_error.h"
#include "hostapi/module/host_suite_holder.h"
#include "hostapi/sp_suites.h"

namespace velourette {

using hostapi::CHostError;

class CPluginCall {
 public:
  // The record is an AboutRecord for the about selector, else a FilterRecord; the result field is the call's.
  CPluginCall(int16_t selector, void* record, int16_t* result);
  ~CPluginCall() { ReleaseHostSuites(); }
  CPluginCall(const CPluginCall&) = delete;
  CPluginCall& operator=(const CPluginCall&) = delete;

  // The filter record of the call (null during an about call).
  FilterRecord* GetFilterRecord() const { return filterRecord_; }
  SPBasicSuite* GetBasicSuite() const { return basicSuite_; }
  SPPluginRef GetPluginRef() const { return pluginRef_; }
  // Stores a host answer in the call's result field; the tile transfer leaves the host's last answer there.
  void StoreHostResult(int16_t result) { *result_ = result; }

  // "SP Plug-ins Suite" 4 (the module's own file), the colour space suite 1 (Lab documents) and the action
  // descriptor suite 5 (script parameters), each acquired at its first use within the call. Raise CHostError:
  // 'Parm' without a basic suite, the basic suite's answer when it refuses.
  const SPPluginsSuite* AcquirePluginsSuite() { return Acquire<SPPluginsSuite>(pluginsSuite_); }
  const ColorSpaceSuite* AcquireColorSpaceSuite() { return Acquire<ColorSpaceSuite>(colorSpaceSuite_); }
  const ActionDescriptorSuite* AcquireActionDescriptorSuite() {
    return Acquire<ActionDescriptorSuite>(actionDescriptorSuite_);
  }
  // Gives every held suite back through the basic suite.
  void ReleaseHostSuites();

 private:
  template <class Suite>
  const Suite* Acquire(hostapi::HostSuiteHolder& holder) {
    return hostapi::AcquireHostSuiteAs<Suite>(holder, basicSuite_);
  }

  FilterRecord* filterRecord_ = nullptr;
  int16_t* result_;
  SPBasicSuite* basicSuite_ = nullptr;
  SPPluginRef pluginRef_ = nullptr;
  hostapi::HostSuiteHolder pluginsSuite_{kSPPluginsSuite, kSPPluginsSuiteVersion4};
  hostapi::HostSuiteHolder colorSpaceSuite_{kColorSpaceSuite, kColorSpaceSuiteVersion1};
  hostapi::HostSuiteHolder actionDescriptorSuite_{kActionDescriptorSuite, kActionDescriptorSuiteVersion5};
};

}  // namespace velourette
