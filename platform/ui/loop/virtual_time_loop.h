// For tests: runs the calling thread's message loop on virtual time. For its lifetime the thread's queue reads
// a ManualClock and waits through a VirtualTimeEventSource, so timers fire at exact virtual times, instantly.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/os/clock.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/loop/virtual_time_event_source.h"

namespace vl::ui {

class VirtualTimeLoop {
 public:
  explicit VirtualTimeLoop(int64_t startMilliseconds = 0, int64_t stallMilliseconds = 10'000);
  ~VirtualTimeLoop();
  VirtualTimeLoop(const VirtualTimeLoop&) = delete;
  VirtualTimeLoop& operator=(const VirtualTimeLoop&) = delete;

  vl::os::ManualClock& Clock() { return clock_; }
  int64_t Now() const { return clock_.MonotonicMilliseconds(); }
  // Gets and dispatches messages until `done` holds (checked before each message); false when the loop received
  // the quit message or stalled first.
  bool RunUntil(const std::function<bool()>& done);

 private:
  vl::os::ManualClock clock_;
  VirtualTimeEventSource source_;
  MessageQueue& queue_;
  const vl::os::Clock* previousClock_;
  EventSource* previousSource_;
};

}  // namespace vl::ui
