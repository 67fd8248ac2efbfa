#include "smoothing/edge_level_pass.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::MakeYccImage;
using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;

TEST(EdgeLevel, LevelOfTheScaledDifference) {
  // With H = 63, J is the difference itself.
  struct Case {
    int64_t difference, threshold;
    int32_t level;
  };
  const Case cases[] = {
      {0, 63, 0},
      {1, 63, 0},
      {2, 63, 1},
      {16, 63, 8},
      {32, 63, 18},
      {48, 63, 28},
      {63, 63, 39},
      {64, 63, 40},
      {80, 63, 52},
      {90, 63, 60},
      {93, 63, 63},
      {94, 63, 64},
      // E equal to a positive threshold gives 39, twice the threshold 64.
      {500, 500, 39},
      {1000, 500, 64},
      // Zero threshold: 40 for any difference, 0 for none; a negative threshold: 40 even for no difference.
      {7, 0, 40},
      {0, 0, 0},
      {0, -5, 40},
      // J far beyond 94 (its square would pass 32 bits) is cut short.
      {33558, 20, 64},
      {2000000000, 1, 64},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdgeLevel(c.difference, c.threshold), c.level) << c.difference << "/" << c.threshold;
}

// A parameter block whose threshold is the same for every bin and channel of every row.
std::unique_ptr<SmoothFilterParams> UniformThresholds(int32_t threshold, int32_t scaleShift = 0,
                                                      int32_t portraitSize = 2) {
  auto params = std::make_unique<SmoothFilterParams>();
  params->scaleShift = scaleShift;
  params->portraitSize = portraitSize;
  for (auto& row : params->thresholds) {
    for (auto& bin : row) bin[0] = bin[1] = bin[2] = threshold;
  }
  return params;
}

struct Maps {
  std::vector<uint8_t> map;
  std::vector<int32_t> work;
  explicit Maps(size_t entries) : map(entries * 4, 0xAB), work(entries * 4, 12345) {}
};

TEST(EdgeLevelPass, GateLeavesBothBuffersZero) {
  struct Case {
    int32_t level, scaleShift, portraitSize;
  };
  for (const Case c : {Case{0, 0, 2}, Case{9, 0, 2}, Case{6, 0, 0}, Case{-1, 1, 2}}) {
    auto image = MakeYccImage(16, 16, 16, 16, c.level, [](int32_t x, int32_t, int) { return x * 3000; });
    auto params = UniformThresholds(100, c.scaleShift, c.portraitSize);
    Maps maps(16 * 16);
    EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
    for (size_t i = 0; i < 16 * 16 * 3; ++i) {
      EXPECT_EQ(maps.map[i], 0) << c.level;
      EXPECT_EQ(maps.work[i], 0) << c.level;
    }
  }
}

TEST(EdgeLevelPass, UniformTileGivesAZeroMap) {
  auto image = MakeYccImage(20, 20, 20, 20, 3, [](int32_t, int32_t, int c) { return c == 0 ? 20000 : -300; });
  auto params = UniformThresholds(10);
  Maps maps(400);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  for (size_t i = 0; i < 400 * 3; ++i) EXPECT_EQ(maps.map[i], 0);
}

TEST(EdgeLevelPass, MarksTheLeadingSideOfAStep) {
  // A step of 8 in Y between rows 9 and 10 against H = 63 gives level 4, too low to spread in the dilation.
  auto image = MakeYccImage(16, 20, 16, 20, 2,
                            [](int32_t, int32_t y, int c) { return c == 0 && y >= 10 ? 1008 : (c == 0 ? 1000 : 0); });
  auto params = UniformThresholds(63);
  Maps maps(16 * 20);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  auto level = [&](int32_t x, int32_t y, int c) { return maps.map[(static_cast<size_t>(y) * 16 + x) * 3 + c]; };
  for (int32_t x = 0; x < 16; ++x) {
    EXPECT_EQ(level(x, 7, 0), 0) << x;
    EXPECT_EQ(level(x, 8, 0), 4) << x;  // through ring 2
    EXPECT_EQ(level(x, 9, 0), 4) << x;  // through ring 1
    EXPECT_EQ(level(x, 10, 0), 0) << x;
    // Luminance form: all three bytes carry the Y level.
    EXPECT_EQ(level(x, 9, 1), 4);
    EXPECT_EQ(level(x, 9, 2), 4);
  }
}

