// Keyboard focus, mouse capture and activation of the windows of the user-interface thread, with the message
// pairs that tell windows about each change: WM_KILLFOCUS / WM_SETFOCUS, WM_CAPTURECHANGED, WM_NCACTIVATE and
// WM_ACTIVATE to the window that loses and to the one that gains.
#pragma once

#include "platform/ui/window.h"

namespace vl::ui {

// Gives a window the keyboard focus, activating its top-level window first when needed. Returns the window that
// had it. None takes the focus away from every window.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();

// Every mouse message goes to the capturing window until ReleaseCapture. Returns the previous capture.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();

// Activates the top-level window of `window` (None deactivates all). Returns the previously active window.
WindowHandle SetActiveWindow(WindowHandle window);
WindowHandle GetActiveWindow();
// Activates the window and asks the backend to raise it above other programs' windows.
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetForegroundWindow();

// Asks for one WM_MOUSELEAVE when the mouse leaves the window (posted at once when it is not over it now).
bool TrackMouseLeave(WindowHandle window);

}  // namespace vl::ui
