// Message numbers, window styles and notification codes of the window layer. The toolkit was designed against a
// message-based window system; these values keep its numbering so that the toolkit's code reads as it was designed
// (a dialog procedure answering WM_INITDIALOG, a control asking for WM_MOUSELEAVE).
#pragma once

#include <cstdint>

#include "platform/ui/geometry.h"
#include "platform/ui/loop/message.h"

namespace vl::ui {

// Messages.
// The messages of the queue core under the names the toolkit uses.
inline constexpr uint32_t WM_NULL = kMsgNull;
inline constexpr uint32_t WM_CREATE = 0x0001;
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_MOVE = 0x0003;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
inline constexpr uint32_t WM_ENABLE = 0x000A;
inline constexpr uint32_t WM_SETTEXT = 0x000C;
inline constexpr uint32_t WM_PAINT = kMsgPaint;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_SHOWWINDOW = 0x0018;
inline constexpr uint32_t WM_SETCURSOR = 0x0020;
inline constexpr uint32_t WM_GETMINMAXINFO = 0x0024;
inline constexpr uint32_t WM_DRAWITEM = 0x002B;
inline constexpr uint32_t WM_MEASUREITEM = 0x002C;
inline constexpr uint32_t WM_SETFONT = 0x0030;
inline constexpr uint32_t WM_NOTIFY = 0x004E;
inline constexpr uint32_t WM_SETICON = 0x0080;
inline constexpr uint32_t WM_NCACTIVATE = 0x0086;
inline constexpr uint32_t WM_GETDLGCODE = 0x0087;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_SYSCHAR = 0x0106;
inline constexpr uint32_t WM_INITDIALOG = 0x0110;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_SIZING = 0x0214;
inline constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
inline constexpr uint32_t WM_MOUSELEAVE = 0x02A3;
inline constexpr uint32_t WM_USER = kMsgUser;

// Window styles.
inline constexpr uint32_t WS_POPUP = 0x80000000u;
inline constexpr uint32_t WS_CHILD = 0x40000000u;
inline constexpr uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr uint32_t WS_DISABLED = 0x08000000u;
inline constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr uint32_t WS_MAXIMIZE = 0x01000000u;
inline constexpr uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000u;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
inline constexpr uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000u;

// Dialog template styles.
inline constexpr uint32_t DS_3DLOOK = 0x0004u;
inline constexpr uint32_t DS_FIXEDSYS = 0x0008u;
inline constexpr uint32_t DS_SETFONT = 0x0040u;
inline constexpr uint32_t DS_MODALFRAME = 0x0080u;
inline constexpr uint32_t DS_CENTER = 0x0800u;

// Control styles of the native classes.
inline constexpr uint32_t BS_OWNERDRAW = 0x000Bu;
inline constexpr uint32_t SS_OWNERDRAW = 0x000Du;
inline constexpr uint32_t ES_CENTER = 0x0001u;
inline constexpr uint32_t ES_RIGHT = 0x0002u;
inline constexpr uint32_t ES_MULTILINE = 0x0004u;
inline constexpr uint32_t ES_WANTRETURN = 0x1000u;

// Class styles.
inline constexpr uint32_t CS_DBLCLKS = 0x0008u;

// WM_ACTIVATE states.
inline constexpr uintptr_t WA_INACTIVE = 0;
inline constexpr uintptr_t WA_ACTIVE = 1;
inline constexpr uintptr_t WA_CLICKACTIVE = 2;

// Mouse-message key flags (wParam of mouse messages).
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
inline constexpr uintptr_t MK_RBUTTON = 0x0002;
inline constexpr uintptr_t MK_SHIFT = 0x0004;
inline constexpr uintptr_t MK_CONTROL = 0x0008;
inline constexpr uintptr_t MK_MBUTTON = 0x0010;

// Wheel: one notch of the wheel.
inline constexpr int WHEEL_DELTA = 120;

// Dialog command ids.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// WM_GETDLGCODE answers.
inline constexpr intptr_t DLGC_WANTARROWS = 0x0001;
inline constexpr intptr_t DLGC_WANTTAB = 0x0002;
inline constexpr intptr_t DLGC_WANTALLKEYS = 0x0004;
inline constexpr intptr_t DLGC_WANTCHARS = 0x0080;

// WM_SIZE kinds and WM_SIZING edges.
inline constexpr uintptr_t SIZE_RESTORED = 0;
inline constexpr uintptr_t SIZE_MINIMIZED = 1;
inline constexpr uintptr_t SIZE_MAXIMIZED = 2;
inline constexpr uintptr_t WMSZ_BOTTOMRIGHT = 8;

// WM_SETICON kinds.
inline constexpr uintptr_t ICON_SMALL = 0;
inline constexpr uintptr_t ICON_BIG = 1;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// WM_GETMINMAXINFO carries a pointer to one: the smallest size the user may give the window by its frame
// (0: no limit). The layer asks when a top-level window is shown.
struct MinMaxInfo {
  int minTrackWidth = 0;
  int minTrackHeight = 0;
};

// WM_DRAWITEM carries a pointer to one: an owner-drawn child window asks its parent to draw it.
struct DrawItemInfo {
  uint32_t controlType = 0;
  uint32_t controlId = 0;
  uint32_t itemId = 0;
  uint32_t itemAction = 0;
  uint32_t itemState = 0;
  WindowHandle item = WindowHandle::None;
  Rect itemRect;
};

// WM_MEASUREITEM carries a pointer to one: an owner-drawn child window asks its parent for an item's height.
struct MeasureItemInfo {
  uint32_t controlType = 0;
  uint32_t controlId = 0;
  uint32_t itemId = 0;
  uint32_t itemWidth = 0;
  uint32_t itemHeight = 0;
};

// Packing of points into message parameters: x in the low 16 bits, y in the high 16 bits, both signed.
inline intptr_t MakePointParam(int x, int y) {
  return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
inline int PointParamX(intptr_t lParam) { return static_cast<int16_t>(lParam & 0xFFFF); }
inline int PointParamY(intptr_t lParam) { return static_cast<int16_t>((lParam >> 16) & 0xFFFF); }
inline uint32_t LowWord(uintptr_t value) { return static_cast<uint32_t>(value & 0xFFFF); }
inline uint32_t HighWord(uintptr_t value) { return static_cast<uint32_t>((value >> 16) & 0xFFFF); }
inline uintptr_t MakeWParam(uint32_t low, uint32_t high) {
  return static_cast<uintptr_t>((low & 0xFFFF) | ((high & 0xFFFF) << 16));
}
// The signed wheel delta in the high word of a WM_MOUSEWHEEL wParam.
inline int WheelDeltaParam(uintptr_t wParam) { return static_cast<int16_t>(HighWord(wParam)); }

}  // namespace vl::ui