TEST(EdgeLevelPass, LastRowsAndRowEightUseFewerNeighbours) {
  // A ramp along y: every pixel differs from the row below by 8 (level 4) and from two rows below by 16 (level 8,
  // which would spread). Row 8 of the table (level 8 at full size) uses ring 1 only.
  auto image = MakeYccImage(12, 12, 12, 12, 8, [](int32_t, int32_t y, int c) { return c == 0 ? 8 * y : 0; });
  auto params = UniformThresholds(63);
  Maps maps(144);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  auto level = [&](int32_t x, int32_t y) { return maps.map[(static_cast<size_t>(y) * 12 + x) * 3]; };
  for (int32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(level(x, 11), 0) << x;  // the last row has no neighbour
    for (int32_t y = 0; y < 11; ++y) EXPECT_EQ(level(x, y), 4) << x << "," << y;
  }
  // Level 7 at full size (row 7) uses ring 2: two rows down differ by 16 (level 8); the row above the last sees
  // ring 1 only (level 4, which the 8 above it cannot raise: it is exactly 8 - 4).
  auto seven = MakeYccImage(12, 12, 12, 12, 7, [](int32_t, int32_t y, int c) { return c == 0 ? 8 * y : 0; });
  EdgeLevelPass<YccTile, 3>(seven->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  EXPECT_EQ(level(5, 11), 0);
  EXPECT_EQ(level(5, 10), 4);
  EXPECT_EQ(level(5, 3), 8);
}

TEST(EdgeLevelPass, QuarterScaleDoublesTheThreshold) {
  // Difference 63 against table 63: level 39 at full size; at quarter scale H = 126, J = 31, level 17.
  auto full = MakeYccImage(8, 8, 8, 8, 4, [](int32_t, int32_t y, int c) { return c == 0 && y >= 4 ? 63 : 0; });
  auto params = UniformThresholds(63);
  Maps maps(64);
  EdgeLevelPass<YccTile, 3>(full->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  EXPECT_EQ(maps.map[(3 * 8 + 0) * 3], 39);
  auto quarter = MakeYccImage(8, 8, 8, 8, 4, [](int32_t, int32_t y, int c) { return c == 0 && y >= 4 ? 63 : 0; });
  auto quarterParams = UniformThresholds(63, 2);
  EdgeLevelPass<YccTile, 3>(quarter->GetTile(0), *quarterParams, maps.map.data(), maps.work.data(), 0);
  EXPECT_EQ(maps.map[(3 * 8 + 4) * 3], 17);
}

TEST(EdgeLevelPass, PerChannelFormGivesChromaItsOwnLevel) {
  // Level 3: the per-channel form. Pixels differ only in C2.
  auto image = MakeYccImage(10, 10, 10, 10, 3, [](int32_t, int32_t y, int c) { return c == 2 && y >= 5 ? 8 : 0; });
  auto params = UniformThresholds(63);
  Maps maps(100);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  const uint8_t* entry = &maps.map[(4 * 10 + 5) * 3];
  EXPECT_EQ(entry[0], 0);
  EXPECT_EQ(entry[1], 0);
  EXPECT_EQ(entry[2], 4);
  // In the luminance form the same image gives nothing.
  auto luminance = MakeYccImage(10, 10, 10, 10, 2, [](int32_t, int32_t y, int c) { return c == 2 && y >= 5 ? 8 : 0; });
  EdgeLevelPass<YccTile, 3>(luminance->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  EXPECT_EQ(maps.map[(4 * 10 + 5) * 3 + 2], 0);
}

TEST(EdgeLevelPass, FourByteEntriesKeepTheirLastByteZero) {
  using YcctTile = CImageTileInfo<YCCT16Info, CImageTileBuffer<YCCT16Info>>;
  auto image = MakeYccImage<YCCT16Info>(10, 10, 10, 10, 4,
                                        [](int32_t x, int32_t, int c) { return c == 3 ? 65535 : x * 5000 * (c + 1); });
  auto params = UniformThresholds(63);
  Maps maps(100);
  EdgeLevelPass<YcctTile, 4>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  int nonZero = 0;
  for (size_t i = 0; i < 100; ++i) {
    EXPECT_EQ(maps.map[i * 4 + 3], 0);
    nonZero += maps.map[i * 4] != 0;
  }
  EXPECT_GT(nonZero, 0);
}

TEST(EdgeLevelPass, ReadsTheNeighbourTilesInTheMargin) {
  // Two tiles side by side; the step lies in the right tile, two columns past the left tile's edge.
  auto image = MakeYccImage(32, 16, 16, 16, 3, [](int32_t x, int32_t, int c) { return c == 0 && x >= 18 ? 800 : 0; });
  auto params = UniformThresholds(63);
  // Extents of the left tile with margin 4: columns 0..19 (no left neighbour), rows 0..15.
  Maps maps(20 * 16);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 4);
  // Column 17 sees the step at 18 (level 64) and so does column 16 through ring 2; the dilation spreads them.
  EXPECT_EQ(maps.map[(8 * 20 + 17) * 3], 64);
  EXPECT_EQ(maps.map[(8 * 20 + 16) * 3], 64);
  EXPECT_EQ(maps.map[(8 * 20 + 15) * 3], 61);
}

TEST(EdgeLevelPass, LuminanceOutsideTheWorkingRangeStaysInTheTable) {
  // Damaged values (Y below 0 or far above 43983) take the table's first or last bin instead of reading outside it.
  auto image = MakeYccImage(16, 16, 16, 16, 3,
                            [](int32_t x, int32_t, int c) { return c == 0 ? (x % 2 ? -2000000000 : 2000000000) : 0; });
  auto params = UniformThresholds(63);
  Maps maps(256);
  EdgeLevelPass<YccTile, 3>(image->GetTile(0), *params, maps.map.data(), maps.work.data(), 0);
  EXPECT_EQ(maps.map[(5 * 16 + 5) * 3], 64);
  EXPECT_EQ(LuminanceBin(-1), 0);
  EXPECT_EQ(LuminanceBin(43983), 21);
  EXPECT_EQ(LuminanceBin(1 << 30), 255);
}

// The dilation exactly as specified: 59 full passes over the interior.
void PlainDilation(std::vector<uint8_t>& map, int32_t cols, int32_t rows, int C, int channel) {
  if (cols < 3 || rows < 3) return;
  auto at = [&](int32_t x, int32_t y) -> uint8_t& { return map[(static_cast<size_t>(y) * cols + x) * C + channel]; };
  for (int i = 64; i >= 6; --i) {
    for (int32_t y = 1; y <= rows - 2; ++y) {
      for (int32_t x = 1; x <= cols - 2; ++x) {
        if (at(x, y) != i) continue;
        for (auto [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
          if (at(x + dx, y + dy) < i - 4) at(x + dx, y + dy) = static_cast<uint8_t>(i - 3);
        }
        for (auto [dx, dy] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}}) {
          if (at(x + dx, y + dy) < i - 7) at(x + dx, y + dy) = static_cast<uint8_t>(i - 6);
        }
      }
    }
  }
}

// The map as defined, pixel by pixel: each neighbour of the rings read through the neighbourhood, then the plain
// dilation. The pass converts every value once and measures from rows of values; it must give this map exactly,
// in both forms, with and without ring two, on every tile of a grid and for margins reaching into its neighbours.
TEST(EdgeLevelPass, SameMapAsMeasuringEveryNeighbourOnItsOwn) {
  struct Case {
    int32_t level, scaleShift, margin;
  };
  const Case cases[] = {{2, 0, 6}, {2, 2, 8}, {3, 0, 0}, {4, 2, 8}, {7, 0, 3}, {8, 0, 6}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    // Flat patches with steps and noise, so that every level from 0 to 64 occurs.
    std::vector<int32_t> noise(41 * 37 * 3);
    for (int32_t& value : noise) value = static_cast<int32_t>(random() % 4000);
    auto image = MakeYccImage(41, 37, 16, 14, c.level, [&](int32_t x, int32_t y, int ch) {
      const int32_t patch = ((x / 5 + y / 7) % 3) * 9000 + (ch == 0 ? 12000 : -6000);
      return patch + (random() % 3 == 0 ? noise[(static_cast<size_t>(y) * 41 + x) * 3 + ch] : 0);
    });
    auto params = UniformThresholds(0, c.scaleShift);
    for (auto& row : params->thresholds) {
      for (int bin = 0; bin < SmoothFilterParams::kTableBins; ++bin) {
        for (int ch = 0; ch < 3; ++ch) row[bin][ch] = 200 + bin * 150 + ch * 400;
      }
    }
    const int32_t row = TableRow(c.level + c.scaleShift);
    const int64_t k = c.scaleShift > 1 ? 2 : 1;
    const bool ringTwo = c.level + c.scaleShift <= 7, luminanceForm = c.level <= 2;
    for (int32_t t = 0; t < image->GetTileCount(); ++t) {
      const CNeighbourhoodPixels<YccTile> pixels(image->GetTile(t), c.margin);
      const int32_t x0 = pixels.XStart(), x1 = pixels.XEnd(), y0 = pixels.YStart(), y1 = pixels.YEnd();
      const int32_t cols = x1 - x0, rows = y1 - y0;
      std::vector<uint8_t> expected(static_cast<size_t>(cols) * rows * 3, 0);
      for (int32_t y = y0; y + 1 < y1; ++y) {
        for (int32_t x = x0; x < x1; ++x) {
          std::vector<std::pair<int32_t, int32_t>> ring = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
          if (ringTwo && y + 2 < y1) {
            ring.insert(ring.end(), {{2, 0}, {-2, 1}, {2, 1}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}});
          }
          int64_t largest[3] = {0, 0, 0};
          bool used = false;
          for (auto [dx, dy] : ring) {
            if (x + dx < x0 || x + dx >= x1) continue;
            used = true;
            for (int ch = 0; ch < 3; ++ch) {
              const int64_t difference = std::abs(int64_t{pixels.Get(x + dx, y + dy, ch)} - pixels.Get(x, y, ch));
              largest[ch] = std::max(largest[ch], difference);
            }
          }
          if (!used) continue;
          const int32_t bin = LuminanceBin(pixels.Get(x, y, 0));
          uint8_t* entry = &expected[(static_cast<size_t>(y - y0) * cols + (x - x0)) * 3];
          for (int ch = 0; ch < 3; ++ch) {
            const int measured = luminanceForm ? 0 : ch;
            entry[ch] = static_cast<uint8_t>(EdgeLevel(largest[measured], params->thresholds[row][bin][measured] * k));
          }
        }
      }
      for (int ch = 0; ch < (luminanceForm ? 1 : 3); ++ch) PlainDilation(expected, cols, rows, 3, ch);
      Maps maps(static_cast<size_t>(cols) * rows);
      EdgeLevelPass<YccTile, 3>(image->GetTile(t), *params, maps.map.data(), maps.work.data(), c.margin);
      maps.map.resize(expected.size());
      ASSERT_EQ(maps.map, expected) << "level " << c.level << " shift " << c.scaleShift << " tile " << t;
      for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(maps.work[i], 0);
    }
  }
}

