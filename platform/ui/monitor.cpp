// Monitors and the logical DPI, from the backend.
#include "platform/ui/monitor.h"

#include <limits>

#include "platform/ui/backend.h"
#include "platform/ui/window.h"

namespace vl::ui {
namespace {

// Gives 0 inside the rect; right and bottom are exclusive, so for right 1920 a point at x 1925 is
// 1925 - 1920 + 1 = 6 away. The 64-bit sums keep squares of far points from overflowing.
int64_t DistanceSquared(const Rect& rect, Point point) {
  const int64_t dx = point.x < rect.left ? rect.left - point.x : (point.x >= rect.right ? point.x - rect.right + 1 : 0);
  const int64_t dy = point.y < rect.top ? rect.top - point.y : (point.y >= rect.bottom ? point.y - rect.bottom + 1 : 0);
  return dx * dx + dy * dy;
}

}  // namespace

std::vector<MonitorInfo> GetMonitors() { return CurrentBackend().Monitors(); }

bool GetMonitorInfo(MonitorHandle monitor, MonitorInfo& info) {
  for (const MonitorInfo& candidate : GetMonitors()) {
    if (candidate.handle == monitor) {
      info = candidate;
      return true;
    }
  }
  return false;
}

MonitorHandle MonitorFromPoint(Point screenPoint) {
  MonitorHandle nearest = MonitorHandle::None;
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const MonitorInfo& monitor : GetMonitors()) {
    const int64_t distance = DistanceSquared(monitor.bounds, screenPoint);
    // The strict comparison keeps the earlier monitor on a tie; the result is None only when the
    // backend reports no monitor.
    if (distance < best) {
      best = distance;
      nearest = monitor.handle;
    }
  }
  return nearest;
}

MonitorHandle MonitorFromWindow(WindowHandle window) {
  Rect rect;
  // No rectangle means no such window, so the primary monitor answers.
  if (!GetWindowRect(window, rect)) return PrimaryMonitor();
  MonitorHandle largest = MonitorHandle::None;
  int64_t largestArea = 0;
  for (const MonitorInfo& monitor : GetMonitors()) {
    const Rect overlap = monitor.bounds.Intersect(rect);
    const int64_t area = static_cast<int64_t>(overlap.Width()) * overlap.Height();
    // A window that overlaps no monitor leaves largest at None and falls through to its centre's
    // nearest monitor.
    if (area > largestArea) {
      largestArea = area;
      largest = monitor.handle;
    }
  }
  if (largest != MonitorHandle::None) return largest;
  return MonitorFromPoint(Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
}

MonitorHandle PrimaryMonitor() {
  const std::vector<MonitorInfo> monitors = GetMonitors();
  for (const MonitorInfo& monitor : monitors) {
    if (monitor.primary) return monitor.handle;
  }
  // No monitor is flagged primary: the first one reported stands in; None with no monitors at all.
  return monitors.empty() ? MonitorHandle::None : monitors.front().handle;
}

}  // namespace vl::ui
