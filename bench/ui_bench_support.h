// For the user-interface benchmarks on the headless backend: every waiting message dispatched, paints included, as
// the message loop does when nothing else is waiting.
#pragma once

#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window_messages.h"

namespace vl::bench {

// The number of paint messages among them.
inline int PaintAll() {
  int paints = 0;
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) {
    if (message.message == vl::ui::WM_PAINT) ++paints;
    vl::ui::DispatchMessage(message);
  }
  return paints;
}

}  // namespace vl::bench
