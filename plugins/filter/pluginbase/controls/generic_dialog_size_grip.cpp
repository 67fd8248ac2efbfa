// The size grip of a resizable dialog: the 18-pixel zone at the window's bottom right corner shows the sizing
// cursor, and a drag from it resizes the window, following what the window accepts.
#include "controls/generic_dialog.h"

#include "platform/ui/cursor.h"
#include "platform/ui/input.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_messages.h"
#include "platform/ui/window_paint.h"

namespace {

constexpr int kSizeGripZone = 18;

}  // namespace

bool CGenericDialog::InSizeGripZone(POINT screenPoint) {
  RECT window;
  if (!vl::ui::GetWindowRect(dialogWindow_, window)) return false;
  return screenPoint.x > window.right - kSizeGripZone && screenPoint.y > window.bottom - kSizeGripZone &&
         screenPoint.x <= window.right && screenPoint.y <= window.bottom;
}

bool CGenericDialog::TrackSizeGrip(const vl::ui::Message&) {
  const POINT cursor = vl::ui::GetCursorPos();
  const vl::ui::CursorHandle sizing = vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kSizeNWSE);
  if (sizing_) {
    RECT window;
    vl::ui::GetWindowRect(dialogWindow_, window);
    RECT asked = window;
    asked.right += cursor.x - sizingCursor_.x;
    asked.bottom += cursor.y - sizingCursor_.y;
    vl::ui::SendMessage(dialogWindow_, vl::ui::WM_SIZING, vl::ui::WMSZ_BOTTOMRIGHT, reinterpret_cast<intptr_t>(&asked));
    SetRect(asked);
    const HWND parent = vl::ui::GetParent(dialogWindow_);
    if (vl::ui::IsWindow(parent)) {
      vl::ui::UpdateWindow(parent);
      for (HWND owned : vl::ui::GetOwnedWindows(parent)) vl::ui::UpdateWindow(owned);
    }
    RECT obtained;
    vl::ui::GetWindowRect(dialogWindow_, obtained);
    // The window may refuse part of the size: the cursor is taken as if it had moved only as far.
    sizingCursor_.x = cursor.x - (asked.right - obtained.right);
    sizingCursor_.y = cursor.y - (asked.bottom - obtained.bottom);
    vl::ui::SetCursor(sizing);
    return true;
  }
  if (resizable_ && InSizeGripZone(cursor) && !vl::ui::IsZoomed(dialogWindow_)) {
    vl::ui::SetCursor(sizing);
    return true;
  }
  return false;
}

bool CGenericDialog::BeginSizeGrip(POINT cursor) {
  if (!resizable_ || !InSizeGripZone(cursor) || vl::ui::IsZoomed(dialogWindow_)) return false;
  sizing_ = true;
  sizingCursor_ = cursor;
  vl::ui::SetCapture(dialogWindow_);
  vl::ui::SetCursor(vl::ui::LoadSystemCursor(vl::ui::SystemCursor::kSizeNWSE));
  return true;
}

bool CGenericDialog::EndSizeGrip() {
  if (!sizing_) return false;
  sizing_ = false;
  vl::ui::ReleaseCapture();
  return true;
}
