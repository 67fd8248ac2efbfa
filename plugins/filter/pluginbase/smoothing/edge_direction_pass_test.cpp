#include "smoothing/edge_direction_pass.h"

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
using Rgb16Tile = CImageTileInfo<RRGGBB16Info, CImageTileBuffer<RRGGBB16Info>>;

struct Outputs {
  int32_t W, H;
  std::vector<uint8_t> edges, voted;
  std::vector<int32_t> raw;
  Outputs(int32_t w, int32_t h, uint8_t edge = 1, int C = 3)
      : W(w),
        H(h),
        edges(static_cast<size_t>(w) * h * C, edge),
        voted(static_cast<size_t>(w) * h * C, 0xEE),
        raw(static_cast<size_t>(w) * h * C, -5) {}
  int Voted(int32_t x, int32_t y, int c, int C = 3) const { return voted[(static_cast<size_t>(y) * W + x) * C + c]; }
  int Raw(int32_t x, int32_t y, int c, int C = 3) const { return raw[(static_cast<size_t>(y) * W + x) * C + c]; }
};

SmoothFilterParams Shift(int32_t scaleShift) {
  SmoothFilterParams params;
  params.scaleShift = scaleShift;
  return params;
}

TEST(EdgeDirectionPass, GateLeavesEverythingZero) {
  for (int32_t level : {0, 6}) {
    auto image = MakeYccImage(12, 12, 12, 12, level, [](int32_t x, int32_t y, int) { return x * y * 100; });
    Outputs out(12, 12);
    const SmoothFilterParams params = Shift(0);
    EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
    for (size_t i = 0; i < out.voted.size(); ++i) {
      EXPECT_EQ(out.voted[i], 0) << level;
      EXPECT_EQ(out.raw[i], 0) << level;
    }
  }
}

TEST(EdgeDirectionPass, FlatTileTakesTheLowestClassWithBothPointsInside) {
  auto image = MakeYccImage(16, 16, 16, 16, 2, [](int32_t, int32_t, int c) { return 1000 + c; });
  Outputs out(16, 16);
  const SmoothFilterParams params = Shift(0);
  EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
  for (int32_t y = 2; y < 14; ++y) {
    EXPECT_EQ(out.Voted(0, y, 0), 5) << y;
    EXPECT_EQ(out.Voted(1, y, 0), 4) << y;
    EXPECT_EQ(out.Voted(14, y, 0), 4) << y;
    EXPECT_EQ(out.Voted(15, y, 0), 5) << y;
    for (int32_t x = 2; x < 14; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out.Voted(x, y, c), 1) << x << "," << y;
    }
  }
  // The corner: every class pays for at least one outside point; the tie goes to class 1.
  EXPECT_EQ(out.Voted(0, 0, 0), 1);
}

TEST(EdgeDirectionPass, EdgeBytesGateTheChannels) {
  // A diagonal pattern in channel 0 and vertical stripes in channel 1.
  auto image = MakeYccImage(12, 12, 12, 12, 3, [](int32_t x, int32_t y, int c) {
    if (c == 0) return (x - y) * 1000;
    if (c == 1) return x * 700;
    return 0;
  });
  const SmoothFilterParams params = Shift(0);
  Outputs gated(12, 12, 0);
  EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, gated.edges.data(), gated.voted.data(), gated.raw.data(), 0);
  for (size_t i = 0; i < gated.voted.size(); ++i) EXPECT_EQ(gated.voted[i], 0);

  // Edge byte 0 set: channel 0's class (3, along the diagonal) goes to all channels.
  Outputs first(12, 12, 0);
  for (size_t i = 0; i < first.edges.size(); i += 3) first.edges[i] = 9;
  EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, first.edges.data(), first.voted.data(), first.raw.data(), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(first.Raw(6, 6, c), 3) << c;

  // Only edge byte 1 set: channel 1 is classified on its own (class 5, along the stripes); channel 2 stays 0.
  Outputs second(12, 12, 0);
  for (size_t i = 1; i < second.edges.size(); i += 3) second.edges[i] = 9;
  EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, second.edges.data(), second.voted.data(), second.raw.data(),
                                0);
  EXPECT_EQ(second.Raw(6, 6, 0), 0);
  EXPECT_EQ(second.Raw(6, 6, 1), 5);
  EXPECT_EQ(second.Raw(6, 6, 2), 0);
}

