/*
 * Exercises WinControlDC against an in-memory surface, with no real window involved. Each test
 * builds a Canvas, which clears a surface to 0 and points a context at it, draws through the
 * context's public calls, and reads the result back. It reads either single pixels or InkBounds,
 * the box of pixels that differ from a given colour. Tests that need a client rect, a native
 * window or colour management pass a CDrawingTestControl as owner. The colour-management tests
 * change process-wide monitor and display profiles, so they clear them before and after.
 */
#include "controls/win_control_dc.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/dpi_scale.h"
#include "controls/drawing_test_control.h"
#include "controls/monitor_profiles.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/test_support.h"
#include "platform/ui/monitor.h"

namespace {

using vl::gfx::MakeRgb;
using vl::gfx::testing::InkBounds;
using vl::gfx::testing::LinearDisplayProfile;

constexpr COLORREF kRed = MakeRgb(255, 0, 0);
constexpr COLORREF kBlue = MakeRgb(0, 0, 255);

// A window surface with a context drawing into it, as a paint handler sets them up.
struct Canvas {
  // The owner defaults to null. Members are built in declaration order, so target can take
  // surface's address and dc exists before SetTarget binds it to target.
  Canvas(int width, int height, CGenericControl* owner = nullptr)
      : surface(width, height), target(&surface), dc(owner) {
    // Clearing to 0 makes every later drawn pixel stand out from the background that InkBounds(…,
    // 0) ignores.
    target.FillRect({0, 0, width, height}, 0);
    dc.SetTarget(&target);
    // This applies the default scale; a test that changes the scale must call it again itself.
    dc.SetDpiTransform();
  }
  vl::gfx::Surface surface;
  vl::gfx::DeviceContext target;
  WinControlDC dc;
};

// The second line shows that the same context does draw once the points differ, so the blank
// surface after the first call really comes from the equal points.
TEST(WinControlDCTest, LinesBetweenEqualPointsDrawNothing) {
  Canvas canvas(10, 10);
  canvas.dc.DrawLine({3, 3}, {3, 3}, kRed);
  EXPECT_TRUE(InkBounds(canvas.surface, 0).IsEmpty());
  canvas.dc.DrawLine({3, 3}, {6, 3}, kRed);
  // (4, 3) lies on row 3 strictly between x = 3 and x = 6.
  EXPECT_EQ(canvas.surface.ColorAt(4, 3), kRed);
}

// A diameter of -1 takes the rect's height, 25 - 5 = 20, so the surface must match an explicit 20
// pixel for pixel.
TEST(WinControlDCTest, RoundRectDiameterMinusOneIsTheHeight) {
  Canvas byHeight(60, 30), explicitDiameter(60, 30);
  byHeight.dc.DrawRoundRect({5, 5, 55, 25}, kRed, -1);
  explicitDiameter.dc.DrawRoundRect({5, 5, 55, 25}, kRed, 20);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 60; ++x) ASSERT_EQ(byHeight.surface.PixelAt(x, y), explicitDiameter.surface.PixelAt(x, y));
  }
  // (30, 5) is midway along the top edge; ink there shows the comparison above was not between two
  // blank surfaces.
  EXPECT_NE(byHeight.surface.ColorAt(30, 5), 0u);
}

// Right and bottom are exclusive, so the outline covers columns 2..8 and rows 3..7, and its ink
// bounds equal the rect itself.
TEST(WinControlDCTest, DrawRectOutlinesTheInsidePixelsCrisply) {
  Canvas canvas(12, 12);
  canvas.dc.DrawRect({2, 3, 9, 8}, kBlue);
  EXPECT_EQ(InkBounds(canvas.surface, 0), (RECT{2, 3, 9, 8}));
  for (POINT corner : {POINT{2, 3}, POINT{8, 3}, POINT{8, 7}, POINT{2, 7}}) {
    EXPECT_EQ(canvas.surface.ColorAt(corner.x, corner.y), kBlue);
  }
  // The interior stays at 0: DrawRect outlines and does not fill.
  EXPECT_EQ(canvas.surface.ColorAt(5, 5), 0u);
}

