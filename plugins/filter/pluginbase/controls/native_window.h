// Native child windows of controls: the window classes the toolkit's controls use, the subclass procedure every
// control window runs through (painting, hot tracking, focus), the keyboard-state helpers and the cursors of the
// toolkit's cursor resources. Creating and destroying a control's window are CGenericControl::CreateNativeWindow
// and CGenericControl::DestroyNativeWindow.
#pragma once

#include <cstdint>

#include "controls/generic_control.h"
#include "platform/ui/cursor.h"

// The records of the owner-drawn classes: buttons and labels draw into a BUTTON window, groups into a STATIC one.
inline constexpr NativeClass kOwnerDrawButtonClass{u"BUTTON", vl::ui::BS_OWNERDRAW, 0};
inline constexpr NativeClass kOwnerDrawStaticClass{u"STATIC", vl::ui::SS_OWNERDRAW, 0};

intptr_t ControlSubclassProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// True while the key is down, as of the message being handled.
bool IsShiftDown();
bool IsCtrlDown();
bool IsAltDown();
bool IsKeyDown(uint32_t virtualKey);
// True while the left mouse button is held (a drag).
bool IsLeftButtonDown();

// The cursor of one of the toolkit's cursor resources (ids 128 to 141).
vl::ui::CursorHandle LoadResourceCursor(int id);
// The window icon of an icon resource (101, the program's); null without one.
vl::ui::IconHandle LoadResourceIcon(int id);

// The point of a screen position in a control's window client coordinates, divided by the DPI factors; in the
// dialog's client coordinates for a control without a window.
POINT ControlPointFromScreen(CGenericControl* control, POINT screenPoint);
