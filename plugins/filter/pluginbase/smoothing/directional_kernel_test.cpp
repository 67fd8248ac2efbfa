#include "smoothing/directional_kernel.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "smoothing/block_tile_pixels.h"
#include "smoothing/combine_level.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::MakeYccImage;
using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;
using Rgb16Tile = CImageTileInfo<RRGGBB16Info, CImageTileBuffer<RRGGBB16Info>>;

// A line of values around a pixel: position (dx, dy) -> value; absent positions lie outside the area.
int32_t Smooth(int32_t Z, int cls, int32_t T, int32_t reach, const std::map<std::pair<int, int>, int32_t>& line) {
  const KernelLimits limits{T, T >> 1};
  return SmoothAlongLine(Z, cls, limits, KernelSteps(reach), [&](int32_t dx, int32_t dy, int32_t& p) {
    const auto found = line.find({dx, dy});
    if (found == line.end()) return false;
    p = found->second;
    return true;
  });
}

TEST(SmoothAlongLine, WorkedExamples) {
  // Class 1, T = 100, H = 50, reach 0, Z = 1000.
  EXPECT_EQ(Smooth(1000, 1, 100, 0,
                   {{{-6, 0}, 1100},
                    {{-4, 0}, 1040},
                    {{-2, 0}, 1050},
                    {{-1, 0}, 1020},
                    {{1, 0}, 1200},
                    {{2, 0}, 1000},
                    {{4, 0}, 1000},
                    {{6, 0}, 1000}}),
            1005);
  // Negative sums truncate toward zero: (2 x -7 + -10 + 7 x -7) div 10 = -73 div 10 = -7.
  EXPECT_EQ(Smooth(-7, 1, 10, 0, {{{-1, 0}, -10}, {{-2, 0}, 900}, {{1, 0}, 900}}), -7);
  // Every step rejected, or a flat line: the pixel itself.
  EXPECT_EQ(Smooth(500, 3, 10, 0, {}), 500);
  EXPECT_EQ(Smooth(500, 7, 10, 0,
                   {{{1, -1}, 500},
                    {{2, -2}, 500},
                    {{4, -4}, 500},
                    {{6, -6}, 500},
                    {{-1, 1}, 500},
                    {{-2, 2}, 500},
                    {{-4, 4}, 500},
                    {{-6, 6}, 500}}),
            500);
}

TEST(SmoothAlongLine, SlotsStayBetweenNeighbourAndPixel) {
  // 16-bit RGB differences above 32768 need 64-bit products: (2500 x 32000 + 33500 x 65500) div 36000 = 63173.
  // With the other steps rejected, the result is (2 Z + Z + 63173 + 6 Z) div 10.
  const int32_t Z = 65500;
  const int32_t result = Smooth(Z, 1, 36000, 0, {{{-1, 0}, Z}, {{-2, 0}, 32000}, {{-4, 0}, 0}, {{1, 0}, 0}});
  EXPECT_EQ(result, static_cast<int32_t>((int64_t{9} * Z + 63173) / 10));
}

TEST(SmoothAlongLine, LimitsAreStrictAndReachCutsTheWalk) {
  // A difference equal to T is not admitted.
  EXPECT_EQ(Smooth(100, 1, 20, 0, {{{-1, 0}, 120}, {{1, 0}, 80}}), 100);
  EXPECT_EQ(Smooth(100, 1, 20, 0, {{{-1, 0}, 119}}), (10 * 100 + 19) / 10);
  // A threshold entry of 0 gives T = 1 and H = 0: only equal values at steps 1 and 2, nothing at 3 and 4.
  const KernelLimits zero = MakeKernelLimits(0, 2);
  EXPECT_EQ(zero.T, 1);
  EXPECT_EQ(zero.H, 0);
  // Reach 2 reads steps 1 and 2 only: steps 3 and 4 count as the pixel even where they would be admitted.
  const std::map<std::pair<int, int>, int32_t> line = {{{-1, 0}, 110}, {{-2, 0}, 110}, {{-4, 0}, 110}, {{-6, 0}, 110}};
  const int32_t reach0 = Smooth(100, 1, 1000, 0, line), reach2 = Smooth(100, 1, 1000, 2, line);
  EXPECT_GT(reach0, reach2);
  EXPECT_EQ(KernelSteps(-1), 4);
  EXPECT_EQ(KernelSteps(0), 4);
  EXPECT_EQ(KernelSteps(2), 2);
  EXPECT_EQ(KernelSteps(3), 1);
  EXPECT_EQ(KernelSteps(9), 1);
}

// Kernel over a level tile into a level buffer of the extents' size, with the buffer's origin at the extents.
struct KernelRun {
  std::unique_ptr<SmoothFilterParams> params = std::make_unique<SmoothFilterParams>();
  std::vector<uint8_t> classes;
  std::vector<int32_t> output, border;
  std::unique_ptr<CBufferImage<YCC16Info>> view;
  int32_t cols = 0, rows = 0, xStart = 0, yStart = 0;