TEST(EdgeDirectionPass, HalvingRoundsTowardMinusInfinity) {
  // Centre 10: class 1 sees 13 and 7, terms (-2)^2 + 1^2 = 5; class 5 sees 14 and 10, terms 4 + 0 = 4. With halves
  // truncated toward zero class 1 would cost 2 and win.
  auto image = MakeYccImage(9, 9, 9, 9, 2, [](int32_t x, int32_t y, int c) {
    if (c != 0) return 0;
    if (x == 4 && y == 4) return 10;
    if (y == 4 && x == 2) return 13;
    if (y == 4 && x == 6) return 7;
    if (x == 4 && y == 2) return 14;
    if (x == 4 && y == 6) return 10;
    return 200;
  });
  Outputs out(9, 9, 0);
  out.edges[(4 * 9 + 4) * 3] = 1;
  const SmoothFilterParams params = Shift(0);
  EdgeDirectionPass<YccTile, 3>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
  EXPECT_EQ(out.Raw(4, 4, 0), 5);
}

// A 16-bit RGB tile of w x h with channel values from a function, in its own image (no neighbours).
std::unique_ptr<CImage> Rgb16(int32_t w, int32_t h, const std::function<void(int32_t, int32_t, int32_t*)>& fill) {
  auto image = testing::MakeRgbImage(kImageTypeRgb16, w, h, w, fill);
  image->SetPyramid(nullptr, 0);
  return image;
}

TEST(EdgeDirectionPass, OutsidePointsCostAFiniteAmount) {
  // 16-bit data at level 0, half scale (level 0 is classified there). In row 0 every class but 1 pays for its upper
  // point; class 1's in-area terms (0 - 60000 halved, squared, twice) cost more, so class 2 wins.
  auto image = Rgb16(64, 64, [](int32_t x, int32_t y, int32_t* rgb) {
    rgb[0] = (y == 0 && (x == 28 || x == 32)) ? 60000 : 0;
    rgb[1] = rgb[2] = 0;
  });
  Outputs out(64, 64, 0);
  out.edges[(0 * 64 + 30) * 3] = 1;
  const SmoothFilterParams params = Shift(1);
  EdgeDirectionPass<Rgb16Tile, 3>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
  EXPECT_EQ(out.Raw(30, 0, 0), 2);
}

TEST(EdgeDirectionPass, ZeroAmongFullValuesHasNoClass) {
  // Every measure is 2 x 32768^2 = 2^31, not below the largest signed 32-bit value: channel 0 gets class 0 and
  // channels 1 and 2 go by their own edge bytes.
  auto image = Rgb16(64, 64, [](int32_t x, int32_t y, int32_t* rgb) {
    rgb[0] = (x == 30 && y == 30) ? 0 : 65535;
    rgb[1] = x * 1000;
    rgb[2] = 0;
  });
  Outputs out(64, 64, 0);
  out.edges[(30 * 64 + 30) * 3] = 1;
  out.edges[(30 * 64 + 30) * 3 + 1] = 1;
  const SmoothFilterParams params = Shift(1);
  EdgeDirectionPass<Rgb16Tile, 3>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
  EXPECT_EQ(out.Raw(30, 30, 0), 0);
  EXPECT_EQ(out.Raw(30, 30, 1), 5);
  EXPECT_EQ(out.Raw(30, 30, 2), 0);
}

