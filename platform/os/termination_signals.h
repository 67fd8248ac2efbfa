// SIGINT and SIGTERM as this process receives them, for code that waits where the handler already in place cannot
// act: SDL turns them into a quit event, which nobody reads while SDL itself waits for a message box.
#pragma once

namespace vl::os {

// Puts a handler on SIGINT and SIGTERM that notes the signal and passes it on to the handler it found. Stopping
// puts that handler back, unless another one has taken the signal over since (ours then stays, passing signals on).
void StartWatchingTerminationSignals();
void StopWatchingTerminationSignals();

// A signal came since the watch started or since the last ForgetTerminationSignal.
bool TerminationSignalled();
void ForgetTerminationSignal();

}  // namespace vl::os
