// The processes a thread of this process started, as the system lists them.
#pragma once

#include <sys/types.h>

#include <vector>

namespace vl::os {

// The calling thread's id, as the system numbers threads.
pid_t CurrentThreadId();

// The children that thread `thread` of this process started and nobody has waited for yet (running or ended).
std::vector<pid_t> ChildrenOfThread(pid_t thread);

// Ends `child` at once (SIGKILL) while it is still a child of this process; a number that has been given to
// another process since it was listed is left alone. False when nothing was sent.
bool KillChild(pid_t child);

}  // namespace vl::os
