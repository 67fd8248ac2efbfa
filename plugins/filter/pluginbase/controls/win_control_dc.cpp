// The toolkit's primitives on the drawing layer. Outlines, round shapes and gradients are anti-aliased (Graphics);
// rectangle fills, dotted frames, polygons, two-colour gradient fills, blits and text are pixel-exact
// (DeviceContext). Every drawing works in logical units under the DPI transform.
#include "controls/win_control_dc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "controls/dpi_units.h"
#include "controls/generic_control.h"
#include "controls/monitor_profiles.h"
#include "controls/shared_fonts.h"
#include "platform/gfx/display.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/image_decode.h"
#include "platform/ui/monitor.h"
#include "resources/resource_table.h"

namespace {

using vl::gfx::Graphics;
using vl::gfx::OpaqueArgb;
using vl::gfx::Path;
using vl::gfx::PointF;
using vl::gfx::RectF;

// The soft shadow under filled round shapes: transparent white at the outline, opaque black from 0.4 inwards.
vl::gfx::Brush ShadowBrush(const Path& path) {
  return vl::gfx::Brush::PathGradient(path, {{0.0f, 0x00FFFFFFu}, {0.4f, 0xFF000000u}, {1.0f, 0xFF000000u}});
}

RectF ToRectF(const RECT& rect) {
  // RectF holds edge coordinates rather than a size, so right and bottom carry over unchanged.
  return RectF{float(rect.left), float(rect.top), float(rect.right), float(rect.bottom)};
}

// The whole pixels of a rectangle in the anti-aliased coordinates, where pixel centres lie on integers.
RectF PixelEdges(const RECT& rect) {
  // For example, RECT {0,0,10,10} becomes -0.5..9.5, which covers the pixel centres 0 through 9
  // exactly.
  return RectF{rect.left - 0.5f, rect.top - 0.5f, rect.right - 0.5f, rect.bottom - 0.5f};
}

// A diameter of -1 means the rectangle's height, so a rectangle 20 high gets corners of diameter
// 20.
float Diameter(const RECT& rect, int diameter) { return float(diameter == -1 ? rect.Height() : diameter); }

vl::gfx::GradientVertex Vertex(int x, int y, COLORREF color) {
  // Each 8-bit channel goes into the high byte of the 16-bit vertex channel, so 0xFF becomes
  // 0xFF00.
  return vl::gfx::GradientVertex{x, y, static_cast<std::uint16_t>(vl::gfx::RedOf(color) << 8),
                                 static_cast<std::uint16_t>(vl::gfx::GreenOf(color) << 8),
                                 static_cast<std::uint16_t>(vl::gfx::BlueOf(color) << 8)};
}

// Rounds halves towards positive infinity: 2.5 gives 3 and -2.5 gives -2, whereas a plain cast
// would truncate.
int RoundHalfUp(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

// Where an image of iw x ih goes in a w x h box with a margin: natural size centred, or fitted to the width or
// the height when the centred image leaves less than the margin.
RECT PlaceImage(const RECT& rect, int imageWidth, int imageHeight, int margin) {
  int boxWidth = rect.Width(), boxHeight = rect.Height();
  int width = imageWidth, height = imageHeight;
  int dx = (boxWidth - imageWidth) / 2;
  int dy = (boxHeight - imageHeight) / 2;
  // Example: a 100x50 box, an 80x60 image and margin 5 give dx 10 and dy -5. Because dy is the
  // smaller, the image is fitted to the height: height 40, width 80*40/60 = 53, dy 5, dx
  // (100-53)/2 = 23.
  if (dx < margin || dy < margin) {
    if (dx < dy) {
      width = boxWidth - 2 * margin;
      // A zero image dimension yields a zero-sized placement instead of dividing by zero.
      height = imageWidth > 0 ? imageHeight * width / imageWidth : 0;
      dx = margin;
      dy = (boxHeight - height) / 2;
    } else {
      height = boxHeight - 2 * margin;
      width = imageHeight > 0 ? imageWidth * height / imageHeight : 0;
      dy = margin;
      dx = (boxWidth - width) / 2;
    }
  }
  return RECT{rect.left + dx, rect.top + dy, rect.left + dx + width, rect.top + dy + height};
}

}  // namespace

WinControlDC::WinControlDC(CGenericControl* owner) : ControlDraw(owner) {}

WinControlDC::~WinControlDC() = default;

COLORREF WinControlDC::ColorBlack() { return 0; }
COLORREF WinControlDC::ColorWhite() { return 0x00FFFFFF; }

COLORREF WinControlDC::ColorShadow() {
  // The classic button face (240, 240, 240) at two thirds.
  constexpr unsigned kButtonFace = 240;
  // 2*240/3 = 160, so the shadow is grey (160, 160, 160).
  unsigned shade = 2 * kButtonFace / 3;
  return vl::gfx::MakeRgb(shade, shade, shade);
}

COLORREF WinControlDC::ColorFallback() { return 0; }
COLORREF WinControlDC::ColorRed() { return 0x000000FF; }

COLORREF WinControlDC::MakeColor(int red16, int green16, int blue16) {
  // Keeps the top byte of each clamped 16-bit channel: 65535 gives 255, 32768 gives 128 and -5
  // gives 0.
  auto high = [](int channel) { return static_cast<unsigned>(std::clamp(channel, 0, 65535)) >> 8; };
  return vl::gfx::MakeRgb(high(red16), high(green16), high(blue16));
}

void WinControlDC::DrawLine(POINT from, POINT to, COLORREF color) {
  // Nothing is drawn without a target or for a zero-length line.
  if (!target_ || from == to) return;
  Graphics(*target_).DrawLine(PointF{float(from.x), float(from.y)}, PointF{float(to.x), float(to.y)},
                              OpaqueArgb(color));
}

// Anti-aliasing already comes from Graphics in DrawLine, so the smooth variant only forwards.
void WinControlDC::DrawLineSmooth(POINT from, POINT to, COLORREF color) { DrawLine(from, to, color); }

void WinControlDC::DrawRect(const RECT& rect, COLORREF color) {
  if (!target_) return;
  Path path;
  float left = float(rect.left), top = float(rect.top);
  // Right and bottom are inset by one so the outline lies on the rectangle's last pixel row and
  // column.
  float right = float(rect.right - 1), bottom = float(rect.bottom - 1);
  path.AddLine({left, top}, {right, top});
  path.AddLine({right, bottom}, {left, bottom});
  path.CloseFigure();
  Graphics(*target_).DrawPath(path, OpaqueArgb(color));
}

void WinControlDC::DrawRoundRect(const RECT& rect, COLORREF color, int diameter) {
  if (!target_) return;
  Graphics(*target_).DrawPath(vl::gfx::RoundedRectPath(ToRectF(rect), Diameter(rect, diameter)), OpaqueArgb(color));
}

void WinControlDC::DrawDottedRect(const RECT& rect, COLORREF color) {
  if (!target_) return;
  // The first corner is repeated so the polyline closes the frame. Right and bottom are inset by
  // one, as in DrawRect.
  POINT points[5] = {{rect.left, rect.top},
                     {rect.right - 1, rect.top},
                     {rect.right - 1, rect.bottom - 1},
                     {rect.left, rect.bottom - 1},
                     {rect.left, rect.top}};
  target_->Polyline(points, vl::gfx::Pen{vl::gfx::PenStyle::kDot, color});
}

// Both variants draw the same dotted frame.
void WinControlDC::DrawDottedRectAlt(const RECT& rect, COLORREF color) { DrawDottedRect(rect, color); }

// Forwards to the pixel-exact fill; there is no separate anti-aliased rectangle fill.
void WinControlDC::FillRectSmooth(const RECT& rect, COLORREF color) { FillRectColor(rect, color); }

void WinControlDC::FillRectColor(const RECT& rect, COLORREF color) {
  if (target_) target_->FillRect(rect, color);
}

void WinControlDC::FillRoundRect(const RECT& rect, COLORREF color, int diameter, bool shadow) {
  if (!target_) return;
  Graphics graphics(*target_);
  float d = Diameter(rect, diameter);
  // The shadow is the same rounded shape moved 2 units right and down. It is painted before the
  // fill so the fill covers all but its offset edge.
  if (shadow) {
    Path shadowPath = vl::gfx::RoundedRectPath(ToRectF(rect.Offset(2, 2)), d);
    graphics.FillPath(shadowPath, ShadowBrush(shadowPath));
  }
  graphics.FillPath(vl::gfx::RoundedRectPath(ToRectF(rect), d), vl::gfx::Brush::Solid(OpaqueArgb(color)));
}

void WinControlDC::DrawEllipse(const RECT& rect, COLORREF color) {
  if (target_) Graphics(*target_).DrawEllipse(ToRectF(rect), OpaqueArgb(color));
}

void WinControlDC::FillEllipse(const RECT& rect, COLORREF color, bool shadow, bool inverse) {
  if (!target_) return;
  Graphics graphics(*target_);
  vl::gfx::Brush brush = vl::gfx::Brush::Solid(OpaqueArgb(color));
  // Inverse fills the rectangle's pixels outside the ellipse instead of the ellipse itself. It
  // returns early, so the shadow flag has no effect in this mode.
  if (inverse) {
    Path ellipse;
    ellipse.AddEllipse(ToRectF(rect));
    graphics.FillRectExcept(PixelEdges(rect), ellipse, brush);
    return;
  }
  if (shadow) {
    Path shadowPath;
    shadowPath.AddEllipse(ToRectF(rect.Offset(2, 2)));
    graphics.FillPath(shadowPath, ShadowBrush(shadowPath));
  }
  graphics.FillEllipse(ToRectF(rect), brush);
}

void WinControlDC::DrawThemedImage(const RECT& rect, int imageKey, int margin) {
  if (!target_) return;
  // A PNG resource under the themed id is preferred. A BITMAP with the same id is used only when
  // no PNG exists or it fails to decode, and nothing is drawn if neither works.
  int id = ThemedImageId(imageKey);
  if (const auto* png = vl::resources::FindResource("PNG", id); png && !png->bytes.empty()) {
    vl::gfx::Surface image = vl::gfx::DecodePng(png->bytes);
    if (image.IsValid()) {
      Graphics(*target_).DrawImage(image, PlaceImage(rect, image.Width(), image.Height(), margin));
      return;
    }
  }
  const auto* bitmapResource = vl::resources::FindResource("BITMAP", id);
  if (!bitmapResource) return;
  vl::gfx::DecodedBitmap bitmap = vl::gfx::DecodeBmp(bitmapResource->bytes);
  if (!bitmap.surface.IsValid()) return;
  vl::gfx::Surface& pixels = bitmap.surface;
  RECT place = PlaceImage(rect, pixels.Width(), pixels.Height(), margin);
  RECT source{0, 0, pixels.Width(), pixels.Height()};
  // Only 32-bit bitmaps carry alpha and are blended with per-pixel alpha. Bitmaps of other depths
  // go through TransparentBlt instead.
  if (bitmap.bitsPerPixel == 32) {
    // Premultiply in place (alpha stays), then blend per pixel.
    std::uint8_t* data = pixels.Data();
    for (int y = 0; y < pixels.Height(); ++y) {
      std::uint8_t* pixel = data + static_cast<std::size_t>(y) * pixels.Stride();
      for (int x = 0; x < pixels.Width(); ++x, pixel += 4) {
        unsigned alpha = pixel[3];
        // Scales each colour channel by alpha/256; for example, a channel of 200 with alpha 128
        // becomes 200*128>>8 = 100.
        for (int channel = 0; channel < 3; ++channel) pixel[channel] = static_cast<std::uint8_t>(pixel[channel] * alpha >> 8);
      }
    }
    // The pixels were changed through the raw pointer, so the surface is marked before a context
    // reads it.
    pixels.MarkDirty();
    vl::gfx::DeviceContext source32(&pixels);
    target_->AlphaBlend(place, source32, source, 255, true);
  } else {
    vl::gfx::DeviceContext source24(&pixels);
    target_->TransparentBlt(place, source24, source, 0);
  }
}

void WinControlDC::FillPolygon(const POINT* points, int count, COLORREF color) {
  // Fewer than two points, a null array or no target draws nothing. The pen and the fill share the
  // colour, so the outline matches the interior.
  if (!target_ || !points || count < 2) return;
  vl::gfx::Pen pen{vl::gfx::PenStyle::kSolid, color};
  target_->Polygon(std::span<const POINT>(points, static_cast<std::size_t>(count)), &pen, &color);
}

void WinControlDC::DrawPolyline(const POINT* points, int count, COLORREF color) {
  if (!target_ || !points || count < 2) return;
  target_->Polyline(std::span<const POINT>(points, static_cast<std::size_t>(count)),
                    vl::gfx::Pen{vl::gfx::PenStyle::kSolid, color});
}

void WinControlDC::DrawPolygonSmooth(const POINT* points, int count, COLORREF color) {
  DrawPolygon(points, count, color);
}

void WinControlDC::DrawPolygon(const POINT* points, int count, COLORREF color) {
  if (!points) return;
  // Each segment goes through DrawLine, so it is anti-aliased and zero-length segments are
  // skipped.
  for (int i = 0; i < count; ++i) DrawLine(points[i], points[i + 1], color);
}

void WinControlDC::FillGradientRect(const RECT& rect, COLORREF a, COLORREF b, bool vertical) {
  if (!target_) return;
  // The vertical case runs from a at the top-left corner to b at the bottom-right. The horizontal
  // case passes the corners reversed, with a at the bottom-right and b at the top-left.
  if (vertical) {
    target_->GradientFill(Vertex(rect.left, rect.top, a), Vertex(rect.right, rect.bottom, b), true);
  } else {
    target_->GradientFill(Vertex(rect.right, rect.bottom, a), Vertex(rect.left, rect.top, b), false);
  }
}

void WinControlDC::FillRoundRectGradient3(const RECT& rect, COLORREF first, COLORREF middle, COLORREF last, int mode,
                                          int diameter) {
  if (!target_) return;
  // The mode is clamped into the four gradient modes, so 7 becomes 3 and -1 becomes 0. The middle
  // colour sits exactly halfway between the ends.
  auto brush = vl::gfx::Brush::LinearGradient(
      ToRectF(rect), static_cast<vl::gfx::LinearGradientMode>(std::clamp(mode, 0, 3)),
      {{0.0f, OpaqueArgb(first)}, {0.5f, OpaqueArgb(middle)}, {1.0f, OpaqueArgb(last)}});
  // The brush spans the whole rectangle while the rounded path decides which pixels are filled.
  Graphics(*target_).FillPath(vl::gfx::RoundedRectPath(ToRectF(rect), Diameter(rect, diameter)), brush);
}

void WinControlDC::FillRoundRectGradient(const RECT& rect, COLORREF first, COLORREF last, int mode, int diameter) {
  if (!target_) return;
  auto brush = vl::gfx::Brush::LinearGradient(ToRectF(rect),
                                              static_cast<vl::gfx::LinearGradientMode>(std::clamp(mode, 0, 3)),
                                              {{0.0f, OpaqueArgb(first)}, {1.0f, OpaqueArgb(last)}});
  Graphics(*target_).FillPath(vl::gfx::RoundedRectPath(ToRectF(rect), Diameter(rect, diameter)), brush);
}

void WinControlDC::FillPerforatedRect(const RECT& rect, COLORREF color) {
  if (!target_) return;
  int width = rect.Width(), height = rect.Height();
  int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  // Example: a 200x60 rectangle gives min(25, 15) - 5 = 10. That yields a centre hole of diameter
  // 20 and small holes of diameter 10, spaced 5 apart in a row through the centre and one above
  // and one below.
  int s = std::min(width / 8, height / 4) - 5;
  Graphics graphics(*target_);
  graphics.SetAntiAlias(true);
  vl::gfx::Brush brush = vl::gfx::Brush::Solid(OpaqueArgb(color));
  // This check comes after the Graphics object is made, so the plain fill still goes straight to
  // the target.
  if (s <= 0) {
    // No room for the holes: the rectangle is filled plain.
    FillRectColor(rect, color);
    return;
  }
  Path holes;
  auto circle = [&holes](int x, int y, int diameter) {
    holes.AddEllipse(RectF{float(x), float(y), float(x + diameter), float(y + diameter)});
  };
  circle(cx - s, cy - s, 2 * s);
  int row = cy - s / 2;
  circle(cx - 2 * s - 5, row, s);
  circle(cx - 3 * s - 10, row, s);
  circle(cx - 4 * s - 15, row, s);
  circle(cx + s + 5, row, s);
  circle(cx + 2 * s + 10, row, s);
  circle(cx + 3 * s + 15, row, s);
  circle(cx - s / 2, cy - 2 * s - 5, s);
  circle(cx - s / 2, cy + s + 5, s);
  // Everything but the holes is filled, then each hole gets a one-unit outline in palette colour
  // 10.
  graphics.FillRectExcept(PixelEdges(rect), holes, brush);
  graphics.DrawPath(holes, OpaqueArgb(PaletteColor10()), 1.0f);
}

void WinControlDC::DrawTextInRect(std::u16string_view text, int fontKind, const RECT& rect, COLORREF color,
                                  int alignment, bool multiLine) {
  if (!target_) return;
  // Text is always centred vertically. Alignment 0 is left, 1 is centre and any other value is
  // right.
  unsigned flags = vl::gfx::kTextVCenter;
  flags |= alignment == 0 ? vl::gfx::kTextLeft : alignment == 1 ? vl::gfx::kTextCenter : vl::gfx::kTextRight;
  flags |= multiLine ? vl::gfx::kTextWordBreak : vl::gfx::kTextSingleLine;
  // The target's font and text colour are saved and restored, so the caller's state is unchanged
  // afterwards.
  const vl::gfx::Font* previousFont = target_->SelectedFont();
  COLORREF previousColor = target_->TextColor();
  target_->SetTextColor(color);
  target_->SelectFont(SelectSharedFont(fontKind, false));
  RECT bounds = rect;
  target_->DrawText(text, bounds, flags);
  target_->SelectFont(previousFont);
  target_->SetTextColor(previousColor);
}

int WinControlDC::DrawBitmapBits(const std::uint8_t* rows, int width, int height, POINT dest,
                                 const std::uint8_t* profile, std::size_t profileSize) {
  // Returns what SetDIBitsToDevice returns, or 0 without a target, rows or a positive size.
  // Controls that are not colour managed, or that get no scratch buffer, draw the rows
  // unconverted.
  if (!target_ || !rows || width <= 0 || height <= 0) return 0;
  CGenericControl* owner = GetOwner();
  if (!owner || !owner->IsColorManaged()) return target_->SetDIBitsToDevice(dest, width, height, rows, false);
  // Rows are 3 bytes per pixel padded to a multiple of 4: width 5 gives 15, rounded up to 16.
  int rowBytes = (width * 3 + 3) & ~3;
  std::uint8_t* scratch = GetColorScratchBuffer(static_cast<std::size_t>(rowBytes), height);
  if (!scratch) return target_->SetDIBitsToDevice(dest, width, height, rows, false);
  const std::uint8_t* source = rows;
  // An embedded profile converts the rows into the scratch buffer first. The monitor's transform
  // is then applied to that result, or to the original rows if there was no embedded profile.
  if (profile && profileSize > 0) {
    MonitorProfileRecord embedded;
    if (CreateEmbeddedProfileTransform(embedded, std::span<const std::uint8_t>(profile, profileSize))) {
      embedded.transform.TransformBgrRows(source, scratch, width, height, rowBytes);
      source = scratch;
    }
  }
  // A control that has not been placed on a monitor yet is drawn for the monitor its window is on.
  vl::gfx::MonitorId monitorId = owner->GetColorMonitor();
  if (monitorId == 0) {
    // A control without its own native window uses its outer window to find the monitor.
    HWND window = owner->HasNativeWindow() ? owner->GetHwnd() : owner->GetOuterHwnd();
    monitorId = vl::ui::DisplayIdOf(vl::ui::MonitorFromWindow(window));
  }
  const MonitorProfileRecord* monitor = FindMonitorProfile(monitorId);
  if (monitor && monitor->transform.IsValid()) {
    monitor->transform.TransformBgrRows(source, scratch, width, height, rowBytes);
    source = scratch;
  }
  return target_->SetDIBitsToDevice(dest, width, height, source, false);
}

void WinControlDC::BeginBuffer() {
  // Only the outermost call creates the buffer; nested calls raise the count that EndBuffer
  // lowers.
  if (bufferCount_ != 0) {
    ++bufferCount_;
    return;
  }
  if (!target_) return;
  CGenericControl* owner = GetOwner();
  // The buffer is at least 1x1, so an empty client area still gets a valid surface.
  RECT size = owner ? owner->GetClientRect() : target_->DeviceBounds();
  // An opaque bitmap that starts black, as a bitmap compatible with the screen does.
  auto surface = std::make_unique<vl::gfx::Surface>(std::max(size.Width(), 1), std::max(size.Height(), 1),
                                                    vl::gfx::PixelFormat::kRgb24);
  // If the surface fails, the count stays 0 and drawing continues straight into the window.
  if (!surface->IsValid()) return;
  bufferSurface_ = std::move(surface);
  bufferDc_ = std::make_unique<vl::gfx::DeviceContext>(bufferSurface_.get());
  savedWindow_ = target_;
  target_ = bufferDc_.get();
  // Re-applied because the buffer context is new, and the saved window context receives the same
  // transform.
  SetDpiTransform();
  bufferCount_ = 1;
}

void WinControlDC::EndBuffer() {
  // Only the call that brings the count to zero swaps back and copies the whole buffer to the
  // window's origin.
  if (bufferCount_ > 0 && --bufferCount_ == 0 && bufferDc_) {
    target_ = savedWindow_;
    savedWindow_ = nullptr;
    target_->BitBlt(RECT{0, 0, bufferSurface_->Width(), bufferSurface_->Height()}, *bufferDc_, POINT{0, 0});
    bufferDc_.reset();
    bufferSurface_.reset();
  }
  // The clip is cleared on every call, nested or not, and also when there was no buffer.
  if (target_) target_->SelectClipRegion(nullptr);
}

void WinControlDC::SetClipRect(const RECT& rect) {
  if (!target_) return;
  target_->SetClipRect(RectToDevice(rect, GetDpiScale()));
}

HBITMAP WinControlDC::CreateDibBitmap(const RECT& rect) {
  // The handle is the Surface itself. The caller owns it until DeleteGdiObject deletes it, and
  // nullptr is returned when the surface is not valid.
  auto bitmap = std::make_unique<vl::gfx::Surface>(rect.Width(), rect.Height(), vl::gfx::PixelFormat::kRgb24);
  return bitmap->IsValid() ? bitmap.release() : nullptr;
}

void WinControlDC::DeleteGdiObject(HBITMAP bitmap) { delete bitmap; }

vl::gfx::DeviceContext* WinControlDC::BeginBitmapDraw(HBITMAP bitmap) {
  // A null bitmap, or a bitmap draw already in progress, is refused with nullptr.
  if (!bitmap || bitmapDc_) return nullptr;
  bitmapDc_ = std::make_unique<vl::gfx::DeviceContext>(bitmap);
  savedTarget_ = target_;
  target_ = bitmapDc_.get();
  return target_;
}

bool WinControlDC::EndBitmapDraw(const RECT& source, const RECTF& dest) {
  if (!bitmapDc_) return false;
  // Example: dest {10.4, 20.6, 60.4, 70.6} gives left 10, top 21, width 50 and height 50. If the
  // source is 50x50, the copy lands at the truncated corner (10, 20); otherwise the stretch uses
  // the rounded corner (10, 21).
  int left = RoundHalfUp(dest.left), top = RoundHalfUp(dest.top);
  int width = RoundHalfUp(dest.right) - left;
  int height = RoundHalfUp(dest.bottom) - top;
  bool drawn = false;
  if (savedTarget_) {
    if (width == source.Width() && height == source.Height()) {
      int x = static_cast<int>(dest.left), y = static_cast<int>(dest.top);
      drawn = savedTarget_->BitBlt(RECT{x, y, x + width, y + height}, *bitmapDc_, POINT{source.left, source.top});
    } else {
      drawn = savedTarget_->StretchBlt(RECT{left, top, left + width, top + height}, *bitmapDc_, source);
    }
  }
  // The previous target is restored and the bitmap context dropped even when nothing could be
  // drawn.
  target_ = savedTarget_;
  savedTarget_ = nullptr;
  bitmapDc_.reset();
  return drawn;
}

void WinControlDC::SetDpiTransform() {
  const DpiScale scale = GetDpiScale();
  if (target_) target_->SetWorldScale(scale.x, scale.y);
  // The saved window gets the transform too, so a buffer ended later copies into a context at the
  // same scale.
  if (savedWindow_) savedWindow_->SetWorldScale(scale.x, scale.y);
}

void WinControlDC::MeasureText(std::u16string_view text, int fontKind, int& width, int& height, bool multiLine) {
  if (!target_) return;
  const vl::gfx::Font* previousFont = target_->SelectedFont();
  target_->SelectFont(SelectSharedFont(fontKind, false));
  // Single-line text starts from width 0. Multi-line text uses the given width for wrapping, and
  // the calc flag makes DrawText size the bounds instead of drawing.
  RECT bounds{0, 0, multiLine ? width : 0, 0};
  target_->DrawText(text, bounds, vl::gfx::kTextCalcRect | (multiLine ? vl::gfx::kTextWordBreak : 0u));
  target_->SelectFont(previousFont);
  width = bounds.Width();
  height = bounds.Height();
}

void WinControlDC::FillRectAlpha(const RECT& rect, COLORREF color, int alpha) {
  if (!target_) return;
  // A single pixel of the colour is blended over the whole rectangle with a constant alpha,
  // clamped so 300 becomes 255. The false argument means no per-pixel alpha.
  vl::gfx::Surface pixel(1, 1, vl::gfx::PixelFormat::kRgb24);
  vl::gfx::DeviceContext pixelDc(&pixel);
  pixelDc.FillRect(RECT{0, 0, 1, 1}, color);
  target_->AlphaBlend(rect, pixelDc, RECT{0, 0, 1, 1}, static_cast<std::uint8_t>(std::clamp(alpha, 0, 255)), false);
}

void WinControlDC::FrameRect(const RECT& rect, COLORREF color) {
  if (target_) target_->FrameRect(rect, color);
}

bool WinControlDC::SetBitmapBits(HBITMAP bitmap, const std::uint8_t* rows, int width, int height, bool bottomUp) {
  // Succeeds only when the sizes match the bitmap exactly and every row was written.
  if (!bitmap || !rows || width != bitmap->Width() || height != bitmap->Height()) return false;
  vl::gfx::DeviceContext bitmapDc(bitmap);
  return bitmapDc.SetDIBitsToDevice(POINT{0, 0}, width, height, rows, bottomUp) == height;
}

// Both axes report the same logical DPI.
int WinControlDC::LogicalPixelsX() { return vl::gfx::LogicalDpi(); }
int WinControlDC::LogicalPixelsY() { return vl::gfx::LogicalDpi(); }

void DrawTextInFont(CGenericControl* control, std::u16string_view text, int fontKind, int& width, int& height,
                    bool multiLine) {
  // Measuring needs a context, so a 1x1 scratch surface hosts one for a WinControlDC made on the
  // stack.
  if (!control || !control->HasNativeWindow()) return;
  vl::gfx::Surface scratch(1, 1);
  vl::gfx::DeviceContext context(&scratch);
  WinControlDC dc(control);
  dc.SetTarget(&context);
  dc.SetDpiTransform();
  dc.MeasureText(text, fontKind, width, height, multiLine);
}
