// Ending vl-host from a signal handler: as the signal's default handling does, after removing what a save of ours
// began to write.
#pragma once

namespace vl::host {

// Never returns: a handler that a module's window system chained over ours and that puts itself back afterwards
// would otherwise hear the signal again for ever. Safe in a signal handler.
[[noreturn]] void EndBySignal(int signal);

}  // namespace vl::host
