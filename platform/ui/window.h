// Windows of the window-system layer: top-level and child windows (any depth) with a class, an id, styles, a
// text, user data and a chain of window procedures, created and used on the thread whose message queue serves
// them. The toolkit sees windows only through these functions; the backend (headless or SDL) shows the top-level
// ones. Positions are device pixels: a child's rectangle is relative to its parent's client area, a top-level
// window's is on the screen. A window has no frame of its own: its window and client rectangles have the same size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/loop/message.h"
#include "platform/ui/window_messages.h"

namespace vl::ui {

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

inline bool IsNone(WindowHandle window) { return window == WindowHandle::None; }

struct WindowClass {
  std::u16string name;
  WindowProc proc = nullptr;
  uint32_t style = 0;  // CS_ bits
};

// Registers a class by name; false when the name is taken or the class has no procedure. The layer registers
// "BUTTON", "STATIC", "EDIT", "COMBOBOX" and the dialog class itself.
bool RegisterWindowClass(const WindowClass& windowClass);
uint32_t GetClassStyle(WindowHandle window);
// Changes the style of the window's class, for every window of that class.
void SetClassStyle(WindowHandle window, uint32_t style);
std::u16string GetClassName(WindowHandle window);

// What WM_CREATE carries in lParam.
struct CreateStruct {
  void* createParam = nullptr;
  intptr_t id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  Rect rect;
  WindowHandle parent = WindowHandle::None;
};

// Creates a window of a registered class. With WS_CHILD, `parent` is the parent window and `id` the child id;
// otherwise `parent` (or its top-level window) becomes the owner. Sends WM_CREATE (-1 refuses the window), then
// WM_SIZE and WM_MOVE, and shows the window when WS_VISIBLE is given. None on failure (see LastError).
WindowHandle CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view text,
                            uint32_t style, int x, int y, int width, int height, WindowHandle parent, intptr_t id,
                            void* createParam);
// Destroys the window, the windows it owns and its children: WM_DESTROY to the window, then to its children.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);

// Calls the window's procedure on the calling thread, which must be the window's thread; 0 for no window.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Any thread: queues the message on the window's thread. False for no window.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
intptr_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam);
// The default handling every procedure falls back to.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Subclassing: installs a new procedure and returns the one it replaces, which the new one calls on.
WindowProc SetWindowProc(WindowHandle window, WindowProc proc);
WindowProc GetWindowProc(WindowHandle window);
// Keys are a no-op to translate: text arrives as WM_CHAR from the backend's text input. Kept so that loops read
// as they were designed.
bool TranslateMessage(const Message& message);

// Properties. Setters return the previous value.
intptr_t GetWindowUserData(WindowHandle window);
intptr_t SetWindowUserData(WindowHandle window, intptr_t value);
intptr_t GetWindowId(WindowHandle window);
uint32_t GetWindowStyle(WindowHandle window);
uint32_t SetWindowStyle(WindowHandle window, uint32_t style);
uint32_t GetWindowExStyle(WindowHandle window);
std::u16string GetWindowText(WindowHandle window);
// Sends WM_SETTEXT; the default procedure stores the text (and a top-level window shows it as its title).
bool SetWindowText(WindowHandle window, std::u16string_view text);

// Tree. GetParent answers the parent of a child window and the owner of a top-level window.
WindowHandle GetParent(WindowHandle window);
WindowHandle GetTopLevel(WindowHandle window);
// Whether `window` lies below `ancestor` (a child, grandchild, ...).
bool IsChild(WindowHandle ancestor, WindowHandle window);
// Children from the top of the z-order down.
std::vector<WindowHandle> GetChildren(WindowHandle window);
// The top-level windows that `owner` owns.
std::vector<WindowHandle> GetOwnedWindows(WindowHandle owner);
// Top-level windows of the calling thread, front first.
std::vector<WindowHandle> GetTopLevelWindows();
// The desktop or the process asked the program to end (a signal, a session's log-out): every captioned top-level
// window of the thread is asked to close as its close box would ask it, the front one first, so that a modal window
// ends before the window it came from.
void CloseTopLevelWindows();
// The child with that id, or None.
WindowHandle GetDlgItem(WindowHandle parent, intptr_t id);

// Geometry.
bool GetWindowRect(WindowHandle window, Rect& screenRect);
bool GetClientRect(WindowHandle window, Rect& clientRect);
Point ClientToScreen(WindowHandle window, Point point);
Point ScreenToClient(WindowHandle window, Point point);

// SetWindowPos flags and z-order places.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;
inline constexpr WindowHandle HWND_TOP = WindowHandle{0};
inline constexpr WindowHandle HWND_BOTTOM = WindowHandle{1};
inline constexpr WindowHandle HWND_TOPMOST = WindowHandle{static_cast<uintptr_t>(-1)};
inline constexpr WindowHandle HWND_NOTOPMOST = WindowHandle{static_cast<uintptr_t>(-2)};

// Moves, sizes and restacks a window; sends WM_MOVE and WM_SIZE for what changed and repaints what it uncovers.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags);
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
// SW_HIDE, SW_SHOW, SW_SHOWNORMAL, SW_SHOWNOACTIVATE, SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_MINIMIZE, SW_RESTORE
// (a minimised window keeps its place with an empty client area). Returns whether the window
// was visible before.
bool ShowWindow(WindowHandle window, int command);
// The window and all its ancestors have WS_VISIBLE.
bool IsWindowVisible(WindowHandle window);
// Returns whether the window was disabled before; sends WM_ENABLE on a change.
bool EnableWindow(WindowHandle window, bool enable);
bool IsWindowEnabled(WindowHandle window);
bool IsZoomed(WindowHandle window);
bool IsIconic(WindowHandle window);
// The screen rectangle the window has when neither maximised nor minimised (its current one when it is neither).
bool GetRestoredWindowRect(WindowHandle window, Rect& screenRect);
// The deepest visible window at a screen point, passing over disabled child windows (their parent takes the
// point), disabled or hidden top-level windows and WS_EX_TRANSPARENT windows (tooltips); None when nothing is
// there.
WindowHandle WindowFromPoint(Point screenPoint);
inline constexpr uint32_t WS_EX_TRANSPARENT = 0x00000020u;

// Errors of the last failed call on this thread, with a text for the user.
int LastError();
std::u16string ErrorText(int error);
inline constexpr int kErrorNone = 0;
inline constexpr int kErrorInvalidWindow = 1400;
inline constexpr int kErrorClassNotFound = 1407;
inline constexpr int kErrorInvalidTemplate = 1812;
inline constexpr int kErrorWindowRefused = 1413;
inline constexpr int kErrorBackend = 1816;

}  // namespace vl::ui
