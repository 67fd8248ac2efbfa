// Focus, capture and activation. One user-interface thread holds the program's windows, so the three states are
// kept once for the process and changed only on that thread.
#include "platform/ui/window_focus.h"

#include "platform/ui/backend.h"
#include "platform/ui/input.h"
#include "platform/ui/window_internal.h"

namespace vl::ui {
namespace {

// The process's focus, capture and active window, plus leaveTracked: the one window waiting for
// WM_MOUSELEAVE, set by TrackMouseLeave and cleared once the message is posted.
struct FocusState {
  WindowHandle focus = WindowHandle::None;
  WindowHandle capture = WindowHandle::None;
  WindowHandle active = WindowHandle::None;
  WindowHandle leaveTracked = WindowHandle::None;
};

// A function-local static, so the state is built on first use and shared by every function here.
FocusState& State() {
  static FocusState state;
  return state;
}

// False whenever ancestor is None, so a None focus or capture is never found inside a window.
bool Within(WindowHandle ancestor, WindowHandle window) {
  return !IsNone(ancestor) && (window == ancestor || IsChild(ancestor, window));
}

// Changes the focus without touching activation.
WindowHandle MoveFocus(WindowHandle window) {
  // The new focus is stored before WM_KILLFOCUS goes out, so the losing window's handler already
  // sees it through GetFocus.
  FocusState& state = State();
  const WindowHandle previous = state.focus;
  if (previous == window) return previous;
  state.focus = window;
  if (IsWindow(previous)) SendMessage(previous, WM_KILLFOCUS, static_cast<uintptr_t>(window), 0);
  // If the WM_KILLFOCUS handler moved the focus elsewhere, the superseded target gets no
  // WM_SETFOCUS.
  if (state.focus == window && IsWindow(window)) {
    SendMessage(window, WM_SETFOCUS, static_cast<uintptr_t>(previous), 0);
  }
  return previous;
}

WindowHandle Activate(WindowHandle top, bool raise) {
  // The focus inside the deactivated window is saved in its record's savedFocus before it hears
  // WM_NCACTIVATE and WM_ACTIVATE(WA_INACTIVE) with the new window in lParam.
  FocusState& state = State();
  const WindowHandle previous = state.active;
  if (previous == top) return previous;
  state.active = top;
  if (IsWindow(previous)) {
    if (detail::WindowRecord* record = detail::Find(previous)) {
      if (Within(previous, state.focus)) record->savedFocus = state.focus;
    }
    SendMessage(previous, WM_NCACTIVATE, 0, 0);
    SendMessage(previous, WM_ACTIVATE, MakeWParam(WA_INACTIVE, 0), static_cast<intptr_t>(top));
  }
  // Deactivating to no window also clears the focus.
  if (IsNone(top)) {
    if (!IsNone(state.focus)) MoveFocus(WindowHandle::None);
    return previous;
  }
  // A deactivation handler may have activated another window or destroyed top; activation then
  // stops here.
  if (state.active != top || !IsWindow(top)) return previous;
  if (raise) CurrentBackend().RaiseTopLevel(top);
  // Give the focus back to the control that had it when the window was last deactivated.
  if (!Within(top, state.focus)) {
    detail::WindowRecord* record = detail::Find(top);
    // The saved control is used only while it still lies below top and is visible.
    if (record && Within(top, record->savedFocus) && IsWindowVisible(record->savedFocus)) {
      MoveFocus(record->savedFocus);
    }
  }
  // Sent after the focus is restored, so the activation handlers already see it.
  SendMessage(top, WM_NCACTIVATE, 1, 0);
  SendMessage(top, WM_ACTIVATE, MakeWParam(WA_ACTIVE, 0), static_cast<intptr_t>(previous));
  return previous;
}

}  // namespace

WindowHandle SetFocus(WindowHandle window) {
  // A dead handle fails with None. A live one first activates and raises its top-level window,
  // which may restore a saved focus, before the focus moves to it. None clears the focus and
  // leaves activation as it is.
  if (!IsNone(window) && !IsWindow(window)) return WindowHandle::None;
  if (!IsNone(window)) {
    const WindowHandle top = GetTopLevel(window);
    if (State().active != top) Activate(top, true);
  }
  return MoveFocus(window);
}

WindowHandle GetFocus() { return State().focus; }

WindowHandle SetCapture(WindowHandle window) {
  FocusState& state = State();
  const WindowHandle previous = state.capture;
  // An invalid window leaves the capture unchanged. Capturing the same window again sends no
  // WM_CAPTURECHANGED but still tells the backend.
  if (!IsWindow(window)) return previous;
  state.capture = window;
  if (previous != window && IsWindow(previous)) {
    SendMessage(previous, WM_CAPTURECHANGED, 0, static_cast<intptr_t>(window));
  }
  CurrentBackend().SetMouseCaptured(true);
  return previous;
}

bool ReleaseCapture() {
  FocusState& state = State();
  const WindowHandle previous = state.capture;
  if (IsNone(previous)) return true;
  // The capture is cleared before WM_CAPTURECHANGED goes out, so its handler sees GetCapture
  // return None. Succeeds even when nothing was captured.
  state.capture = WindowHandle::None;
  CurrentBackend().SetMouseCaptured(false);
  if (IsWindow(previous)) SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
  return true;
}

WindowHandle GetCapture() {
  const WindowHandle capture = State().capture;
  // A captured window that has since died reads as None.
  return IsWindow(capture) ? capture : WindowHandle::None;
}

WindowHandle SetActiveWindow(WindowHandle window) {
  const WindowHandle top = IsNone(window) ? WindowHandle::None : GetTopLevel(window);
  // A live handle without a top-level window fails; None deactivates.
  if (!IsNone(window) && IsNone(top)) return WindowHandle::None;
  return Activate(top, true);
}

WindowHandle GetActiveWindow() { return State().active; }

bool SetForegroundWindow(WindowHandle window) {
  if (!IsWindow(window)) return false;
  const WindowHandle top = GetTopLevel(window);
  // Activate does not raise here; the raise that follows happens even when the window was already
  // active.
  Activate(top, false);
  CurrentBackend().RaiseTopLevel(top);
  return true;
}

WindowHandle GetForegroundWindow() { return State().active; }

bool TrackMouseLeave(WindowHandle window) {
  if (!IsWindow(window)) return false;
  FocusState& state = State();
  const WindowHandle under = WindowFromPoint(LivePointerPosition());
  // When the pointer is already elsewhere, the leave is posted at once. Otherwise the window is
  // remembered, replacing any earlier one.
  if (under != window) {
    state.leaveTracked = WindowHandle::None;
    PostMessage(window, WM_MOUSELEAVE, 0, 0);
    return true;
  }
  state.leaveTracked = window;
  return true;
}

namespace detail {

// The window is going away: hand its states on before it receives WM_DESTROY.
void ForgetWindowInFocusState(WindowHandle window) {
  // Within the dying window, the capture is released and the focus falls to its top-level window,
  // or to None when the window is itself top-level. Activation passes to its owner only when that
  // owner is visible and enabled.
  FocusState& state = State();
  if (Within(window, state.capture)) ReleaseCapture();
  if (Within(window, state.focus)) {
    const WindowHandle top = GetTopLevel(window);
    MoveFocus(top == window ? WindowHandle::None : top);
  }
  if (state.active == window) {
    WindowRecord* record = Find(window);
    const WindowHandle owner = record ? record->owner : WindowHandle::None;
    Activate(IsWindowVisible(owner) && IsWindowEnabled(owner) ? owner : WindowHandle::None, true);
  }
  if (Within(window, state.leaveTracked)) state.leaveTracked = WindowHandle::None;
}

// The window under the pointer changed: the tracked window gets its WM_MOUSELEAVE.
void PointerOver(WindowHandle window) {
  FocusState& state = State();
  if (IsNone(state.leaveTracked) || state.leaveTracked == window) return;
  const WindowHandle left = state.leaveTracked;
  // Cleared before posting, so each tracking call yields one WM_MOUSELEAVE.
  state.leaveTracked = WindowHandle::None;
  PostMessage(left, WM_MOUSELEAVE, 0, 0);
}

// Passes raise=false, so the backend is never asked to raise the window it reported.
void ActivateFromBackend(WindowHandle window) { Activate(window, false); }

}  // namespace detail
}  // namespace vl::ui
