// An elliptic region of a skin mask, in mask pixels: a centre, a rotation given by its sine and cosine, and the
// radii along the rotated axes. A layer made without one carries the empty ellipse, which limits nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace VLAPIEX {

struct MaskEllipse {
  int32_t centerX = 0;
  int32_t centerY = 0;
  float sine = 0.0f;
  float cosine = 1.0f;
  float radiusX = 0.0f;
  float radiusY = 0.0f;

  // Empty when both radii and both centre coordinates are 0, whatever the angle.
  bool IsEmpty() const { return radiusX == 0.0f && radiusY == 0.0f && centerX == 0 && centerY == 0; }

  // The pixel rectangle [x0, x1) x [y0, y1) that holds the rotated ellipse, limited to width x height.
  void GetBounds(int32_t width, int32_t height, int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) const {
    const float halfWidth = std::sqrt(radiusY * radiusY * sine * sine + radiusX * radiusX * cosine * cosine);
    const float halfHeight = std::sqrt(radiusX * radiusX * sine * sine + radiusY * radiusY * cosine * cosine);
    // Limited in floating point first: a huge or non-finite radius must not reach an integer conversion.
    const auto limit = [](float value, int32_t high) {
      if (!(value > 0.0f)) return 0;
      return value >= static_cast<float>(high) ? high : static_cast<int32_t>(value);
    };
    *x0 = limit(static_cast<float>(centerX) - halfWidth, width);
    *y0 = limit(static_cast<float>(centerY) - halfHeight, height);
    *x1 = limit(static_cast<float>(centerX) + halfWidth, width);
    *y1 = limit(static_cast<float>(centerY) + halfHeight, height);
  }

  // Whether pixel (x, y) lies inside: u^2 / rx^2 + v^2 / ry^2 <= 1 on the rotated axes. A zero radius holds
  // nothing.
  bool Contains(int32_t x, int32_t y) const {
    if (!(radiusX > 0.0f) || !(radiusY > 0.0f)) return false;
    const float dx = static_cast<float>(x - centerX), dy = static_cast<float>(y - centerY);
    const float u = sine * dy + cosine * dx;
    const float v = cosine * dy - sine * dx;
    return u * u / (radiusX * radiusX) + v * v / (radiusY * radiusY) <= 1.0f;
  }
};

}  // namespace VLAPIEX
