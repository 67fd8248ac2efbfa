#include "console/console_notifier.h"

#include <array>
#include <cstring>
#include <string>

#include "console/console_filters.h"
#include "console/console_message.h"
#include "console/console_outputs.h"
#include "console/host_actions.h"
#include "console/host_suites.h"
#include "controls/base/text_tables.h"

namespace {

int32_t idleCount = 0;
// True while the 'All ' notifier is registered.
bool notifiersRegistered = false;
// True while the 'Idle' notifier is registered: it removes itself at the sixth idle notification, and "Shutdown"
// removes it when that has not come, so that the host never calls into a module it unloaded.
bool idleRegistered = false;
// The sixth idle notification removes the idle notifier.
constexpr int32_t kLastIdle = 5;

void OnIdle() {
  if (idleCount == 0) {
    // Counted first: a failing play is not retried at every idle moment.
    idleCount = 1;
    CHostActions().PlayFilterEvent(kConsoleEventId, {}, false);
  } else if (idleCount == kLastIdle) {
    if (HostSucceeded(ControlSuite().RemoveNotify(GetConsolePluginReference(), kEventIdle))) idleRegistered = false;
    idleCount = kLastIdle + 1;
  } else {
    ++idleCount;
  }
}

void OnEvent(HostCode event, ActionDescriptorRef descriptor) {
  // Events without a descriptor carry no output mode.
  if (!descriptor) return;
  std::array<char, 255> stringId{};
  if (!HostSucceeded(ControlSuite().TypeIDToStringID(event, stringId.data(), stringId.size()))) return;
  RecordedFilterRun run;
  run.eventId.assign(stringId.data(), strnlen(stringId.data(), stringId.size()));
  if (!IsRecordingFilterEvent(run.eventId)) return;
  const ActionDescriptorSuite& descriptors = DescriptorSuite();
  if (!HostSucceeded(descriptors.GetInteger(descriptor, kKeyOutputMode, &run.outputMode)) || run.outputMode == 0)
    return;
  if (!CHostActions::ReadPresetData(descriptor, run.presetData)) {
    ShowConsoleInformation(T8[Text8::kErrorReadingFilteringData]);
    return;
  }
  int32_t opacity = 0;
  if (HostSucceeded(descriptors.GetInteger(descriptor, kKeyLayerOpacity, &opacity))) run.layerOpacity = opacity;
  CHostActions host;
  MakeConsoleOutputs(run, host);
}

}  // namespace

void RegisterConsoleNotifiers() {
  if (notifiersRegistered) return;
  const ActionControlSuite& control = ControlSuite();
  if (!HostSucceeded(control.AddNotify(GetConsolePluginReference(), kEventIdle, ConsoleNotifier, nullptr))) return;
  idleRegistered = true;
  if (HostSucceeded(control.AddNotify(GetConsolePluginReference(), kEventAll, ConsoleNotifier, nullptr)))
    notifiersRegistered = true;
}

void RemoveConsoleNotifiers() {
  if (!notifiersRegistered && !idleRegistered) return;
  const ActionControlSuite& control = ControlSuite();
  if (notifiersRegistered && HostSucceeded(control.RemoveNotify(GetConsolePluginReference(), kEventAll)))
    notifiersRegistered = false;
  if (idleRegistered && HostSucceeded(control.RemoveNotify(GetConsolePluginReference(), kEventIdle)))
    idleRegistered = false;
}

void ConsoleNotifier(HostCode event, ActionDescriptorRef descriptor, int32_t /*playOption*/, void* /*data*/) {
  // The host's callback: a failure here must end the notification, never travel into the host.
  try {
    if (event == kEventIdle) {
      OnIdle();
    } else {
      OnEvent(event, descriptor);
    }
  } catch (...) {
  }
}
