// Anti-aliased paths and brushes over cairo. The half-pixel shift to pixel-centre coordinates and the emulated
// path gradient are the two places where this differs from plain cairo use.
#include "platform/gfx/graphics.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vl::gfx {

namespace {

// Path angles are degrees; cairo takes radians.
constexpr double kDegrees = M_PI / 180.0;

// Maps one byte of an ARGB value to 0..1: shift 24 is alpha, 16 red, 8 green and 0 blue.
double Channel(ArgbColor color, int shift) { return (color >> shift & 0xFF) / 255.0; }

void SetSourceArgb(cairo_t* cr, ArgbColor color) {
  // ArgbColor is not premultiplied, which is what cairo_set_source_rgba takes, so channels pass
  // straight through.
  cairo_set_source_rgba(cr, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
}

void EllipsePath(cairo_t* cr, double left, double top, double width, double height) {
  // A zero or negative box adds nothing, since the scale below would be degenerate.
  if (width <= 0 || height <= 0) return;
  // A new sub-path keeps the ellipse from being joined by a line to the previous figure's current
  // point.
  cairo_new_sub_path(cr);
  cairo_save(cr);
  cairo_translate(cr, left + width / 2, top + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  // The restore undoes only the unit-circle scale. The arc already added keeps its shape, and the
  // line width used by a later stroke is not distorted.
  cairo_restore(cr);
  cairo_close_path(cr);
}

// Translates recorded commands into cairo path calls, in order. Lines and arcs join the current
// point with a straight segment, which cairo's line_to and arc do on their own. With no current
// point, the first line_to acts as a move. Ellipses, rectangles and close start fresh sub-paths.
void EmitPath(cairo_t* cr, const Path& path) {
  for (const Path::Command& command : path.Commands()) {
    const float* v = command.values;
    switch (command.kind) {
      case Path::Command::kLine:
        cairo_line_to(cr, v[0], v[1]);
        cairo_line_to(cr, v[2], v[3]);
        break;
      case Path::Command::kArc: {
        double width = v[2] - v[0];
        double height = v[3] - v[1];
        if (width <= 0 || height <= 0) break;
        cairo_save(cr);
        cairo_translate(cr, v[0] + width / 2, v[1] + height / 2);
        cairo_scale(cr, width / 2, height / 2);
        // cairo's positive angle turns from +x toward +y, which is clockwise with y down, matching
        // Path.
        double start = v[4] * kDegrees;
        double end = (v[4] + v[5]) * kDegrees;
        // A negative sweep needs cairo_arc_negative, because cairo_arc with end below start would
        // add a full turn. For example, a start of 90 and a sweep of -90 runs from 90 to 0
        // degrees.
        if (v[5] >= 0) cairo_arc(cr, 0, 0, 1, start, end);
        else cairo_arc_negative(cr, 0, 0, 1, start, end);
        cairo_restore(cr);
        break;
      }
      case Path::Command::kEllipse:
        EllipsePath(cr, v[0], v[1], v[2] - v[0], v[3] - v[1]);
        break;
      case Path::Command::kRectangle:
        cairo_new_sub_path(cr);
        cairo_rectangle(cr, v[0], v[1], v[2] - v[0], v[3] - v[1]);
        cairo_close_path(cr);
        break;
      case Path::Command::kClose:
        cairo_close_path(cr);
        // The next line or arc then begins a new figure instead of continuing from the closed one.
        cairo_new_sub_path(cr);
        break;
    }
  }
}

// The context's matrix for anti-aliased drawing: device origin, then the shift that puts pixel centres on
// integer coordinates, then the world transform.
cairo_t* BeginShifted(cairo_t* cr, const DeviceContext& context, bool antiAlias) {
  // Translating before the scale keeps the shift at half a device pixel under any world scale. At
  // scale 2, logical y 4 lands on device 8.5, the centre of row 8.
  cairo_translate(cr, 0.5, 0.5);
  cairo_scale(cr, context.WorldScaleX(), context.WorldScaleY());
  // Anti-aliasing is switched off when SetAntiAlias(false) was called.
  cairo_set_antialias(cr, antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  // Butt caps end a stroke exactly at its end points, so an end pixel is only half covered.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  return cr;
}

cairo_pattern_t* LinearPattern(const Brush& brush) {
  const RectF& r = brush.GradientRect();
  double width = r.Width();
  double height = r.Height();
  // Horizontal runs from the top-left to the top-right corner and is left as is. Vertical moves
  // the end to the bottom-left corner.
  double x0 = r.left, y0 = r.top, x1 = r.right, y1 = r.top;
  switch (brush.Mode()) {
    case LinearGradientMode::kHorizontal:
      break;
    case LinearGradientMode::kVertical:
      x1 = r.left;
      y1 = r.bottom;
      break;
    case LinearGradientMode::kForwardDiagonal:
    case LinearGradientMode::kBackwardDiagonal: {
      // The gradient runs corner to corner with the other diagonal as an isoline: its direction is (h, w)
      // (or (-h, w)) scaled so that the far corner lands at 1.
      double denominator = width * width + height * height;
      // Example: a 40x20 rectangle gives a denominator of 2000 and a factor of 0.8, so the forward
      // end is (16, 32). The far corner (40, 20) projects to 1280 / 1280 = 1, while (40, 0) and
      // (0, 20) both project to 0.5. An empty rectangle makes the factor 0, and both points
      // coincide.
      double factor = denominator > 0 ? 2 * width * height / denominator : 0;
      bool forward = brush.Mode() == LinearGradientMode::kForwardDiagonal;
      x0 = forward ? r.left : r.right;
      y0 = r.top;
      x1 = x0 + (forward ? height : -height) * factor;
      y1 = y0 + width * factor;
      break;
    }
  }
  // The returned pattern holds one reference, which the caller must destroy.
  cairo_pattern_t* pattern = cairo_pattern_create_linear(x0, y0, x1, y1);
  for (const GradientStop& stop : brush.Stops()) {
    cairo_pattern_add_color_stop_rgba(pattern, stop.position, Channel(stop.color, 16), Channel(stop.color, 8),
                                      Channel(stop.color, 0), Channel(stop.color, 24));
  }
  // Pad extension holds the end stops' colours beyond the rectangle, as ColorAt clamps positions
  // outside the stops.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  return pattern;
}

// Fills the current shape (drawn by `shape` at a scale about `centre`) with a path gradient: bands from the
// outline inwards, each painted over the last inside a group so that every band has exactly its colour.
template <typename Shape>
void FillPathGradient(cairo_t* cr, const Brush& brush, const RectF& bounds, Shape&& shape) {
  double centreX = (bounds.left + bounds.right) / 2.0;
  double centreY = (bounds.top + bounds.bottom) / 2.0;
  // Example: bounds 0..39 give a half-size of 19.5, or 19.5 device pixels at scale 1. The ceiling
  // is 20, so 40 bands. The device distance includes the world scale, so scaled-up shapes get more
  // bands, up to 256.
  double userSize = std::max(bounds.Width(), bounds.Height()) / 2.0;
  double deviceX = userSize, deviceY = userSize;
  cairo_user_to_device_distance(cr, &deviceX, &deviceY);
  int bands = std::clamp(static_cast<int>(std::ceil(std::max(std::abs(deviceX), std::abs(deviceY)))) * 2, 1, 256);
  cairo_push_group(cr);
  // SOURCE makes each inner band replace the outer one instead of blending over it. Without it a
  // translucent outer stop would tint every band inside.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (int band = 0; band < bands; ++band) {
    // Band b is the shape scaled by 1 - b / bands about the centre, coloured at the band's middle,
    // (b + 0.5) / bands. With 40 bands, band 0 is full size at position 0.0125.
    double start = double(band) / bands;
    double scale = 1.0 - start;
    cairo_save(cr);
    cairo_translate(cr, centreX, centreY);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -centreX, -centreY);
    // Each band starts from an empty path. The restore after building it undoes the scale but not
    // the stored path.
    cairo_new_path(cr);
    shape(cr);
    cairo_restore(cr);
    SetSourceArgb(cr, brush.ColorAt(static_cast<float>(start + 0.5 / bands)));
    cairo_fill(cr);
  }
  // The group becomes the source. It is painted through a clip of the full-size shape with OVER,
  // so it blends onto the target only inside the shape.
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_new_path(cr);
  shape(cr);
  cairo_clip(cr);
  cairo_paint(cr);
}

template <typename Shape>
void FillWithBrush(cairo_t* cr, const Brush& brush, const RectF& bounds, Shape&& shape) {
  // Solid and linear brushes build the shape once and fill it. cairo_fill consumes the path.
  switch (brush.GetKind()) {
    case Brush::Kind::kSolid:
      shape(cr);
      SetSourceArgb(cr, brush.SolidColor());
      cairo_fill(cr);
      break;
    case Brush::Kind::kLinear: {
      shape(cr);
      cairo_pattern_t* pattern = LinearPattern(brush);
      cairo_set_source(cr, pattern);
      cairo_fill(cr);
      // Destroying here is fine after the fill: cairo_set_source took its own reference.
      cairo_pattern_destroy(pattern);
      break;
    }
    case Brush::Kind::kPath:
      // A path gradient uses its own path's bounds as the centre and size when it has a path;
      // otherwise it uses the bounds of the shape being filled.
      FillPathGradient(cr, brush, brush.GradientPath().IsEmpty() ? bounds : brush.GradientPath().Bounds(),
                       std::forward<Shape>(shape));
      break;
  }
}

}  // namespace

// Each command keeps its numbers in `values`; slots not given are zero-initialised.
void Path::AddLine(PointF from, PointF to) { commands_.push_back({Command::kLine, {from.x, from.y, to.x, to.y}}); }

void Path::AddArc(const RectF& box, float startAngle, float sweepAngle) {
  commands_.push_back({Command::kArc, {box.left, box.top, box.right, box.bottom, startAngle, sweepAngle}});
}

void Path::AddEllipse(const RectF& box) {
  commands_.push_back({Command::kEllipse, {box.left, box.top, box.right, box.bottom}});
}

void Path::AddRectangle(const RectF& rect) {
  commands_.push_back({Command::kRectangle, {rect.left, rect.top, rect.right, rect.bottom}});
}

void Path::CloseFigure() { commands_.push_back({Command::kClose, {}}); }

// Only the first four values of each command count: line end points or box corners. An arc thus
// contributes its whole box, not just the swept part. An empty path, or one holding only closes,
// gives RectF{}.
RectF Path::Bounds() const {
  bool any = false;
  RectF bounds;
  auto add = [&](float x, float y) {
    if (!any) {
      bounds = RectF{x, y, x, y};
      any = true;
      return;
    }
    bounds.left = std::min(bounds.left, x);
    bounds.top = std::min(bounds.top, y);
    bounds.right = std::max(bounds.right, x);
    bounds.bottom = std::max(bounds.bottom, y);
  };
  for (const Command& command : commands_) {
    if (command.kind == Command::kClose) continue;
    add(command.values[0], command.values[1]);
    add(command.values[2], command.values[3]);
  }
  return bounds;
}

// The arcs run top-left (180 to 270), top-right (270 to 360), bottom-right (0 to 90) and
// bottom-left (90 to 180). The lines cairo adds between them form the top, right and bottom edges.
// CloseFigure draws the left edge.
Path RoundedRectPath(const RectF& rect, float diameter) {
  Path path;
  if (diameter <= 0) {
    path.AddRectangle(rect);
    return path;
  }
  float d = diameter;
  path.AddArc(RectF{rect.left, rect.top, rect.left + d, rect.top + d}, 180, 90);
  path.AddArc(RectF{rect.right - d, rect.top, rect.right, rect.top + d}, 270, 90);
  path.AddArc(RectF{rect.right - d, rect.bottom - d, rect.right, rect.bottom}, 0, 90);
  path.AddArc(RectF{rect.left, rect.bottom - d, rect.left + d, rect.bottom}, 90, 90);
  path.CloseFigure();
  return path;
}

// The default kind is already kSolid, so only the colour is set.
Brush Brush::Solid(ArgbColor color) {
  Brush brush;
  brush.color_ = color;
  return brush;
}

Brush Brush::LinearGradient(const RectF& rect, LinearGradientMode mode, std::vector<GradientStop> stops) {
  Brush brush;
  brush.kind_ = Kind::kLinear;
  brush.rect_ = rect;
  brush.mode_ = mode;
  brush.stops_ = std::move(stops);
  return brush;
}

Brush Brush::PathGradient(const Path& path, std::vector<GradientStop> stops) {
  Brush brush;
  brush.kind_ = Kind::kPath;
  brush.path_ = path;
  brush.stops_ = std::move(stops);
  return brush;
}

// Clamps positions outside the stops to the end colours. Otherwise it takes the first stop at or
// beyond the position and blends each of the four bytes with rounding. Example: red at 0 and green
// at 0.5 give t = 0.5 at 0.25, so 127.5 rounds to 0x80 in both bytes and the result is 0xFF808000.
// Two stops at the same position give t = 1, the later colour. With no stops it returns the solid
// colour field.
ArgbColor Brush::ColorAt(float position) const {
  if (stops_.empty()) return color_;
  if (position <= stops_.front().position) return stops_.front().color;
  if (position >= stops_.back().position) return stops_.back().color;
  for (size_t i = 1; i < stops_.size(); ++i) {
    const GradientStop& low = stops_[i - 1];
    const GradientStop& high = stops_[i];
    if (position > high.position) continue;
    float span = high.position - low.position;
    float t = span > 0 ? (position - low.position) / span : 1.0f;
    ArgbColor result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      float from = float(low.color >> shift & 0xFF);
      float to = float(high.color >> shift & 0xFF);
      result |= static_cast<ArgbColor>(std::lround(from + (to - from) * t)) << shift;
    }
    return result;
  }
  return stops_.back().color;
}

