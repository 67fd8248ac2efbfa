// The edit box of the window layer, the window class "EDIT": one line (scrolling sideways to keep the caret in
// view) or several (lines broken at line feeds and wrapped at spaces), a caret and a selection driven by keys and
// the mouse, the clipboard (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+A), and the password style that draws a bullet for every
// character and never copies or cuts. Line breaks are kept as line feeds.
//
// Enter: a single-line box leaves Enter to its dialog; a multi-line box with ES_WANTRETURN inserts a line break;
// a multi-line box without it leaves Enter to its dialog and inserts a line break for Ctrl+Enter. Tab and Escape
// always go to the dialog. Each change of the text (typed, pasted, cut or set) sends WM_COMMAND EN_CHANGE to the
// parent. The focused box's caret blinks, and shows again at once on any key or click.
#pragma once

#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/ui/window.h"

namespace vl::ui {

inline constexpr char16_t kEditClassName[] = u"EDIT";

inline constexpr uint32_t ES_PASSWORD = 0x0020u;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080u;
inline constexpr uint32_t ES_READONLY = 0x0800u;
inline constexpr uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200u;

// wParam, lParam: pointers to the start and end (may be null); returns start | end << 16.
inline constexpr uint32_t EM_GETSEL = 0x00B0;
// wParam start, lParam end; start -1 removes the selection, end -1 is the end of the text.
inline constexpr uint32_t EM_SETSEL = 0x00B1;
// lParam: a terminated text replacing the selection.
inline constexpr uint32_t EM_REPLACESEL = 0x00C2;
inline constexpr uint32_t WM_CUT = 0x0300;
inline constexpr uint32_t WM_COPY = 0x0301;
inline constexpr uint32_t WM_PASTE = 0x0302;
inline constexpr uint32_t WM_CLEAR = 0x0303;
inline constexpr uint32_t EN_CHANGE = 0x0300;

// Half a blink period of the caret: the system's default caret blink time.
inline constexpr uint32_t kCaretBlinkMilliseconds = 530;

// The bullet a password box draws for each character.
inline constexpr char16_t kPasswordBullet = u'\u25CF';

// Colours (0x00BBGGRR) an edit box paints with; set per window, else the defaults below.
struct EditColors {
  vl::gfx::Color background = 0x00FFFFFF;
  vl::gfx::Color text = 0x00000000;
  vl::gfx::Color selection = 0x00D77800;
  vl::gfx::Color selectionText = 0x00FFFFFF;
  vl::gfx::Color disabledBackground = 0x00F0F0F0;
  vl::gfx::Color disabledText = 0x006D6D6D;
  vl::gfx::Color frame = 0x00ABADB3;
};
void SetEditColors(WindowHandle edit, const EditColors& colors);


}  // namespace vl::ui
