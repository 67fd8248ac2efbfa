// The device context: the classic drawing model the toolkit is written against, over cairo.
//
// A DeviceContext draws into a Surface. A window owns an ARGB32 Surface (its off-screen image, which the window
// backend presents); a paint handler builds a DeviceContext on it, hands it to the toolkit's drawing context and
// drops it when the paint ends. A child window that shares its top-level window's surface gets a context limited
// to its own part of it (the `area` constructor): the area's top-left corner is the context's device origin and
// nothing is drawn outside it (a paint handler also limits it to the invalid part). A "memory" context draws into a bitmap (a Surface of any format) and can switch
// the surface it draws into with SelectSurface, as a compatible DC switches bitmaps.
//
// Coordinates:
// - Logical coordinates are what callers pass. The world transform is a pure scale (the DPI factors): device =
//   logical x scale. Integer positions map to device pixels by rounding (floor(v x scale + 0.5)).
// - Rectangles are left, top, right, bottom with the right and bottom edges excluded, for fills, frames, blits
//   and text alike.
// - The clip region is in device pixels relative to the device origin and ignores the world transform.
//
// Operations in classic form (pixel-exact, not anti-aliased): FillRect, FrameRect, lines and polylines with a
// solid or dotted one-pixel pen (the last point is not drawn), polygons, ellipses, two-colour gradient fills,
// text (DrawText), 24-bit pixel rows, blits with nearest-neighbour stretching, alpha blending and colour-key
// blits. Anti-aliased paths, gradients and images are drawn through Graphics (graphics.h) on a DeviceContext.
//
// All drawing happens on the user-interface thread; a context and its surface are not shared between threads.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/gfx/region.h"
#include "platform/gfx/surface.h"

struct _cairo;

namespace vl::gfx {

enum class PenStyle {
  kSolid,
  kDot,  // three pixels on, three off, continued along a polyline
};

struct Pen {
  PenStyle style = PenStyle::kSolid;
  Color color = 0;
};

// Flags of DrawText. Text is always drawn literally: no character is taken as a mnemonic prefix.
enum TextFlags : unsigned {
  kTextLeft = 0x0,
  kTextCenter = 0x1,
  kTextRight = 0x2,
  kTextVCenter = 0x4,     // with kTextSingleLine: the line is centred vertically in the rectangle
  kTextWordBreak = 0x10,  // lines also break at spaces to fit the rectangle's width
  kTextSingleLine = 0x20, // one line; line feeds do not break it (without it, line feeds break lines)
  kTextNoClip = 0x100,    // drawing is not clipped to the rectangle
  kTextCalcRect = 0x400,  // measures only: sets the rectangle's right (single line, or a word wider than the
                          // rectangle) and bottom, draws nothing
};

// One corner of a gradient fill: a logical position and 16-bit colour channels.
struct GradientVertex {
  int x = 0;
  int y = 0;
  std::uint16_t red = 0;
  std::uint16_t green = 0;
  std::uint16_t blue = 0;
};

class DeviceContext {
 public:
  // Draws into the whole of `target`.
  explicit DeviceContext(Surface* target);
  // Draws into `area` (device pixels of `target`) only; the area's top-left corner is the device origin.
  DeviceContext(Surface* target, const Rect& area);
  // Device origin at `origin` (pixels of `target`); only the pixels of `systemClip` (pixels of `target`) may
  // change, whatever clip region is selected later: what a paint handler gets for a window's invalid part.
  DeviceContext(Surface* target, Point origin, const Rect& systemClip);
  ~DeviceContext();
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;

  // Makes the context draw into another surface (the whole of it) and returns the previous one. Clip and
  // transform are kept, as a memory DC keeps them when a bitmap is selected.
  Surface* SelectSurface(Surface* target);
  Surface* GetSurface() const { return surface_; }
  // The drawable part in device pixels, relative to the device origin.
  Rect DeviceBounds() const;

  // World transform.
  void SetWorldScale(float scaleX, float scaleY);
  float WorldScaleX() const { return scaleX_; }
  float WorldScaleY() const { return scaleY_; }
  Point ToDevice(Point logical) const;
  Rect ToDevice(const Rect& logical) const;

