#include "hostapi/module/scripted_windows.h"

#include "hostapi/module/host_suite_holder.h"
#include "hostapi/window_script_suite.h"
#include "platform/ui/window_script.h"

namespace hostapi {

CScriptedWindows::CScriptedWindows(SPBasicSuite* basic) {
  // Held only while the script is copied: an ordinary host has no such suite.
  HostSuiteHolder holder{kWindowScriptSuite, kWindowScriptSuiteVersion1};
  const auto* suite = static_cast<const WindowScriptSuite*>(TryAcquireHostSuite(holder, basic));
  if (suite == nullptr) return;
  const char* script = nullptr;
  std::optional<std::string> copy;
  if (suite->GetWindowScript(&script) == 0 && script != nullptr) copy = script;
  HostSuiteHolder* const held[] = {&holder};
  ReleaseHostSuites(held, basic);
  if (!copy) return;
  session_.emplace();
  vl::ui::QueueWindowScript(session_->Backend(), *copy, error_);
}

}  // namespace hostapi
