// The skin-colour sample box: its colour field, and what it paints with a colour, while empty and without a host's
// data provider.
#include "filterui/controls/skin_color_sample_box.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/component_test_support.h"
#include "filterui/controls/packed_pixel_hsl.h"
#include "filterui/controls/testing/rows_drawing_provider.h"

namespace {

// Checks the defaults, then that GetColorAt gives the scaled colour at any point, even one outside
// the 20 x 20 size, and that no view image exists before a paint.
TEST(SkinColorSampleBoxTest, StartsEmptyAndAnswersItsColourEverywhere) {
  CSkinColorSampleBox box(nullptr, u"");
  EXPECT_TRUE(box.IsEmpty());
  EXPECT_EQ(box.GetWidth(), 20);
  EXPECT_EQ(box.GetHeight(), 20);
  EXPECT_EQ(box.GetHue(), 0);
  box.SetColor(15, 106, 160);
  for (const POINT point : {POINT{0, 0}, POINT{39, 17}}) {
    int32_t hue = -1;
    int32_t saturation = -1;
    int32_t lightness = -1;
    box.GetColorAt(point.x, point.y, hue, saturation, lightness);
    EXPECT_EQ(hue, 15 * 256);
    EXPECT_EQ(saturation, 106 * 256);
    EXPECT_EQ(lightness, 160 * 256);
  }
  EXPECT_EQ(box.GetViewImage(), nullptr);
}

// Two colours count as the same when each of red, green and blue differs by at most 2.
bool Near(COLORREF a, COLORREF b) {
  return std::abs(static_cast<int>(vl::gfx::RedOf(a)) - static_cast<int>(vl::gfx::RedOf(b))) <= 2 &&
         std::abs(static_cast<int>(vl::gfx::GreenOf(a)) - static_cast<int>(vl::gfx::GreenOf(b))) <= 2 &&
         std::abs(static_cast<int>(vl::gfx::BlueOf(a)) - static_cast<int>(vl::gfx::BlueOf(b))) <= 2;
}

// A colour with a provider fills the centre and makes at least one tile draw; an empty box paints
// the background and never calls the provider; without a provider the colour never shows, and the
// draw counter, never handed to a provider, stays 0.
TEST(SkinColorSampleBoxTest, PaintsItsColourInsideTheFrameThroughTheHostProvider) {
  struct Case {
    const char* name;
    bool provider;
    bool empty;
    bool colourShown;
    bool drawn;
  };
  const Case cases[] = {
      {"a colour", true, false, true, true},
      {"empty", true, true, false, false},
      {"no provider", false, false, false, false},
  };
  // A skin tone as the readout hands it over (8-bit hue, saturation, lightness).
  const COLORREF expected = HslToPackedRgb(15 * 256, 106 * 256, 160 * 256);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int draws = 0;
    // Theme 0 at 96 DPI keeps logical and device pixels equal, so the box placed at 10,10..50,50
    // has its centre at 30,30.
    const vl::gfx::Surface shot = controls_testing::PaintDialog(0, 96, 60, 60, [&](CGenericDialog& dialog) {
      if (c.provider) {
        dialog.GetApplication()->SetDataProvider(std::make_unique<panelcontrols_testing::CRowsDrawingProvider>(&draws));
      }
      auto* box = static_cast<CSkinColorSampleBox*>(dialog.AddChild(new CSkinColorSampleBox(&dialog, u"")));
      box->SetRect(RECT{10, 10, 50, 50});
      box->SetColor(15, 106, 160);
      box->SetEmpty(c.empty);
    });
    ASSERT_TRUE(shot.IsValid());
    // 30,30 lies in the inner area 12..48, so it shows the colour only in the case that expects
    // it.
    EXPECT_EQ(Near(shot.ColorAt(30, 30), expected), c.colourShown);
    // The frame and the ring outside it are never the colour.
    EXPECT_FALSE(Near(shot.ColorAt(11, 30), expected));
    // 10,10 is the outer ring of control background, outside the frame at 11.
    EXPECT_FALSE(Near(shot.ColorAt(10, 10), expected));
    // draws counts DrawPreview calls; the empty box never reaches DrawColorBed, so it stays 0.
    EXPECT_EQ(draws > 0, c.drawn);
  }
}

}  // namespace