TEST(DilateEdgeLevels, LoneStrongEdgeFallsOffByThreePerStep) {
  std::vector<uint8_t> map(11 * 11 * 3, 0);
  map[(5 * 11 + 5) * 3] = 64;
  std::vector<int32_t> scratch(11 * 11 * 3);
  DilateEdgeLevels<3>(map.data(), 11, 11, 0, 1, scratch.data(), static_cast<int64_t>(scratch.size()));
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 11; ++x) {
      EXPECT_EQ(map[(y * 11 + x) * 3], 64 - 3 * (std::abs(x - 5) + std::abs(y - 5))) << x << "," << y;
      EXPECT_EQ(map[(y * 11 + x) * 3 + 1], 0);
    }
  }
}

TEST(DilateEdgeLevels, SmallGainsAndWeakLevelsDoNotSpread) {
  struct Case {
    uint8_t centre, orthogonal, diagonal;
    uint8_t orthogonalAfter, diagonalAfter;
  };
  const Case cases[] = {
      {20, 16, 0, 16, 14},   // i - 4 next to i stays
      {20, 15, 13, 17, 13},  // i - 7 on the diagonal stays
      {5, 0, 0, 0, 0},       // levels 1 to 5 do not spread
      {6, 1, 0, 3, 0},       // level 6 raises orthogonal neighbours of 0 or 1 to 3, no diagonal ones
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> map(5 * 5 * 3, 0);
    auto at = [&](int32_t x, int32_t y) -> uint8_t& { return map[(y * 5 + x) * 3]; };
    at(2, 2) = c.centre;
    at(3, 2) = c.orthogonal;
    at(3, 3) = c.diagonal;
    std::vector<int32_t> scratch(5 * 5 * 3);
    DilateEdgeLevels<3>(map.data(), 5, 5, 0, 1, scratch.data(), static_cast<int64_t>(scratch.size()));
    EXPECT_EQ(at(3, 2), c.orthogonalAfter) << int{c.centre};
    EXPECT_EQ(at(3, 3), c.diagonalAfter) << int{c.centre};
  }
}

