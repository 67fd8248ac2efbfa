// Ending the process from a signal handler, or after a signal was taken as a request to stop: as the signal's default
// handling does, after removing what a save of ours began to write.
#pragma once

namespace vl::os {

// Never returns: a handler that a module's window system chained over ours and that puts itself back afterwards
// would otherwise hear the signal again for ever. Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal);

}  // namespace vl::os
