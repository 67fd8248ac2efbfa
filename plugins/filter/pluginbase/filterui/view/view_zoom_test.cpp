/*
 * Checks the viewer's zoom arithmetic against worked numbers: the zoom-in and zoom-out step
 * tables, snapping below 100 % to the tile grid of a display level 0, best fit in a pane, and the
 * level and size conversions. Level0 builds the laid-out images that the snapping cases read.
 */
#include "filterui/view/view_zoom.h"

#include <gtest/gtest.h>

#include <memory>

#include "filterui/view/view_image.h"

namespace VLAPIEX {
namespace {

// Builds an RGB display level 0 of the given size in a preset layout, or in square tiles of
// tileSize when preset is negative; null when the layout cannot be built.
std::unique_ptr<CImage> Level0(int32_t width, int32_t height, int preset, int32_t tileSize = 0) {
  auto image = std::make_unique<CViewImageRGB8>();
  image->SetSize(width, height);
  const bool laidOut = preset >= 0 ? image->BuildPresetTileLayout(preset, true)
                                   : image->BuildTileLayout(tileSize, tileSize, true);
  return laidOut ? std::move(image) : nullptr;
}

TEST(ViewZoom, StepTables) {
  struct Case {
    int percent, in, out;
  };
  // Below the first step, 4 falls through the zoom-in table to 400. At 400, zoom-in stays at the
  // maximum, and zoom-out from 10 cannot go below the minimum.
  const Case cases[] = {{10, 25, 10},   {11, 25, 10},   {24, 25, 10},   {25, 50, 10},  {26, 50, 25},
                        {50, 100, 25},  {99, 100, 50},  {100, 200, 50}, {101, 200, 100}, {200, 400, 100},
                        {201, 400, 200}, {399, 400, 200}, {400, 400, 200}, {5, 25, 10},   {4, 400, 10}};
  for (const Case& c : cases) {
    EXPECT_EQ(CViewZoom::ZoomInPercent(c.percent), c.in) << c.percent;
    EXPECT_EQ(CViewZoom::ZoomOutPercent(c.percent), c.out) << c.percent;
  }
}

TEST(ViewZoom, SnapsBelowFullSizeToTheTileGrid) {
  auto preset2 = Level0(6000, 4000, 2);  // 1024-pixel tiles: grid 32
  auto preset0 = Level0(3000, 2000, 0);  // 480 and 576-pixel tiles: gcd 96, grid 32, smallest 480
  auto single = Level0(900, 600, -1, 1024);
  auto small = Level0(500, 500, -1, 100);  // gcd 100: grid 100, larger than a small zoom's tile
  struct Case {
    const char* what;
    const CImage* level0;
    int percent;
    int32_t zoom;
    int shown;
  };
  // Worked: preset2 at 37 % gives z = 378 and steps int(1024 x 378 / 1024 / 32 + 0.5) = 12, so 12
  // x 32 = 384, shown as 38 %. The single tile lies in the last column, so nothing is snapped.
  // With 100-pixel tiles the step rounds to 0 and is raised to one grid step, 1024.
  const Case cases[] = {
      {"no image", nullptr, 37, 378, 37},
      {"one tile", single.get(), 37, 378, 37},
      {"1024 tiles", preset2.get(), 37, 384, 38},
      {"1024 tiles, half", preset2.get(), 50, 512, 50},
      {"1024 tiles, tenth", preset2.get(), 10, 96, 9},
      {"1024 tiles, full size", preset2.get(), 100, 1024, 100},
      {"1024 tiles, above full size", preset2.get(), 250, 2560, 250},
      {"480 tiles", preset0.get(), 37, 409, 40},
      {"480 tiles, a quarter", preset0.get(), 25, 273, 27},  // 480 pixels at 128
      {"100 tiles", small.get(), 37, 0 + 1024, 100},
      {"100 tiles, tenth", small.get(), 10, 1024, 100},
  };
  for (const Case& c : cases) {
    const int32_t zoom = CViewZoom::SnapZoom(c.percent, c.level0);
    EXPECT_EQ(zoom, c.zoom) << c.what;
    EXPECT_EQ(CViewZoom::GetZoomPercent(zoom), c.shown) << c.what;
  }
  // A whole 1024-pixel tile at a snapped zoom is a whole multiple of 32 pixels.
  for (int percent = 10; percent < 100; ++percent) {
    const int32_t zoom = CViewZoom::SnapZoom(percent, preset2.get());
    // A 1024-pixel tile at zoom z is z pixels wide, so z must be a multiple of 32.
    EXPECT_EQ(1024 * zoom % (1024 * 32), 0) << percent;
  }
}

TEST(ViewZoom, BestFit) {
  struct Case {
    int32_t paneWidth, paneHeight, imageWidth, imageHeight;
    float percent;
  };
  // First case: across is 1595 x 100 / 6000 = 26.58 and down is 995 x 100 / 4000 = 24.875, so the
  // smaller one wins.
  const Case cases[] = {{1600, 1000, 6000, 4000, 24.875f},
                        {1005, 805, 1000, 800, 100.0f},
                        {100, 100, 6000, 4000, 10.0f},
                        {1600, 1000, 100, 100, 400.0f},
                        {1600, 1000, 0, 100, 100.0f},
                        {1600, 1000, 100, 0, 100.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CViewZoom::GetBestFitZoom(c.paneWidth, c.paneHeight, c.imageWidth, c.imageHeight), c.percent)
        << c.imageWidth << " x " << c.imageHeight;
  }
}

TEST(ViewZoom, LevelsAndSizes) {
  const std::pair<int32_t, int> levels[] = {{2048, 0}, {1024, 0}, {513, 0}, {512, 1}, {257, 1},
                                            {256, 2},  {129, 2},  {128, 3}, {96, 3}};
  for (const auto& [zoom, level] : levels) EXPECT_EQ(CViewZoom::GetLevelForZoom(zoom), level) << zoom;
  EXPECT_EQ(CViewZoom::ImageToDisplay(1000, 384), 375);
  EXPECT_EQ(CViewZoom::ImageToDisplay(1001, 384), 375);  // 375.375
  EXPECT_EQ(CViewZoom::ImageToDisplay(1003, 384), 376);  // 376.125 + 0.5
  EXPECT_EQ(CViewZoom::DisplayToImage(375, 384), 1000);
  EXPECT_EQ(CViewZoom::DisplayToImage(100, 2048), 50);
  // A zoom of 0 gives 0 instead of dividing by zero.
  EXPECT_EQ(CViewZoom::DisplayToImage(100, 0), 0);
}

}  // namespace
}  // namespace VLAPIEX