void Graphics::DrawLine(PointF from, PointF to, ArgbColor color, float width) {
  // Each drawing method returns early when the context has no cairo context, and otherwise pairs
  // BeginDraw with EndDraw around its cairo calls.
  if (!context_.cr_) return;
  cairo_t* cr = BeginShifted(context_.BeginDraw(), context_, antiAlias_);
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  // The width is set after the world scale, so it is in logical units: width 1 at scale 2 strokes
  // two device pixels.
  cairo_set_line_width(cr, width);
  SetSourceArgb(cr, color);
  cairo_stroke(cr);
  context_.EndDraw();
}

void Graphics::DrawPath(const Path& path, ArgbColor color, float width) {
  // An empty path draws nothing, and no BeginDraw is made.
  if (!context_.cr_ || path.IsEmpty()) return;
  cairo_t* cr = BeginShifted(context_.BeginDraw(), context_, antiAlias_);
  EmitPath(cr, path);
  cairo_set_line_width(cr, width);
  SetSourceArgb(cr, color);
  cairo_stroke(cr);
  context_.EndDraw();
}

void Graphics::DrawEllipse(const RectF& box, ArgbColor color, float width) {
  Path path;
  path.AddEllipse(box);
  DrawPath(path, color, width);
}

void Graphics::FillPath(const Path& path, const Brush& brush) {
  if (!context_.cr_ || path.IsEmpty()) return;
  cairo_t* cr = BeginShifted(context_.BeginDraw(), context_, antiAlias_);
  // The path's own bounds are the fallback for a path-gradient brush without a path of its own.
  FillWithBrush(cr, brush, path.Bounds(), [&path](cairo_t* target) { EmitPath(target, path); });
  context_.EndDraw();
}