TEST(WinControlDCTest, ThemedImagesAreCentredOrFittedWithinTheMargin) {
  // Image 2108 (the error icon) is 32 x 32.
  struct Case {
    int margin;
    RECT expected;
  } cases[] = {{2, {4, 4, 36, 36}}, {6, {6, 6, 34, 34}}};
  for (const Case& c : cases) {
    Canvas canvas(40, 40);
    canvas.dc.DrawThemedImage({0, 0, 40, 40}, 2108, c.margin);
    RECT ink = InkBounds(canvas.surface, 0);
    EXPECT_GE(ink.left, c.expected.left) << c.margin;
    EXPECT_GE(ink.top, c.expected.top) << c.margin;
    EXPECT_LE(ink.right, c.expected.right) << c.margin;
    EXPECT_LE(ink.bottom, c.expected.bottom) << c.margin;
    // The round icon reaches within two pixels of its box on every side.
    EXPECT_LE(ink.left, c.expected.left + 2) << c.margin;
    EXPECT_GE(ink.right, c.expected.right - 2) << c.margin;
  }
  // An image id that has nothing behind it draws nothing rather than failing.
  Canvas missing(40, 40);
  missing.dc.DrawThemedImage({0, 0, 40, 40}, 5, 0);
  EXPECT_TRUE(InkBounds(missing.surface, 0).IsEmpty());
}

// Buffers nest like a counter. Drawing stays off screen until the EndBuffer that matches the first
// BeginBuffer copies it to the target. The owner supplies a client rect matching the 20 x 20
// surface.
TEST(WinControlDCTest, NestedBuffersCopyOnlyWhenTheOutermostEnds) {
  CDrawingTestControl owner;
  owner.clientRect = RECT{0, 0, 20, 20};
  Canvas canvas(20, 20, &owner);
  canvas.dc.BeginBuffer();
  canvas.dc.BeginBuffer();
  canvas.dc.FillRectColor({0, 0, 20, 20}, kRed);
  EXPECT_EQ(canvas.surface.ColorAt(5, 5), 0u);  // still off screen
  canvas.dc.EndBuffer();
  // Ending the inner buffer copies nothing yet.
  EXPECT_EQ(canvas.surface.ColorAt(5, 5), 0u);
  canvas.dc.EndBuffer();
  EXPECT_EQ(canvas.surface.ColorAt(5, 5), kRed);
  // After the outermost EndBuffer, the context draws straight to the canvas target again.
  EXPECT_EQ(canvas.dc.GetHDC(), &canvas.target);
}

TEST(WinControlDCTest, EndBufferRemovesTheClip) {
  Canvas canvas(20, 20);
  canvas.dc.SetClipRect({0, 0, 5, 5});
  canvas.dc.EndBuffer();  // without a buffer it only removes the clip
  canvas.dc.FillRectColor({0, 0, 20, 20}, kBlue);
  // (15, 15) is outside the former 0..5 clip, so ink there proves the clip is gone.
  EXPECT_EQ(canvas.surface.ColorAt(15, 15), kBlue);
}

TEST(WinControlDCTest, ClipRectIsScaledByTheDpiFactors) {
  Canvas canvas(30, 30);
  canvas.dc.SetDpiScale(DpiScale{1.5f, 1.5f});
  // The new scale is applied by calling SetDpiTransform again, as the Canvas constructor did for
  // the old one.
  canvas.dc.SetDpiTransform();
  canvas.dc.SetClipRect({1, 1, 5, 5});  // device 2, 2 .. 8, 8 (1.5 + 0.5 truncated; 7.5 + 0.5)
  canvas.dc.FillRectColor({0, 0, 20, 20}, kRed);
  // The fill over 0..20 lands only inside the scaled clip.
  EXPECT_EQ(InkBounds(canvas.surface, 0), (RECT{2, 2, 8, 8}));
}

TEST(WinControlDCTest, TextAlignmentOtherThanLeftOrCentreIsRight) {
  int rights[3];
  // 0 aligns left and 1 centres; 5 stands for any other value, which aligns right.
  int alignments[3] = {0, 1, 5};
  for (int i = 0; i < 3; ++i) {
    Canvas canvas(200, 30);
    canvas.dc.DrawTextInRect(u"Cancel", 0, {0, 0, 200, 30}, MakeRgb(255, 255, 255), alignments[i], false);
    rights[i] = InkBounds(canvas.surface, 0).right;
  }
  EXPECT_LT(rights[0], 60);
  // With the middle at 100, the centred text's right edge is expected near 120, half its width
  // past the middle.
  EXPECT_NEAR(rights[1], 120, 10);
  EXPECT_GT(rights[2], 195);
}

