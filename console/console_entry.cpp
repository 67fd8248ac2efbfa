/*
 * Routes each host call of the console module. It first stores the header's basic suite and plugin
 * reference, because every later comparison and suite lookup goes through them, and then
 * dispatches on caller and selector. Interface calls show the about text, register the notifiers,
 * or remove them and give every suite back. An actions "Do It" records the module's file path and
 * runs the console dialog under scripted windows, but only when played with its dialog. Any
 * exception ends the call with 'Parm'.
 */
#include "console/console_entry.h"

#include <string>

#include "console/console_message.h"
#include "console/console_notifier.h"
#include "console/host_actions.h"
#include "console/host_suites.h"
#include "console/quillmoren_console_dlg.h"
#include "controls/process_module.h"
#include "hostapi/automation.h"
#include "hostapi/module/scripted_windows.h"
#include "platform/text/utf.h"

namespace {

constexpr char16_t kAboutText[] =
    u"Quillmoren Plug-in Console v1.8\n\nCopyright (c) Quillmoren.\nAll rights reserved.";

bool Equal(const char* token1, const char* token2) {
  SPBasicSuite* basic = GetHostBasicSuite();
  // A missing basic suite, a missing IsEqual or a null token counts as no match, so a header
  // without a basic suite matches no caller and the call returns 0.
  return basic && basic->IsEqual && token1 && basic->IsEqual(token1, token2);
}

void RunDialog() {
  // Under a host that scripts its windows the dialog runs headless on virtual time with the script's input.
  hostapi::CScriptedWindows scripted(GetHostBasicSuite());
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
  // Only kPlayDialogDisplay opens the dialog; a silent play just records the module's path.
  if (message.actionParameters && message.actionParameters->playInfo == kPlayDialogDisplay) RunDialog();
}

}  // namespace

int32_t RunConsoleEntry(const char* caller, const char* selector, void* message) {
  try {
    // A null message is refused before the header is read.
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
