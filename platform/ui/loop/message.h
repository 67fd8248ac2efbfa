// What a thread's message loop carries: a message for a window, or for the thread itself when the window is
// none, with a message id and two parameters as the system's window procedures and timer callbacks expect them.
// Message ids follow the numbering those procedures are written against.
#pragma once

#include <cstdint>

namespace vl::ui {

// A window of the window-system layer. None addresses the thread itself (thread messages, thread timers).
enum class WindowHandle : uintptr_t { None = 0 };

struct Message {
  WindowHandle window = WindowHandle::None;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  // Monotonic milliseconds of the queue's clock when the message was posted or generated.
  int64_t time = 0;
  // Input messages carry the pointer position (screen pixels) and the buttons and modifier keys held when the
  // input happened (kInput* bits, with kInputStamped set); handlers read them through GetCursorPos and
  // GetKeyState as of the message they handle. The position is two numbers here: the queue needs no geometry.
  int cursorX = 0;
  int cursorY = 0;
  uint32_t inputState = 0;
};

inline constexpr uint32_t kInputShift = 0x01;
inline constexpr uint32_t kInputControl = 0x02;
inline constexpr uint32_t kInputAlt = 0x04;
inline constexpr uint32_t kInputLeftButton = 0x08;
inline constexpr uint32_t kInputRightButton = 0x10;
inline constexpr uint32_t kInputMiddleButton = 0x20;
inline constexpr uint32_t kInputStamped = 0x80000000u;

inline constexpr uint32_t kMsgNull = 0x0000;
inline constexpr uint32_t kMsgPaint = 0x000F;
// Generated after PostQuitMessage: wParam = the exit code. GetMessage returns 0 for it.
inline constexpr uint32_t kMsgQuit = 0x0012;
// A thread-timer tick: window None, wParam = timer id, lParam = the TimerCallback to run.
inline constexpr uint32_t kMsgTimer = 0x0113;
// A call posted to a thread (MessageQueue::PostCall): window None, wParam = the call's id in its queue.
inline constexpr uint32_t kMsgCall = 0x03F0;
// First id of the messages the system defines for itself.
inline constexpr uint32_t kMsgUser = 0x0400;

// A thread timer's callback, run by DispatchMessage: (WindowHandle::None, kMsgTimer, timer id, tick time in
// milliseconds, truncated to 32 bits).
using TimerCallback = void (*)(WindowHandle window, uint32_t message, uintptr_t timerId, uint32_t time);

}  // namespace vl::ui