TEST(WinControlDCTest, TextIsDrawnLiterally) {
  int width = 0, height = 0, widthWithAmpersand = 0;
  Canvas canvas(10, 10);
  canvas.dc.MeasureText(u"Skin Tone", 0, width, height, false);
  canvas.dc.MeasureText(u"Skin & Tone", 0, widthWithAmpersand, height, false);
  // The ampersand counts as an ordinary character, so "& " adds more than 5 pixels of width
  // instead of vanishing as a prefix.
  EXPECT_GT(widthWithAmpersand, width + 5);
  EXPECT_GT(height, 11);
}

TEST(WinControlDCTest, MeasuringWrapsToTheGivenWidth) {
  Canvas canvas(10, 10);
  int width = 0, height = 0;
  canvas.dc.MeasureText(u"Please specify which settings subsets you wish to save:", 7, width, height, false);
  int oneLine = height;
  int wrapWidth = 120, wrapHeight = 0;
  // With wrapping on, the width passed in is the limit, and the measured width and height come
  // back through the same variables.
  canvas.dc.MeasureText(u"Please specify which settings subsets you wish to save:", 7, wrapWidth, wrapHeight, true);
  EXPECT_GT(width, 120);
  EXPECT_LE(wrapWidth, 120);
  // Wrapped at 120 pixels, the sentence needs at least two lines.
  EXPECT_GE(wrapHeight, 2 * oneLine);

  CDrawingTestControl windowless;
  windowless.nativeWindow = false;
  int untouchedWidth = 7, untouchedHeight = 9;
  // A control without a native window leaves width and height as they were passed in, here 7 and
  // 9.
  DrawTextInFont(&windowless, u"Text", 0, untouchedWidth, untouchedHeight, false);
  EXPECT_EQ(untouchedWidth, 7);
  EXPECT_EQ(untouchedHeight, 9);
  CDrawingTestControl windowed;
  // The same call on a windowed control measures the text and overwrites them.
  DrawTextInFont(&windowed, u"Text", 0, untouchedWidth, untouchedHeight, false);
  EXPECT_GT(untouchedWidth, 10);
}

TEST(WinControlDCTest, HorizontalGradientPutsTheFirstColourAtTheRight) {
  Canvas canvas(20, 4);
  canvas.dc.FillGradientRect({0, 0, 20, 4}, kRed, kBlue, false);
  // With vertical set to false, the second colour (blue) starts at column 0 and the first (red) is
  // reached at the right.
  EXPECT_EQ(canvas.surface.ColorAt(0, 1), kBlue);
  // The last column is nearly, not exactly, full red.
  EXPECT_GT(vl::gfx::RedOf(canvas.surface.ColorAt(19, 1)), 230u);
  canvas.dc.FillGradientRect({0, 0, 20, 4}, kRed, kBlue, true);
  // Vertically, the first colour starts at row 0.
  EXPECT_EQ(canvas.surface.ColorAt(10, 0), kRed);
}

TEST(WinControlDCTest, PerforationHolesOnlyWhereThereIsRoom) {
  // 60 x 20 leaves no room (min(7, 5) - 5 = 0): a plain fill. 200 x 100 has holes of 20 and 40 pixels.
  Canvas small(60, 20);
  small.dc.FillPerforatedRect({0, 0, 60, 20}, kBlue);
  // Empty ink bounds against blue means every pixel is blue: no holes.
  EXPECT_EQ(InkBounds(small.surface, kBlue).IsEmpty(), true);
  Canvas large(200, 100);
  large.dc.FillPerforatedRect({0, 0, 200, 100}, kBlue);
  EXPECT_NE(large.surface.ColorAt(100, 50), kBlue);  // the centre hole
  EXPECT_EQ(large.surface.ColorAt(2, 2), kBlue);
  // The far corner, (199, 99), is still in the solid border.
  EXPECT_EQ(large.surface.ColorAt(199, 99), kBlue);
  vl::gfx::testing::WriteTestOutput(large.surface, "controls/perforated");
}

