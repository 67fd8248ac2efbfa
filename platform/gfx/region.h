// A clip region: a union of rectangles in device pixels.
#pragma once

#include <vector>

#include "platform/gfx/geometry.h"

namespace vl::gfx {

class Region {
 public:
  Region() = default;
  explicit Region(const Rect& rect) { Add(rect); }

  // Adds a rectangle to the union; empty rectangles add nothing.
  void Add(const Rect& rect) {
    if (!rect.IsEmpty()) rects_.push_back(rect);
  }
  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<Rect>& Rects() const { return rects_; }
  bool Contains(Point point) const {
    for (const Rect& rect : rects_) {
      if (rect.Contains(point)) return true;
    }
    return false;
  }

 private:
  std::vector<Rect> rects_;
};

}  // namespace vl::gfx
