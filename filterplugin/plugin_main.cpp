#include "filterplugin/plugin_main.h"

#include <memory>
#include <new>
#include <optional>

#include "app/application.h"
#include "controls/process_module.h"
#include "filterplugin/plugin_call.h"
#include "filterplugin/plugin_services.h"
#include "filterplugin/ps_plugin_application.h"
#include "hostapi/module/scripted_windows.h"
#include "platform/os/terminal.h"
#include "platform/text/utf.h"
#include "processing/worker_pool.h"
#include "retouch/engine/vl_function.h"
#include "usage/usage_info_uploader.h"

namespace velourette {
namespace {

// The host names the module's file by a UTF-8 path on this platform.
void UpdatePluginFilePath(CPluginCall& call) {
  const SPPluginsSuite* suite = call.AcquirePluginsSuite();
  SPPlatformFileSpecification file{};
  if (suite->GetPluginFileSpecification(call.GetPluginRef(), &file) != 0) return;
  file.path[sizeof(file.path) - 1] = '\0';
  SetModuleFilePath(vl::text::Utf8ToUtf16(file.path));
}

// The host's result for a host error: its own 16-bit code, or a generic failure for a 32-bit suite code.
int16_t ResultOf(int32_t code) {
  if (code < INT16_MIN || code > INT16_MAX || code == 0) return kHostBadParameters;
  return static_cast<int16_t>(code);
}

// The application of an about or start call with the filter's function attached, installed as the running one.
class CCallApplication {
 public:
  explicit CCallApplication(CPluginCall& call)
      : application_(std::make_unique<CPSPluginApplication>(call)), running_(application_.get()) {
    application_->AttachRetouchFunction(std::make_unique<VLAPIEX::CVLFunction>(application_.get()));
  }
  // Gone while it is still the running application, as the shared code's destructors may ask for it.
  ~CCallApplication() { application_.reset(); }
  CCallApplication(const CCallApplication&) = delete;
  CCallApplication& operator=(const CCallApplication&) = delete;
  CPSPluginApplication& Get() { return *application_; }

 private:
  std::unique_ptr<CPSPluginApplication> application_;
  CScopedRunningApplication running_;
};

void RunStart(CPluginCall& call, int16_t* result) {
  FilterRecord* record = call.GetFilterRecord();
  if (record == nullptr) return;
  if (record->progressProc != nullptr) record->progressProc(0, 100);
  if (record->propertyProcs != nullptr && record->propertyProcs->setPropertyProc != nullptr) {
    record->propertyProcs->setPropertyProc(kPropertySignatureHost, kPropertyWatchSuspension, 0, 1, nullptr);
  }
  CCallApplication application(call);
  const bool rendered = application.Get().Run();
  // A later run without the window takes these values as the last used ones: the program names them when they could
  // not be saved, and so does the module, on the host's standard error.
  if (application.Get().LastUsedNotSaved()) {
    vl::os::WriteStandardError(
        "Velourette 3: the settings used could not be saved for the next run (is the disk full?); the settings saved "
        "before stay as they were\n");
  }
  if (rendered) return;
  const int16_t error = application.Get().GetRunError();
  *result = error != 0 ? error : int16_t{kHostUserCanceled};
}

}  // namespace

void RunPluginMain(int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) noexcept {
  int16_t ignored = 0;
  if (result == nullptr) result = &ignored;
  CPluginCall call(selector, record, result);
  try {
    CProductApplicationServices applicationServices(kFilterPluginUsage);
    CPluginFilterServices filterServices;
    CScopedApplicationServices installedApplicationServices(&applicationServices);
    VLAPIEX::CScopedFilterFunctionServices installedFilterServices(&filterServices);
    UpdatePluginFilePath(call);
    // Under a scripted host the windows of the call run on the headless window system with the script's input.
    std::optional<hostapi::CScriptedWindows> scripted;
    if (selector == kFilterSelectorAbout || selector == kFilterSelectorStart) {
      scripted.emplace(call.GetBasicSuite());
      if (!scripted->GetError().empty()) throw CHostError(kHostBadParameters);
    }
    switch (selector) {
      case kFilterSelectorAbout: {
        CCallApplication application(call);
        application.Get().ShowAbout();
        break;
      }
      case kFilterSelectorPrepare:
        if (FilterRecord* filter = call.GetFilterRecord()) filter->bufferSpace = filter->maxSpace = 0;
        break;
      case kFilterSelectorStart:
        RunStart(call, result);
        break;
      case kFilterSelectorContinue:
        if (FilterRecord* filter = call.GetFilterRecord()) {
          filter->inRect = filter->outRect = filter->maskRect = HostRect16{};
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
  call.ReleaseHostSuites();
  // The host may unload the module once the call has returned.
  CWorkerPool::Common().JoinThreads();
}

}  // namespace velourette
