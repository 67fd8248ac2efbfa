// Input from the backends to messages, and the input state as of the message being handled.
#include "platform/ui/input.h"

#include <array>
#include <cstdlib>

#include "platform/ui/tooltip.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"

namespace vl::ui {
namespace {

// The input as it is now, kept on the user-interface thread.
struct LiveState {
  // Screen position of the pointer as last reported by a backend.
  Point pointer;
  // Held state of left, right and middle, indexed by MouseButton.
  std::array<bool, 3> buttons{};
  // Held state per virtual-key code, indexed by the code's low byte.
  std::array<bool, 256> keys{};
  // Window last found under the pointer; a change is reported through detail::PointerOver.
  WindowHandle over = WindowHandle::None;
  // The press that a second press may turn into a double click.
  bool pressPending = false;
  WindowHandle pressWindow = WindowHandle::None;
  MouseButton pressButton = MouseButton::kLeft;
  // Queue-clock time of that press, compared against kDoubleClickMilliseconds.
  int64_t pressTime = 0;
  Point pressPoint;
};

// One state object, created on first use and shared; unlike the per-message state below, it is not
// per thread.
LiveState& Live() {
  static LiveState state;
  return state;
}

// The input state as of the last message this thread took from its queue.
struct MessageState {
  Point cursor;
  // kInput* bits of the last stamped message; unstamped messages leave the previous value in
  // place.
  uint32_t input = 0;
  int64_t time = 0;
  // Keys as seen by the key messages retrieved so far, for keys that GetKeyState does not take
  // from the input bits.
  std::array<bool, 256> keys{};
};

// thread_local: each thread answers GetCursorPos and GetKeyState from the messages it retrieved
// itself.
thread_local MessageState current;

uint32_t LiveInputBits() {
  const LiveState& live = Live();
  // kInputStamped is always set so OnMessageRetrieved takes these bits over; for example, Shift
  // and the left button held give kInputStamped | kInputShift | kInputLeftButton.
  uint32_t bits = kInputStamped;
  if (live.keys[VK_SHIFT]) bits |= kInputShift;
  if (live.keys[VK_CONTROL]) bits |= kInputControl;
  if (live.keys[VK_MENU]) bits |= kInputAlt;
  if (live.buttons[0]) bits |= kInputLeftButton;
  if (live.buttons[1]) bits |= kInputRightButton;
  if (live.buttons[2]) bits |= kInputMiddleButton;
  return bits;
}

// The MK_* flags carried in the wParam of mouse messages; Alt has no flag here.
uintptr_t MouseKeyFlags() {
  const LiveState& live = Live();
  uintptr_t flags = 0;
  if (live.buttons[0]) flags |= MK_LBUTTON;
  if (live.buttons[1]) flags |= MK_RBUTTON;
  if (live.buttons[2]) flags |= MK_MBUTTON;
  if (live.keys[VK_SHIFT]) flags |= MK_SHIFT;
  if (live.keys[VK_CONTROL]) flags |= MK_CONTROL;
  return flags;
}

void PostInput(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Input for a window with no queue is dropped silently.
  std::shared_ptr<MessageQueue> queue = detail::Registry::Get().QueueOf(target);
  if (!queue) return;
  Message posted;
  posted.window = target;
  posted.message = message;
  posted.wParam = wParam;
  posted.lParam = lParam;
  // The pointer position and the held buttons and keys are stamped when the message is posted, so
  // a handler that runs later still sees the moment of this input.
  posted.cursorX = Live().pointer.x;
  posted.cursorY = Live().pointer.y;
  posted.inputState = LiveInputBits();
  queue->Post(posted);
}

void TrackPointer(Point screenPoint) {
  LiveState& live = Live();
  live.pointer = screenPoint;
  // The change is reported only when the window under the pointer differs, so moves within one
  // window do not repeat it.
  const WindowHandle under = WindowFromPoint(screenPoint);
  if (under != live.over) {
    live.over = under;
    detail::PointerOver(under);
  }
}

WindowHandle MouseTarget() {
  const WindowHandle capture = GetCapture();
  return IsNone(capture) ? Live().over : capture;
}

WindowHandle KeyTarget() {
  const WindowHandle focus = GetFocus();
  if (IsWindow(focus)) return focus;
  const WindowHandle active = GetActiveWindow();
  return IsWindow(active) ? active : WindowHandle::None;
}

intptr_t ClientPointParam(WindowHandle window, Point screenPoint) {
  const Point client = ScreenToClient(window, screenPoint);
  return MakePointParam(client.x, client.y);
}

// Relies on the up and double-click ids following each down id by 1 and 2; an unknown button falls
// back to left-down.
uint32_t ButtonMessage(MouseButton button, int kind) {  // kind 0 down, 1 up, 2 double click
  switch (button) {
    case MouseButton::kLeft: return WM_LBUTTONDOWN + kind;
    case MouseButton::kRight: return WM_RBUTTONDOWN + kind;
    case MouseButton::kMiddle: return WM_MBUTTONDOWN + kind;
  }
  return WM_LBUTTONDOWN;
}

}  // namespace

void InjectMouseMove(Point screenPoint) {
  TrackPointer(screenPoint);
  const WindowHandle target = MouseTarget();
  if (IsNone(target)) return;
  PostInput(target, WM_MOUSEMOVE, MouseKeyFlags(), ClientPointParam(target, screenPoint));
}

void InjectMouseButton(MouseButton button, bool down, Point screenPoint) {
  TrackPointer(screenPoint);
  LiveState& live = Live();
  // Updated before the target is looked up, so the posted flags already show the new state: a down
  // carries its own button, an up does not.
  live.buttons[static_cast<size_t>(button)] = down;
  const WindowHandle target = MouseTarget();
  if (IsNone(target)) {
    // With no target, a press cannot pair with a later one, so the pending press is dropped.
    if (down) live.pressPending = false;
    return;
  }
  uint32_t message = ButtonMessage(button, down ? 0 : 1);
  if (down) {
    // Activation happens only while no window holds the capture; disabled or WS_EX_NOACTIVATE
    // windows are clicked without becoming active.
    if (IsNone(GetCapture())) {
      const WindowHandle top = GetTopLevel(target);
      if (top != GetActiveWindow() && IsWindowEnabled(top) && !(GetWindowExStyle(top) & WS_EX_NOACTIVATE)) {
        SetActiveWindow(top);
      }
    }
    const int64_t now = MessageQueue::Current().Now();
    // With kDoubleClickSquare 4, each axis may differ by at most 2 pixels: (50,50) then (52,48)
    // pairs, (53,50) does not. Exactly 500 ms apart still pairs; 501 ms does not.
    constexpr int kHalfSquare = kDoubleClickSquare / 2;
    const bool pairs = live.pressPending && live.pressWindow == target && live.pressButton == button &&
                       now - live.pressTime <= kDoubleClickMilliseconds &&
                       std::abs(screenPoint.x - live.pressPoint.x) <= kHalfSquare &&
                       std::abs(screenPoint.y - live.pressPoint.y) <= kHalfSquare &&
                       (GetClassStyle(target) & CS_DBLCLKS) != 0;
    // A pair uses up the pending press, so a third quick press starts a new pair instead of giving
    // another double click.
    if (pairs) {
      message = ButtonMessage(button, 2);
      live.pressPending = false;
    } else {
      live.pressPending = true;
      live.pressWindow = target;
      live.pressButton = button;
      live.pressTime = now;
      live.pressPoint = screenPoint;
    }
  }
  PostInput(target, message, MouseKeyFlags(), ClientPointParam(target, screenPoint));
}

void InjectMouseWheel(int delta, Point screenPoint) {
  TrackPointer(screenPoint);
  WindowHandle target = MouseTarget();
  // The wheel falls back to the keyboard target when no window is under the pointer or capturing.
  if (IsNone(target)) target = KeyTarget();
  if (IsNone(target)) return;
  // The delta is cast to 16 bits beside the key flags, so -240 is stored as 0xFF10 and must be
  // read back as signed. lParam keeps screen coordinates, unlike the client points of button
  // messages.
  PostInput(target, WM_MOUSEWHEEL, MakeWParam(static_cast<uint32_t>(MouseKeyFlags()), static_cast<uint16_t>(delta)),
            MakePointParam(screenPoint.x, screenPoint.y));
}

void InjectMouseExit() {
  LiveState& live = Live();
  // Nothing to report if no window was under the pointer.
  if (IsNone(live.over)) return;
  live.over = WindowHandle::None;
  detail::PointerOver(WindowHandle::None);
}

void InjectKey(uint32_t virtualKey, bool down, bool repeat) {
  LiveState& live = Live();
  const uint32_t key = virtualKey & 0xFF;
  // Read before the update, so a press of a key that is already down is marked as a repeat.
  const bool wasDown = live.keys[key];
  live.keys[key] = down;
  const WindowHandle target = KeyTarget();
  if (IsNone(target)) return;
  // Alt counts for its own press and release too, so Alt itself goes out as a system key even
  // though its release has already cleared the table entry.
  const bool alt = live.keys[VK_MENU] || key == VK_MENU;
  const bool system = alt || key == VK_F1 + 9;  // F10 opens the menu bar: a system key
  const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  // lParam bits: repeat count 1 in the low bits, bit 29 with Alt, bit 30 when the key was already
  // down (always set for releases), bit 31 for releases. For example, releasing A without Alt
  // gives 1 | 1<<30 | 1<<31.
  intptr_t lParam = 1;
  if (alt) lParam |= intptr_t{1} << 29;
  if (!down || repeat || wasDown) lParam |= intptr_t{1} << 30;
  if (!down) lParam |= intptr_t{1} << 31;
  PostInput(target, message, key, lParam);
}

void InjectText(std::u16string_view text) {
  const WindowHandle target = KeyTarget();
  if (IsNone(target)) return;
  // Text typed with Alt held goes out as WM_SYSCHAR; each UTF-16 unit is posted on its own, so a
  // surrogate pair arrives as two messages.
  const uint32_t message = Live().keys[VK_MENU] ? WM_SYSCHAR : WM_CHAR;
  for (char16_t unit : text) PostInput(target, message, unit, 1);
}

Point LivePointerPosition() { return Live().pointer; }

Point GetCursorPos() { return current.cursor; }

// Mouse buttons and the three modifiers come from the stamped input bits, other keys from the key
// table; both are taken as of the retrieved message.
int16_t GetKeyState(uint32_t virtualKey) {
  bool down;
  switch (virtualKey) {
    case VK_LBUTTON: down = current.input & kInputLeftButton; break;
    case VK_RBUTTON: down = current.input & kInputRightButton; break;
    case VK_MBUTTON: down = current.input & kInputMiddleButton; break;
    case VK_SHIFT: down = current.input & kInputShift; break;
    case VK_CONTROL: down = current.input & kInputControl; break;
    case VK_MENU: down = current.input & kInputAlt; break;
    default: down = current.keys[virtualKey & 0xFF]; break;
  }
  // Only the high bit is reported; there is no toggle state.
  return down ? static_cast<int16_t>(0x8000) : int16_t{0};
}

int64_t GetMessageTime() { return current.time; }

void OnMessageRetrieved(const Message& message) {
  // The time is taken from every message, but the cursor and input bits only from stamped ones, so
  // a timer or paint message keeps the last input's state.
  current.time = message.time;
  if (message.inputState & kInputStamped) {
    current.cursor = Point{message.cursorX, message.cursorY};
    current.input = message.inputState;
  }
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: current.keys[message.wParam & 0xFF] = true; break;
    case WM_KEYUP:
    case WM_SYSKEYUP: current.keys[message.wParam & 0xFF] = false; break;
    default: break;
  }
  const bool setsCursor = message.message == WM_MOUSEMOVE || message.message == WM_LBUTTONDOWN ||
                          message.message == WM_RBUTTONDOWN || message.message == WM_MBUTTONDOWN;
  // The window is told to set its cursor only for moves and presses, without capture and while the
  // window still exists; the mouse message id is packed with the client-area hit code.
  if (setsCursor && IsNone(GetCapture()) && IsWindow(message.window)) {
    constexpr uint32_t kHitClient = 1;
    SendMessage(message.window, WM_SETCURSOR, static_cast<uintptr_t>(message.window),
                static_cast<intptr_t>(MakeWParam(kHitClient, message.message)));
  }
  detail::ObserveTooltipInput(message);
}

namespace detail {

// Called for a window that goes away: a pending press on it can no longer pair, and the pointer is
// no longer over it.
void ForgetWindowInInputState(WindowHandle window) {
  LiveState& live = Live();
  if (live.pressWindow == window) live.pressPending = false;
  if (live.over == window) live.over = WindowHandle::None;
}

}  // namespace detail
}  // namespace vl::ui
