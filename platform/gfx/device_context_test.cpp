/*
 * Tests each drawing call by drawing on a fresh small Surface and reading its pixels back. A pixel
 * counts as drawn when its alpha byte is nonzero, so the tests rely on a new ARGB surface being
 * fully transparent. Expected rectangles are in device pixels, after the world scale and rounding.
 * No test shares a surface or context with another.
 */
#include "platform/gfx/device_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gfx/test_support.h"

namespace vl::gfx {
namespace {

using testing::InkBounds;

constexpr Color kRed = MakeRgb(255, 0, 0);
constexpr Color kBlue = MakeRgb(0, 0, 255);

// Counts pixels with a nonzero top byte: the alpha in the 0xAARRGGBB layout checked in
// FillIsOpaqueAndExactColour. Any colour counts, so the tests measure how many pixels were drawn,
// not which colour they got.
int InkCount(const Surface& surface) {
  int count = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    for (int x = 0; x < surface.Width(); ++x) count += (surface.PixelAt(x, y) >> 24) != 0;
  }
  return count;
}

TEST(DeviceContextTest, FillRectExcludesRightAndBottomEdgesAtEveryScale) {
  // `expected` is the device rectangle that gets ink; an empty Rect means nothing may be drawn.
  struct Case {
    float scale;
    Rect rect;
    Rect expected;
  } cases[] = {
      {1.0f, {2, 3, 7, 5}, {2, 3, 7, 5}},
      {1.5f, {2, 3, 7, 5}, {3, 5, 11, 8}},  // 2*1.5=3, 3*1.5=4.5->5, 7*1.5=10.5->11, 5*1.5=7.5->8
      {2.0f, {0, 0, 1, 1}, {0, 0, 2, 2}},
      {1.0f, {5, 5, 5, 9}, {}},  // empty: nothing drawn
      {1.0f, {7, 7, 3, 9}, {}},  // inverted: nothing drawn
  };
  for (const Case& c : cases) {
    // A new surface per case, so ink from one case cannot hide a wrong result in the next.
    Surface surface(20, 20);
    DeviceContext dc(&surface);
    dc.SetWorldScale(c.scale, c.scale);
    dc.FillRect(c.rect, kRed);
    EXPECT_EQ(InkBounds(surface), c.expected) << "scale " << c.scale << " rect " << c.rect.left << "," << c.rect.top;
  }
}

TEST(DeviceContextTest, FillIsOpaqueAndExactColour) {
  Surface surface(4, 4);
  DeviceContext dc(&surface);
  dc.FillRect({0, 0, 4, 4}, MakeRgb(12, 34, 56));
  // The raw pixel is alpha 0xFF followed by 12, 34 and 56 as 0x0C, 0x22 and 0x38: an opaque fill
  // stores the colour unchanged.
  EXPECT_EQ(surface.PixelAt(1, 1), 0xFF0C2238u);
  EXPECT_EQ(surface.ColorAt(3, 3), MakeRgb(12, 34, 56));
}

TEST(DeviceContextTest, FrameRectIsOneLogicalUnitInsideTheRectangle) {
  Surface surface(12, 12);
  DeviceContext dc(&surface);
  dc.FrameRect({1, 1, 9, 6}, kBlue);
  EXPECT_EQ(InkBounds(surface), (Rect{1, 1, 9, 6}));
  // The top and bottom rows are 8 pixels each (x 1 to 8). Each side has 3 pixels (rows 2 to 4),
  // because the top and bottom rows already hold the corners.
  EXPECT_EQ(InkCount(surface), 2 * 8 + 2 * 3);
  EXPECT_EQ(surface.PixelAt(4, 3) >> 24, 0u);  // the inside stays empty
}

TEST(DeviceContextTest, ClipRegionIsInDevicePixelsWhateverTheTransform) {
  Surface surface(20, 20);
  DeviceContext dc(&surface);
  dc.SetWorldScale(2.0f, 2.0f);
  Region region;
  region.Add({0, 0, 5, 5});
  region.Add({10, 10, 12, 20});
  dc.SelectClipRegion(&region);
  // At scale 2, logical 0..10 is device 0..20, the whole surface. Only the clip limits what is
  // drawn.
  dc.FillRect({0, 0, 10, 10}, kRed);
  // The first clip rectangle gives 5 x 5 = 25 pixels and the second 2 x 10 = 20, with no scaling
  // of the region.
  EXPECT_EQ(InkCount(surface), 25 + 2 * 10);
  EXPECT_NE(surface.PixelAt(11, 19) >> 24, 0u);
  dc.SelectClipRegion(nullptr);
  dc.FillRect({0, 0, 10, 10}, kRed);
  // With the clip removed, the same fill covers all 20 x 20 pixels.
  EXPECT_EQ(InkCount(surface), 400);
}

TEST(DeviceContextTest, EmptyClipRegionDrawsNothing) {
  Surface surface(8, 8);
  DeviceContext dc(&surface);
  Region empty;
  // An empty region is selected, not nullptr: it clips everything away, where nullptr would remove
  // the clip.
  dc.SelectClipRegion(&empty);
  dc.FillRect({0, 0, 8, 8}, kRed);
  EXPECT_EQ(InkCount(surface), 0);
}

TEST(DeviceContextTest, AreaMovesTheOriginAndLimitsDrawing) {
  Surface surface(30, 30);
  DeviceContext dc(&surface, Rect{10, 5, 20, 15});
  EXPECT_EQ(dc.DeviceBounds(), (Rect{0, 0, 10, 10}));
  // The fill reaches far outside the area, but ink appears only in the area's 10 x 10 pixels.
  dc.FillRect({-5, -5, 100, 100}, kRed);
  EXPECT_EQ(InkBounds(surface), (Rect{10, 5, 20, 15}));
  // The clip region is relative to the area's origin.
  dc.SetClipRect({2, 2, 4, 4});
  dc.FillRect({0, 0, 10, 10}, kBlue);
  EXPECT_EQ(surface.ColorAt(12, 7), kBlue);
  // Surface (11, 6) is area (1, 1), outside the clip, so it keeps the earlier red.
  EXPECT_EQ(surface.ColorAt(11, 6), kRed);
}

TEST(DeviceContextTest, SystemClipOutlivesEveryClipRegion) {
  // A window whose client area starts at (10, 5) of its top-level surface, with only (12, 6)..(16, 9) invalid.
  Surface surface(30, 30);
  DeviceContext dc(&surface, Point{10, 5}, Rect{12, 6, 16, 9});
  // The system clip minus the origin: {12-10, 6-5, 16-10, 9-5}.
  EXPECT_EQ(dc.DeviceBounds(), (Rect{2, 1, 6, 4}));
  dc.SetClipRect({0, 0, 100, 100});
  // Setting a larger clip and then removing it must not widen drawing beyond the system clip.
  dc.SelectClipRegion(nullptr);
  dc.FillRect({0, 0, 100, 100}, kRed);
  EXPECT_EQ(InkBounds(surface), (Rect{12, 6, 16, 9}));
  // Logical (3, 2) is surface (13, 7).
  dc.FillRect({3, 2, 4, 3}, kBlue);
  EXPECT_EQ(surface.ColorAt(13, 7), kBlue);
}

TEST(DeviceContextTest, LinesLeaveOutTheirLastPixel) {
  struct Case {
    Point from, to;
    int pixels;
  } cases[] = {
      {{1, 1}, {6, 1}, 5},
      {{6, 1}, {1, 1}, 5},
      {{1, 1}, {1, 9}, 8},
      {{0, 0}, {7, 7}, 7},
      {{2, 2}, {2, 2}, 0},
  };
  for (const Case& c : cases) {
    Surface surface(12, 12);
    DeviceContext dc(&surface);
    dc.DrawLine(c.from, c.to, Pen{PenStyle::kSolid, kRed});
    EXPECT_EQ(InkCount(surface), c.pixels);
    // The end-point checks are skipped for the zero-length case, where `from` and `to` are the
    // same pixel.
    if (c.pixels) {
      EXPECT_NE(surface.PixelAt(c.from.x, c.from.y) >> 24, 0u);
      EXPECT_EQ(surface.PixelAt(c.to.x, c.to.y) >> 24, 0u);
    }
  }
}

TEST(DeviceContextTest, DottedPenDrawsThreeOnThreeOffAlongThePolyline) {
  Surface surface(20, 20);
  DeviceContext dc(&surface);
  Point points[] = {{0, 0}, {8, 0}, {8, 8}};
  dc.Polyline(points, Pen{PenStyle::kDot, kRed});
  std::vector<int> top;
  for (int x = 0; x < 9; ++x) top.push_back(surface.PixelAt(x, 0) >> 24 ? 1 : 0);
  // The first segment draws x 0 to 7 (on, on, on, off, off, off, on, on). Pixel 8 is the second
  // segment's first pixel and continues the run of three.
  EXPECT_EQ(top, (std::vector<int>{1, 1, 1, 0, 0, 0, 1, 1, 1}));
  // The pattern goes on round the corner: pixel 8 of the first segment is the first of the second (on).
  std::vector<int> side;
  for (int y = 0; y < 8; ++y) side.push_back(surface.PixelAt(8, y) >> 24 ? 1 : 0);
  // Pattern index 8 (y 0) is on, 9 to 11 are off, 12 to 14 are on and 15 (y 7) is off. The end
  // point (8, 8) is left out.
  EXPECT_EQ(side, (std::vector<int>{1, 0, 0, 0, 1, 1, 1, 0}));
}

TEST(DeviceContextTest, PolygonFillStopsAtRightAndBottomEdgesAndPenOutlinesIt) {
  Surface surface(12, 12);
  DeviceContext dc(&surface);
  Point square[] = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
  Color fill = kBlue;
  dc.Polygon(square, nullptr, &fill);
  EXPECT_EQ(InkBounds(surface), (Rect{2, 2, 8, 8}));
  Pen pen{PenStyle::kSolid, kRed};
  dc.Polygon(square, &pen, nullptr);
  // The outline draws the vertex at 8 as the start of a closing segment, so ink reaches x and y 8
  // and the bounds grow by one.
  EXPECT_EQ(InkBounds(surface), (Rect{2, 2, 9, 9}));
  EXPECT_EQ(surface.ColorAt(5, 5), kBlue);
  EXPECT_EQ(surface.ColorAt(8, 8), kRed);
}

TEST(DeviceContextTest, EllipseStaysInsideItsRectangle) {
  Surface surface(30, 30);
  DeviceContext dc(&surface);
  Pen pen{PenStyle::kSolid, kRed};
  Color fill = kBlue;
  dc.Ellipse({4, 6, 24, 20}, &pen, &fill);
  // The ink is bounded exactly by the rectangle: the right and bottom edges stay excluded for
  // ellipses too.
  EXPECT_EQ(InkBounds(surface), (Rect{4, 6, 24, 20}));
  // (14, 13) is the rectangle's centre: (4+24)/2 and (6+20)/2.
  EXPECT_EQ(surface.ColorAt(14, 13), kBlue);
  EXPECT_EQ(surface.ColorAt(4, 13), kRed);
  EXPECT_EQ(surface.PixelAt(4, 6) >> 24, 0u);  // corners stay empty
}

TEST(DeviceContextTest, GradientFillPutsEachColourAtItsVertexEdge) {
  GradientVertex topLeft{0, 0, 0xFF00, 0, 0};
  GradientVertex bottomRight{10, 4, 0, 0, 0xFF00};
  // Passing the vertices in reverse order must give the same picture: each colour follows its
  // vertex, not its argument position.
  for (bool reversed : {false, true}) {
    Surface surface(10, 4);
    DeviceContext dc(&surface);
    if (reversed) dc.GradientFill(bottomRight, topLeft, false);
    else dc.GradientFill(topLeft, bottomRight, false);
    EXPECT_EQ(surface.ColorAt(0, 2), MakeRgb(255, 0, 0));
    EXPECT_EQ(surface.ColorAt(5, 2), MakeRgb(127, 0, 127));
    // The values match 255 x (10 - x)/10 truncated. At x 9 red is 25.5, giving 25, and blue is
    // 229.5, giving 229. At x 5 both are 127.5, giving 127.
    EXPECT_EQ(surface.ColorAt(9, 3), MakeRgb(25, 0, 229));
  }
  Surface vertical(2, 8);
  DeviceContext dc(&vertical);
  dc.GradientFill(GradientVertex{0, 0, 0, 0xFF00, 0}, GradientVertex{2, 8, 0, 0, 0}, true);
  EXPECT_EQ(vertical.ColorAt(1, 0), MakeRgb(0, 255, 0));
  EXPECT_EQ(vertical.ColorAt(1, 4), MakeRgb(0, 127, 0));
  // Over a height of 8: y 4 gives 127.5, so 127, and y 7 gives 255/8 = 31.875, so 31.
  EXPECT_EQ(vertical.ColorAt(1, 7), MakeRgb(0, 31, 0));
}

// Rows of blue, green, red bytes, padded to 4 bytes: a 3 x 2 image.
std::vector<std::uint8_t> ThreeByTwoRows() {
  // Each row holds 3 pixels x 3 bytes = 9 bytes, padded to 12. The 0xEE padding bytes must never
  // appear as pixels.
  return {
      0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE,  // red, green, blue, padding
      0, 0, 0, 255, 255, 255, 128, 128, 128, 0xEE, 0xEE, 0xEE,  // black, white, grey, padding
  };
}

TEST(DeviceContextTest, DibitsDrawOnePixelPerDevicePixelInRowOrder) {
  std::vector<std::uint8_t> rows = ThreeByTwoRows();
  for (bool bottomUp : {false, true}) {
    Surface surface(8, 8);
    DeviceContext dc(&surface);
    dc.SetWorldScale(1.5f, 1.5f);
    // The call reports 2 rows drawn, one per source row.
    EXPECT_EQ(dc.SetDIBitsToDevice({2, 2}, 3, 2, rows.data(), bottomUp), 2);
    // (2, 2) is device (3, 3); the pixels are not scaled.
    EXPECT_EQ(InkBounds(surface), (Rect{3, 3, 6, 5}));
    // With bottomUp the first row in memory (red, green, blue) lands on the lower device row 4.
    int topRow = bottomUp ? 4 : 3;
    int bottomRow = bottomUp ? 3 : 4;
    EXPECT_EQ(surface.ColorAt(3, topRow), MakeRgb(255, 0, 0));
    EXPECT_EQ(surface.ColorAt(5, topRow), MakeRgb(0, 0, 255));
    EXPECT_EQ(surface.ColorAt(4, bottomRow), MakeRgb(255, 255, 255));
    EXPECT_EQ(surface.ColorAt(5, bottomRow), MakeRgb(128, 128, 128));
  }
}

TEST(DeviceContextTest, BitBltCopiesPixelForPixelAndStretchBltUsesNearestNeighbours) {
  Surface source(2, 2, PixelFormat::kRgb24);
  {
    // Draws a 2 x 2 pattern on the RGB24 source: red and blue on top, green below. This context
    // ends with the block.
    DeviceContext dc(&source);
    dc.FillRect({0, 0, 1, 1}, kRed);
    dc.FillRect({1, 0, 2, 1}, kBlue);
    dc.FillRect({0, 1, 2, 2}, MakeRgb(0, 200, 0));
  }
  DeviceContext sourceDc(&source);
  Surface target(8, 8);
  DeviceContext dc(&target);
  ASSERT_TRUE(dc.BitBlt({1, 1, 3, 3}, sourceDc, {0, 0}));
  EXPECT_EQ(target.ColorAt(1, 1), kRed);
  EXPECT_EQ(target.ColorAt(2, 1), kBlue);
  EXPECT_EQ(target.ColorAt(2, 2), MakeRgb(0, 200, 0));
  // Copying from an RGB24 source into the ARGB target gives opaque pixels.
  EXPECT_EQ(target.PixelAt(1, 1) >> 24, 255u);

  Surface stretched(8, 8);
  DeviceContext stretchDc(&stretched);
  // Each source pixel becomes a 2 x 2 block. The loop below checks that no mixed colours appear at
  // the block borders.
  ASSERT_TRUE(stretchDc.StretchBlt({0, 0, 4, 4}, sourceDc, {0, 0, 2, 2}));
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      Color expected = y >= 2 ? MakeRgb(0, 200, 0) : (x < 2 ? kRed : kBlue);
      EXPECT_EQ(stretched.ColorAt(x, y), expected) << x << "," << y;  // no blended colours
    }
  }
  // A zero-width destination makes StretchBlt return false.
  EXPECT_FALSE(stretchDc.StretchBlt({0, 0, 0, 4}, sourceDc, {0, 0, 2, 2}));
}