TEST(DilateEdgeLevels, ACentreAmongHighNeighboursRaisesTheOneLowEnough) {
  // A 3 x 3 map has one centre: whatever the direction of its one low neighbour, that neighbour is raised exactly
  // when it lies below i - 4 (orthogonal) or i - 7 (diagonal).
  for (int32_t dy = -1; dy <= 1; ++dy) {
    for (int32_t dx = -1; dx <= 1; ++dx) {
      if (dx == 0 && dy == 0) continue;
      const bool diagonal = dx != 0 && dy != 0;
      for (const int lowest : {0, 1}) {
        std::vector<uint8_t> map(3 * 3 * 3, 40);
        const uint8_t low = static_cast<uint8_t>((diagonal ? 32 : 35) + lowest);
        map[((1 + dy) * 3 + (1 + dx)) * 3] = low;
        std::vector<int32_t> scratch(3 * 3 * 3);
        DilateEdgeLevels<3>(map.data(), 3, 3, 0, 1, scratch.data(), static_cast<int64_t>(scratch.size()));
        const int expected = lowest == 0 ? (diagonal ? 34 : 37) : low;
        EXPECT_EQ(map[((1 + dy) * 3 + (1 + dx)) * 3], expected) << dx << "," << dy << " from " << int{low};
      }
    }
  }
}

TEST(DilateEdgeLevels, SameMapAsTheFullPasses) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    const int32_t cols = 3 + static_cast<int32_t>(random() % 40), rows = 3 + static_cast<int32_t>(random() % 40);
    std::vector<uint8_t> map(static_cast<size_t>(cols) * rows * 4);
    for (uint8_t& value : map) {
      const uint32_t r = random() % 100;
      value = static_cast<uint8_t>(r < 80 ? 0 : random() % 65);
    }
    std::vector<uint8_t> expected = map;
    for (int c = 0; c < 3; ++c) PlainDilation(expected, cols, rows, 4, c);
    // With the level's work buffer as list space, and with so little that the lists run out part way.
    for (size_t scratchInts : {static_cast<size_t>(cols) * rows * 4, size_t{2} * (3 + trial)}) {
      std::vector<uint8_t> dilated = map;
      std::vector<int32_t> scratch(scratchInts);
      DilateEdgeLevels<4>(dilated.data(), cols, rows, 0, 3, scratch.data(), static_cast<int64_t>(scratch.size()));
      ASSERT_EQ(dilated, expected) << trial << " " << scratchInts;
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
