// Anti-aliased drawing on a device context: paths of lines, arcs, ellipses and rectangles, pens of any width,
// solid, linear-gradient and path-gradient brushes, and images scaled into a rectangle.
//
// Coordinates are the context's logical coordinates under its world transform, and pen widths scale with it.
// Pixel centres lie on integer coordinates (a one-unit line from (0, 5) to (10, 5) covers row 5 exactly), the
// convention the toolkit's anti-aliased drawing was laid out for. The context's clip applies.
#pragma once

#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"

namespace vl::gfx {

// A sequence of figures. Angles are in degrees, clockwise from the positive x axis (y points down).
class Path {
 public:
  // Adds a line from the figure's current point (if any) to `from`, then to `to`.
  void AddLine(PointF from, PointF to);
  // Adds the arc of the ellipse inscribed in `box`, joined to the figure's current point by a line.
  void AddArc(const RectF& box, float startAngle, float sweepAngle);
  // Closed figures of their own.
  void AddEllipse(const RectF& box);
  void AddRectangle(const RectF& rect);
  // Closes the current figure; the next addition starts a new one.
  void CloseFigure();

  bool IsEmpty() const { return commands_.empty(); }
  // The bounding box of every point and box added.
  RectF Bounds() const;

  struct Command {
    enum Kind { kLine, kArc, kEllipse, kRectangle, kClose } kind;
    float values[6];
  };
  const std::vector<Command>& Commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
};

// The closed rounded-rectangle path of the toolkit: four 90-degree arcs of a diameter x diameter box in the
// corners, starting at the top-left corner. A diameter of 0 or less gives a plain rectangle.
Path RoundedRectPath(const RectF& rect, float diameter);

enum class LinearGradientMode { kHorizontal, kVertical, kForwardDiagonal, kBackwardDiagonal };

struct GradientStop {
  float position = 0;  // 0..1
  ArgbColor color = 0;
};

class Brush {
 public:
  static Brush Solid(ArgbColor color);
  // Colours along the mode's direction across `rect`: from its left, top, top-left or top-right corner (0) to
  // the opposite side or corner (1); the diagonal modes keep the other diagonal at one colour.
  static Brush LinearGradient(const RectF& rect, LinearGradientMode mode, std::vector<GradientStop> stops);
  // Colours from the path's outline (0) to its centre (1), clamped; drawn as a series of shrinking copies of the
  // path, which is how this layer stands in for a true path gradient.
  static Brush PathGradient(const Path& path, std::vector<GradientStop> stops);

  enum class Kind { kSolid, kLinear, kPath };
  Kind GetKind() const { return kind_; }
  ArgbColor SolidColor() const { return color_; }
  const RectF& GradientRect() const { return rect_; }
  LinearGradientMode Mode() const { return mode_; }
  const std::vector<GradientStop>& Stops() const { return stops_; }
  const Path& GradientPath() const { return path_; }
  // The colour at a position of the stops, interpolated channel by channel (not premultiplied).
  ArgbColor ColorAt(float position) const;

 private:
  Kind kind_ = Kind::kSolid;
  ArgbColor color_ = 0;
  RectF rect_;
  LinearGradientMode mode_ = LinearGradientMode::kHorizontal;
  std::vector<GradientStop> stops_;
  Path path_;
};

class Graphics {
 public:
  explicit Graphics(DeviceContext& context) : context_(context) {}

  // Anti-aliasing is on unless switched off.
  void SetAntiAlias(bool on) { antiAlias_ = on; }

  void DrawLine(PointF from, PointF to, ArgbColor color, float width = 1.0f);
  void DrawPath(const Path& path, ArgbColor color, float width = 1.0f);
  void DrawEllipse(const RectF& box, ArgbColor color, float width = 1.0f);
  void FillPath(const Path& path, const Brush& brush);
  void FillEllipse(const RectF& box, const Brush& brush);
  // Fills `rect` less everything inside `holes`.
  void FillRectExcept(const RectF& rect, const Path& holes, const Brush& brush);
  // Draws an image (ARGB32 premultiplied, or RGB24) scaled into a logical rectangle: pixel for pixel when the
  // device size matches the image, bilinear otherwise.
  void DrawImage(const Surface& image, const Rect& dest);

 private:
  DeviceContext& context_;
  bool antiAlias_ = true;
};

}  // namespace vl::gfx