TEST(DeviceContextTest, BitBltBetweenScaledContextsCopiesOneToOne) {
  // Both contexts carry the same DPI transform, as a window and its off-screen buffer do: no stretching.
  Surface buffer(15, 15);
  DeviceContext bufferDc(&buffer);
  bufferDc.SetWorldScale(1.5f, 1.5f);
  bufferDc.FillRect({0, 0, 10, 10}, kRed);
  // At scale 1.5, logical {1,1,2,2} is device {2,2,3,3}, because 1.5 rounds to 2. Both contexts
  // round alike, so the copy stays pixel for pixel.
  bufferDc.FillRect({1, 1, 2, 2}, kBlue);
  Surface window(15, 15);
  DeviceContext windowDc(&window);
  windowDc.SetWorldScale(1.5f, 1.5f);
  ASSERT_TRUE(windowDc.BitBlt({0, 0, 10, 10}, bufferDc, {0, 0}));
  for (int y = 0; y < 15; ++y) {
    // The comparison covers every pixel, including the rounded edge of the 10-unit fill (device
    // 15).
    for (int x = 0; x < 15; ++x) ASSERT_EQ(window.PixelAt(x, y), buffer.PixelAt(x, y)) << x << "," << y;
  }
}

TEST(DeviceContextTest, BitBltWithinOneSurfaceCopiesFromTheOldPixels) {
  Surface surface(6, 1, PixelFormat::kRgb24);
  DeviceContext dc(&surface);
  dc.FillRect({0, 0, 1, 1}, kRed);
  dc.FillRect({1, 0, 2, 1}, kBlue);
  // The source and destination overlap within one context. Pixels 0 and 1 must be read before
  // pixel 1 is written, or the result would be red, red.
  ASSERT_TRUE(dc.BitBlt({1, 0, 3, 1}, dc, {0, 0}));
  EXPECT_EQ(surface.ColorAt(1, 0), kRed);
  EXPECT_EQ(surface.ColorAt(2, 0), kBlue);
}

