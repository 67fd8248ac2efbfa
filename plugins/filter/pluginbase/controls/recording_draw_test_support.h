// A drawing context for component tests: it draws nothing, measures every character 6 units wide, and records
// the texts, lines, filled rectangles and themed images it was asked for, so that a test can read what a paint showed.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_draw.h"

namespace controls_testing {

// Each drawing call either does nothing or appends its arguments to one of the public vectors
// below, in call order, so a test paints and then inspects them. Buffering, clipping and bitmap
// calls are no-ops that return null or false.
class RecordingDraw final : public ControlDraw {
 public:
  // One DrawTextInRect call; its unnamed int and bool arguments are dropped.
  struct Text {
    std::u16string text;
    RECT rect;
    COLORREF color;
    int alignment;
  };
  // One FillRectColor call; FillRectSmooth and the gradient and rounded fills are not recorded.
  struct Fill {
    RECT rect;
    COLORREF color;
  };
  // One DrawThemedImage call with its id and margin.
  struct ThemedImage {
    RECT rect;
    int id;
    int margin;
  };

  // No device context goes to the base, since none of the overrides below draws through one.
  RecordingDraw() : ControlDraw(nullptr) {}
  ~RecordingDraw() = default;

  vl::gfx::DeviceContext* GetHDC() override { return nullptr; }
  COLORREF ColorBlack() override { return 0; }
  COLORREF ColorWhite() override { return 0xFFFFFF; }
  COLORREF ColorShadow() override { return 0x404040; }
  COLORREF ColorFallback() override { return 0; }
  COLORREF ColorRed() override { return 0xFF; }
  // Channels arrive as 0..65535 and keep only their high byte after clamping: MakeColor(0x3FFF,
  // 0x3FFF, 0x3FFF) gives 0x3F in each channel, and a negative channel becomes 0.
  COLORREF MakeColor(int r, int g, int b) override {
    auto high = [](int v) { return static_cast<unsigned>(std::clamp(v, 0, 65535) >> 8); };
    return vl::gfx::MakeRgb(high(r), high(g), high(b));
  }
  // A line is stored as a RECT whose left/top is the start point and right/bottom the end point;
  // its colour is not kept and smooth lines are not recorded at all.
  void DrawLine(POINT from, POINT to, COLORREF) override { lines.push_back(RECT{from.x, from.y, to.x, to.y}); }
  void DrawLineSmooth(POINT, POINT, COLORREF) override {}
  void DrawRect(const RECT&, COLORREF) override {}
  void DrawRoundRect(const RECT&, COLORREF, int) override {}
  void DrawDottedRect(const RECT&, COLORREF) override {}
  void DrawDottedRectAlt(const RECT&, COLORREF) override {}
  void FillRectSmooth(const RECT&, COLORREF) override {}
  void FillRectColor(const RECT& rect, COLORREF color) override { fills.push_back(Fill{rect, color}); }
  void FillRoundRect(const RECT&, COLORREF, int, bool) override {}
  void DrawEllipse(const RECT&, COLORREF) override {}
  // Only the rectangle is kept; outlined ellipses from DrawEllipse are dropped.
  void FillEllipse(const RECT& rect, COLORREF, bool, bool) override { ellipses.push_back(rect); }
  void DrawThemedImage(const RECT& rect, int id, int margin) override {
    themedImages.push_back(ThemedImage{rect, id, margin});
  }
  // Copies count points from the array; polylines and outlined polygons are not recorded, so a
  // glyph drawn with a fill and an outline shows up once, as its fill.
  void FillPolygon(const POINT* points, int count, COLORREF) override {
    polygons.emplace_back(points, points + count);
  }
  void DrawPolyline(const POINT*, int, COLORREF) override {}
  void DrawPolygonSmooth(const POINT*, int, COLORREF) override {}
  void DrawPolygon(const POINT*, int, COLORREF) override {}
  void FillGradientRect(const RECT&, COLORREF, COLORREF, bool) override {}
  void FillRoundRectGradient3(const RECT&, COLORREF, COLORREF, COLORREF, int, int) override {}
  void FillRoundRectGradient(const RECT&, COLORREF, COLORREF, int, int) override {}
  void FillPerforatedRect(const RECT&, COLORREF) override {}
  void DrawTextInRect(std::u16string_view text, int, const RECT& rect, COLORREF color, int alignment, bool) override {
    texts.push_back(Text{std::u16string(text), rect, color, alignment});
  }
  // Reports the given height as if every row were drawn; the pixel data is ignored.
  int DrawBitmapBits(const std::uint8_t*, int, int height, POINT, const std::uint8_t*, std::size_t) override {
    return height;
  }
  void BeginBuffer() override {}
  void EndBuffer() override {}
  void SetClipRect(const RECT&) override {}
  HBITMAP CreateDibBitmap(const RECT&) override { return nullptr; }
  void DeleteGdiObject(HBITMAP) override {}
  vl::gfx::DeviceContext* BeginBitmapDraw(HBITMAP) override { return nullptr; }
  bool EndBitmapDraw(const RECT&, const RECTF&) override { return false; }

  // These are never cleared by the class, so a test that paints twice sees both paints one after
  // the other.
  std::vector<Text> texts;
  std::vector<Fill> fills;
  std::vector<ThemedImage> themedImages;
  std::vector<RECT> lines;
  std::vector<RECT> ellipses;
  std::vector<std::vector<POINT>> polygons;
};

}  // namespace controls_testing
