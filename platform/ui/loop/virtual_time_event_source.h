// Virtual time for a thread's message loop: when nothing is ready, the clock jumps straight to the next due timer
// instead of the loop sleeping, so tests run seconds of timers in an instant and see exact tick times.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "platform/os/clock.h"
#include "platform/ui/loop/message_queue.h"

namespace vl::ui {

// Install on the thread's queue (ScopedEventSource) with the same ManualClock as the queue's clock (ScopedClock
// or MessageQueue::SetClock). With no timer due, it waits in real time for another thread to post; after
// `stallMilliseconds` of real time without one it reports a stall, and GetMessage returns -1 rather than hang.
class VirtualTimeEventSource : public EventSource {
 public:
  explicit VirtualTimeEventSource(vl::os::ManualClock& clock, int64_t stallMilliseconds = 10'000)
      : clock_(clock), stallMilliseconds_(stallMilliseconds) {}

  bool Wait(MessageQueue& queue, std::optional<int64_t> deadline) override;
  void Wake() override;

 private:
  vl::os::ManualClock& clock_;
  const int64_t stallMilliseconds_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wakePending_ = false;
};

}  // namespace vl::ui
