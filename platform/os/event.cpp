#include "platform/os/event.h"

#include <chrono>

namespace vl::os {

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (mode_ == ResetMode::Auto)
    changed_.notify_one();
  else
    changed_.notify_all();
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::Wait(int64_t timeoutMilliseconds) {
  std::unique_lock lock(mutex_);
  const auto isSet = [this] { return set_; };
  // A test only: a wait with a time-out of zero would still sleep until the system's timer fires, tens of
  // microseconds for every poll of an unfinished worker.
  if (timeoutMilliseconds == 0 && !set_) return false;
  if (timeoutMilliseconds < 0)
    changed_.wait(lock, isSet);
  else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMilliseconds), isSet))
    return false;
  if (mode_ == ResetMode::Auto) set_ = false;
  return true;
}

}  // namespace vl::os
