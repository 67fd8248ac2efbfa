// Conversions between logical units (96-DPI pixels) and device pixels by the DPI factors of the window at hand:
// both ways the value is scaled, 0.5 is added and the result truncated toward zero, in single precision.
#pragma once

#include "controls/dpi_scale.h"
#include "platform/gfx/geometry.h"

inline int LogicalToDevice(int value, float scale) { return static_cast<int>(static_cast<float>(value) * scale + 0.5f); }
inline int DeviceToLogical(int value, float scale) {
  return static_cast<int>(static_cast<float>(value) / scale + 0.5f);
}

inline vl::gfx::Rect RectToDevice(const vl::gfx::Rect& rect, const DpiScale& scale) {
  return vl::gfx::Rect{LogicalToDevice(rect.left, scale.x), LogicalToDevice(rect.top, scale.y),
                       LogicalToDevice(rect.right, scale.x), LogicalToDevice(rect.bottom, scale.y)};
}
inline vl::gfx::Rect RectToLogical(const vl::gfx::Rect& rect, const DpiScale& scale) {
  return vl::gfx::Rect{DeviceToLogical(rect.left, scale.x), DeviceToLogical(rect.top, scale.y),
                       DeviceToLogical(rect.right, scale.x), DeviceToLogical(rect.bottom, scale.y)};
}
inline vl::gfx::Point PointToDevice(vl::gfx::Point point, const DpiScale& scale) {
  return vl::gfx::Point{LogicalToDevice(point.x, scale.x), LogicalToDevice(point.y, scale.y)};
}
inline vl::gfx::Point PointToLogical(vl::gfx::Point point, const DpiScale& scale) {
  return vl::gfx::Point{DeviceToLogical(point.x, scale.x), DeviceToLogical(point.y, scale.y)};
}
