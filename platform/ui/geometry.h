// Points and rectangles of the window layer, in device pixels: the drawing layer's, so that paint targets and
// window geometry meet without conversion. Rectangles exclude their right and bottom edges.
#pragma once

#include <algorithm>

#include "platform/gfx/geometry.h"

namespace vl::ui {

using Point = vl::gfx::Point;
using Rect = vl::gfx::Rect;

// The smallest rectangle holding both; an empty rectangle adds nothing.
inline Rect UnionRect(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

}  // namespace vl::ui
