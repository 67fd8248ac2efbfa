// The console module's entry, as the host calls it: "SP Interface" with "About", "Startup" and "Shutdown", and
// "PS Photoshop" with "Do It" when the console's event is played. "Do It" learns the module's own file and, when
// played with its dialog, runs the console dialog. Every error below it ends the call with 'Parm'.
#pragma once

#include <cstdint>

int32_t RunConsoleEntry(const char* caller, const char* selector, void* message);