  // Clip region in device pixels relative to the device origin; nullptr (or SetClipRect of nothing) removes it.
  void SelectClipRegion(const Region* region);
  void SetClipRect(const Rect& deviceRect) { Region region(deviceRect); SelectClipRegion(&region); }
  const std::optional<Region>& ClipRegion() const { return clip_; }

  // Fills. Right and bottom edges are excluded; empty rectangles draw nothing.
  void FillRect(const Rect& rect, Color color);
  // A frame one logical unit wide just inside the rectangle.
  void FrameRect(const Rect& rect, Color color);
  // One-pixel pen lines; the last point is not drawn. A dotted pattern continues along the polyline.
  void DrawLine(Point from, Point to, const Pen& pen);
  void Polyline(std::span<const Point> points, const Pen& pen);
  // A closed polygon, filled (alternate rule) and then outlined; either may be left out.
  void Polygon(std::span<const Point> points, const Pen* pen, const Color* fill);
  // The ellipse inscribed in the rectangle, filled and then outlined; either may be left out.
  void Ellipse(const Rect& rect, const Pen* pen, const Color* fill);
  // Fills the rectangle spanned by two vertices with a gradient between their colours, across x (horizontal) or
  // y (vertical): each colour sits at its vertex's edge.
  void GradientFill(const GradientVertex& first, const GradientVertex& second, bool vertical);

  // Text in the selected font (nullptr: nothing is drawn or measured) and the text colour, on a transparent
  // background. Returns the height of the text in logical units (0 for an empty text).
  void SelectFont(const Font* font) { font_ = font; }
  const Font* SelectedFont() const { return font_; }
  void SetTextColor(Color color) { textColor_ = color; }
  Color TextColor() const { return textColor_; }
  int DrawText(std::u16string_view text, Rect& rect, unsigned flags);

  // Draws rows of 24-bit pixels (blue, green, red; each row padded to a multiple of 4 bytes) with their top-left
  // corner at a logical point, one pixel per device pixel. With bottomUp the first row in memory is the bottom
  // row. Returns the number of rows drawn.
  int SetDIBitsToDevice(Point dest, int width, int height, const std::uint8_t* rows, bool bottomUp);

  // Copies a logical rectangle of another context (through its own transform) into a logical rectangle of this
  // one. Equal device sizes copy pixel for pixel; other sizes stretch by nearest neighbour. Pixels are replaced
  // (alpha included). False when a rectangle is empty or a context has no surface.
  bool BitBlt(const Rect& dest, const DeviceContext& source, Point sourceOrigin);
  bool StretchBlt(const Rect& dest, const DeviceContext& source, const Rect& sourceRect);
  // Source-over blending of a premultiplied source; the constant alpha multiplies every pixel. Without
  // perPixelAlpha the source's alpha is ignored (taken as opaque).
  bool AlphaBlend(const Rect& dest, const DeviceContext& source, const Rect& sourceRect, std::uint8_t constantAlpha,
                  bool perPixelAlpha);
  // Copies the source except its pixels of the key colour, stretching by nearest neighbour.
  bool TransparentBlt(const Rect& dest, const DeviceContext& source, const Rect& sourceRect, Color key);

 private:
  friend class Graphics;

  // The cairo context with the clip applied and the device origin as its matrix; pair with EndDraw.
  _cairo* BeginDraw();
  void EndDraw();
  void ApplyClip();
  void FillPixelRects(std::span<const Rect> deviceRects, Color color);
  void PenPixels(std::span<const Point> logicalPoints, bool closed, const Pen& pen);
  Rect SourceDeviceRect(const Rect& logical) const;
  bool Blit(const Rect& dest, const DeviceContext& source, const Rect& sourceRect, int mode, std::uint8_t alpha,
            Color key);

  Surface* surface_ = nullptr;
  Point origin_;
  std::optional<Rect> systemClip_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  std::optional<Region> clip_;
  const Font* font_ = nullptr;
  Color textColor_ = 0;
  _cairo* cr_ = nullptr;
};

}  // namespace vl::gfx
