// Input: what the backends report (the pointer moved, a button or key went down, text was typed) becomes mouse,
// keyboard and character messages for the right window, and what a message handler asks about the mouse and
// keys is answered as of the message it is handling.
//
// Mouse messages go to the capturing window, else to the window under the pointer, with the point in that
// window's client coordinates; a press on an inactive top-level window activates it first. A second press of
// the same button on the same window of a class with CS_DBLCLKS, at most 500 ms after the first and within the
// 4-pixel square around it, becomes a double-click message instead (so a double click reads down, up, double
// click, up); the press after a double click starts a new pair. One wheel notch is a delta of 120. Keys go to
// the focus window (else the active window); with Alt held, and for Alt itself, as WM_SYSKEYDOWN/WM_SYSKEYUP.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ui/geometry.h"
#include "platform/ui/loop/message.h"

namespace vl::ui {

inline constexpr int kDoubleClickMilliseconds = 500;
inline constexpr int kDoubleClickSquare = 4;

enum class MouseButton { kLeft, kRight, kMiddle };

// Backends, on the user-interface thread: report input as it happens. Screen points in device pixels.
void InjectMouseMove(Point screenPoint);
void InjectMouseButton(MouseButton button, bool down, Point screenPoint);
// Delta in wheel units: 120 per notch, positive away from the user.
void InjectMouseWheel(int delta, Point screenPoint);
// The pointer left every window of the program.
void InjectMouseExit();
void InjectKey(uint32_t virtualKey, bool down, bool repeat = false);
// Typed text: one WM_CHAR per UTF-16 unit to the focus window.
void InjectText(std::u16string_view text);
// The live pointer position (not as of a message); backends that learn it otherwise report it here.
Point LivePointerPosition();

// As of the message being handled (the last one taken from this thread's queue).
Point GetCursorPos();
// Negative (0x8000 set) while the key or mouse button (VK_LBUTTON ...) is down.
int16_t GetKeyState(uint32_t virtualKey);
int64_t GetMessageTime();

// Called by the message queue for every message it hands out; updates the state above and tells the window
// under the pointer to set its cursor (WM_SETCURSOR) for mouse messages while no window holds the capture.
void OnMessageRetrieved(const Message& message);

}  // namespace vl::ui