  KernelRun(CImageTile* tile, int32_t margin, int32_t threshold, int32_t reach,
            const std::function<int(int32_t, int32_t, int)>& cls) {
    for (auto& row : params->thresholds) {
      for (auto& bin : row) bin[0] = bin[1] = bin[2] = threshold;
    }
    for (auto& r : params->levelReach) r = reach;
    CNeighbourhoodPixels<YccTile> pixels(tile, margin);
    xStart = pixels.XStart(), yStart = pixels.YStart();
    cols = pixels.XEnd() - xStart, rows = pixels.YEnd() - yStart;
    classes.resize(static_cast<size_t>(cols) * rows * 3);
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < cols; ++x) {
        for (int c = 0; c < 3; ++c)
          classes[(static_cast<size_t>(y) * cols + x) * 3 + c] = static_cast<uint8_t>(cls(x + xStart, y + yStart, c));
      }
    }
    output.assign(static_cast<size_t>(cols) * rows * 3, -99999);
    border.assign(static_cast<size_t>(cols) * rows * 3, -77777);
    view = std::make_unique<CBufferImage<YCC16Info>>(cols, rows);
    view->AttachBuffer(output.data(), cols, rows, cols * 12)->SetOrigin(xStart, yStart);
  }
  bool Run(CImageTile* tile, int32_t level, int32_t margin, const CancelFlag* cancel = nullptr) {
    CLevelBufferPixels<YCC16Info> out(view->GetBufferTile());
    int32_t ox, oy;
    view->GetBufferTile()->GetOffsetTo(*tile, &ox, &oy);
    return DirectionalKernel<YccTile, 3>(tile, out, ox, oy, *params, classes.data(), level, margin, border.data(),
                                         cancel);
  }
  int32_t At(int32_t x, int32_t y, int c) const {
    return output[(static_cast<size_t>(y - yStart) * cols + (x - xStart)) * 3 + c];
  }
};

TEST(DirectionalKernel, FlatNeighbourhoodStaysFlat) {
  auto image = MakeYccImage(24, 24, 24, 24, 3, [](int32_t, int32_t, int c) { return c == 0 ? 21000 : -800 * c; });
  for (int32_t reach : {0, 1, 2, 3}) {
    KernelRun run(image->GetTile(0), 0, 5, reach, [](int32_t x, int32_t y, int c) { return (x + 3 * y + c) % 9; });
    EXPECT_FALSE(run.Run(image->GetTile(0), 3, 0));
    for (int32_t y = 0; y < 24; ++y) {
      for (int32_t x = 0; x < 24; ++x) {
        ASSERT_EQ(run.At(x, y, 0), 21000);
        ASSERT_EQ(run.At(x, y, 1), -800);
        ASSERT_EQ(run.At(x, y, 2), -1600);
      }
    }
  }
}

TEST(DirectionalKernel, TopRowVerticalClassWalksOnlyDownward) {
  // Column 8 holds 1000 in row 0 and 1010 below; class 5 at (8, 0): side 1 lies above the image (4 Z), side 2
  // admits steps 1 and 2 (d = 10 < T = 2 x 100) and steps 3 and 4 (d < H = 100).
  auto image =
      MakeYccImage(16, 16, 16, 16, 2, [](int32_t, int32_t y, int c) { return c == 0 ? (y == 0 ? 1000 : 1010) : 0; });
  KernelRun run(image->GetTile(0), 0, 100, 0,
                [](int32_t x, int32_t y, int c) { return x == 8 && y == 0 && c == 0 ? 5 : 0; });
  run.Run(image->GetTile(0), 2, 0);
  // Slots below: 1010, then (190 x 1010 + 10 x 1000) / 200 = 1009, then (90 x 1010 + 10 x 1000) / 100 = 1009 twice.
  EXPECT_EQ(run.At(8, 0, 0), (2000 + 4000 + 1010 + 1009 + 1009 + 1009) / 10);
  EXPECT_EQ(run.At(9, 0, 0), 1000);
}

TEST(DirectionalKernel, QuarterScaleDoublesTheLimit) {
  // Difference 150 against table 50: T = 100 at full size (rejected), 200 at quarter scale (admitted).
  auto image =
      MakeYccImage(16, 16, 16, 16, 2, [](int32_t x, int32_t, int c) { return c == 0 ? (x == 8 ? 1000 : 1150) : 0; });
  for (int32_t shift : {0, 2}) {
    KernelRun run(image->GetTile(0), 0, 50, 2,
                  [](int32_t x, int32_t y, int c) { return x == 8 && y == 8 && c == 0 ? 1 : 0; });
    run.params->scaleShift = shift;
    run.Run(image->GetTile(0), shift == 0 ? 2 : 0, 0);
    EXPECT_EQ(run.At(8, 8, 0) != 1000, shift == 2) << shift;
  }
}

