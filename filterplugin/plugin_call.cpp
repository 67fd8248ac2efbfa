#include "filterplugin/plugin_call_state.h"

namespace velourette {

FilterRecord* CurrentFilterRecord = nullptr;
int16_t* CurrentResult = nullptr;
SPBasicSuite* CurrentBasicSuite = nullptr;
SPPluginRef CurrentPluginRef = nullptr;
CPSPluginApplication* CurrentPluginApplication = nullptr;
std::u16string PluginFilePath;

CPluginCallScope::CPluginCallScope(int16_t selector, void* record, int16_t* result) {
  CurrentResult = result;
  if (selector == kFilterSelectorAbout) {
    auto* about = static_cast<AboutRecord*>(record);
    CurrentFilterRecord = nullptr;
    CurrentBasicSuite = about != nullptr ? about->sSPBasic : nullptr;
    CurrentPluginRef = about != nullptr ? about->plugInRef : nullptr;
  } else {
    CurrentFilterRecord = static_cast<FilterRecord*>(record);
    CurrentBasicSuite = CurrentFilterRecord != nullptr ? CurrentFilterRecord->sSPBasic : nullptr;
    CurrentPluginRef = CurrentFilterRecord != nullptr ? CurrentFilterRecord->plugInRef : nullptr;
  }
}

CPluginCallScope::~CPluginCallScope() {
  CurrentFilterRecord = nullptr;
  CurrentResult = nullptr;
  CurrentBasicSuite = nullptr;
  CurrentPluginRef = nullptr;
  CurrentPluginApplication = nullptr;
}

void StoreHostResult(int16_t result) {
  if (CurrentResult != nullptr) *CurrentResult = result;
}

}  // namespace velourette
