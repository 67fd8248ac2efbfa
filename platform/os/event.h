// A kernel-style event: one thread sets it, another waits for it with a time-out. Worker threads signal their end
// through events that both sides hold by shared pointer, so a signal may outlive whoever waits for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vl::os {

class Event {
 public:
  enum class ResetMode { Auto, Manual };

  explicit Event(ResetMode mode = ResetMode::Auto, bool initiallySet = false) : mode_(mode), set_(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Sets the event and wakes the waiters (one successful wait per Set for an auto-reset event).
  void Set();
  void Reset();
  // Waits at most timeoutMilliseconds of real time (negative: without limit; 0: only tests the state). True when
  // the event was set; the successful wait clears an auto-reset event.
  bool Wait(int64_t timeoutMilliseconds);

 private:
  const ResetMode mode_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_;
};

}  // namespace vl::os
