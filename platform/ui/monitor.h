// Displays ("monitors") as the backend reports them, with their work areas (the screen less panels and docks).
// The logical DPI and the displays' colour profiles are the drawing layer's (platform/gfx/display.h); the
// backend reports them there.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/loop/message.h"

namespace vl::ui {

enum class MonitorHandle : uintptr_t { None = 0 };

struct MonitorInfo {
  MonitorHandle handle = MonitorHandle::None;
  Rect bounds;
  Rect workArea;
  bool primary = false;
};

std::vector<MonitorInfo> GetMonitors();
bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo& info);
// The monitor that holds the point, else the nearest one (never None while a monitor exists).
MonitorHandle MonitorFromPoint(Point screenPoint);
// The monitor that holds most of the window, else the nearest; the primary one for no window.
MonitorHandle MonitorFromWindow(WindowHandle window);
MonitorHandle PrimaryMonitor();
// The drawing layer's display id of a monitor (its colour profile is kept there, vl::gfx::GetDisplayProfile).
inline int64_t DisplayIdOf(MonitorHandle monitor) { return static_cast<int64_t>(monitor); }

}  // namespace vl::ui
