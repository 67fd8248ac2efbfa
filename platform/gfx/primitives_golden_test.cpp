// Every drawing primitive on one canvas, at 96 and 144 DPI, compared with reviewed images.
#include <gtest/gtest.h>

#include "platform/gfx/device_context.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/graphics.h"

namespace vl::gfx {
namespace {

void DrawPrimitives(DeviceContext& dc) {
  dc.FillRect({0, 0, 240, 160}, MakeRgb(48, 48, 48));
  // Fills and frames.
  dc.FillRect({8, 8, 40, 24}, MakeRgb(224, 224, 224));
  dc.FrameRect({44, 8, 76, 24}, MakeRgb(231, 231, 231));
  // Solid and dotted pens, a polyline, a polygon with outline, an ellipse.
  dc.DrawLine({8, 30}, {76, 30}, Pen{PenStyle::kSolid, MakeRgb(255, 255, 255)});
  dc.DrawLine({8, 34}, {76, 46}, Pen{PenStyle::kSolid, MakeRgb(144, 144, 144)});
  Point dotted[] = {{8, 52}, {76, 52}, {76, 60}, {8, 60}, {8, 52}};
  dc.Polyline(dotted, Pen{PenStyle::kDot, MakeRgb(231, 231, 231)});
  Point triangle[] = {{92, 22}, {84, 14}, {100, 14}};
  Color triangleFill = MakeRgb(219, 219, 219);
  Pen trianglePen{PenStyle::kSolid, MakeRgb(219, 219, 219)};
  dc.Polygon(triangle, &trianglePen, &triangleFill);
  Color ellipseFill = MakeRgb(96, 96, 96);
  Pen ellipsePen{PenStyle::kSolid, MakeRgb(255, 0, 0)};
  dc.Ellipse({108, 8, 136, 28}, &ellipsePen, &ellipseFill);
  // Two-colour gradient fills, vertical and horizontal.
  dc.GradientFill({144, 8, 0xFF00, 0xFF00, 0xFF00}, {176, 40, 0x3000, 0x3000, 0x3000}, true);
  dc.GradientFill({232, 40, 0xFF00, 0, 0}, {184, 8, 0, 0, 0xFF00}, false);
  // Text: single line left, centred and right, and a word-wrapped block.
  Font regular("Trebuchet MS", -12, 400);
  Font bold("Trebuchet MS", -16, 700);
  dc.SetTextColor(MakeRgb(219, 219, 219));
  dc.SelectFont(&regular);
  Rect line{84, 34, 232, 50};
  dc.DrawText(u"Skin & Tone", line, kTextLeft | kTextSingleLine | kTextVCenter);
  dc.DrawText(u"OK", line, kTextCenter | kTextSingleLine | kTextVCenter);
  dc.DrawText(u"Cancel", line, kTextRight | kTextSingleLine | kTextVCenter);
  dc.SelectFont(&bold);
  Rect block{84, 52, 232, 92};
  dc.DrawText(u"Main Preview Background Color", block, kTextLeft | kTextWordBreak);

  // Anti-aliased shapes.
  Graphics graphics(dc);
  graphics.DrawLine({8, 70}, {76, 90}, OpaqueArgb(MakeRgb(231, 231, 231)));
  graphics.DrawPath(RoundedRectPath({8, 96, 40, 112}, 6), OpaqueArgb(MakeRgb(128, 128, 128)));
  graphics.FillPath(RoundedRectPath({44, 96, 76, 112}, 2), Brush::Solid(OpaqueArgb(MakeRgb(96, 96, 96))));
  graphics.DrawEllipse({8, 118, 30, 140}, OpaqueArgb(MakeRgb(231, 231, 231)));
  // A soft shadow under a filled circle, as state boxes draw it.
  Path shadow;
  shadow.AddEllipse({38, 120, 60, 142});
  graphics.FillPath(shadow, Brush::PathGradient(shadow, {{0, 0x00FFFFFFu}, {0.4f, 0xFF000000u}, {1, 0xFF000000u}}));
  graphics.FillEllipse({36, 118, 58, 140}, Brush::Solid(OpaqueArgb(MakeRgb(224, 224, 224))));
  // Linear gradients in the four modes, one with three colours.
  const LinearGradientMode modes[] = {LinearGradientMode::kHorizontal, LinearGradientMode::kVertical,
                                      LinearGradientMode::kForwardDiagonal, LinearGradientMode::kBackwardDiagonal};
  for (int i = 0; i < 4; ++i) {
    RectF box{84.0f + 38 * i, 100, 116.0f + 38 * i, 120};
    std::vector<GradientStop> stops = {{0, OpaqueArgb(MakeRgb(255, 255, 255))}, {1, OpaqueArgb(MakeRgb(0, 0, 0))}};
    if (i == 3) {
      stops = {{0, OpaqueArgb(MakeRgb(255, 0, 0))}, {0.5f, OpaqueArgb(MakeRgb(0, 255, 0))},
               {1, OpaqueArgb(MakeRgb(0, 0, 255))}};
    }
    graphics.FillPath(RoundedRectPath(box, 4), Brush::LinearGradient(box, modes[i], stops));
  }
  // A rectangle with holes, their outlines drawn.
  Path holes;
  for (int i = 0; i < 5; ++i) holes.AddEllipse({90.0f + 28 * i, 128, 106.0f + 28 * i, 144});
  graphics.FillRectExcept({84, 124, 232, 148}, holes, Brush::Solid(OpaqueArgb(MakeRgb(135, 135, 135))));
  graphics.DrawPath(holes, OpaqueArgb(MakeRgb(224, 224, 224)));
}

TEST(PrimitivesGoldenTest, AllPrimitivesAt96And144Dpi) {
  for (int dpi : {96, 144}) {
    float scale = dpi / 96.0f;
    Surface surface(static_cast<int>(240 * scale), static_cast<int>(160 * scale));
    DeviceContext dc(&surface);
    dc.SetWorldScale(scale, scale);
    DrawPrimitives(dc);
    testing::GoldenResult result = testing::CompareWithGolden(surface, "gfx/primitives_" + std::to_string(dpi));
    EXPECT_TRUE(result.matches) << result.message;
  }
}

}  // namespace
}  // namespace vl::gfx
