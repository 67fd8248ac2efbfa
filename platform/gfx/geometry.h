// Points, rectangles and colours of the drawing layer. Colours are colour references 0x00BBGGRR (red in the low
// byte), the form every caller of the toolkit passes around; anti-aliased drawing takes 0xAARRGGBB values.
#pragma once

#include <cstdint>

namespace vl::gfx {

using Color = std::uint32_t;      // 0x00BBGGRR
using ArgbColor = std::uint32_t;  // 0xAARRGGBB, not premultiplied

constexpr Color MakeRgb(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
constexpr unsigned RedOf(Color color) { return color & 0xFF; }
constexpr unsigned GreenOf(Color color) { return color >> 8 & 0xFF; }
constexpr unsigned BlueOf(Color color) { return color >> 16 & 0xFF; }

// The opaque ARGB value of a colour reference.
constexpr ArgbColor OpaqueArgb(Color color) {
  return 0xFF000000u | RedOf(color) << 16 | GreenOf(color) << 8 | BlueOf(color);
}
constexpr ArgbColor MakeArgb(unsigned alpha, unsigned red, unsigned green, unsigned blue) {
  return (alpha & 0xFF) << 24 | (red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF);
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
  float x = 0;
  float y = 0;
  friend bool operator==(const PointF&, const PointF&) = default;
};

// Left and top included, right and bottom excluded.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point point) const {
    return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
  }
  Rect Intersect(const Rect& other) const {
    Rect result{left > other.left ? left : other.left, top > other.top ? top : other.top,
                right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
    if (result.IsEmpty()) return Rect{};
    return result;
  }
  Rect Offset(int dx, int dy) const { return Rect{left + dx, top + dy, right + dx, bottom + dy}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct RectF {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  friend bool operator==(const RectF&, const RectF&) = default;
};

}  // namespace vl::gfx
