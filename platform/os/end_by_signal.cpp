/*
 * Removes unfinished temporary files, then ends the process through the signal's default action.
 */
#include "platform/os/end_by_signal.h"

#include <signal.h>
#include <unistd.h>

#include "platform/os/temporary_files.h"

namespace vl::os {

void EndBySignal(int signal) {
  vl::os::RemoveTemporaryFilesNow();
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  // Inside its own handler the signal is blocked, so raise would be held back without this
  // unblock.
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace vl::os