TEST(EdgeDirectionPass, FourChannelMapsKeepTheirFourthEntryZero) {
  using YcctTile = CImageTileInfo<YCCT16Info, CImageTileBuffer<YCCT16Info>>;
  auto image =
      MakeYccImage<YCCT16Info>(10, 10, 10, 10, 2, [](int32_t x, int32_t y, int c) { return c == 3 ? 9 : x * y; });
  Outputs out(10, 10, 1, 4);
  const SmoothFilterParams params = Shift(0);
  EdgeDirectionPass<YcctTile, 4>(image->GetTile(0), params, out.edges.data(), out.voted.data(), out.raw.data(), 0);
  for (size_t i = 3; i < out.voted.size(); i += 4) {
    EXPECT_EQ(out.voted[i], 0);
    EXPECT_EQ(out.raw[i], 0);
  }
}

// Inside the tile the pass reads the ring straight from the tile's rows, near its edges through the neighbourhood:
// both must give the classes the neighbourhood's reads give, for corner, edge and middle tiles (a short last row of
// tiles included), with and without a margin into the neighbour tiles.
// The class of channel c at (x, y) with every ring point read on its own through the neighbourhood.
int32_t ClassifyDirection(const CNeighbourhoodPixels<YccTile>& pixels, int32_t x, int32_t y, int c) {
  return ClassifyRing(pixels.Get(x, y, c), [&](const DirectionPoint& point, int32_t& value) {
    const int32_t px = x + point.dx, py = y + point.dy;
    if (!pixels.InExtents(px, py)) return false;
    value = pixels.Get(px, py, c);
    return true;
  });
}

TEST(EdgeDirectionPass, ClassesAreThoseOfTheNeighbourhoodReadsEverywhere) {
  auto noise = [](int32_t x, int32_t y, int c) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int32_t>((h ^ (h >> 15)) % 24000);
  };
  std::unique_ptr<CImage> image = MakeYccImage(48, 40, 16, 16, 2, noise);
  const SmoothFilterParams params = Shift(0);
  for (int32_t margin : {0, 5}) {
    for (int32_t index : {0, 4, 7, 8}) {
      CImageTile* tile = image->GetTile(index);
      const CNeighbourhoodPixels<YccTile> pixels(tile, margin);
      const int32_t W = pixels.XEnd() - pixels.XStart(), H = pixels.YEnd() - pixels.YStart();
      Outputs out(W, H);
      EdgeDirectionPass<YccTile, 3>(tile, params, out.edges.data(), out.voted.data(), out.raw.data(), margin);
      for (int32_t ay = 0; ay < H; ++ay) {
        for (int32_t ax = 0; ax < W; ++ax) {
          const int32_t x = ax + pixels.XStart(), y = ay + pixels.YStart();
          const int32_t first = ClassifyDirection(pixels, x, y, 0);
          for (int c = 0; c < 3; ++c) {
            const int32_t expected = first != 0 ? first : (c == 0 ? 0 : ClassifyDirection(pixels, x, y, c));
            ASSERT_EQ(out.Raw(ax, ay, c), expected)
                << "tile " << index << " margin " << margin << " at " << x << "," << y << " channel " << c;
          }
        }
      }
    }
  }
}

