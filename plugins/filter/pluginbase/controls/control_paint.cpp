// Where the control tree meets the drawing context: paint and erase handlers build a WinControlDC on the window's
// part of its top-level surface, limited to what the paint may change, under the DPI transform.
#include "controls/control_paint.h"

#include "controls/generic_dialog.h"
#include "controls/monitor_profiles.h"
#include "controls/shared_fonts.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/device_context.h"
#include "platform/ui/window_messages.h"

namespace {

// Runs `draw` with a drawing context for `control` on a paint target.
template <typename Draw>
void DrawOnTarget(CGenericControl* control, const vl::ui::PaintTarget& target, Draw&& draw) {
  if (!target.surface) return;
  vl::gfx::DeviceContext context(target.surface, vl::gfx::Point{target.origin.x, target.origin.y},
                                 vl::gfx::Rect{target.clip.left, target.clip.top, target.clip.right,
                                               target.clip.bottom});
  WinControlDC dc(control);
  dc.SetTarget(&context);
  dc.SetDpiTransform();
  draw(dc);
}

}  // namespace

void PaintControlWindow(CGenericControl* control, HWND window) {
  vl::ui::PaintStruct paint;
  if (vl::ui::PaintTarget* target = vl::ui::BeginPaint(window, paint)) {
    DrawOnTarget(control, *target, [control](WinControlDC& dc) {
      if (control->IsShown()) control->Paint(dc);
    });
  }
  vl::ui::EndPaint(window, paint);
}

void EraseControlWindow(CGenericControl* control, const vl::ui::PaintTarget& target) {
  DrawOnTarget(control, target, [control](WinControlDC& dc) {
    dc.FillRectColor(control->GetPaintRect(), control->GetBackgroundColor(dc));
  });
}

void EraseDialogBackground(CGenericDialog* dialog, const vl::ui::PaintTarget& target) {
  DrawOnTarget(dialog, target, [dialog](WinControlDC& dc) {
    dc.FillRectColor(dialog->GetPaintRect(), dialog->GetBackgroundColor(dc));
  });
}

// The dark theme's background entry is black: a dialog's body in it is the grey the filter window's panel stands
// on, as in the light theme a dialog is its light grey.
COLORREF DialogBackgroundColor(ControlDraw& draw) {
  return draw.GetTheme() == 0 ? draw.PaletteColor7() : draw.BackgroundColor();
}

void SetSharedFont(HWND window, int fontKind, bool scaled) {
  vl::ui::SendMessage(window, vl::ui::WM_SETFONT, reinterpret_cast<uintptr_t>(SelectSharedFont(fontKind, scaled)),
                      0);
}

void CreateSharedFontsOnce(HWND dialogWindow, float scaleY) {
  if (SharedFontsExist()) return;
  CreateSharedFonts(scaleY);
  vl::ui::SendMessage(dialogWindow, vl::ui::WM_SETFONT, reinterpret_cast<uintptr_t>(GetSharedFont(0)), 0);
}

void ReleaseSharedFonts() { DeleteSharedFonts(); }

void LoadControlMonitorProfiles(CGenericControl* control) { LoadMonitorProfiles(control); }
