/*
 * Checks the anti-aliased drawing of Graphics by reading single pixels back from small surfaces.
 * Each test builds a Surface, a DeviceContext on it and a Graphics on that context, in that order,
 * then draws and compares alpha or colour at chosen pixels. Untouched pixels are expected to read
 * alpha 0. One test calls Brush::ColorAt directly without drawing.
 */
#include "platform/gfx/graphics.h"

#include <gtest/gtest.h>

namespace vl::gfx {
namespace {

// Opaque red in the 0xAARRGGBB form the drawing calls take.
constexpr ArgbColor kOpaqueRed = 0xFFFF0000u;

// Coverage of a pixel: the top byte of its raw value.
unsigned AlphaAt(const Surface& surface, int x, int y) { return surface.PixelAt(x, y) >> 24; }

// A butt-capped one-unit pen from x 0 to 10 covers x -0.5..10 and y 4.5..5.5. Rows 4 and 6 stay
// empty, and pixel 0 spans -0.5..0.5 and is only half inside the line, hence about 128.
TEST(GraphicsTest, OneUnitLinesOnIntegerCoordinatesCoverWholePixels) {
  Surface surface(12, 12);
  DeviceContext dc(&surface);
  Graphics graphics(dc);
  graphics.DrawLine({0, 5}, {10, 5}, kOpaqueRed);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(AlphaAt(surface, x, 5), 255u) << x;
  EXPECT_EQ(AlphaAt(surface, 5, 4), 0u);
  EXPECT_EQ(AlphaAt(surface, 5, 6), 0u);
  // The end points are half covered.
  EXPECT_NEAR(AlphaAt(surface, 0, 5), 128u, 2);
  EXPECT_NEAR(AlphaAt(surface, 10, 5), 128u, 2);
}

// The default width of 1 becomes two device pixels once the world scale is 2.
TEST(GraphicsTest, PenWidthScalesWithTheWorldTransform) {
  Surface surface(20, 20);
  DeviceContext dc(&surface);
  dc.SetWorldScale(2.0f, 2.0f);
  Graphics graphics(dc);
  graphics.DrawLine({1, 4}, {8, 4}, kOpaqueRed);
  // Logical y = 4 is device 8 (pixel centre 8.5 after the shift): a two-pixel line covers 7.5 .. 9.5.
  EXPECT_NEAR(AlphaAt(surface, 8, 7), 128u, 2);
  EXPECT_EQ(AlphaAt(surface, 8, 8), 255u);
  EXPECT_NEAR(AlphaAt(surface, 8, 9), 128u, 2);
}

// Edges of the 5..25 box run through pixel centres, so the edge column gets exactly half coverage.
// Pixel (5, 5) lies about 7.07 from the top-left arc's centre (10, 10), beyond its radius of 5, so
// it is cut away.
TEST(GraphicsTest, RoundedRectPathFillsWithSoftCorners) {
  Surface surface(30, 30);
  DeviceContext dc(&surface);
  Graphics graphics(dc);
  graphics.FillPath(RoundedRectPath({5, 5, 25, 25}, 10), Brush::Solid(kOpaqueRed));
  EXPECT_EQ(AlphaAt(surface, 15, 15), 255u);
  EXPECT_EQ(AlphaAt(surface, 5, 15), 128u);   // the straight edge passes through the pixel centre
  EXPECT_EQ(AlphaAt(surface, 5, 5), 0u);      // the corner is cut away
  EXPECT_EQ(AlphaAt(surface, 25, 25), 0u);
  // A diameter of 0 takes the plain-rectangle branch, giving one command instead of four arcs and
  // a close.
  Path plain = RoundedRectPath({0, 0, 4, 4}, 0);
  ASSERT_EQ(plain.Commands().size(), 1u);
  EXPECT_EQ(plain.Commands()[0].kind, Path::Command::kRectangle);
}

// The filled path spans -1..41, covering the whole 40x20 surface. The gradient rectangle ends at
// 39 and 19, so the first and last pixel centres sit at positions 0 and 1. same1 and same2 lie on
// one isoline, which for the diagonal modes is the other diagonal. Red serves as the grey level
// from black to white.
TEST(GraphicsTest, LinearGradientsRunAlongTheirModes) {
  struct Case {
    LinearGradientMode mode;
    Point first, last, same1, same2;
  } cases[] = {
      {LinearGradientMode::kHorizontal, {0, 5}, {39, 5}, {10, 0}, {10, 19}},
      {LinearGradientMode::kVertical, {5, 0}, {5, 19}, {0, 10}, {39, 10}},
      {LinearGradientMode::kForwardDiagonal, {0, 0}, {39, 19}, {39, 0}, {0, 19}},
      {LinearGradientMode::kBackwardDiagonal, {39, 0}, {0, 19}, {0, 0}, {39, 19}},
  };
  for (const Case& c : cases) {
    Surface surface(40, 20);
    DeviceContext dc(&surface);
    Graphics graphics(dc);
    Brush brush = Brush::LinearGradient({0, 0, 39, 19}, c.mode, {{0, 0xFF000000u}, {1, 0xFFFFFFFFu}});
    graphics.FillPath(RoundedRectPath({-1, -1, 41, 21}, 0), brush);
    int first = RedOf(surface.ColorAt(c.first.x, c.first.y));
    int last = RedOf(surface.ColorAt(c.last.x, c.last.y));
    EXPECT_LT(first, 10);
    EXPECT_GT(last, 245);
    EXPECT_NEAR(int(RedOf(surface.ColorAt(c.same1.x, c.same1.y))), int(RedOf(surface.ColorAt(c.same2.x, c.same2.y))),
                3);
  }
}

// At 0.25 the red and green bytes meet halfway: 127.5 rounds to 0x80. Positions -1 and 2 are
// clamped to the end stops.
TEST(GraphicsTest, ThreeColourPresetBlend) {
  Brush brush = Brush::LinearGradient({0, 0, 10, 10}, LinearGradientMode::kVertical,
                                      {{0, 0xFFFF0000u}, {0.5f, 0xFF00FF00u}, {1, 0xFF0000FFu}});
  struct Case {
    float position;
    ArgbColor expected;
  } cases[] = {{-1, 0xFFFF0000u}, {0, 0xFFFF0000u}, {0.25f, 0xFF808000u}, {0.5f, 0xFF00FF00u},
               {0.75f, 0xFF008080u}, {1, 0xFF0000FFu}, {2, 0xFF0000FFu}};
  for (const Case& c : cases) EXPECT_EQ(brush.ColorAt(c.position), c.expected) << c.position;
}

// The ellipse's centre is (19.5, 19.5) with radius 19.5, and a point at distance r gets roughly
// position 1 - r / 19.5. (20, 10) gives about 0.51, past the 0.4 stop. (20, 5) gives about 0.26,
// partly opaque. (20, 1) gives about 0.05, nearly transparent.
TEST(GraphicsTest, PathGradientRunsFromTheOutlineToTheCentre) {
  Surface surface(40, 40);
  DeviceContext dc(&surface);
  Graphics graphics(dc);
  Path path;
  path.AddEllipse({0, 0, 39, 39});
  // The toolkit's soft shadow: transparent white at the outline, opaque black from 0.4 inwards.
  graphics.FillPath(path, Brush::PathGradient(path, {{0, 0x00FFFFFFu}, {0.4f, 0xFF000000u}, {1, 0xFF000000u}}));
  EXPECT_EQ(surface.PixelAt(20, 20), 0xFF000000u);
  EXPECT_EQ(AlphaAt(surface, 20, 10), 255u);  // inside the 0.4 ring
  unsigned edge = AlphaAt(surface, 20, 1);
  unsigned between = AlphaAt(surface, 20, 5);
  EXPECT_LT(edge, 80u);
  EXPECT_GT(between, edge);
  EXPECT_LT(between, 255u);
  EXPECT_EQ(AlphaAt(surface, 1, 1), 0u);  // outside the ellipse
}

TEST(GraphicsTest, FillRectExceptLeavesTheHolesUntouched) {
  Surface surface(30, 20);
  DeviceContext dc(&surface);
  // A blue background, so a hole shows through as blue instead of transparency.
  dc.FillRect({0, 0, 30, 20}, MakeRgb(0, 0, 255));
  Graphics graphics(dc);
  Path holes;
  holes.AddEllipse({2, 2, 12, 12});
  holes.AddEllipse({16, 2, 26, 12});
  // (7, 7) and (21, 7) are the hole centres. (14, 16) lies below both holes and between them.
  graphics.FillRectExcept({0, 0, 29, 19}, holes, Brush::Solid(kOpaqueRed));
  EXPECT_EQ(surface.ColorAt(7, 7), MakeRgb(0, 0, 255));
  EXPECT_EQ(surface.ColorAt(21, 7), MakeRgb(0, 0, 255));
  EXPECT_EQ(surface.ColorAt(14, 16), MakeRgb(255, 0, 0));
}

TEST(GraphicsTest, ImagesAreCopiedAtNaturalSizeAndScaledOtherwise) {
  // Left half red and right half blue, so the boundary shows where scaling puts image column 2.
  Surface image(4, 4);
  {
    DeviceContext dc(&image);
    dc.FillRect({0, 0, 2, 4}, MakeRgb(255, 0, 0));
    dc.FillRect({2, 0, 4, 4}, MakeRgb(0, 0, 255));
  }
  Surface surface(20, 20);
  DeviceContext dc(&surface);
  Graphics graphics(dc);
  // At natural size image column c lands on device column 1 + c: device 2 is red and device 3 is
  // blue. (5, 5) is outside, because right and bottom are excluded.
  graphics.DrawImage(image, {1, 1, 5, 5});
  EXPECT_EQ(surface.ColorAt(2, 3), MakeRgb(255, 0, 0));
  EXPECT_EQ(surface.ColorAt(3, 3), MakeRgb(0, 0, 255));
  EXPECT_EQ(AlphaAt(surface, 5, 5), 0u);
  // Scaled two times, red fills device 8..12 and blue fills 12..16. Columns 9 and 14 sit well
  // inside each half, and 16 is beyond the rectangle.
  graphics.DrawImage(image, {8, 8, 16, 16});
  EXPECT_EQ(surface.ColorAt(9, 12), MakeRgb(255, 0, 0));
  EXPECT_EQ(surface.ColorAt(14, 12), MakeRgb(0, 0, 255));
  EXPECT_EQ(AlphaAt(surface, 16, 12), 0u);
}

}  // namespace
}  // namespace vl::gfx
