/*
 * Installs its own ManualClock and VirtualTimeEventSource on the constructing thread's queue, and
 * on destruction puts back the clock and source that were there before, so virtual loops can nest.
 * RunUntil stops early when Get returns 0 for quit or -1 for a stall.
 */
#include "platform/ui/loop/virtual_time_loop.h"

namespace vl::ui {

VirtualTimeLoop::VirtualTimeLoop(int64_t startMilliseconds, int64_t stallMilliseconds)
    : clock_(vl::os::ManualClock().WallMilliseconds(), startMilliseconds),
      source_(clock_, stallMilliseconds),
      queue_(MessageQueue::Current()),
      previousClock_(queue_.InstalledClock()),
      previousSource_(queue_.GetEventSource()) {
  queue_.SetClock(&clock_);
  queue_.SetEventSource(&source_);
}

VirtualTimeLoop::~VirtualTimeLoop() {
  queue_.SetEventSource(previousSource_);
  queue_.SetClock(previousClock_);
}

bool VirtualTimeLoop::RunUntil(const std::function<bool()>& done) {
  Message message;
  while (!done()) {
    if (queue_.Get(message) <= 0) return false;
    DispatchMessage(message);
  }
  return true;
}

}  // namespace vl::ui
