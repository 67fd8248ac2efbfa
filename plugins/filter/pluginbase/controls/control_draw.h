// ControlDraw: the drawing context every control paints itself with. It knows the control it paints for, holds
// the four theme values read from the preferences when it is built, and supplies the toolkit's colour vocabulary
// (fixed colours, the 13-entry palette of both themes, derived shades, the themed image ids) and its framed and
// shaded state boxes. The primitives are abstract here; WinControlDC implements them on the drawing layer.
//
// A context is short-lived: a paint handler builds one for the window it paints, hands it to the controls' Paint
// and drops it when the paint ends. Colours are colour references 0x00BBGGRR; rectangles are left, top, right,
// bottom in logical units with the right and bottom edges excluded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "controls/dpi_scale.h"
#include "platform/gfx/geometry.h"

namespace vl::gfx {
class DeviceContext;
class Surface;
}  // namespace vl::gfx

class CGenericControl;

using COLORREF = vl::gfx::Color;
using RECT = vl::gfx::Rect;
using POINT = vl::gfx::Point;
using RECTF = vl::gfx::RectF;
// A bitmap made by CreateDibBitmap: a 24-bit surface owned by the caller, freed with DeleteGdiObject.
using HBITMAP = vl::gfx::Surface*;

// Rectangle helpers used with the context.
void RectSet(RECT& rect, int left, int top, int right, int bottom);
// The point lies inside; right and bottom edges excluded.
bool RectContains(const RECT& rect, POINT point);
// The rectangles overlap; touching edges count.
bool RectIntersects(const RECT& a, const RECT& b);
// Adds (or, with subtract, takes away) the point from both corners.
void RectOffset(RECT& rect, POINT point, bool subtract = false);
POINT RectTopLeft(const RECT& rect);

class ControlDraw {
 public:
  // Stores the owner and, when it is not null, reads the theme values.
  explicit ControlDraw(CGenericControl* owner);

  // The device context currently drawn into.
  virtual vl::gfx::DeviceContext* GetHDC() = 0;
  virtual CGenericControl* GetOwner();
  // Stores a new owner and reads the theme values again (nothing is read for a null owner).
  virtual void SetOwner(CGenericControl* owner);
  // The DPI factors drawn at: the owner's, or without one those set here (1 until set).
  DpiScale GetDpiScale();
  void SetDpiScale(DpiScale scale) { dpiScale_ = scale; }

  // Fixed colours.
  virtual COLORREF ColorBlack() = 0;
  virtual COLORREF ColorWhite() = 0;
  virtual COLORREF ColorShadow() = 0;
  virtual COLORREF ColorFallback() = 0;
  virtual COLORREF ColorRed() = 0;
  // A colour from three 16-bit channel values (red, green, blue): the high byte of each, after clamping each
  // channel to 0..65535.
  virtual COLORREF MakeColor(int red16, int green16, int blue16) = 0;
  virtual COLORREF ColorFullWhite();
  // Theme colours.
  virtual COLORREF PanelShade();
  virtual COLORREF ForegroundColor();
  virtual COLORREF PaletteColor3();
  virtual COLORREF BackgroundColor();
  virtual COLORREF PaletteColor2();
  virtual COLORREF PaletteColor4();
  virtual COLORREF PaletteColor5();
  virtual COLORREF PreviewBackgroundColor();
  virtual COLORREF ThumbnailBackgroundColor();
  virtual COLORREF PaletteColor10();
  virtual COLORREF PaletteColor9();
  virtual COLORREF PaletteColor6();
  virtual COLORREF PaletteColor7();
  virtual COLORREF PaletteColor8();
  virtual COLORREF PaletteColor11();
  virtual COLORREF PaletteColor12();
  // Shades.
  virtual COLORREF Darken(COLORREF color);
  virtual COLORREF Lighten(COLORREF color);
  // a at weight 1, b at weight 0.
  virtual COLORREF Blend(COLORREF a, COLORREF b, float weight);

