#include "console/console_entry.h"

#include <optional>
#include <string>

#include "console/console_message.h"
#include "console/console_notifier.h"
#include "console/host_actions.h"
#include "console/host_suites.h"
#include "console/quillmoren_console_dlg.h"
#include "controls/process_module.h"
#include "hostapi/automation.h"
#include "hostapi/window_script_suite.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_script.h"

namespace {

constexpr char16_t kAboutText[] =
    u"Quillmoren Plug-in Console v1.8\n\nCopyright (c) Quillmoren.\nAll rights reserved.";

bool Equal(const char* token1, const char* token2) {
  SPBasicSuite* basic = GetHostBasicSuite();
  return basic && basic->IsEqual && token1 && basic->IsEqual(token1, token2);
}

// The input a test host scripts for the windows of this call; none from a host that offers no such suite.
std::optional<std::string> HostWindowScript() {
  SPBasicSuite* basic = GetHostBasicSuite();
  const void* table = nullptr;
  if (!basic || basic->AcquireSuite(kWindowScriptSuite, kWindowScriptSuiteVersion1, &table) != 0 || !table)
    return std::nullopt;
  const char* script = nullptr;
  const int32_t result = static_cast<const WindowScriptSuite*>(table)->GetWindowScript(&script);
  std::optional<std::string> copy;
  if (HostSucceeded(result) && script) copy = script;
  basic->ReleaseSuite(kWindowScriptSuite, kWindowScriptSuiteVersion1);
  return copy;
}

void RunDialog() {
  // Under a scripted host the dialog runs on the headless window system and virtual time, with the script's input.
  std::optional<vl::ui::HeadlessSession> scripted;
  if (const std::optional<std::string> script = HostWindowScript()) {
    scripted.emplace();
    std::string error;
    if (!vl::ui::QueueWindowScript(scripted->Backend(), *script, error)) throw CHostError(kHostBadParameters);
  }
  CHostActions host;
  CQuillmorenConsoleDlg dialog(host);
  dialog.DoModal(nullptr, kConsoleTitle, false);
}

void DoIt(const AutomationDoItMessage& message) {
  SPPlatformFileSpecification file{};
  if (HostSucceeded(PluginsSuite().GetPluginFileSpecification(GetConsolePluginReference(), &file))) {
    // The host names files in the system's own encoding, UTF-8.
    file.path[sizeof(file.path) - 1] = '\0';
    SetModuleFilePath(vl::text::Utf8ToUtf16(file.path));
  }
  if (message.actionParameters && message.actionParameters->playInfo == kPlayOptionDisplay) RunDialog();
}

}  // namespace

int32_t RunConsoleEntry(const char* caller, const char* selector, void* message) {
  try {
    if (!message) return kHostErrorParm;
    const auto& header = *static_cast<const AutomationMessageHeader*>(message);
    SetHostBasicSuite(header.basic);
    SetConsolePluginReference(header.self);
    if (Equal(caller, kCallerInterface)) {
      if (Equal(selector, kSelectorAbout)) ShowConsoleInformation(kAboutText);
      if (Equal(selector, kSelectorStartup)) RegisterConsoleNotifiers();
      if (Equal(selector, kSelectorShutdown)) {
        // Every suite goes back, also when removing a notifier fails.
        struct ReleaseSuites {
          ~ReleaseSuites() { ReleaseHostSuites(); }
        } release;
        RemoveConsoleNotifiers();
      }
    } else if (Equal(caller, kCallerActions) && Equal(selector, kSelectorDoIt)) {
      DoIt(*static_cast<const AutomationDoItMessage*>(message));
    }
    return 0;
  } catch (...) {
    return kHostErrorParm;
  }
}