TEST(DirectionalKernel, InteriorAndBorderGiveTheSameResults) {
  // Random values, classes, margins, reaches (1 to 4 steps) and tile sizes, also with neighbour tiles; the
  // reference reads every step through the neighbourhood with the extent test.
  std::mt19937 random(3);
  for (int trial = 0; trial < 12; ++trial) {
    const int32_t tileSize = 9 + static_cast<int32_t>(random() % 24);
    const int32_t margin = static_cast<int32_t>(random() % 9);
    auto image = MakeYccImage(3 * tileSize, 3 * tileSize, tileSize, tileSize, 3, [&](int32_t, int32_t, int c) {
      return c == 0 ? 20000 + static_cast<int32_t>(random() % 400) : static_cast<int32_t>(random() % 400) - 200;
    });
    CImageTile* tile = image->GetTile(static_cast<int32_t>(random() % 9));
    std::vector<int> classes(100000);
    for (int& c : classes) c = static_cast<int>(random() % 9);
    KernelRun run(tile, margin, 150, static_cast<int32_t>(random() % 4), [&](int32_t x, int32_t y, int c) {
      return classes[static_cast<size_t>(((y + 20) * 97 + (x + 20)) * 3 + c) % classes.size()];
    });
    run.Run(tile, 3, margin);
    const CNeighbourhoodPixels<YccTile> pixels(tile, margin);
    const int32_t steps = KernelSteps(run.params->levelReach[3]);
    for (int32_t y = pixels.YStart(); y < pixels.YEnd(); ++y) {
      for (int32_t x = pixels.XStart(); x < pixels.XEnd(); ++x) {
        const uint8_t* cls = &run.classes[(static_cast<size_t>(y - run.yStart) * run.cols + (x - run.xStart)) * 3];
        for (int c = 0; c < 3; ++c) {
          const int32_t Z = pixels.Get(x, y, c);
          int32_t expected = Z;
          if (cls[c] != 0) {
            expected =
                SmoothAlongLine(Z, cls[c], MakeKernelLimits(150, 2), steps, [&](int32_t dx, int32_t dy, int32_t& p) {
                  if (!pixels.InExtents(x + dx, y + dy)) return false;
                  p = pixels.Get(x + dx, y + dy, c);
                  return true;
                });
          }
          expected = c == 0 ? ClampY(expected) : ClampChroma(expected);
          ASSERT_EQ(run.At(x, y, c), expected) << trial << " " << x << "," << y << " " << c;
        }
      }
    }
  }
}

TEST(DirectionalKernel, StopFlagEndsTheBorderPassAtRowEight) {
  auto image = MakeYccImage(20, 20, 20, 20, 3, [](int32_t x, int32_t, int c) { return c == 0 ? 1000 + x : 0; });
  KernelRun run(image->GetTile(0), 0, 100, 0, [](int32_t, int32_t, int) { return 1; });
  CancelFlag cancel{1};
  EXPECT_TRUE(run.Run(image->GetTile(0), 3, 0, &cancel));
  EXPECT_NE(run.At(0, 7, 0), -99999);
  EXPECT_EQ(run.At(0, 8, 0), -99999);
  EXPECT_EQ(run.At(10, 10, 0), -99999);  // the interior pass never ran
}

TEST(DirectionalKernel, RgbFormConvertsItsResults) {
  // Level 0 of a 16-bit RGB source at quarter scale writes the block image; a channel of class 0 passes unchanged
  // through the conversion: white becomes (43983, 8, 8).
  auto image = testing::MakeRgbImage(kImageTypeRgb16, 64, 64, 64,
                                     [](int32_t, int32_t, int32_t* rgb) { rgb[0] = rgb[1] = rgb[2] = 65535; });
  image->SetPyramid(nullptr, 0);
  std::unique_ptr<CImage> block = testing::MakeBlockImage(*image, false, 2);
  SmoothFilterParams params;
  params.scaleShift = 2;
  std::vector<uint8_t> classes(64 * 64 * 3, 0);
  classes[(5 * 64 + 5) * 3] = 1;  // a smoothed red channel in a flat image gives the same value
  CBlockTilePixels<YCC16Info, 64> out(block->GetTile(0));
  std::vector<int32_t> border(64 * 64 * 3);
  DirectionalKernel<Rgb16Tile, 3>(image->GetTile(0), out, 0, 0, params, classes.data(), 0, 0, border.data(), nullptr);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{5, 5}, std::pair{63, 63}}) {
    int32_t values[3];
    out.Read(x, y, values);
    EXPECT_EQ(values[0], 43983);
    EXPECT_EQ(values[1], 8);
    EXPECT_EQ(values[2], 8);
  }
}

}  // namespace
}  // namespace VLAPIEX
