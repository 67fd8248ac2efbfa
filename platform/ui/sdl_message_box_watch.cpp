#include "platform/ui/sdl_message_box_watch.h"

#include <algorithm>
#include <chrono>

#include "platform/os/child_processes.h"
#include "platform/os/termination_signals.h"
#include "platform/os/thread.h"

namespace vl::ui {

SdlMessageBoxWatch::SdlMessageBoxWatch()
    : showingThread_(vl::os::CurrentThreadId()), earlierChildren_(vl::os::ChildrenOfThread(showingThread_)) {
  watcher_ = vl::os::StartThread([this] { Watch(); });
}

SdlMessageBoxWatch::~SdlMessageBoxWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  if (watcher_.joinable()) watcher_.join();
}

void SdlMessageBoxWatch::Watch() {
  std::unique_lock lock(mutex_);
  // A signal handler cannot wake a thread portably; a look every 20 ms is nothing beside a box that waits for a
  // person.
  while (!stopped_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stop_; })) {
    if (!vl::os::TerminationSignalled()) continue;
    // The box's process may not be started yet: looked for again at the next turn until the box has gone.
    for (const pid_t child : vl::os::ChildrenOfThread(showingThread_)) {
      if (std::find(earlierChildren_.begin(), earlierChildren_.end(), child) == earlierChildren_.end())
        vl::os::KillChild(child);
    }
  }
}

}  // namespace vl::ui
