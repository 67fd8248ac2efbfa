// The filter's part in the host's action system: reading the descriptor a played event hands the filter (a
// recorded run, a script, or the console's replay) into the session's parameters, with whether the filter window
// is to be shown; and writing the parameters of a run with the window back for the host to record. The keys:
// 'pdRw' carries the whole preset document (one byte per text unit), 'cnRn' marks a replay by the console, 'pdOu'
// and 'pdNo' the output option and the new layer's opacity, and every parameter code of the terminology its value.
#pragma once

#include <cstdint>
#include <string>

#include "hostapi/host_types.h"

class CApplication;

namespace velourette {

class CPluginCall;

// What a played descriptor held beyond the values it set.
struct PlayedParameters {
  // It set the output option ('pdOu', as a key or in its document).
  bool outputPlayed = false;
  // Its preset document is cut short or no preset document at all: nothing of it was read.
  bool damagedDocument = false;
  // The preset documents its data carries, one after the other (the first is read; the console makes an output
  // of each when the output option asks for new layers or documents).
  int32_t documentCount = 0;
  // What is wrong with its output option ('pdOu') when it is not one of the three (empty when nothing is): where
  // the result goes is never guessed.
  std::string outputFault;
};

// Reads the played descriptor of the call's filter record into the application's session; *display becomes
// whether the host wants the window, *played (when given) what else the descriptor held. 0 when everything read,
// else the first error of the key loop (or -1715 without a place for the flag, -30100 for a damaged document).
// Raises CHostError when the action descriptor suite cannot be had.
int16_t ReadScriptParameters(CApplication& application, CPluginCall& call, bool* display,
                             PlayedParameters* played = nullptr);
// Writes 'pdOu', 'pdRw' and 'pdNo' into a new descriptor left in the call's filter record for the host to record;
// 0 on success (nothing written when the host takes no descriptor). Raises CHostError like the reading.
int16_t WriteScriptParameters(CApplication& application, CPluginCall& call);
// The parameter index of an enumerated script value of the enumeration type.
int32_t ScriptEnumToIndex(HostCode value, HostCode type);

}  // namespace velourette
