#include "filterplugin/plugin_main.h"

#include <memory>
#include <new>
#include <optional>

#include "app/application.h"
#include "controls/process_module.h"
#include "filterplugin/host_suite_holder.h"
#include "filterplugin/plugin_call_state.h"
#include "filterplugin/plugin_services.h"
#include "filterplugin/ps_plugin_application.h"
#include "hostapi/module/scripted_windows.h"
#include "platform/text/utf.h"
#include "processing/worker_pool.h"
#include "retouch/engine/vl_function.h"
#include "usage/usage_info_uploader.h"

namespace velourette {
namespace {

// The host names the module's file by a UTF-8 path on this platform.
void UpdatePluginFilePath() {
  const auto* suite = AcquireHostSuiteAs<SPPluginsSuite>(PluginsSuiteHolder);
  SPPlatformFileSpecification file{};
  if (suite->GetPluginFileSpecification(CurrentPluginRef, &file) != 0) return;
  file.path[sizeof(file.path) - 1] = '\0';
  PluginFilePath = vl::text::Utf8ToUtf16(file.path);
  SetModuleFilePath(PluginFilePath);
}

// The host's result for a host error: its own 16-bit code, or a generic failure for a 32-bit suite code.
int16_t ResultOf(int32_t code) {
  if (code < INT16_MIN || code > INT16_MAX || code == 0) return kHostBadParameters;
  return static_cast<int16_t>(code);
}

// The application of an about or start call with the filter's function attached, installed as the running one.
class CCallApplication {
 public:
  CCallApplication() : application_(std::make_unique<CPSPluginApplication>()), running_(application_.get()) {
    CurrentPluginApplication = application_.get();
    application_->AttachFunction(new VLAPIEX::CVLFunction(application_.get()));
  }
  ~CCallApplication() {
    // Gone while it is still the running application, as the shared code's destructors may ask for it.
    application_.reset();
    CurrentPluginApplication = nullptr;
  }
  CCallApplication(const CCallApplication&) = delete;
  CCallApplication& operator=(const CCallApplication&) = delete;
  CPSPluginApplication& Get() { return *application_; }

 private:
  std::unique_ptr<CPSPluginApplication> application_;
  CScopedRunningApplication running_;
};

void RunStart(int16_t* result) {
  FilterRecord* record = CurrentFilterRecord;
  if (record == nullptr) return;
  if (record->progressProc != nullptr) record->progressProc(0, 100);
  if (record->propertyProcs != nullptr && record->propertyProcs->setPropertyProc != nullptr) {
    record->propertyProcs->setPropertyProc(kPropertySignatureHost, kPropertyWatchSuspension, 0, 1, nullptr);
  }
  CCallApplication application;
  if (application.Get().Run()) return;
  const int16_t error = application.Get().GetRunError();
  *result = error != 0 ? error : int16_t{kHostUserCanceled};
}

}  // namespace

void RunPluginMain(int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) noexcept {
  int16_t ignored = 0;
  if (result == nullptr) result = &ignored;
  CPluginCallScope call(selector, record, result);
  try {
    CProductApplicationServices applicationServices(kFilterPluginUsage);
    CPluginFilterServices filterServices;
    CScopedApplicationServices installedApplicationServices(&applicationServices);
    VLAPIEX::CScopedFilterFunctionServices installedFilterServices(&filterServices);
    UpdatePluginFilePath();
    // Under a scripted host the windows of the call run on the headless window system with the script's input.
    std::optional<hostapi::CScriptedWindows> scripted;
    if (selector == kFilterSelectorAbout || selector == kFilterSelectorStart) {
      scripted.emplace(CurrentBasicSuite);
      if (!scripted->GetError().empty()) throw CHostError(kHostBadParameters);
    }
    switch (selector) {
      case kFilterSelectorAbout: {
        CCallApplication application;
        application.Get().ShowAbout();
        break;
      }
      case kFilterSelectorPrepare:
        if (CurrentFilterRecord != nullptr) CurrentFilterRecord->bufferSpace = CurrentFilterRecord->maxSpace = 0;
        break;
      case kFilterSelectorStart:
        RunStart(result);
        break;
      case kFilterSelectorContinue:
        if (CurrentFilterRecord != nullptr) {
          CurrentFilterRecord->inRect = CurrentFilterRecord->outRect = CurrentFilterRecord->maskRect = HostRect16{};
        }
        break;
      default:
        break;
    }
  } catch (const CHostError& error) {
    *result = ResultOf(error.GetCode());
  } catch (const std::bad_alloc&) {
    *result = kHostOutOfMemory;
  } catch (...) {
    *result = kHostBadParameters;
  }
  ReleaseHostSuites();
  // The host may unload the module once the call has returned.
  CWorkerPool::Common().JoinThreads();
}

}  // namespace velourette
