// The console's event notifiers. 'Idle': at the first idle moment after start-up the console plays its own event
// once, silently, so that the host runs its "Do It" and the module learns its own file; the sixth idle
// notification removes the idle notifier. 'All ': every event the host plays; a recorded run of one of the known
// filters with an output mode gets its new layers or documents (console_outputs.h).
#pragma once

#include <cstdint>

#include "hostapi/action_suites.h"

// "Startup": adds both notifiers, once however often it is called.
void RegisterConsoleNotifiers();
// "Shutdown": removes the notifiers the module still has with the host.
void RemoveConsoleNotifiers();

// The callback of both notifiers. Nothing is thrown out of it.
void ConsoleNotifier(HostCode event, ActionDescriptorRef descriptor, int32_t playOption, void* data);
