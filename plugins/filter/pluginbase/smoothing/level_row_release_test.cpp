#include "smoothing/level_row_release.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "processing/ycc_image_pyramid.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using ReleasedLevelTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;
constexpr int32_t kReleaseMargin = 16;

// Level 1 of a 1536 x 1536 picture in 512-pixel tiles: 3 x 3 tiles of 256 x 256, every sample non-zero.
struct ReleasedLevel {
  std::unique_ptr<CImage> base;
  std::unique_ptr<CYCCImagePyramid> pyramid;
  CImage* level = nullptr;

  ReleasedLevel() {
    base = testing::MakeRgbImage(kImageTypeRgb16, 1536, 1536, 512, [](int32_t x, int32_t y, int32_t* rgb) {
      rgb[0] = 20000 + x;
      rgb[1] = 30000 + y;
      rgb[2] = 40000;
    });
    pyramid = std::make_unique<CYCCImagePyramid>();
    pyramid->Build(base.get(), 2, true, false);
    level = pyramid->GetPyramid()->GetLevel(1);
  }

  // Whether every sample of a row of tile `index` (0 = its first) reads zero, the sign of pages given back.
  bool RowIsZero(int32_t index, int32_t row) const {
    const auto* tile = static_cast<const ReleasedLevelTile*>(level->GetTile(index));
    const auto* samples = reinterpret_cast<const int32_t*>(tile->GetData() + int64_t{row} * tile->GetRowStride());
    for (int32_t i = 0; i < tile->GetWidth() * 3; ++i) {
      if (samples[i] != 0) return false;
    }
    return true;
  }
};

// The rows of a tile go back as far as it and its left and right neighbours have passed them, less the margin;
// its first rows once the row of tiles above has finished, its last once the row below has. Rows not given back
// keep their pixels; a tile given back whole reads zero.
TEST(LevelRowRelease, RowsGoBackBehindEveryTileThatReadsThem) {
  ReleasedLevel fixture;
  ASSERT_EQ(fixture.level->GetTileCount(), 9);
  std::unique_ptr<CLevelRowRelease> release =
      CLevelRowRelease::ForLevel<ReleasedLevelTile>(*fixture.level, kReleaseMargin);
  ASSERT_NE(release, nullptr);
  const int32_t y0 = fixture.level->GetTile(4)->GetY0();
  struct Step {
    void (*apply)(CLevelRowRelease&, int32_t y0);
    int32_t releasedRows;  // of the centre tile, 4
    bool firstRows;
  };
  const Step steps[] = {
      // The centre alone has come down: its neighbours left and right have not started.
      {[](CLevelRowRelease& r, int32_t y) { r.Advance(4, y + 100); }, 0, false},
      // Both have: the rows before the slowest of the three, less the margin, but not the first rows.
      {[](CLevelRowRelease& r, int32_t y) {
         r.Advance(3, y + 150);
         r.Advance(5, y + 80);
       },
       80 - kReleaseMargin, false},
      // All three past the tile: not its last rows while the row below has not finished.
      {[](CLevelRowRelease& r, int32_t y) {
         for (int32_t i : {3, 4, 5}) r.Advance(i, y + 300);
       },
       256 - kReleaseMargin, false},
      // The row above finishes: the first rows go too.
      {[](CLevelRowRelease& r, int32_t) {
         for (int32_t i : {0, 1, 2}) r.Finish(i);
       },
       256 - kReleaseMargin, true},
      // So does the row below: the whole tile has gone back.
      {[](CLevelRowRelease& r, int32_t) {
         for (int32_t i : {6, 7, 8}) r.Finish(i);
       },
       256, true},
  };
  int32_t index = 0;
  for (const Step& step : steps) {
    step.apply(*release, y0);
    EXPECT_EQ(release->ReleasedRows(4), step.releasedRows) << "step " << index;
    EXPECT_EQ(release->FirstRowsReleased(4), step.firstRows) << "step " << index;
    // The rows after those given back keep their pixels.
    if (step.releasedRows < 256) {
      EXPECT_FALSE(fixture.RowIsZero(4, step.releasedRows)) << index;
    }
    ++index;
  }
  // The whole tile went back: its pages read zero, first rows and all.
  for (const int32_t row : {2, 128, 250}) EXPECT_TRUE(fixture.RowIsZero(4, row)) << row;
  // The row above went back but for its last rows, which the row below, not finished, may still read.
  EXPECT_EQ(release->ReleasedRows(1), 256 - kReleaseMargin);
  EXPECT_FALSE(fixture.RowIsZero(1, 250));
}

// Levels whose tiles are too small for the margin (reads reach past the direct neighbours) give nothing back.
TEST(LevelRowRelease, SmallTilesGiveNothingBack) {
  auto base = testing::MakeRgbImage(kImageTypeRgb8, 128, 128, 32,
                                    [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 100; });
  CYCCImagePyramid pyramid;
  pyramid.Build(base.get(), 2, true, false);
  EXPECT_EQ(CLevelRowRelease::ForLevel<ReleasedLevelTile>(*pyramid.GetPyramid()->GetLevel(1), kReleaseMargin), nullptr);
  EXPECT_NE(CLevelRowRelease::ForLevel<ReleasedLevelTile>(*pyramid.GetPyramid()->GetLevel(1), 8), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
