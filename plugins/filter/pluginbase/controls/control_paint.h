// Where the control tree meets the drawing context: painting and erasing a control's window, the dialog's
// background, the shared fonts of native windows and the colour profiles of monitors.
#pragma once

#include "controls/generic_control.h"
#include "platform/ui/window_paint.h"

class CGenericDialog;
class ControlDraw;

// WM_PAINT of a self-painted control: a drawing context on the window under the DPI transform, the control's
// Paint when it is shown.
void PaintControlWindow(CGenericControl* control, HWND window);
// WM_ERASEBKGND of a self-painted control: its paint rectangle filled with its background colour.
void EraseControlWindow(CGenericControl* control, const vl::ui::PaintTarget& target);
// WM_ERASEBKGND of a dialog that paints its background.
void EraseDialogBackground(CGenericDialog* dialog, const vl::ui::PaintTarget& target);
// The dialog's background: the drawing context's background colour.
COLORREF DialogBackgroundColor(ControlDraw& draw);
// WM_SETFONT with the shared font of a kind (scaled for natively drawn windows).
void SetSharedFont(HWND window, int fontKind, bool scaled);
// The twelve shared fonts: made unless they exist (the scaled ones by the dialog's vertical factor) and set as the
// dialog window's font; and released.
void CreateSharedFontsOnce(HWND dialogWindow, float scaleY);
void ReleaseSharedFonts();
// Loads the colour profile of the monitor remembered for the control.
void LoadControlMonitorProfiles(CGenericControl* control);