TEST(VoteDirectionClasses, MajorityWithTies) {
  struct Case {
    const char* what;
    std::vector<int32_t> window;  // 5 x 5 raw classes of channel 0, centre in the middle
    int voted;
  };
  // Inner 3 x 3 counts 2, the outer ring 1.
  const Case cases[] = {
      {"own class alone", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
      {"class 0 never wins", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      // 3 counts 2 x 5 = 10 (centre and four inner), 5 counts 2 + 8 x 1 = 10: the tie keeps 3.
      {"tie keeps own", {5, 5, 5, 5, 5, 0, 3, 3, 5, 0, 0, 3, 3, 0, 5, 0, 3, 0, 0, 5, 5, 0, 0, 0, 0}, 3},
      // 6 and 4 each outcount 2: the lower of them wins.
      {"lower of two", {6, 6, 6, 4, 4, 6, 0, 0, 0, 4, 6, 0, 2, 0, 4, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0}, 4},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> raw(25 * 3, 0);
    for (int i = 0; i < 25; ++i) raw[static_cast<size_t>(i) * 3] = c.window[static_cast<size_t>(i)];
    std::vector<uint8_t> voted(25 * 3, 0xEE);
    VoteDirectionClasses<3>(raw.data(), voted.data(), 5, 5);
    EXPECT_EQ(voted[12 * 3], c.voted) << c.what;
    // The border keeps its raw classes.
    EXPECT_EQ(voted[0], c.window[0]) << c.what;
  }
}

// The vote as defined, window by window: a 9-class tally of the 25 raw classes per pixel and channel.
template <int C>
std::vector<uint8_t> PlainVote(const std::vector<int32_t>& raw, int32_t W, int32_t H) {
  std::vector<uint8_t> voted(raw.size(), 0);
  auto at = [&](int32_t x, int32_t y, int c) { return raw[(static_cast<size_t>(y) * W + x) * C + c]; };
  for (int32_t y = 0; y < H; ++y) {
    for (int32_t x = 0; x < W; ++x) {
      for (int c = 0; c < C; ++c) {
        uint8_t& out = voted[(static_cast<size_t>(y) * W + x) * C + c];
        // The two outer rows and columns keep their raw classes; a fourth entry is never voted.
        if (y < 2 || y >= H - 2 || x < 2 || x >= W - 2) {
          out = static_cast<uint8_t>(at(x, y, c));
          continue;
        }
        if (c == 3) continue;
        const int32_t own = at(x, y, c);
        if (own <= 0 || own > 8) continue;
        int counts[9] = {};
        for (int32_t dy = -2; dy <= 2; ++dy) {
          for (int32_t dx = -2; dx <= 2; ++dx) {
            const int32_t v = at(x + dx, y + dy, c);
            counts[v >= 0 && v <= 8 ? v : 0] += std::abs(dx) <= 1 && std::abs(dy) <= 1 ? 2 : 1;
          }
        }
        int most = 0, winner = 0;
        for (int k = 1; k <= 8; ++k) {
          if (counts[k] > most) most = counts[k], winner = k;
        }
        out = static_cast<uint8_t>(counts[own] < most ? winner : own);
      }
    }
  }
  return voted;
}

// The vote slides its window along the rows instead of counting each one anew: every map must be the one the
// counting gives, for few and many classes, values the classifier never gives, and areas of every shape.
TEST(VoteDirectionClasses, SameClassesAsCountingEveryWindow) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 60; ++trial) {
    const int32_t W = 5 + static_cast<int32_t>(random() % 30), H = 5 + static_cast<int32_t>(random() % 12);
    const int32_t classes = 1 + trial % 9;
    std::vector<int32_t> raw(static_cast<size_t>(W) * H * 4);
    for (int32_t& value : raw) {
      value = static_cast<int32_t>(random() % classes);
      if (random() % 50 == 0) value = trial % 2 ? -1 : 9 + static_cast<int32_t>(random() % 100);
    }
    std::vector<int32_t> three(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(W) * H * 3);
    std::vector<uint8_t> voted(three.size(), 0xEE);
    VoteDirectionClasses<3>(three.data(), voted.data(), W, H);
    std::vector<uint8_t> expected = PlainVote<3>(three, W, H);
    ASSERT_EQ(voted, expected) << trial;
    std::vector<uint8_t> votedFour(raw.size(), 0xEE);
    VoteDirectionClasses<4>(raw.data(), votedFour.data(), W, H);
    ASSERT_EQ(votedFour, PlainVote<4>(raw, W, H)) << trial;
  }
}

TEST(VoteDirectionClasses, NarrowAreaIsNotVoted) {
  std::vector<int32_t> raw(4 * 6 * 3);
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<int32_t>(i % 9);
  std::vector<uint8_t> voted(raw.size(), 0xEE);
  VoteDirectionClasses<3>(raw.data(), voted.data(), 4, 6);
  for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(voted[i], raw[i]);
}

}  // namespace
}  // namespace VLAPIEX
