#include "smoothing/combine_level.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os/testing/golden_files.h"
#include "smoothing/testing/smoothing_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::MakeYccImage;
using YccTile = CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>;
using YcctTile = CImageTileInfo<YCCT16Info, CImageTileBuffer<YCCT16Info>>;

// One 32 x 32 tile of level `level` whose own value is `own`, recombined with B and C of constant values, its edge map
// constant, and every detail gain g.
template <class Info = YCC16Info>
struct Combine {
  static constexpr int C = Info::kChannels;
  std::unique_ptr<CGenericImage<CImageTileInfo<Info, CImageTileBuffer<Info>>>> source;
  std::unique_ptr<SmoothFilterParams> params = std::make_unique<SmoothFilterParams>();
  std::vector<int32_t> b, c, destination;
  std::vector<uint8_t> map;
  CBufferImage<Info> bView{32, 32}, cView{32, 32}, destinationView{32, 32};

  Combine(int32_t level, std::vector<int32_t> own, std::vector<int32_t> bValue, std::vector<int32_t> cValue,
          std::vector<int32_t> leaf, std::vector<uint8_t> edge, int32_t gain)
      : map(1024 * C) {
    source = MakeYccImage<Info>(32, 32, 32, 32, level,
                                [&](int32_t, int32_t, int ch) { return own[static_cast<size_t>(ch)]; });
    for (auto& row : params->detailGains) {
      for (auto& bin : row) bin[0] = bin[1] = bin[2] = gain;
    }
    params->smoothingAmount = 128;
    for (int i = 0; i < 1024; ++i) {
      for (int ch = 0; ch < C; ++ch) {
        b.push_back(bValue[static_cast<size_t>(ch)]);
        c.push_back(cValue[static_cast<size_t>(ch)]);
        destination.push_back(leaf[static_cast<size_t>(ch)]);
        map[static_cast<size_t>(i) * C + ch] = ch < 3 ? edge[static_cast<size_t>(ch)] : 0;
      }
    }
    bView.AttachBuffer(b.data(), 32, 32, 32 * Info::kBytesPerPixel);
    cView.AttachBuffer(c.data(), 32, 32, 32 * Info::kBytesPerPixel);
    destinationView.AttachBuffer(destination.data(), 32, 32, 32 * Info::kBytesPerPixel);
  }

  template <class Mask = void>
  std::vector<int32_t> Run(int32_t level, int32_t scaleShift, CombineMode mode, CImageTile* mask = nullptr) {
    params->scaleShift = params->recursionScaleShift = scaleShift;
    CLevelBufferPixels<Info> out(destinationView.GetBufferTile());
    CombineLevel<CImageTileInfo<Info, CImageTileBuffer<Info>>, Info, Mask>(
        source->GetTile(0), cView.GetBufferTile(), out, bView.GetBufferTile(), mask, *params, map.data(), level, 0,
        mode, 0, 0, 64, nullptr);
    return std::vector<int32_t>(destination.begin() + 3 * C, destination.begin() + 4 * C);
  }
};

TEST(CombineLevel, DetailGainBetweenBlendAndFullDetail) {
  // Level 3 at full size: blended with an empty edge map is B; g = 128 gives the blend, g = 0 own + B - C,
  // g = 64 halfway (quotients toward zero).
  struct Case {
    int32_t gain;
    std::vector<int32_t> expected;
  };
  for (const Case& c : {Case{128, {20000, -100, 300}}, Case{0, {21000, 200, 250}}, Case{64, {20500, 50, 275}}}) {
    Combine<> combine(3, {21000, 150, 200}, {20000, -100, 300}, {20000, -150, 250}, {5, 5, 5}, {0, 0, 0}, c.gain);
    EXPECT_EQ(combine.Run(3, 0, CombineMode::kFullDeeper), c.expected) << c.gain;
  }
}