  // Primitives.
  virtual void DrawLine(POINT from, POINT to, COLORREF color) = 0;
  virtual void DrawLineSmooth(POINT from, POINT to, COLORREF color) = 0;
  virtual void DrawRect(const RECT& rect, COLORREF color) = 0;
  // diameter -1: the rectangle's height.
  virtual void DrawRoundRect(const RECT& rect, COLORREF color, int diameter) = 0;
  virtual void DrawDottedRect(const RECT& rect, COLORREF color) = 0;
  virtual void DrawDottedRectAlt(const RECT& rect, COLORREF color) = 0;
  virtual void FillRectSmooth(const RECT& rect, COLORREF color) = 0;
  virtual void FillRectColor(const RECT& rect, COLORREF color) = 0;
  virtual void FillRoundRect(const RECT& rect, COLORREF color, int diameter, bool shadow) = 0;
  virtual void DrawEllipse(const RECT& rect, COLORREF color) = 0;
  virtual void FillEllipse(const RECT& rect, COLORREF color, bool shadow, bool inverse) = 0;
  virtual void DrawThemedImage(const RECT& rect, int imageKey, int margin) = 0;
  virtual void FillPolygon(const POINT* points, int count, COLORREF color) = 0;
  virtual void DrawPolyline(const POINT* points, int count, COLORREF color) = 0;
  // Both draw count lines from point i to point i + 1: the array holds count + 1 points.
  virtual void DrawPolygonSmooth(const POINT* points, int count, COLORREF color) = 0;
  virtual void DrawPolygon(const POINT* points, int count, COLORREF color) = 0;
  virtual void FillGradientRect(const RECT& rect, COLORREF a, COLORREF b, bool vertical) = 0;
  // mode: 0 horizontal, 1 vertical, 2 forward diagonal, 3 backward diagonal.
  virtual void FillRoundRectGradient3(const RECT& rect, COLORREF first, COLORREF middle, COLORREF last, int mode,
                                      int diameter) = 0;
  virtual void FillRoundRectGradient(const RECT& rect, COLORREF first, COLORREF last, int mode, int diameter) = 0;
  virtual void FillPerforatedRect(const RECT& rect, COLORREF color) = 0;
  // alignment: 0 left, 1 centre, any other right.
  virtual void DrawTextInRect(std::u16string_view text, int fontKind, const RECT& rect, COLORREF color, int alignment,
                              bool multiLine) = 0;
  // 24-bit rows (blue, green, red; rows padded to 4 bytes), top row first, drawn at a point and colour-corrected
  // for the monitor; an ICC profile of the rows may be given. Returns the number of rows drawn.
  virtual int DrawBitmapBits(const std::uint8_t* rows, int width, int height, POINT dest, const std::uint8_t* profile,
                             std::size_t profileSize) = 0;
  virtual void BeginBuffer() = 0;
  virtual void EndBuffer() = 0;
  virtual void SetClipRect(const RECT& rect) = 0;
  virtual HBITMAP CreateDibBitmap(const RECT& rect) = 0;
  virtual void DeleteGdiObject(HBITMAP bitmap) = 0;
  virtual vl::gfx::DeviceContext* BeginBitmapDraw(HBITMAP bitmap) = 0;
  virtual bool EndBitmapDraw(const RECT& source, const RECTF& dest) = 0;

  // State drawing.
  virtual void DrawStateFace(const RECT& rect, bool enabled, bool hot, bool pressed, bool checked, bool focused,
                             std::optional<COLORREF> base, int style, std::optional<COLORREF> focusColor);
  virtual void DrawStateBox(const RECT& rect, bool shadow, bool enabled, bool hot, bool pressed, bool checked,
                            bool focused, std::optional<COLORREF> fill, int style, std::optional<COLORREF> foreground);
  virtual void DrawStateBoxTicks(const RECT& rect, std::span<const float> ticks, bool shadow, bool enabled, bool hot,
                                 bool pressed, bool checked, bool focused, std::optional<COLORREF> fill, int style,
                                 std::optional<COLORREF> foreground);
  // Shrinks the caller's rectangle by one at the right and bottom.
  virtual void DrawDoubleFrame(RECT& rect, bool framed, bool light, std::optional<COLORREF> base);
  virtual COLORREF PaletteColor(int index);
  virtual int ThemedImageId(int key);
  virtual void StateBoxColors(COLORREF& fill, COLORREF& frame, bool enabled, bool hot, bool pressed, bool checked,
                              bool focused, bool hotFill, std::optional<COLORREF> givenFill, int style,
                              std::optional<COLORREF> foreground);

  // Theme values: 0 dark ("Black") or 1 light ("Silver"); brightness, preview and thumbnail background 0..100.
  virtual int GetTheme();
  virtual void SetTheme(int theme);
  virtual int GetBrightness();
  virtual void SetBrightness(int brightness);
  virtual int GetPreviewBackground();
  virtual void SetPreviewBackground(int value);
  virtual int GetThumbnailBackground();
  virtual void SetThumbnailBackground(int value);

 protected:
  // Not virtual: contexts are built and destroyed in place by their paint handler.
  ~ControlDraw() = default;
  ControlDraw(const ControlDraw&) = delete;
  ControlDraw& operator=(const ControlDraw&) = delete;

 private:
  void LoadThemeValues();
  float BrightnessFactor();

  CGenericControl* owner_ = nullptr;
  DpiScale dpiScale_;
  int theme_ = 0;
  int brightness_ = 0;
  int previewBackground_ = 0;
  int thumbnailBackground_ = 0;
};
