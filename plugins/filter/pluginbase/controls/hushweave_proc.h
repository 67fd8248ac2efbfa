// HushweaveProc: the dialog procedure of every dialog window of the system. It binds the window to its
// CGenericDialog through the window's user data, sets up and releases the shared fonts with the main dialog, and
// turns window messages into calls on the dialog and its controls. For a modal dialog most input is routed by
// the dialog's own loop before it gets here; for a modeless dialog this procedure routes the input that reaches
// the dialog window itself.
#pragma once

#include <cstdint>

#include "controls/generic_control.h"

// The dialog-procedure contract: non-zero when the message was handled.
intptr_t HushweaveProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam);
