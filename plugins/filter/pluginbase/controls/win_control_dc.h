// WinControlDC: the drawing context of the toolkit on the drawing layer. It draws the primitives of ControlDraw
// into a device context (the "target"), keeps an optional off-screen buffer, applies the DPI factors as the world
// transform, draws themed images from the resource table and corrects bitmaps for the monitor's colour profile.
//
// A paint handler builds one on the stack for the control it paints, stores the window's device context with
// SetTarget, calls SetDpiTransform and hands it to the controls' Paint; drawing in logical units then lands on the
// window's surface at the current DPI.
#pragma once

#include <memory>
#include <string_view>

#include "controls/control_draw.h"
#include "platform/gfx/device_context.h"

class WinControlDC final : public ControlDraw {
 public:
  explicit WinControlDC(CGenericControl* owner);
  ~WinControlDC();

  // The device context that every primitive draws into (not owned).
  void SetTarget(vl::gfx::DeviceContext* target) { target_ = target; }

  vl::gfx::DeviceContext* GetHDC() override { return target_; }
  COLORREF ColorBlack() override;
  COLORREF ColorWhite() override;
  COLORREF ColorShadow() override;
  COLORREF ColorFallback() override;
  COLORREF ColorRed() override;
  COLORREF MakeColor(int red16, int green16, int blue16) override;

  void DrawLine(POINT from, POINT to, COLORREF color) override;
  void DrawLineSmooth(POINT from, POINT to, COLORREF color) override;
  void DrawRect(const RECT& rect, COLORREF color) override;
  void DrawRoundRect(const RECT& rect, COLORREF color, int diameter) override;
  void DrawDottedRect(const RECT& rect, COLORREF color) override;
  void DrawDottedRectAlt(const RECT& rect, COLORREF color) override;
  void FillRectSmooth(const RECT& rect, COLORREF color) override;
  void FillRectColor(const RECT& rect, COLORREF color) override;
  void FillRoundRect(const RECT& rect, COLORREF color, int diameter, bool shadow) override;
  void DrawEllipse(const RECT& rect, COLORREF color) override;
  void FillEllipse(const RECT& rect, COLORREF color, bool shadow, bool inverse) override;
  void DrawThemedImage(const RECT& rect, int imageKey, int margin) override;
  void FillPolygon(const POINT* points, int count, COLORREF color) override;
  void DrawPolyline(const POINT* points, int count, COLORREF color) override;
  void DrawPolygonSmooth(const POINT* points, int count, COLORREF color) override;
  void DrawPolygon(const POINT* points, int count, COLORREF color) override;
  void FillGradientRect(const RECT& rect, COLORREF a, COLORREF b, bool vertical) override;
  void FillRoundRectGradient3(const RECT& rect, COLORREF first, COLORREF middle, COLORREF last, int mode,
                              int diameter) override;
  void FillRoundRectGradient(const RECT& rect, COLORREF first, COLORREF last, int mode, int diameter) override;
  void FillPerforatedRect(const RECT& rect, COLORREF color) override;
  void DrawTextInRect(std::u16string_view text, int fontKind, const RECT& rect, COLORREF color, int alignment,
                      bool multiLine) override;
  int DrawBitmapBits(const std::uint8_t* rows, int width, int height, POINT dest, const std::uint8_t* profile,
                     std::size_t profileSize) override;
  // Off-screen drawing: the first BeginBuffer redirects drawing into a buffer of the owner's size, nested calls
  // only count; the EndBuffer that closes the first copies the buffer to the window. Every EndBuffer removes the
  // clip.
  void BeginBuffer() override;
  void EndBuffer() override;
  // Clips to a logical rectangle, converted to device pixels by the DPI factors.
  void SetClipRect(const RECT& rect) override;
  HBITMAP CreateDibBitmap(const RECT& rect) override;
  void DeleteGdiObject(HBITMAP bitmap) override;
  // Redirects drawing into a bitmap until EndBitmapDraw, which copies (or stretches, by nearest neighbour) its
  // source rectangle to the destination rectangle of the previous target. The pair does not nest.
  vl::gfx::DeviceContext* BeginBitmapDraw(HBITMAP bitmap) override;
  bool EndBitmapDraw(const RECT& source, const RECTF& dest) override;

  // The DPI factors as the world transform of the target and of the saved window context.
  void SetDpiTransform();
  // Measures text in the unscaled font of a kind (logical units). With multiLine, width is the wrapping width on
  // the way in; on the way out width and height are the text's size.
  void MeasureText(std::u16string_view text, int fontKind, int& width, int& height, bool multiLine);

  // Further operations the filter window and the hosts draw with.
  // A solid fill blended over what is there with a constant alpha (0 transparent .. 255 opaque).
  void FillRectAlpha(const RECT& rect, COLORREF color, int alpha);
  // A one-pixel (one logical unit) frame just inside the rectangle.
  void FrameRect(const RECT& rect, COLORREF color);
  // Sets a bitmap's pixels from 24-bit rows (blue, green, red; rows padded to 4 bytes); with bottomUp the first
  // row in memory is the bottom row. False when the sizes do not match the bitmap.
  bool SetBitmapBits(HBITMAP bitmap, const std::uint8_t* rows, int width, int height, bool bottomUp);
  // Logical pixels per inch of the display.
  int LogicalPixelsX();
  int LogicalPixelsY();

 private:
  vl::gfx::DeviceContext* target_ = nullptr;
  vl::gfx::DeviceContext* savedWindow_ = nullptr;
  std::unique_ptr<vl::gfx::Surface> bufferSurface_;
  std::unique_ptr<vl::gfx::DeviceContext> bufferDc_;
  int bufferCount_ = 0;
  std::unique_ptr<vl::gfx::DeviceContext> bitmapDc_;
  vl::gfx::DeviceContext* savedTarget_ = nullptr;
};

// Measures text as WinControlDC::MeasureText does, for a control outside a paint (tree rows): on a context with
// the DPI transform. Nothing is measured (width and height stay) when the control has no native window.
void DrawTextInFont(CGenericControl* control, std::u16string_view text, int fontKind, int& width, int& height,
                    bool multiLine);
