// Test helpers of the window layer: a window class that records what it receives, and a message loop that runs
// until the thread is told to quit or the headless script stalls.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window.h"

namespace vl::ui::testing {

struct Received {
  WindowHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// Every message a window of the class u"Recorder" (double clicks on) or u"PlainRecorder" (off) receives, in
// order; the procedure then calls DefWindowProc.
std::vector<Received>& Log();
void RegisterRecorderClasses();
// The messages of the log with these ids, for one window (None: any window).
std::vector<uint32_t> Messages(const std::vector<uint32_t>& wanted, WindowHandle window = WindowHandle::None);

// Runs GetMessage / DispatchMessage until GetMessage returns 0 (quit) or -1 (stall); returns that value.
int RunMessageLoop();

inline std::vector<Received>& Log() {
  static std::vector<Received> log;
  return log;
}

inline intptr_t RecorderProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Log().push_back(Received{window, message, wParam, lParam});
  return DefWindowProc(window, message, wParam, lParam);
}

inline void RegisterRecorderClasses() {
  RegisterWindowClass(WindowClass{u"Recorder", &RecorderProc, CS_DBLCLKS});
  RegisterWindowClass(WindowClass{u"PlainRecorder", &RecorderProc, 0});
}

inline std::vector<uint32_t> Messages(const std::vector<uint32_t>& wanted, WindowHandle window) {
  std::vector<uint32_t> found;
  for (const Received& entry : Log()) {
    if (!IsNone(window) && entry.window != window) continue;
    for (uint32_t id : wanted) {
      if (entry.message == id) found.push_back(id);
    }
  }
  return found;
}

inline int RunMessageLoop() {
  Message message;
  for (;;) {
    const int result = GetMessage(message);
    if (result <= 0) return result;
    DispatchMessage(message);
  }
}

}  // namespace vl::ui::testing