TEST(WinControlDCTest, InverseEllipsePaintsOnlyTheCorners) {
  Canvas canvas(40, 40);
  // The inverse flag paints outside the ellipse and leaves its inside untouched.
  canvas.dc.FillEllipse({0, 0, 40, 40}, kRed, false, true);
  EXPECT_EQ(canvas.surface.ColorAt(0, 0), kRed);
  EXPECT_EQ(canvas.surface.ColorAt(39, 39), kRed);
  EXPECT_EQ(canvas.surface.ColorAt(20, 20), 0u);
  // With centre (20, 20) and radius 20, (20, 1) lies 19 pixels from the centre, so it is inside
  // the ellipse and stays 0.
  EXPECT_EQ(canvas.surface.ColorAt(20, 1), 0u);
}

TEST(WinControlDCTest, BitmapsAreFilledFromRowsAndCopiedOrStretched) {
  Canvas canvas(40, 40);
  HBITMAP bitmap = canvas.dc.CreateDibBitmap({0, 0, 2, 2});
  ASSERT_NE(bitmap, nullptr);
  // Bottom-up rows: blue, red on the bottom; green, white on top.
  std::vector<std::uint8_t> rows = {255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
  // The row data fits a 2 x 2 bitmap.
  ASSERT_TRUE(canvas.dc.SetBitmapBits(bitmap, rows.data(), 2, 2, true));
  // A width of 3 does not match the bitmap, so the call is refused.
  EXPECT_FALSE(canvas.dc.SetBitmapBits(bitmap, rows.data(), 3, 2, true));
  ASSERT_NE(canvas.dc.BeginBitmapDraw(bitmap), nullptr);
  // The destination is 2 x 2, the same size as the source.
  EXPECT_TRUE(canvas.dc.EndBitmapDraw({0, 0, 2, 2}, RECTF{3.7f, 4.2f, 5.7f, 6.2f}));
  // Same size: copied at the truncated corner (3, 4).
  EXPECT_EQ(canvas.surface.ColorAt(3, 4), MakeRgb(0, 255, 0));
  EXPECT_EQ(canvas.surface.ColorAt(4, 5), kRed);
  ASSERT_NE(canvas.dc.BeginBitmapDraw(bitmap), nullptr);
  // An 8 x 8 destination forces stretching by a factor of 4.
  EXPECT_TRUE(canvas.dc.EndBitmapDraw({0, 0, 2, 2}, RECTF{10.4f, 10.6f, 18.4f, 18.6f}));
  // Stretched to (10, 11) .. (18, 19), nearest neighbour.
  EXPECT_EQ(canvas.surface.ColorAt(10, 11), MakeRgb(0, 255, 0));
  EXPECT_EQ(canvas.surface.ColorAt(17, 18), kRed);
  // (13, 14) falls in the top-left 4 x 4 block (10..13, 11..14), which is the green source pixel.
  EXPECT_EQ(canvas.surface.ColorAt(13, 14), MakeRgb(0, 255, 0));
  // Column 18 is just past the exclusive right edge.
  EXPECT_EQ(canvas.surface.ColorAt(18, 18), 0u);
  // EndBitmapDraw leaves the context drawing to the canvas target again.
  EXPECT_EQ(canvas.dc.GetHDC(), &canvas.target);
  canvas.dc.DeleteGdiObject(bitmap);
}

TEST(WinControlDCTest, AlphaFillBlendsOverWhatIsThere) {
  Canvas canvas(10, 10);
  canvas.dc.FillRectColor({0, 0, 10, 10}, kBlue);
  // Alpha 128 over blue gives about 255 × 128 / 255 = 128 red and 255 × 127 / 255 = 127 blue.
  canvas.dc.FillRectAlpha({0, 0, 5, 10}, kRed, 128);
  COLORREF blended = canvas.surface.ColorAt(2, 2);
  EXPECT_NEAR(int(vl::gfx::RedOf(blended)), 128, 1);
  EXPECT_NEAR(int(vl::gfx::BlueOf(blended)), 127, 1);
  // Column 7 is outside the 0..5 alpha fill.
  EXPECT_EQ(canvas.surface.ColorAt(7, 2), kBlue);
  canvas.dc.FrameRect({0, 0, 10, 10}, kRed);
  // FrameRect reaches the last column, 9, of a 0..10 rect.
  EXPECT_EQ(canvas.surface.ColorAt(9, 5), kRed);
  // 96 is the logical pixels per inch at the default scale.
  EXPECT_EQ(canvas.dc.LogicalPixelsX(), 96);
}

TEST(WinControlDCTest, BitmapBitsAreCorrectedForColourManagedControlsOnProfiledMonitors) {
  // The monitor-profile cache is process-wide, so it is cleared before this test and again after
  // it.
  ClearMonitorProfiles();
  std::vector<std::uint8_t> profile = LinearDisplayProfile();
  // Monitor 11 gets the linear profile; monitor 12 is given none.
  vl::gfx::SetDisplayProfile(11, {"linear", profile});
  std::vector<std::uint8_t> grey = {128, 128, 128, 0};
  struct Case {
    bool managed;
    vl::gfx::MonitorId monitor;
    bool loaded;
    bool embedded;
    int expected;
  } cases[] = {
      {false, 11, true, false, 128},  // not colour-managed: unchanged
      {true, 11, true, false, 55},    // sRGB 128 on a linear display
      {true, 11, false, false, 128},  // monitor not cached: unchanged
      {true, 12, true, false, 128},   // monitor without a profile: unchanged
      {true, 12, true, true, 190},    // embedded (linear) profile converted to sRGB only
  };
  for (const Case& c : cases) {
    // Clearing per case means a case with loaded false finds nothing cached.
    ClearMonitorProfiles();
    CDrawingTestControl owner;
    owner.colorManaged = c.managed;
    owner.SetColorMonitor(c.monitor);
    if (c.loaded) LoadMonitorProfiles(&owner);
    Canvas canvas(4, 4, &owner);
    // One 1 x 1 pixel is drawn at (1, 1). An embedded profile, when present, is passed with its
    // byte count.
    int drawn = canvas.dc.DrawBitmapBits(grey.data(), 1, 1, {1, 1}, c.embedded ? profile.data() : nullptr,
                                         c.embedded ? profile.size() : 0);
    EXPECT_EQ(drawn, 1);
    EXPECT_NEAR(int(vl::gfx::RedOf(canvas.surface.ColorAt(1, 1))), c.expected, 2)
        << c.managed << " " << c.monitor << " " << c.loaded << " " << c.embedded;
    EXPECT_EQ(grey[0], 128);  // the caller's rows are never changed
  }
  // Removing the profile and the cache keeps later tests from seeing them.
  vl::gfx::SetDisplayProfile(11, {});
  ClearMonitorProfiles();
}

TEST(WinControlDCTest, BitmapBitsOfAControlWithoutRememberedMonitorUseTheMonitorOfItsWindow) {
  // Monitor id of the window-less handle, which this test treats as the primary display.
  const vl::gfx::MonitorId primary = vl::ui::DisplayIdOf(vl::ui::MonitorFromWindow(vl::ui::WindowHandle::None));
  ASSERT_NE(primary, 0);
  ClearMonitorProfiles();
  std::vector<std::uint8_t> profile = LinearDisplayProfile();
  vl::gfx::SetDisplayProfile(primary, {"linear", profile});
  CDrawingTestControl owner;
  owner.colorManaged = true;
  // No SetColorMonitor call is made, so the monitor must come from the control's window.
  LoadMonitorProfiles(&owner);
  Canvas canvas(4, 4, &owner);
  std::vector<std::uint8_t> grey = {128, 128, 128, 0};
  canvas.dc.DrawBitmapBits(grey.data(), 1, 1, {1, 1}, nullptr, 0);
  // 55 is the same sRGB 128 on a linear display as in the profiled-monitor test.
  EXPECT_NEAR(int(vl::gfx::RedOf(canvas.surface.ColorAt(1, 1))), 55, 2);
  vl::gfx::SetDisplayProfile(primary, {});
  ClearMonitorProfiles();
}

}  // namespace