void Graphics::FillEllipse(const RectF& box, const Brush& brush) {
  Path path;
  path.AddEllipse(box);
  FillPath(path, brush);
}

void Graphics::FillRectExcept(const RectF& rect, const Path& holes, const Brush& brush) {
  if (!context_.cr_) return;
  cairo_t* cr = BeginShifted(context_.BeginDraw(), context_, antiAlias_);
  // Everything is drawn into a group first. Clearing the holes there leaves them transparent in
  // the group, and painting the group with OVER leaves the target untouched inside them. Clearing
  // directly on the target would erase its pixels.
  cairo_push_group(cr);
  FillWithBrush(cr, brush, rect, [&rect](cairo_t* target) {
    cairo_rectangle(target, rect.left, rect.top, rect.Width(), rect.Height());
  });
  cairo_new_path(cr);
  EmitPath(cr, holes);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_fill(cr);
  cairo_pop_group_to_source(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  context_.EndDraw();
}

void Graphics::DrawImage(const Surface& image, const Rect& dest) {
  if (!context_.cr_ || !image.IsValid()) return;
  // Images skip the half-pixel shift and world scale: the logical rectangle is converted to device
  // pixels directly.
  Rect device = context_.ToDevice(dest);
  if (device.IsEmpty()) return;
  cairo_t* cr = context_.BeginDraw();
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.CairoSurface());
  bool natural = device.Width() == image.Width() && device.Height() == image.Height();
  // At natural size NEAREST copies pixels exactly. Any other size is filtered with GOOD.
  cairo_pattern_set_filter(pattern, natural ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // PAD makes samples near the rectangle's edges repeat the image's edge pixels instead of fading
  // toward transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_matrix_t matrix;
  // The pattern matrix maps device to image space: subtract the rectangle's origin, then scale by
  // image / device size. A 4x4 image drawn into device 8..16 maps device x 12 to image x 2.
  cairo_matrix_init_scale(&matrix, double(image.Width()) / device.Width(), double(image.Height()) / device.Height());
  cairo_matrix_translate(&matrix, -device.left, -device.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr, pattern);
  // Only the device rectangle is filled, so padding never shows outside it.
  cairo_rectangle(cr, device.left, device.top, device.Width(), device.Height());
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  context_.EndDraw();
}

}  // namespace vl::gfx