TEST(DeviceContextTest, AlphaBlendHonoursConstantAndPixelAlpha) {
  Surface source(2, 1);
  std::uint8_t* data = source.Data();
  // The second pixel has alpha 0x80 and red 0x80, so red is already multiplied by alpha.
  std::uint32_t pixels[2] = {0xFFFF0000u, 0x80800000u};  // opaque red; half-transparent red, premultiplied
  std::memcpy(data, pixels, sizeof pixels);
  // The bytes were written directly rather than through a drawing call, so the surface is told
  // they changed.
  source.MarkDirty();
  DeviceContext sourceDc(&source);

  Surface target(2, 1, PixelFormat::kRgb24);
  DeviceContext dc(&target);
  dc.FillRect({0, 0, 2, 1}, kBlue);
  ASSERT_TRUE(dc.AlphaBlend({0, 0, 2, 1}, sourceDc, {0, 0, 2, 1}, 255, true));
  EXPECT_EQ(target.ColorAt(0, 0), MakeRgb(255, 0, 0));
  // Premultiplied source-over: red 128 + 0 and blue 255 x (1 - 128/255) = 127, within 1 for
  // rounding.
  EXPECT_NEAR(int(RedOf(target.ColorAt(1, 0))), 128, 1);
  EXPECT_NEAR(int(BlueOf(target.ColorAt(1, 0))), 127, 1);

  dc.FillRect({0, 0, 2, 1}, kBlue);
  ASSERT_TRUE(dc.AlphaBlend({0, 0, 2, 1}, sourceDc, {0, 0, 2, 1}, 128, false));
  // Without per-pixel alpha, the opaque red is scaled by the constant 128/255, giving red 128 and
  // blue about 127.
  EXPECT_NEAR(int(RedOf(target.ColorAt(0, 0))), 128, 1);
  EXPECT_NEAR(int(BlueOf(target.ColorAt(0, 0))), 127, 1);
}

