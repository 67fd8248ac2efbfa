// The painting seam until the drawing context is available: windows are validated without drawing.
#include "controls/control_paint.h"

#include "controls/generic_dialog.h"

void PaintControlWindow(CGenericControl*, HWND window) {
  vl::ui::PaintStruct paint;
  vl::ui::BeginPaint(window, paint);
  vl::ui::EndPaint(window, paint);
}

void EraseControlWindow(CGenericControl*, const vl::ui::PaintTarget&) {}
void EraseDialogBackground(CGenericDialog*, const vl::ui::PaintTarget&) {}
COLORREF DialogBackgroundColor(ControlDraw&) { return 0; }
void SetSharedFont(HWND, int, bool) {}
void CreateSharedFontsOnce(HWND) {}
void ReleaseSharedFonts() {}
void LoadControlMonitorProfiles(CGenericControl*) {}
