// For tests under a real display: the thread's loop, run until what the test waits for has happened.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/ui/loop/message_queue.h"

namespace vl::ui::testing {

// Dispatches the thread's messages until `done` holds (true) or `limit` has passed (false).
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    Message message;
    while (PeekMessage(message, true)) DispatchMessage(message);
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace vl::ui::testing
