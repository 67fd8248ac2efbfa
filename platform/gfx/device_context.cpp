// The classic drawing operations over cairo. Pixel-exact operations run with anti-aliasing off on whole device
// pixels, so that fills, frames and one-pixel lines land on the same pixels as the toolkit's layout assumes.
#include "platform/gfx/device_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gfx/font_system.h"
#include "platform/gfx/text_layout.h"

namespace vl::gfx {

namespace {

// Dotted pens draw kDotOn pixels out of every kDotPeriod along the path, three on and three off.
// The ellipse outline uses the same pair as its dash pattern.
constexpr int kDotOn = 3;
constexpr int kDotPeriod = 6;

// kBlitCopy replaces target pixels. kBlitAlpha blends by the source's own alpha times a constant.
// kBlitAlphaOpaque blends by the constant alone and reads an ARGB32 source as RGB24. kBlitKey
// draws everything but pixels of the key colour.
enum BlitMode { kBlitCopy, kBlitAlpha, kBlitAlphaOpaque, kBlitKey };

// Rounds halves toward positive infinity: 1.5 gives 2 and -1.5 gives -1. Shifting a value by whole
// pixels therefore shifts the result by the same amount.
int RoundToDevice(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// Channels of 0 to 255 become cairo's 0 to 1, and the source is fully opaque.
void SetSourceColor(cairo_t* cr, Color color) {
  cairo_set_source_rgb(cr, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0);
}

// Pixels of a line from `from` to `to` (device), the last one excluded, in drawing order.
void LinePixels(Point from, Point to, std::vector<Point>& pixels) {
  int dx = std::abs(to.x - from.x);
  int dy = std::abs(to.y - from.y);
  int stepX = from.x < to.x ? 1 : -1;
  int stepY = from.y < to.y ? 1 : -1;
  // Bresenham's error term. For (0,0) to (3,1), dx=3, dy=1 and error starts at 2, and the loop
  // yields (0,0), (1,0), (2,1) before reaching (3,1).
  int error = dx - dy;
  Point point = from;
  // The end pixel is left out so consecutive segments don't draw their shared vertex twice. An
  // open polyline's last point is never drawn, and a line with from equal to to adds nothing.
  while (point != to) {
    pixels.push_back(point);
    int doubled = 2 * error;
    if (doubled > -dy) {
      error -= dy;
      point.x += stepX;
    }
    if (doubled < dx) {
      error += dx;
      point.y += stepY;
    }
  }
}

}  // namespace

// Goes through SelectSurface, which leaves the origin at zero and sets no system clip.
DeviceContext::DeviceContext(Surface* target) { SelectSurface(target); }

// The area's top-left corner becomes the origin and the area becomes the system clip, so logical
// (0,0) lands on that corner.
DeviceContext::DeviceContext(Surface* target, const Rect& area)
    : DeviceContext(target, Point{area.left, area.top}, area) {}

// systemClip_ is in surface coordinates and is not shifted by origin_, whereas ApplyClip shifts
// clip_ by origin_.
DeviceContext::DeviceContext(Surface* target, Point origin, const Rect& systemClip)
    : surface_(target), origin_(origin), systemClip_(systemClip) {
  // Without a valid surface cr_ stays null, and every drawing method then returns without drawing.
  if (surface_ && surface_->IsValid()) {
    cr_ = cairo_create(surface_->CairoSurface());
    ApplyClip();
  }
}

DeviceContext::~DeviceContext() {
  if (cr_) cairo_destroy(cr_);
}

// Drops the old cairo context together with its origin and system clip. The selected clip_ region
// survives and is applied again to the new context. Returns the surface that was selected before.
Surface* DeviceContext::SelectSurface(Surface* target) {
  Surface* previous = surface_;
  if (cr_) {
    cairo_destroy(cr_);
    cr_ = nullptr;
  }
  surface_ = target;
  origin_ = Point{};
  systemClip_.reset();
  if (surface_ && surface_->IsValid()) {
    cr_ = cairo_create(surface_->CairoSurface());
    ApplyClip();
  }
  return previous;
}

// The surface bounds are intersected with the system clip and shifted into origin-relative pixels.
// clip_ and the world scale are ignored. Example: a 100x50 surface with origin (10,20) gives
// {-10,-20,90,30}.
Rect DeviceContext::DeviceBounds() const {
  if (!surface_) return Rect{};
  Rect bounds{0, 0, surface_->Width(), surface_->Height()};
  if (systemClip_) bounds = bounds.Intersect(*systemClip_);
  return bounds.Offset(-origin_.x, -origin_.y);
}

// Only stored. ToDevice applies it to the pixel operations, and DrawText applies it through
// cairo_scale.
void DeviceContext::SetWorldScale(float scaleX, float scaleY) {
  scaleX_ = scaleX;
  scaleY_ = scaleY;
}

// At scale 1.5, logical 3 becomes 4.5, which rounds to 5.
Point DeviceContext::ToDevice(Point logical) const {
  return Point{RoundToDevice(logical.x * scaleX_), RoundToDevice(logical.y * scaleY_)};
}

// Each edge is rounded on its own, so rects that touch keep touching. At scale 1.5, [1,2) maps to
// [2,3) and [2,3) maps to [3,5), sharing edge 3 without a gap.
Rect DeviceContext::ToDevice(const Rect& logical) const {
  return Rect{RoundToDevice(logical.left * scaleX_), RoundToDevice(logical.top * scaleY_),
              RoundToDevice(logical.right * scaleX_), RoundToDevice(logical.bottom * scaleY_)};
}

// The region is copied by value; a null region removes the clip.
void DeviceContext::SelectClipRegion(const Region* region) {
  if (region) clip_ = *region;
  else clip_.reset();
  ApplyClip();
}

// Rebuilds the clip from scratch after a reset: the system clip in surface coordinates, then the
// union of the clip_ rects shifted by the origin.
void DeviceContext::ApplyClip() {
  if (!cr_) return;
  cairo_reset_clip(cr_);
  // cairo_clip consumes the current path, so a leftover path would otherwise join the clip.
  cairo_new_path(cr_);
  if (systemClip_) {
    cairo_rectangle(cr_, systemClip_->left, systemClip_->top, systemClip_->Width(), systemClip_->Height());
    cairo_clip(cr_);
  }
  if (clip_) {
    for (const Rect& rect : clip_->Rects()) {
      cairo_rectangle(cr_, origin_.x + rect.left, origin_.y + rect.top, rect.Width(), rect.Height());
    }
    // An empty region clips everything away.
    if (clip_->IsEmpty()) cairo_rectangle(cr_, 0, 0, 0, 0);
    // All the rects go into one path and one clip, so the clip is their union rather than their
    // intersection.
    cairo_clip(cr_);
  }
}

// Every drawing call is bracketed by BeginDraw and EndDraw. The save keeps operator, antialias,
// dash and matrix changes from leaking into the next call. The identity-plus-translate matrix puts
// device (0,0) at origin_ with no world scale. cr_ must be non-null, which each caller checks
// first.
cairo_t* DeviceContext::BeginDraw() {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_translate(cr_, origin_.x, origin_.y);
  cairo_new_path(cr_);
  return cr_;
}

void DeviceContext::EndDraw() {
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

// All the rects form a single path filled once, so overlapping rects are painted only once.
// Antialiasing is off so the edges stay on whole pixels.
void DeviceContext::FillPixelRects(std::span<const Rect> deviceRects, Color color) {
  if (!cr_) return;
  cairo_t* cr = BeginDraw();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (const Rect& rect : deviceRects) {
    if (!rect.IsEmpty()) cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
  }
  SetSourceColor(cr, color);
  cairo_fill(cr);
  EndDraw();
}

void DeviceContext::FillRect(const Rect& rect, Color color) {
  Rect device = ToDevice(rect);
  FillPixelRects(std::span<const Rect>(&device, 1), color);
}

// The four edges are one logical pixel thick. The side edges run between the top and bottom edges
// so the corners are not covered twice. At scale 2 each edge becomes two device pixels thick.
void DeviceContext::FrameRect(const Rect& rect, Color color) {
  if (rect.IsEmpty()) return;
  Rect edges[4] = {
      ToDevice(Rect{rect.left, rect.top, rect.right, rect.top + 1}),
      ToDevice(Rect{rect.left, rect.bottom - 1, rect.right, rect.bottom}),
      ToDevice(Rect{rect.left, rect.top + 1, rect.left + 1, rect.bottom - 1}),
      ToDevice(Rect{rect.right - 1, rect.top + 1, rect.right, rect.bottom - 1}),
  };
  FillPixelRects(edges, color);
}

// Lines are rasterised into single device pixels and filled as 1x1 rects, so the outline stays one
// pixel wide at any scale. A closed path adds a segment from the last point back to the first
// through the modulo.
void DeviceContext::PenPixels(std::span<const Point> logicalPoints, bool closed, const Pen& pen) {
  if (logicalPoints.size() < 2 || !cr_) return;
  std::vector<Point> pixels;
  size_t segments = closed ? logicalPoints.size() : logicalPoints.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    LinePixels(ToDevice(logicalPoints[i]), ToDevice(logicalPoints[(i + 1) % logicalPoints.size()]), pixels);
  }
  std::vector<Rect> rects;
  rects.reserve(pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    // i counts pixels along the whole path, so dots continue across corners: pixels 0–2 are drawn,
    // 3–5 skipped, 6–8 drawn.
    if (pen.style == PenStyle::kDot && static_cast<int>(i % kDotPeriod) >= kDotOn) continue;
    rects.push_back(Rect{pixels[i].x, pixels[i].y, pixels[i].x + 1, pixels[i].y + 1});
  }
  FillPixelRects(rects, pen.color);
}

void DeviceContext::DrawLine(Point from, Point to, const Pen& pen) {
  Point points[2] = {from, to};
  PenPixels(points, false, pen);
}

void DeviceContext::Polyline(std::span<const Point> points, const Pen& pen) { PenPixels(points, false, pen); }

// The fill goes first and the pixel outline is drawn over it.
void DeviceContext::Polygon(std::span<const Point> points, const Pen* pen, const Color* fill) {
  if (points.size() < 2 || !cr_) return;
  if (fill) {
    cairo_t* cr = BeginDraw();
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // With the even-odd rule, the areas where a self-crossing polygon overlaps itself are left
    // unfilled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Vertices on pixel corners: a pixel is inside when its centre is, so right and bottom edges stay out.
    for (const Point& point : points) {
      Point device = ToDevice(point);
      cairo_line_to(cr, device.x, device.y);
    }
    cairo_close_path(cr);
    SetSourceColor(cr, *fill);
    cairo_fill(cr);
    EndDraw();
  }
  if (pen) {
    std::vector<Point> closedPoints(points.begin(), points.end());
    PenPixels(closedPoints, true, *pen);
  }
}

// The fill covers the whole device rect, while the outline is traced on an ellipse half a pixel
// smaller.
void DeviceContext::Ellipse(const Rect& rect, const Pen* pen, const Color* fill) {
  Rect device = ToDevice(rect);
  if (device.IsEmpty() || !cr_) return;
  double centreX = (device.left + device.right) / 2.0;
  double centreY = (device.top + device.bottom) / 2.0;
  // The scale turns a unit circle into the ellipse. Restoring before the stroke keeps the line
  // width in device pixels rather than scaled with the ellipse. A rect one pixel wide gives a zero
  // radius, so no outline is drawn.
  auto ellipsePath = [&](cairo_t* cr, double radiusX, double radiusY) {
    if (radiusX <= 0 || radiusY <= 0) return false;
    cairo_save(cr);
    cairo_translate(cr, centreX, centreY);
    cairo_scale(cr, radiusX, radiusY);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    return true;
  };
  cairo_t* cr = BeginDraw();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // cairo_fill consumes the path, so the outline builds its own.
  if (fill && ellipsePath(cr, device.Width() / 2.0, device.Height() / 2.0)) {
    SetSourceColor(cr, *fill);
    cairo_fill(cr);
  }
  // The outline runs through the centres of the outermost pixels.
  if (pen && ellipsePath(cr, device.Width() / 2.0 - 0.5, device.Height() / 2.0 - 0.5)) {
    SetSourceColor(cr, pen->color);
    cairo_set_line_width(cr, 1.0);
    if (pen->style == PenStyle::kDot) {
      double dashes[2] = {double(kDotOn), double(kDotPeriod - kDotOn)};
      cairo_set_dash(cr, dashes, 2, 0);
    }
    cairo_stroke(cr);
  }
  EndDraw();
}

// Fills the rect spanned by the two vertices with a gradient along one axis. The gradient is drawn
// as a one-pixel strip and stretched over the other axis.
void DeviceContext::GradientFill(const GradientVertex& first, const GradientVertex& second, bool vertical) {
  if (!cr_) return;
  Point a = ToDevice(Point{first.x, first.y});
  Point b = ToDevice(Point{second.x, second.y});
  Rect device{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (device.IsEmpty()) return;
  // Colours run from the vertex at the near edge to the vertex at the far edge of the chosen axis.
  const GradientVertex& nearVertex = (vertical ? a.y <= b.y : a.x <= b.x) ? first : second;
  const GradientVertex& farVertex = &nearVertex == &first ? second : first;
  // The strip has one pixel per device pixel along the gradient axis.
  int steps = vertical ? device.Height() : device.Width();
  Surface strip(vertical ? 1 : steps, vertical ? steps : 1, PixelFormat::kRgb24);
  if (!strip.IsValid()) return;
  std::uint8_t* data = strip.Data();
  for (int i = 0; i < steps; ++i) {
    // Interpolates at i/steps, so the last pixel stops one step short of the far colour. The
    // 64-bit product avoids overflow, and the shift keeps the top eight bits. With steps 4 from 0
    // to 0xFF00, the pixels are 0, 63, 127 and 191.
    auto channel = [i, steps](int from, int to) {
      return static_cast<std::uint32_t>((from + static_cast<std::int64_t>(to - from) * i / steps) >> 8);
    };
    // Packed as a native 32-bit word with an opaque top byte, the layout cairo's RGB24 expects,
    // and written with memcpy.
    std::uint32_t pixel = 0xFF000000u | channel(nearVertex.red, farVertex.red) << 16 |
                          channel(nearVertex.green, farVertex.green) << 8 | channel(nearVertex.blue, farVertex.blue);
    // A vertical strip is one column, so its pixels lie Stride bytes apart.
    std::uint8_t* target = vertical ? data + static_cast<size_t>(i) * strip.Stride() : data + 4 * i;
    std::memcpy(target, &pixel, 4);
  }
  // Tells cairo its pixels were written directly.
  strip.MarkDirty();
  cairo_t* cr = BeginDraw();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(strip.CairoSurface());
  // Nearest filtering and pad extension let each strip pixel fill a whole row or column of the
  // rect. The matrix maps device coordinates to strip coordinates by subtracting the rect's
  // corner.
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_matrix_t matrix;
  cairo_matrix_init_translate(&matrix, -device.left, -device.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, device.left, device.top, device.Width(), device.Height());
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  EndDraw();
}

// cairo_scale makes layout and drawing work in logical units, unlike the pixel operations. With
// kTextCalcRect nothing is drawn: rect is fitted to the text and its height is returned. Otherwise
// the return value is the line count times lineHeight.
int DeviceContext::DrawText(std::u16string_view text, Rect& rect, unsigned flags) {
  if (!font_ || !cr_) return 0;
  bool singleLine = flags & kTextSingleLine;
  bool wordBreak = (flags & kTextWordBreak) && !singleLine;
  cairo_t* cr = BeginDraw();
  cairo_scale(cr, scaleX_, scaleY_);
  PangoContext* context = detail::ThreadTextContext();
  detail::PrepareTextContext(context, cr);
  detail::TextBlock block = detail::LayoutText(context, *font_, text, singleLine, wordBreak, rect.Width());
  int height = static_cast<int>(block.lines.size()) * block.lineHeight;
  if (flags & kTextCalcRect) {
    EndDraw();
    if (block.lines.empty()) {
      rect.right = rect.left;
      rect.bottom = rect.top;
      return 0;
    }
    // With word break the width only grows, when a line is wider than rect. Without it the width
    // becomes the widest line, even if that is narrower.
    if (!wordBreak || block.widestLine > rect.Width()) rect.right = rect.left + block.widestLine;
    rect.bottom = rect.top + height;
    return height;
  }
  if (!(flags & kTextNoClip)) {
    cairo_rectangle(cr, rect.left, rect.top, rect.Width(), rect.Height());
    cairo_clip(cr);
  }
  int top = rect.top;
  // Only single lines are centred vertically; the integer division rounds toward zero.
  if (singleLine && (flags & kTextVCenter)) top = rect.top + (rect.Height() - block.lineHeight) / 2;
  SetSourceColor(cr, textColor_);
  for (size_t i = 0; i < block.lines.size(); ++i) {
    const detail::TextLine& line = block.lines[i];
    // A line without a layout still takes its place, because y is computed from the index i.
    if (!line.layout) continue;
    int left = rect.left;
    if (flags & kTextCenter) left = rect.left + (rect.Width() - line.width) / 2;
    else if (flags & kTextRight) left = rect.right - line.width;
    cairo_move_to(cr, left, top + static_cast<int>(i) * block.lineHeight);
    pango_cairo_show_layout(cr, line.layout.get());
  }
  EndDraw();
  return height;
}

// Source rows are 3-byte pixels padded to a multiple of 4 bytes; a width of 5 takes 16 bytes. With
// bottomUp the last row is read first. Only dest is scaled, so width and height are device pixels.
// The SOURCE operator replaces whatever is beneath.
int DeviceContext::SetDIBitsToDevice(Point dest, int width, int height, const std::uint8_t* rows, bool bottomUp) {
  if (!cr_ || !rows || width <= 0 || height <= 0) return 0;
  Surface pixels(width, height, PixelFormat::kRgb24);
  if (!pixels.IsValid()) return 0;
  size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  std::uint8_t* data = pixels.Data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = rows + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    std::uint8_t* target = data + static_cast<size_t>(y) * pixels.Stride();
    for (int x = 0; x < width; ++x, source += 3, target += 4) {
      // The three bytes keep their order and the fourth is set to 0xFF.
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
      target[3] = 0xFF;
    }
  }
  pixels.MarkDirty();
  Point device = ToDevice(dest);
  cairo_t* cr = BeginDraw();
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, pixels.CairoSurface(), device.x, device.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_rectangle(cr, device.x, device.y, width, height);
  cairo_fill(cr);
  EndDraw();
  return height;
}

// The rect is scaled by this context's own world scale. The origin is added here because the
// source pattern addresses surface pixels directly, while the target gets its origin from
// BeginDraw.
Rect DeviceContext::SourceDeviceRect(const Rect& logical) const {
  return ToDevice(logical).Offset(origin_.x, origin_.y);
}

// Shared by the four blit entry points; returns false when nothing can be drawn.
bool DeviceContext::Blit(const Rect& dest, const DeviceContext& source, const Rect& sourceRect, int mode,
                         std::uint8_t alpha, Color key) {
  if (!cr_ || !source.surface_ || !source.surface_->IsValid()) return false;
  Rect target = ToDevice(dest);
  Rect from = source.SourceDeviceRect(sourceRect);
  if (target.IsEmpty() || from.IsEmpty()) return false;
  Surface& sourceSurface = *source.surface_;
  // A stretched blit is not cut to the source bounds; instead, pad extension repeats the source's
  // edge pixels.
  bool stretched = target.Width() != from.Width() || target.Height() != from.Height();
  if (!stretched) {
    // A pixel-for-pixel copy takes only what the source has: the part outside it is left alone.
    Rect inside = from.Intersect(Rect{0, 0, sourceSurface.Width(), sourceSurface.Height()});
    if (inside.IsEmpty()) return false;
    // Example: from {-2,0,8,10} on a 6x10 surface becomes {0,0,6,10}, and the target loses two
    // pixels on each side to match.
    target = Rect{target.left + inside.left - from.left, target.top + inside.top - from.top,
                  target.right + inside.right - from.right, target.bottom + inside.bottom - from.bottom};
    from = inside;
  }
  cairo_surface_t* pixels = sourceSurface.CairoSurface();
  cairo_surface_t* created = nullptr;
  std::uint8_t* sourceData = sourceSurface.Data();
  // The source bytes are shared rather than copied, so the source must outlive this call.
  if (mode == kBlitAlphaOpaque && sourceSurface.Format() == PixelFormat::kArgb32) {
    // The same bytes seen as a 24-bit bitmap: alpha ignored.
    created = cairo_image_surface_create_for_data(sourceData, CAIRO_FORMAT_RGB24, sourceSurface.Width(),
                                                  sourceSurface.Height(), sourceSurface.Stride());
    pixels = created;
  } else if (mode == kBlitKey || &sourceSurface == surface_) {
    // A copy of the source rectangle: pixels of the key colour made transparent, or a snapshot when source
    // and target are the same surface.
    Rect bounds = from.Intersect(Rect{0, 0, sourceSurface.Width(), sourceSurface.Height()});
    // A new cairo image surface starts transparent. Only the bounds are copied, so the matrix
    // never needs pixels outside them.
    created = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sourceSurface.Width(), sourceSurface.Height());
    std::uint8_t* copy = cairo_image_surface_get_data(created);
    int copyStride = cairo_image_surface_get_stride(created);
    // The key is compared on 24 bits. A match becomes fully transparent, and every other pixel is
    // made opaque.
    std::uint32_t keyPixel = RedOf(key) << 16 | GreenOf(key) << 8 | BlueOf(key);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
      const std::uint32_t* in = reinterpret_cast<const std::uint32_t*>(sourceData + static_cast<size_t>(y) *
                                                                                       sourceSurface.Stride());
      std::uint32_t* out = reinterpret_cast<std::uint32_t*>(copy + static_cast<size_t>(y) * copyStride);
      for (int x = bounds.left; x < bounds.right; ++x) {
        std::uint32_t pixel = in[x];
        // The top byte of an RGB24 pixel is unused, so it is forced to opaque before use.
        if (sourceSurface.Format() == PixelFormat::kRgb24) pixel |= 0xFF000000u;
        if (mode == kBlitKey) pixel = (pixel & 0xFFFFFF) == keyPixel ? 0 : (pixel | 0xFF000000u);
        out[x] = pixel;
      }
    }
    cairo_surface_mark_dirty(created);
    pixels = created;
  }
  cairo_t* cr = BeginDraw();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(pixels);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
  if (stretched) cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_matrix_t matrix;
  cairo_matrix_init_identity(&matrix);
  // Maps a target pixel to a source pixel: subtract the target corner, scale by the
  // source-to-target ratio, then add the source corner. Example: target {0,0,20,20} and from
  // {5,5,15,15} send target 10 to 10*0.5+5 = 10.
  cairo_matrix_translate(&matrix, from.left, from.top);
  cairo_matrix_scale(&matrix, double(from.Width()) / target.Width(), double(from.Height()) / target.Height());
  cairo_matrix_translate(&matrix, -target.left, -target.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, target.left, target.top, target.Width(), target.Height());
  // Copy replaces the target pixels, alpha included. Key uses the default OVER operator so
  // transparent key pixels leave the target showing. The alpha modes clip to the rect and paint
  // with the constant alpha.
  if (mode == kBlitCopy) {
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
  } else if (mode == kBlitKey) {
    cairo_fill(cr);
  } else {
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, alpha / 255.0);
  }
  cairo_pattern_destroy(pattern);
  EndDraw();
  if (created) cairo_surface_destroy(created);
  return true;
}

