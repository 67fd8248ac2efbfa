/*
 * Waits by moving virtual time. A pending wake returns at once, and a deadline moves the
 * ManualClock forward to it and returns at once. With neither, it waits in real time for a wake
 * and returns false after stallMilliseconds_. The clock never moves back for an overdue deadline.
 */
#include "platform/ui/loop/virtual_time_event_source.h"

#include <chrono>

namespace vl::ui {

bool VirtualTimeEventSource::Wait(MessageQueue& queue, std::optional<int64_t> deadline) {
  (void)queue;
  std::unique_lock lock(mutex_);
  if (wakePending_) {
    wakePending_ = false;
    return true;
  }
  if (deadline) {
    const int64_t now = clock_.MonotonicMilliseconds();
    if (*deadline > now) clock_.Advance(*deadline - now);
    return true;
  }
  if (!woken_.wait_for(lock, std::chrono::milliseconds(stallMilliseconds_), [this] { return wakePending_; })) {
    return false;
  }
  wakePending_ = false;
  return true;
}

void VirtualTimeEventSource::Wake() {
  {
    std::lock_guard lock(mutex_);
    wakePending_ = true;
  }
  woken_.notify_one();
}

}  // namespace vl::ui
