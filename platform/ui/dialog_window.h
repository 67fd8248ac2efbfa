// Dialog windows: a top-level window of the dialog class made from an in-memory template, whose dialog
// procedure receives WM_INITDIALOG during the creation call; the dialog-message handling of Tab, Enter and
// Escape; and ending a dialog with a result.
//
// The template format is our own, little-endian:
//   offset 0  u32 style          4  u32 extended style   8  u16 item count
//          10 i16 x   12 i16 y   14 i16 width   16 i16 height   (pixels; DS_CENTER centres the window)
//          18 u16 menu (0)       20 u16 class (0 = the dialog class)
//          22 u16 title length in UTF-16 units (0 = no title)   24..35 reserved (0)
//   then the title's units, then the items, each starting on a 4-byte boundary:
//          u32 style, u32 extended style, i16 x, y, width, height, u16 id, u16 class-name length,
//          u16 text length, u16 reserved, the class name's units, the text's units.
// A 36-byte header with no title and no items is a complete template.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/window.h"

namespace vl::ui {

inline constexpr char16_t kDialogClassName[] = u"#32770";
inline constexpr size_t kDialogTemplateHeaderSize = 36;

struct DialogItemTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  uint16_t id = 0;
  std::u16string className;
  std::u16string text;
};

struct DialogTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  std::u16string title;
  std::vector<DialogItemTemplate> items;
};

std::vector<uint8_t> BuildDialogTemplate(const DialogTemplate& dialog);
// Nothing for a truncated or malformed template, a menu or a class other than the dialog class.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes);

using DialogProc = WindowProc;

// Creates the dialog and its items, sends WM_INITDIALOG (wParam = the first visible, enabled WS_TABSTOP item,
// lParam = `initParam`; a non-zero answer gives that item the focus) and shows the window when the template has
// WS_VISIBLE. None when the template is invalid or a window cannot be made (LastError tells why).
WindowHandle CreateDialogIndirectParam(std::span<const uint8_t> dialogTemplate, WindowHandle owner,
                                       DialogProc proc, intptr_t initParam);

// The dialog words of a dialog window. A dialog procedure answers a message through the message result when
// the answer is not its return value.
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 1;
inline constexpr int DWLP_USER = 2;
intptr_t GetDialogWord(WindowHandle dialog, int index);
intptr_t SetDialogWord(WindowHandle dialog, int index, intptr_t value);

// Marks the dialog ended with a result and hides it; whoever runs its loop destroys it.
bool EndDialog(WindowHandle dialog, intptr_t result);
bool IsDialogEnded(WindowHandle dialog, intptr_t* result = nullptr);

// Handles a message for the dialog or one of its children: Tab moves the focus among WS_TABSTOP items, Enter
// sends WM_COMMAND IDOK and Escape WM_COMMAND IDCANCEL to the dialog (unless the focus window asks for the keys
// through WM_GETDLGCODE); every other message of the dialog is dispatched. False for messages of other windows.
bool IsDialogMessage(WindowHandle dialog, const Message& message);

}  // namespace vl::ui
