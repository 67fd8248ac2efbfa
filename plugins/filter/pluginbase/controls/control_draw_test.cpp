/*
 * Checks ControlDraw's colour arithmetic and geometry through a WinControlDC, mostly one made with
 * a null owner, so no preference is read and each test sets the theme values itself. Theme 0 is
 * the dark theme and theme 1 the light one. The palette, themed image ids, brightness, shading,
 * blending and state box colours are compared against fixed expected values. A double frame is
 * drawn onto a small surface to check its pixels and the shrunk rectangle. One test reads the
 * theme values from an application's preferences, and the last covers the free rectangle helpers.
 */
#include "controls/control_draw.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/values/four_char_code.h"
#include "controls/drawing_test_control.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/device_context.h"

namespace {

using vl::gfx::MakeRgb;

COLORREF Grey(unsigned level) { return MakeRgb(level, level, level); }

// A context without owner: nothing is read from the preferences; the tests set the theme values.
struct Context {
  // The defaults are theme 0 with brightness 80, which is the case giving panel Grey(243) and
  // foreground Grey(219) in BrightnessScalesTheDarkThemeOnly.
  explicit Context(int theme = 0, int brightness = 80) : dc(nullptr) {
    dc.SetTheme(theme);
    dc.SetBrightness(brightness);
    dc.SetPreviewBackground(50);
    dc.SetThumbnailBackground(20);
  }
  WinControlDC dc;
};

TEST(ControlDrawTest, PaletteInBothThemes) {
  Context dark(0), light(1);
  EXPECT_EQ(light.dc.PaletteColor(0), Grey(231));
  EXPECT_EQ(dark.dc.PaletteColor(0), Grey(0));
  EXPECT_EQ(dark.dc.PaletteColor(3), Grey(144));
  EXPECT_EQ(light.dc.PaletteColor(3), Grey(103));
  EXPECT_EQ(dark.dc.PaletteColor(12), Grey(71));
  EXPECT_EQ(light.dc.PaletteColor(12), Grey(71));
  // Index 12 is still a real entry, but 13, negative indexes and far-off ones read as 0 instead of
  // failing.
  for (int index : {13, -1, 100}) EXPECT_EQ(light.dc.PaletteColor(index), 0u) << index;
  // The named accessors read the same table.
  EXPECT_EQ(dark.dc.PaletteColor8(), Grey(96));
  EXPECT_EQ(light.dc.PaletteColor10(), Grey(224));
  EXPECT_EQ(dark.dc.BackgroundColor(), Grey(0));
}

TEST(ControlDrawTest, ThemedImageIds) {
  Context dark(0), light(1);
  struct Case {
    int key;
    int dark;
    int light;
  } cases[] = {{10008, 10008, 10008}, {11001, 10001, 11001}, {10001, 10001, 11001}, {203, 203, 10203},
               {10203, 203, 10203}, {2208, 2108, 2208},   {5, 5, 5},             {20007, 20007, 20007}};
  // Each theme keeps some ids and maps others. For example, 11001 reads 10001 in the dark theme
  // and stays 11001 in the light one, 203 becomes 10203 in the light theme, and 2208 becomes 2108
  // in the dark one. Ids 5, 10008 and 20007 come back unchanged in both.
  for (const Case& c : cases) {
    EXPECT_EQ(dark.dc.ThemedImageId(c.key), c.dark) << c.key;
    EXPECT_EQ(light.dc.ThemedImageId(c.key), c.light) << c.key;
  }
}

TEST(ControlDrawTest, BrightnessScalesTheDarkThemeOnly) {
  struct Case {
    int theme;
    int brightness;
    COLORREF panel;
    COLORREF foreground;
  } cases[] = {
      {0, 80, Grey(243), Grey(219)}, {0, 0, Grey(191), Grey(173)}, {0, 100, Grey(255), Grey(231)},
      {1, 0, Grey(255), Grey(0)},    {1, 80, Grey(255), Grey(0)},
  };
  // In the dark theme the panel follows brightness: 191 at 0, 243 at 80 and 255 at 100. The light
  // theme gives 255 and 0 at any brightness.
  for (const Case& c : cases) {
    Context context(c.theme, c.brightness);
    EXPECT_EQ(context.dc.PanelShade(), c.panel) << c.theme << " " << c.brightness;
    EXPECT_EQ(context.dc.ForegroundColor(), c.foreground) << c.theme << " " << c.brightness;
  }
  Context context;
  // The percentages set in Context read as a share of 255, truncated: 50 gives 127 and 20 gives
  // 51.
  EXPECT_EQ(context.dc.PreviewBackgroundColor(), Grey(127));
  EXPECT_EQ(context.dc.ThumbnailBackgroundColor(), Grey(51));
  EXPECT_EQ(context.dc.ColorFullWhite(), Grey(255));
}

TEST(ControlDrawTest, ShadesPerChannel) {
  Context context;
  struct Case {
    unsigned in;
    unsigned darker;
    unsigned lighter;
  } cases[] = {{0, 0, 14}, {15, 0, 30}, {16, 0, 32}, {17, 0, 33}, {100, 73, 126}, {215, 174, 255},
               {231, 188, 255}, {255, 209, 255}};
  // Lightening is capped at 255 (215, 231 and 255 all give 255), and darkening takes every input
  // up to 17 down to 0.
  for (const Case& c : cases) {
    EXPECT_EQ(context.dc.Darken(Grey(c.in)), Grey(c.darker)) << c.in;
    EXPECT_EQ(context.dc.Lighten(Grey(c.in)), Grey(c.lighter)) << c.in;
  }
  // Channels are shaded one by one.
  EXPECT_EQ(context.dc.Lighten(MakeRgb(100, 0, 215)), MakeRgb(126, 14, 255));
}

TEST(ControlDrawTest, BlendAndClampedMakeColor) {
  Context context;
  COLORREF a = MakeRgb(200, 100, 0), b = MakeRgb(0, 100, 200);
  // The weight belongs to the first colour: 1 returns a, 0 returns b, and 0.5 gives 200*0.5 +
  // 0*0.5 = 100 in red.
  EXPECT_EQ(context.dc.Blend(a, b, 1.0f), a);
  EXPECT_EQ(context.dc.Blend(a, b, 0.0f), b);
  EXPECT_EQ(context.dc.Blend(a, b, 0.5f), MakeRgb(100, 100, 100));
  // Weights outside 0..1 are clamped channel by channel instead of wrapping.
  EXPECT_EQ(context.dc.Blend(a, b, 2.0f), MakeRgb(255, 100, 0));
  EXPECT_EQ(context.dc.MakeColor(70000, -5, 0x1234), MakeRgb(255, 0, 0x12));
}

TEST(ControlDrawTest, StateBoxColors) {
  Context context;
  ControlDraw& dc = context.dc;
  // Read after the context is built, so this is the dark theme's foreground at brightness 80.
  COLORREF fg = dc.ForegroundColor();
  struct Case {
    int style;
    bool enabled, hot, pressed, checked, focused, hotFill;
    COLORREF fill, frame;
  } cases[] = {
      {3, false, false, false, true, false, false, dc.Darken(dc.PaletteColor10()), dc.PaletteColor10()},
      {4, false, false, false, false, false, false, dc.Darken(dc.PaletteColor6()), dc.PaletteColor6()},
      {4, true, true, false, false, false, true, fg, dc.Lighten(fg)},
      {4, true, true, true, true, false, false, dc.PaletteColor6(), dc.PaletteColor8()},
      {4, true, false, false, false, true, false, dc.PaletteColor6(), fg},
      {3, true, false, true, true, false, false, dc.Darken(fg), dc.Lighten(dc.Darken(fg))},
      {3, true, false, false, true, false, false, fg, dc.Darken(dc.Darken(fg))},
      {3, true, false, false, false, true, false, fg, dc.Lighten(dc.PaletteColor8())},
      {1, false, true, true, true, true, true, dc.PaletteColor6(), dc.Lighten(dc.PaletteColor8())},
  };
  for (const Case& c : cases) {
    // Seeded with 1 rather than 0, so a case that left fill or frame unwritten cannot pass by
    // matching black.
    COLORREF fill = 1, frame = 1;
    dc.StateBoxColors(fill, frame, c.enabled, c.hot, c.pressed, c.checked, c.focused, c.hotFill, std::nullopt,
                      c.style, std::nullopt);
    EXPECT_EQ(fill, c.fill) << c.style << c.enabled << c.hot << c.pressed << c.checked << c.focused;
    EXPECT_EQ(frame, c.frame) << c.style << c.enabled << c.hot << c.pressed << c.checked << c.focused;
  }
}

TEST(ControlDrawTest, DoubleFrameShrinksTheCallersRectangle) {
  vl::gfx::Surface surface(20, 20);
  vl::gfx::DeviceContext target(&surface);
  Context context;
  context.dc.SetTarget(&target);
  RECT rect{2, 2, 12, 10};
  context.dc.DrawDoubleFrame(rect, true, true, std::nullopt);
  // Only the right and bottom edges move in by one (12 to 11, 10 to 9); left and top stay.
  EXPECT_EQ(rect, (RECT{2, 2, 11, 9}));
  // Outer frame palette 10 at the old right edge, inner frame palette 11 one pixel in.
  EXPECT_EQ(surface.ColorAt(11, 5), Grey(128));
  EXPECT_EQ(surface.ColorAt(10, 5), Grey(16));
}

TEST(ControlDrawTest, ThemeValuesComeFromTheApplicationsPreferences) {
  CApplication application;
  // Each preference is registered under a four-character code with the given value in a 0 to 100
  // range.
  auto preference = [&](const char (&code)[5], int value) {
    CSDKValue definition(FourCC(code), u"", u"", u"", 0, 100, value, 1, 100, 0, 0, -1, -1, u"", false);
    application.AddPreference(definition);
  };
  preference("prTm", 1);
  preference("prBl", 30);
  preference("prPb", 70);
  preference("prTb", 10);
  CDrawingTestControl owner;
  // TheApplication is set only while the two contexts are constructed and cleared straight after,
  // so these checks show the values are taken at construction.
  TheApplication = &application;
  WinControlDC withOwner(&owner);
  WinControlDC withoutOwner(nullptr);
  TheApplication = nullptr;
  EXPECT_EQ(withOwner.GetTheme(), 1);
  EXPECT_EQ(withOwner.GetBrightness(), 30);
  EXPECT_EQ(withOwner.GetPreviewBackground(), 70);
  EXPECT_EQ(withOwner.GetThumbnailBackground(), 10);
  // With a null owner nothing is read even though an application was set, so the values stay 0.
  EXPECT_EQ(withoutOwner.GetTheme(), 0);
  EXPECT_EQ(withoutOwner.GetBrightness(), 0);
  // Without an application every value reads 0 (dark theme, brightness factor 0.75).
  withOwner.SetOwner(&owner);
  EXPECT_EQ(withOwner.GetTheme(), 0);
  EXPECT_EQ(withOwner.PanelShade(), Grey(191));
  // A null owner reads nothing and keeps the values.
  withOwner.SetTheme(1);
  withOwner.SetOwner(nullptr);
  EXPECT_EQ(withOwner.GetTheme(), 1);
}

TEST(ControlDrawTest, RectangleHelpers) {
  RECT rect;
  RectSet(rect, 10, 20, 30, 40);
  EXPECT_TRUE(RectContains(rect, POINT{10, 20}));
  // Right and bottom edges are outside the rectangle: x = 30 and y = 40 do not count as contained.
  EXPECT_FALSE(RectContains(rect, POINT{30, 25}));
  EXPECT_FALSE(RectContains(rect, POINT{15, 40}));
  EXPECT_TRUE(RectIntersects(rect, RECT{30, 40, 50, 50}));  // touching corners count
  EXPECT_FALSE(RectIntersects(rect, RECT{31, 20, 50, 50}));
  RectOffset(rect, POINT{5, -5});
  EXPECT_EQ(rect, (RECT{15, 15, 35, 35}));
  // With true the offset is subtracted: (15, 15) minus (5, -5) gives the top-left (10, 20).
  RectOffset(rect, POINT{5, -5}, true);
  EXPECT_EQ(RectTopLeft(rect), (POINT{10, 20}));
}

}  // namespace