TEST(DeviceContextTest, TransparentBltLeavesKeyColouredPixelsOut) {
  Surface source(2, 1, PixelFormat::kRgb24);
  DeviceContext sourceDc(&source);
  sourceDc.FillRect({0, 0, 1, 1}, 0);
  sourceDc.FillRect({1, 0, 2, 1}, kRed);
  Surface target(4, 2);
  DeviceContext dc(&target);
  dc.FillRect({0, 0, 4, 2}, kBlue);
  // The key is 0, black: the black left source pixel, stretched to a 2 x 2 block, leaves the blue
  // background showing.
  ASSERT_TRUE(dc.TransparentBlt({0, 0, 4, 2}, sourceDc, {0, 0, 2, 1}, 0));
  EXPECT_EQ(target.ColorAt(0, 0), kBlue);
  EXPECT_EQ(target.ColorAt(1, 1), kBlue);
  EXPECT_EQ(target.ColorAt(2, 0), kRed);
  EXPECT_EQ(target.ColorAt(3, 1), kRed);
}

TEST(DeviceContextTest, ContextWithoutSurfaceDrawsNothing) {
  DeviceContext dc(nullptr);
  // The context has no surface: the fill must simply do nothing.
  dc.FillRect({0, 0, 5, 5}, kRed);
  Rect rect{0, 0, 10, 10};
  EXPECT_EQ(dc.DrawText(u"text", rect, kTextSingleLine), 0);
  // Returns 0 rows, even with a null row pointer.
  EXPECT_EQ(dc.SetDIBitsToDevice({0, 0}, 1, 1, nullptr, false), 0);
  Surface invalid(0, 5);
  EXPECT_FALSE(invalid.IsValid());
  DeviceContext other(&invalid);
  // The destination surface is invalid (width 0) and the source context has no surface, so BitBlt
  // returns false.
  EXPECT_FALSE(other.BitBlt({0, 0, 1, 1}, dc, {0, 0}));
}

}  // namespace
}  // namespace vl::gfx
