// The filter's part in the host's action system: reading the descriptor a played event hands the filter (a
// recorded run, a script, or the console's replay) into the session's parameters, with whether the filter window
// is to be shown; and writing the parameters of a run with the window back for the host to record. The keys:
// 'pdRw' carries the whole preset document (one byte per text unit), 'cnRn' marks a replay by the console, 'pdOu'
// and 'pdNo' the output option and the new layer's opacity, and every parameter code of the terminology its value.
#pragma once

#include <cstdint>

#include "hostapi/host_types.h"

class CApplication;

namespace velourette {

// Reads the played descriptor of the current filter record into the application's session; *display becomes
// whether the host wants the window, *outputPlayed (when given) whether the descriptor set the output option
// ('pdOu', as a key or in its document). 0 when everything read, else the first error of the key loop (or -1715
// without a place for the flag). Raises CHostError when the action descriptor suite cannot be had.
int16_t ReadScriptParameters(CApplication& application, bool* display, bool* outputPlayed = nullptr);
// Writes 'pdOu', 'pdRw' and 'pdNo' into a new descriptor left in the filter record for the host to record; 0 on
// success (nothing written when the host takes no descriptor). Raises CHostError like the reading.
int16_t WriteScriptParameters(CApplication& application);
// The parameter index of an enumerated script value of the enumeration type.
int32_t ScriptEnumToIndex(HostCode value, HostCode type);

}  // namespace velourette