TEST(CombineLevel, EdgeLevelsSteerTheBlend) {
  struct Case {
    std::vector<uint8_t> edge;
    std::vector<int32_t> expected;
  };
  // Base (the leaf's output) 1000, B 1640; D = 64. Y weight e0^2 / 64: 7 gives 0 (B), 8 gives 1.
  // Chroma: 4 or less takes B; 5 blends with (64 - 5) / 64.
  const Case cases[] = {
      {{7, 4, 5}, {1640, 1640, 1000 + 640 * 59 / 64}},
      {{8, 5, 4}, {1000 + 640 * 63 / 64, 1000 + 640 * 59 / 64, 1640}},
      {{64, 64, 64}, {1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    // g = 128: the result is the blend.
    Combine<> combine(2, {1200, 1200, 1200}, {1640, 1640, 1640}, {0, 0, 0}, {1000, 1000, 1000}, c.edge, 128);
    EXPECT_EQ(combine.Run(2, 0, CombineMode::kFullDeeper), c.expected) << int{c.edge[0]};
  }
}

TEST(CombineLevel, UnsmoothedLevelTakesBAsTheBlend) {
  // Level 1 at full size was not smoothed: blended = B whatever the edge map, so the result is
  // B - (g - 128) (own - C) / 128; as the last level it is the residual F - own (full mask and amount).
  Combine<> combine(1, {10000, 10, -10}, {10400, 30, -40}, {10100, 20, -20}, {7, 7, 7}, {64, 64, 64}, 64);
  const std::vector<int32_t> residual = combine.Run(1, 0, CombineMode::kFullLast);
  const int32_t F[3] = {10400 + (64 * (10000 - 10100)) / 128, 30 + (64 * (10 - 20)) / 128,
                        -40 + (64 * (-10 + 20)) / 128};
  EXPECT_EQ(residual, (std::vector<int32_t>{F[0] - 10000, F[1] - 10, F[2] + 10}));
}

TEST(CombineLevel, MaskAndAmountAtTheLastLevel) {
  // Reduced scale, level 0: F = B (g = 128, no blend for level 0 at half scale); the mask step moves own toward F.
  struct Case {
    const char* what;
    uint16_t mask;
    int32_t amount;
    int32_t bY;
    int32_t out;
  };
  const Case cases[] = {
      {"full", 65535, 128, 12000, 12000},
      {"none, positive change", 0, 128, 12000 + 4095, 12000},  // own + floor(4095 / 4096)
      {"none, negative change", 0, 128, 11999, 11999},         // own + floor(-1 / 4096) = own - 1
      {"amount 0", 65535, 0, 8000, 11999},                     // own + floor(-4000 / 4096)
      {"half", 32768, 128, 14000, 12000 + ((2000 * 2048) >> 12)},
  };
  for (const Case& c : cases) {
    Combine<> combine(0, {12000, 0, 0}, {c.bY, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 128);
    combine.params->smoothingAmount = c.amount;
    testing::CTestMask testMask(*combine.source, true, [&](int32_t, int32_t) { return c.mask; });
    CImageTile* maskTile = testMask.GetSmoothingMask(-1)->GetTile(0);
    EXPECT_EQ(combine.Run<M16_Info>(0, 1, CombineMode::kReducedDeeper)[0], c.bY) << c.what;  // no mask step there
    EXPECT_EQ(combine.Run<M16_Info>(0, 1, CombineMode::kReducedLast, maskTile)[0], c.out) << c.what;
  }
  // Without a mask tile the mask counts as full.
  Combine<> unmasked(0, {12000, 0, 0}, {13000, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 128);
  EXPECT_EQ(unmasked.Run<void>(0, 1, CombineMode::kReducedLast)[0], 13000);
}

TEST(CombineLevel, EightBitMaskWeight) {
  EXPECT_EQ(MaskWeight12<M8_Info>(0), 15);
  EXPECT_EQ(MaskWeight12<M8_Info>(255), 4095);
  EXPECT_EQ(MaskWeight12<M16_Info>(65535), 4095);
  EXPECT_EQ(MaskWeight12<M16_Info>(15), 0);
}

TEST(CombineLevel, TransparentPixelsKeepAllTheirDetail) {
  // A four-channel level: own T = 0 makes every gain 0 (own + B - C); otherwise T's gain is unity.
  for (int32_t ownT : {0, 40000}) {
    Combine<YCCT16Info> combine(3, {21000, 150, 200, ownT}, {20000, -100, 300, 30000}, {20000, -150, 250, 100},
                                {5, 5, 5, 1234}, {0, 0, 0}, 128);
    const std::vector<int32_t> out = combine.Run(3, 0, CombineMode::kFullDeeper);
    if (ownT == 0) {
      EXPECT_EQ(out, (std::vector<int32_t>{21000, 200, 250, 0 + 30000 - 100}));
    } else {
      EXPECT_EQ(out, (std::vector<int32_t>{20000, -100, 300, 1234}));
    }
  }
}

// The recombination over a tile whose own values, B, C, leaf output, edge levels and mask all vary from pixel to
// pixel, with detail gains that differ by table row, luminance bin and channel: the luminance runs over every bin,
// B's luminance lies up to two bins away from the pixel's own, and the gains reach both ends of their range, so
// that the results overshoot the working ranges where the clamps hold them. Each mode at levels and scale shifts
// that read different rows, with and without T; the results are pinned by checksum
// (testdata/golden/smoothing/combine_level.txt, renewed with VL_UPDATE_GOLDEN=1).
template <class Info>
std::string VaryingCombineChecksum(CombineMode mode, int32_t level, int32_t scaleShift, int maskBits) {
  constexpr int C = Info::kChannels;
  constexpr int32_t kSize = 40;
  // A fixed pseudo-random value per pixel, channel and purpose.
  auto noise = [](int32_t x, int32_t y, int ch, uint32_t purpose) {
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
                 static_cast<uint32_t>(ch) * 83492791u ^ purpose * 2654435761u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return static_cast<int32_t>((h ^ (h >> 15)) & 0x7FFFFFFF);
  };
  auto ownValue = [&](int32_t x, int32_t y, int ch) {
    if (ch == 0) return std::min(kYccMaxY, x * 1100 + noise(x, y, ch, 1) % 1500);
    if (ch == 3) return noise(x, y, ch, 1) % 5 == 0 ? 0 : noise(x, y, ch, 2) % 65536;
    return noise(x, y, ch, 1) % 16001 - 8000;
  };
  auto source = testing::MakeYccImage<Info>(kSize, kSize, kSize, kSize, level, ownValue);
  std::vector<int32_t> b, c, destination;
  std::vector<uint8_t> map(static_cast<size_t>(kSize) * kSize * C);
  for (int32_t y = 0; y < kSize; ++y) {
    for (int32_t x = 0; x < kSize; ++x) {
      for (int ch = 0; ch < C; ++ch) {
        const int32_t own = ownValue(x, y, ch);
        const int32_t spread = ch == 0 ? 9001 : 6001;
        b.push_back(own + noise(x, y, ch, 3) % spread - spread / 2);
        c.push_back(b.back() + noise(x, y, ch, 4) % 4001 - 2000);
        destination.push_back(own + noise(x, y, ch, 5) % 601 - 300);
        map[(static_cast<size_t>(y) * kSize + x) * C + ch] = static_cast<uint8_t>(noise(x, y, ch, 6) % 65);
      }
    }
  }
  auto params = std::make_unique<SmoothFilterParams>();
  for (int row = 0; row < SmoothFilterParams::kTableRows; ++row) {
    for (int bin = 0; bin < SmoothFilterParams::kTableBins; ++bin) {
      for (int ch = 0; ch < 3; ++ch) params->detailGains[row][bin][ch] = (row * 53 + bin * 29 + ch * 97) % 257;
    }
  }
  params->smoothingAmount = 100;
  params->scaleShift = params->recursionScaleShift = scaleShift;
  CBufferImage<Info> bView{kSize, kSize}, cView{kSize, kSize}, destinationView{kSize, kSize};
  bView.AttachBuffer(b.data(), kSize, kSize, kSize * Info::kBytesPerPixel);
  cView.AttachBuffer(c.data(), kSize, kSize, kSize * Info::kBytesPerPixel);
  destinationView.AttachBuffer(destination.data(), kSize, kSize, kSize * Info::kBytesPerPixel);
  testing::CTestMask mask(*source, maskBits == 16,
                          [&](int32_t x, int32_t y) { return noise(x, y, 0, 7) % (maskBits == 16 ? 65536 : 256); });
  CImageTile* maskTile = maskBits != 0 ? mask.GetSmoothingMask(-1)->GetTile(0) : nullptr;
  const CLevelBufferPixels<Info> out(destinationView.GetBufferTile());
  auto run = [&](auto maskInfo) {
    using Mask = typename decltype(maskInfo)::type;
    CombineLevel<CImageTileInfo<Info, CImageTileBuffer<Info>>, Info, Mask>(
        source->GetTile(0), cView.GetBufferTile(), out, bView.GetBufferTile(), maskTile, *params, map.data(), level,
        0, mode, 0, 0, 64, nullptr);
  };
  if (maskBits == 16) {
    run(std::type_identity<M16_Info>{});
  } else if (maskBits == 8) {
    run(std::type_identity<M8_Info>{});
  } else {
    run(std::type_identity<void>{});
  }
  vl::testing::ResultChecksum checksum;
  for (int32_t value : destination) checksum.Add(static_cast<uint32_t>(value), 4);
  return checksum.Text();
}

TEST(CombineLevel, GainsThatDifferByRowBinAndChannelGiveTheGoldenResults) {
  struct Case {
    const char* mode;
    CombineMode combine;
    int32_t level, scaleShift;
    int maskBits;  // 0: no mask tile
  };
  const Case cases[] = {
      {"full last", CombineMode::kFullLast, 1, 0, 8},
      {"full last", CombineMode::kFullLast, 1, 0, 16},
      {"full deeper", CombineMode::kFullDeeper, 2, 0, 0},
      {"full deeper", CombineMode::kFullDeeper, 4, 0, 0},
      {"reduced last", CombineMode::kReducedLast, 0, 1, 8},
      {"reduced last", CombineMode::kReducedLast, 0, 2, 0},
      {"reduced deeper", CombineMode::kReducedDeeper, 1, 1, 0},
      {"reduced deeper", CombineMode::kReducedDeeper, 3, 2, 0},
  };
  std::vector<std::string> lines;
  for (const bool withT : {false, true}) {
    for (const Case& c : cases) {
      const std::string checksum =
          withT ? VaryingCombineChecksum<YCCT16Info>(c.combine, c.level, c.scaleShift, c.maskBits)
                : VaryingCombineChecksum<YCC16Info>(c.combine, c.level, c.scaleShift, c.maskBits);
      lines.push_back(std::string(withT ? "YCCT" : "YCC") + " " + c.mode + ", level " + std::to_string(c.level) +
                      ", scale shift " + std::to_string(c.scaleShift) + ", mask " + std::to_string(c.maskBits) +
                      "\t" + checksum);
    }
  }
  const std::string differences = vl::testing::CompareWithGoldenLines("golden/smoothing/combine_level.txt", lines);
  EXPECT_TRUE(differences.empty()) << differences;
}

TEST(WorkingSpace, ConversionRoundsTowardMinusInfinity) {
  int32_t out[3];
  ToWorkingSpace<RRGGBB16Info>(65535, 0, 0, out);
  EXPECT_EQ(out[0], 13160);
  EXPECT_EQ(out[1], 22480);
  EXPECT_EQ(out[2], -7576);
  ToWorkingSpace<RRGGBB16Info>(65535, 65535, 65535, out);
  EXPECT_EQ(out[0], 43983);
  EXPECT_EQ(out[1], 8);
  EXPECT_EQ(out[2], 8);
  ToWorkingSpace<RRGGBB8Info>(255, 255, 255, out);
  EXPECT_EQ(out[0], 43812);
  ToWorkingSpace<RRGGBB16Info>(0, 65535, 65535, out);
  EXPECT_EQ(out[1], -22472);
}

}  // namespace
}  // namespace VLAPIEX