bool DeviceContext::BitBlt(const Rect& dest, const DeviceContext& source, Point sourceOrigin) {
  // The source rect takes the dest's logical size, so a stretch happens only when the two
  // contexts' world scales differ.
  Rect sourceRect{sourceOrigin.x, sourceOrigin.y, sourceOrigin.x + dest.Width(), sourceOrigin.y + dest.Height()};
  return Blit(dest, source, sourceRect, kBlitCopy, 255, 0);
}

bool DeviceContext::StretchBlt(const Rect& dest, const DeviceContext& source, const Rect& sourceRect) {
  return Blit(dest, source, sourceRect, kBlitCopy, 255, 0);
}

bool DeviceContext::AlphaBlend(const Rect& dest, const DeviceContext& source, const Rect& sourceRect,
                               std::uint8_t constantAlpha, bool perPixelAlpha) {
  // Without per-pixel alpha, an ARGB32 source is read as RGB24, so only constantAlpha blends.
  return Blit(dest, source, sourceRect, perPixelAlpha ? kBlitAlpha : kBlitAlphaOpaque, constantAlpha, 0);
}

bool DeviceContext::TransparentBlt(const Rect& dest, const DeviceContext& source, const Rect& sourceRect,
                                   Color key) {
  return Blit(dest, source, sourceRect, kBlitKey, 255, key);
}

}  // namespace vl::gfx
