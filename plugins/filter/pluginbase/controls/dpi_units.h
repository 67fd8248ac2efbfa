// Conversions between logical units (96-DPI pixels) and device pixels by the DPI factors: both ways the value is
// scaled, 0.5 is added and the result truncated toward zero, in single precision.
#pragma once

#include "controls/dpi_scale.h"
#include "platform/gfx/geometry.h"

inline int LogicalToDevice(int value, float scale) { return static_cast<int>(static_cast<float>(value) * scale + 0.5f); }
inline int DeviceToLogical(int value, float scale) { return static_cast<int>(static_cast<float>(value) / scale + 0.5f); }
inline int LogicalToDeviceX(int value) { return LogicalToDevice(value, DpiScaleX); }
inline int LogicalToDeviceY(int value) { return LogicalToDevice(value, DpiScaleY); }
inline int DeviceToLogicalX(int value) { return DeviceToLogical(value, DpiScaleX); }
inline int DeviceToLogicalY(int value) { return DeviceToLogical(value, DpiScaleY); }

inline vl::gfx::Rect RectToDevice(const vl::gfx::Rect& rect) {
  return vl::gfx::Rect{LogicalToDeviceX(rect.left), LogicalToDeviceY(rect.top), LogicalToDeviceX(rect.right),
                       LogicalToDeviceY(rect.bottom)};
}
inline vl::gfx::Rect RectToLogical(const vl::gfx::Rect& rect) {
  return vl::gfx::Rect{DeviceToLogicalX(rect.left), DeviceToLogicalY(rect.top), DeviceToLogicalX(rect.right),
                       DeviceToLogicalY(rect.bottom)};
}
inline vl::gfx::Point PointToLogical(vl::gfx::Point point) {
  return vl::gfx::Point{DeviceToLogicalX(point.x), DeviceToLogicalY(point.y)};
}
