// Painting: each top-level window has an off-screen surface that it and its children paint into; invalid areas
// turn into WM_PAINT messages when the thread's queue has nothing posted; the backend shows the surface. A paint
// target names the surface, where the painted window's client area lies in it and what may be drawn.
#pragma once

#include <string>

#include "platform/gfx/surface.h"
#include "platform/ui/window.h"

namespace vl::ui {

// What a device context of this layer is: the top-level window's surface, the origin of the painted window's
// client area in it, and the surface pixels that may be changed. WM_ERASEBKGND carries a pointer to one in
// wParam.
struct PaintTarget {
  vl::gfx::Surface* surface = nullptr;
  Point origin;
  Rect clip;
  WindowHandle window = WindowHandle::None;
};

struct PaintStruct {
  Rect paint;          // client coordinates of the area to paint
  bool erase = false;  // the background still needs erasing (WM_ERASEBKGND did not erase it)
  PaintTarget target;
};

// Adds a client rectangle (null: the whole client area) to the window's update area. The parts of visible
// children and of overlapping siblings above it that the rectangle covers are invalidated too, because a paint
// draws over them.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
bool ValidateRect(WindowHandle window, const Rect* rect);
bool GetUpdateRect(WindowHandle window, Rect& rect);
// Sends WM_PAINT at once when the window has an update area.
bool UpdateWindow(WindowHandle window);

inline constexpr uint32_t RDW_INVALIDATE = 0x0001;
inline constexpr uint32_t RDW_ERASE = 0x0004;
inline constexpr uint32_t RDW_VALIDATE = 0x0008;
inline constexpr uint32_t RDW_ALLCHILDREN = 0x0080;
inline constexpr uint32_t RDW_UPDATENOW = 0x0100;
bool RedrawWindow(WindowHandle window, const Rect* rect, uint32_t flags);

// Starts painting the update area: sends WM_ERASEBKGND when an erase is pending, validates the window and
// returns the target clipped to what was invalid and visible. Null for no window.
PaintTarget* BeginPaint(WindowHandle window, PaintStruct& paint);
void EndPaint(WindowHandle window, const PaintStruct& paint);
// A target for drawing outside WM_PAINT, clipped to the visible client area; ReleaseDC shows what was drawn.
PaintTarget GetDC(WindowHandle window);
void ReleaseDC(WindowHandle window, const PaintTarget& target);

// A copy of what the window shows now (its area of its top-level window's surface, children included).
vl::gfx::Surface CaptureWindow(WindowHandle window);
// Writes CaptureWindow as a PNG file; false on failure.
bool SaveWindowPng(WindowHandle window, const std::string& path);

// Hands every top-level window's newly painted area to the backend. Backends call it before they wait.
void PresentPaintedWindows();

}  // namespace vl::ui
