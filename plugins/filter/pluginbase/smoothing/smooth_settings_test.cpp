/*
 * Checks the smoothing settings from raw engine values through to the finished tables. Each test
 * changes a few raw engine values, runs Build (read, rescale, reduce and header write, then the
 * 23-bin tables) and compares the intermediate record, the header runs and the tables with
 * hand-worked values. Every value a case leaves alone comes from the engine's default definitions,
 * so the expected numbers hold for those defaults.
 */
#include "smoothing/smooth_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "retouch/params/engine_parameter_table.h"
#include "retouch/params/processing_params.h"

namespace VLAPIEX {
namespace {

// The engine's internal definitions with some values changed (raw values, as the engine stores them).
struct EngineValues {
  CSDKValueList definitions;
  CSDKValueDataList values;
  // Starts from the engine's own definitions and values, then overwrites each listed code; every
  // code must be one the engine defines.
  explicit EngineValues(std::initializer_list<std::pair<const char*, int32_t>> changes = {}) {
    DefineEngineParameters(definitions, values);
    for (const auto& [code, value] : changes) {
      // Packs the four characters big-endian, the first character in the top byte, as a
      // four-character code.
      const FourCharCode fourCC = (FourCharCode{static_cast<unsigned char>(code[0])} << 24) |
                                  (FourCharCode{static_cast<unsigned char>(code[1])} << 16) |
                                  (FourCharCode{static_cast<unsigned char>(code[2])} << 8) |
                                  FourCharCode{static_cast<unsigned char>(code[3])};
      values.FindByKey(fourCC)->SetValue(value);
    }
  }
};

struct Built {
  SmoothSettings settings;
  std::unique_ptr<SmoothFilterParams> params = std::make_unique<SmoothFilterParams>();
};

// Order matters: the default level table is built first and, when custom is given, replaced whole.
// The 23-bin tables are interpolated from the header runs that SetupSmoothingFromParameters has
// just written, with 11 samples per run.
Built Build(const EngineValues& engine, int32_t reduceLevels = 0, const SmoothingSettings* custom = nullptr) {
  Built built;
  SmoothingSettings levels;
  BuildLevelThresholdTable(levels);
  if (custom != nullptr) levels = *custom;
  SetupSmoothingFromParameters(engine.values, engine.definitions, built.params.get(), levels, reduceLevels,
                               &built.settings);
  BuildLevelStrengthTables(*built.params, levels.levelCount, 11);
  return built;
}

TEST(SmoothSettings, NeutralSlidersGiveTheDocumentedStrengths) {
  // vlPx 100 scales to 192; class 2.
  const Built built = Build(EngineValues({{"vlPs", 2}, {"vlPx", 100}, {"stvB", 20}}));
  // Neutral sliders give k1 = trunc((20 x 0.625 + 10) x 3.2) = 72 for levels 1..3 and kM = kL =
  // trunc(20 x 3.2) = 64 for levels 4..6, with levels 7 and 8 at kL / 2 = 32; raw slider 0 scales
  // to 20, just as -20 and +20 scale to 0 and 40 below.
  const int32_t expected[9] = {0, 72, 72, 72, 64, 64, 64, 32, 32};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(built.settings.levelStrengths[k], expected[k]) << k;
  // Chroma (0 / 3 + 20) x 128 / 40 = 64, the same formula as in the fine +20 case below.
  EXPECT_EQ(built.settings.chromaStrength, 64);
  EXPECT_EQ(built.settings.portraitSizeEx, 192);
  // stvB 20 scales to 32, doubled for class 2, minus 100.
  EXPECT_EQ(built.settings.threshold, -36);
  // Each offset is (strength - 64) / 4, as for level 2 in the header test: level 1 gives (72 - 64)
  // / 4 = 2, level 7 gives (32 - 64) / 4 = -8.
  EXPECT_EQ(built.settings.levelOffsets[1], 2);
  EXPECT_EQ(built.settings.levelOffsets[7], -8);
}

TEST(SmoothSettings, StrengthsFollowSlidersAndPortraitClass) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, int32_t>> changes;
    int32_t strengths[9];
    int32_t chroma;
  };
  const Case cases[] = {
      // k1 = trunc((40 x 0.625 + 10) x 3.2) = 112; kM = kL = 64; e = 192.
      // chroma ((20 + 0 + 0) / 3 + 20) x 128 / 40 = 83.
      {"fine +20", {{"vlPs", 2}, {"stvN", 20}}, {0, 112, 112, 112, 64, 64, 64, 32, 32}, 83},
      // kM = trunc(0 x 3.2) = 0, kL = trunc(40 x 3.2) = 128.
      {"medium -20, large +20", {{"vlPs", 2}, {"stvO", -20}, {"stvP", 20}}, {0, 72, 72, 72, 0, 128, 128, 64, 64}, 64},
      // Class 0 halves levels 0 and 3 and drops 4..8.
      {"class 0", {{"vlPs", 0}}, {0, 72, 72, 36, 0, 0, 0, 0, 0}, 64},
      // Class 1 repeats level 3 below it.
      {"class 1", {{"vlPs", 1}}, {0, 72, 72, 72, 72, 72, 72, 36, 18}, 64},
      // vlPx 25 scales to 48: levels 2..4 mix toward medium and large.
      {"small extent", {{"vlPs", 2}, {"vlPx", 25}}, {0, 72, 66, 68, 64, 64, 64, 32, 32}, 64},
  };
  // Each case builds from fresh defaults, so no change carries over to the next case.
  for (const Case& c : cases) {
    const Built built = Build(EngineValues(c.changes));
    for (int k = 0; k < 9; ++k) EXPECT_EQ(built.settings.levelStrengths[k], c.strengths[k]) << c.what << " " << k;
    EXPECT_EQ(built.settings.chromaStrength, c.chroma) << c.what;
  }
}

TEST(SmoothSettings, ReduceLevelsMovesLevelsUp) {
  // stvP 10 gives kL = trunc(30 x 3.2) = 96, so level 5 (96) differs from level 4 (64) and a shift
  // shows in the results.
  const Built plain = Build(EngineValues({{"vlPs", 2}, {"stvP", 10}}));
  const Built reduced = Build(EngineValues({{"vlPs", 2}, {"stvP", 10}}), 1);
  // With step 1 the new level 0 gets half the old level 1, and levels 1..4 take their upper
  // neighbour's strength and offset.
  EXPECT_EQ(reduced.settings.levelStrengths[0], plain.settings.levelStrengths[1] / 2);
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(reduced.settings.levelStrengths[k], plain.settings.levelStrengths[k + 1]) << k;
    EXPECT_EQ(reduced.settings.levelOffsets[k], plain.settings.levelOffsets[k + 1]) << k;
  }
  EXPECT_EQ(reduced.settings.levelStrengths[6], 0);
  EXPECT_EQ(reduced.settings.levelOffsets[7], 0);
  const Built twice = Build(EngineValues({{"vlPs", 2}, {"stvP", 10}}), 2);
  // With step 2, level 3 takes the old level 5, that is 96.
  EXPECT_EQ(twice.settings.levelStrengths[3], plain.settings.levelStrengths[5]);
  // Levels past 5 - step keep their own values; 6, 7 and 8 are cleared.
  EXPECT_EQ(twice.settings.levelStrengths[4], plain.settings.levelStrengths[4]);
  EXPECT_EQ(twice.settings.levelStrengths[6], 0);
}

TEST(SmoothSettings, HeaderRunsFromLevelRecords) {
  const Built built = Build(EngineValues({{"vlPs", 2}, {"stvB", 20}}));
  const SmoothFilterParams& p = *built.params;
  // Level 2: offset (72 - 64) / 4 = 2, threshold -36: f = 102 x 64 / 100 = 65; base Y 96, chroma 24.
  EXPECT_EQ(p.thresholdRuns[2][0][0], (65 * 96 / 100) * 128);
  EXPECT_EQ(p.thresholdRuns[2][1][0], (24 * 65 / 100) * 128);
  // From level 3 the first chroma entry grows by a quarter: base 192 >> 4 = 12, f = 65.
  EXPECT_EQ(p.thresholdRuns[3][1][0], 896 + (896 >> 2));
  EXPECT_EQ(p.thresholdRuns[3][1][1], 1920);  // base 384 >> 4 = 24; 24 x 65 / 100 = 15
  // Level 4's gain runs carry its strength 64 (kM) in channels 0 and 2.
  EXPECT_EQ(p.gainRuns[4][0][5], 64);
  EXPECT_EQ(p.gainRuns[4][2][5], 64);
  EXPECT_EQ(p.portraitSize, 2);
  EXPECT_EQ(p.portraitSizeEx, 192);
}

TEST(SmoothSettings, TablesRowZeroAndReach) {
  const Built built = Build(EngineValues({{"vlPs", 2}}));
  const SmoothFilterParams& p = *built.params;
  for (int j = 0; j < 23; ++j) {
    for (int c = 0; c < 3; ++c) {
      // Level 0's strength is 0 here, so row 0 has zero gains and zero thresholds in every bin.
      EXPECT_EQ(p.thresholds[0][j][c], 0);
      EXPECT_EQ(p.detailGains[0][j][c], 0);
    }
  }
  const int32_t reach[8] = {3, 3, 0, 1, 1, 2, 2, 2};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p.levelReach[i], reach[i]) << i;
  EXPECT_EQ(p.maxLevel, 12);
  // Nothing beyond row 7 and bin 22 is built.
  EXPECT_EQ(p.thresholds[8][5][0], 0);
  EXPECT_EQ(p.thresholds[3][23][0], 0);
}

TEST(SmoothSettings, DarkEndTaperAndUpperBins) {
  // Equal base thresholds in every entry: every bin of a row has the same untapered value.
  SmoothingSettings flat;
  BuildLevelThresholdTable(flat);
  for (auto& level : flat.levels) {
    // Setting every entry of every level to 100 leaves interpolation nothing to vary along a row,
    // so only the taper changes bins 0..10.
    for (int j = 0; j < 11; ++j) level.entries[j][0] = level.entries[j][1] = level.entries[j][2] = 100;
  }
  const Built built = Build(EngineValues({{"vlPs", 2}}), 0, &flat);
  const SmoothFilterParams& p = *built.params;
  const int32_t untapered = p.thresholds[4][12][0];
  EXPECT_EQ(p.thresholds[4][11][0], untapered);
  EXPECT_EQ(p.thresholds[4][22][0], untapered);
  ASSERT_GT(untapered, 0);
  for (int j = 0; j <= 10; ++j) {
    const float tf = static_cast<float>(untapered);
    // Taper in single precision: bin j gets t / 3 + t x (2/3) x j / 11.5. That is t / 3 at bin 0,
    // rising to (10 / 11.5 x 2/3 + 1/3) t, about 0.913 t, at bin 10; bin 11 is already untapered.
    const int32_t expected = static_cast<int32_t>(tf / 11.5f * 0.6666667f * static_cast<float>(j) + tf * 0.33333334f);
    EXPECT_EQ(p.thresholds[4][j][0], expected) << j;
  }
  EXPECT_NEAR(static_cast<double>(p.thresholds[4][10][0]) / untapered, 0.913, 0.002);
}

TEST(SmoothSettings, UpperBinsTakeTheLastEntry) {
  const Built built = Build(EngineValues({{"vlPs", 2}}));
  const SmoothFilterParams& p = *built.params;
  // Bins 20 to 22 interpolate between entry 10 and itself; bin 19 is the mean of entries 9 and 10.
  const int32_t base10 = p.thresholdRuns[4][0][10] * 3 / 5;
  const int64_t V = 192;
  // With V = 192 the factor 192 x 3 / 768 is 3/4, so the expected value is base10 x 3/4 + base10 /
  // 4, which is base10 up to truncation.
  const int32_t expected = static_cast<int32_t>((int64_t{base10} * V * 3) / 768 + base10 / 4);
  EXPECT_EQ(p.thresholds[4][22][0], expected);
  EXPECT_EQ(p.thresholds[4][21][0], expected);
  EXPECT_EQ(p.thresholds[4][20][0], expected);
  EXPECT_NE(p.thresholds[4][19][0], expected);
}

TEST(SmoothSettings, RowOneAlternatesBetweenEvenAndOddBins) {
  // vlPx 50 scales to 96: the portrait factor of row 1 halves the upper sample.
  const Built built = Build(EngineValues({{"vlPs", 2}, {"vlPx", 50}}));
  const SmoothFilterParams& p = *built.params;
  // Bins 12 and 14 are even and 13 is odd: the portrait factor makes row 1 differ between even and
  // odd bins, while bins two apart match.
  const int32_t even = p.detailGains[1][12][0], odd = p.detailGains[1][13][0], next = p.detailGains[1][14][0];
  EXPECT_EQ(even, next);
  EXPECT_NE(even, odd);
  // Rows from 2 on have no such factor on their gains: equal samples give equal bins.
  EXPECT_EQ(p.detailGains[3][12][0], p.detailGains[3][13][0]);
}

TEST(SmoothSettings, PortraitFadeByExtent) {
  struct Case {
    int32_t vlPx;  // raw; scaled x 1.92
    int32_t maxLevel;
  };
  // vlPx x 1.92, truncated, puts each case in a different branch: 30 gives 57 (below 64), 50 gives
  // 96 (64..127) and 80 gives 153 (128 and above).
  for (const Case c : {Case{30, 6}, Case{50, 7}, Case{80, 12}}) {
    const Built built = Build(EngineValues({{"vlPs", 2}, {"vlPx", c.vlPx}}));
    const SmoothFilterParams& p = *built.params;
    const int32_t V = p.portraitSizeEx;
    EXPECT_EQ(p.maxLevel, c.maxLevel) << c.vlPx;
    if (V < 64) {
      // At V = 57, row 6's gain is 64 x 57 / 64 = 57 and row 7 is switched off entirely.
      EXPECT_EQ(p.detailGains[6][12][0], (64 * V) / 64) << c.vlPx;  // level 6 strength 64 scaled by V / 64
      EXPECT_EQ(p.thresholds[7][12][0], 0);
      EXPECT_EQ(p.detailGains[7][12][0], 0);
    } else if (V < 128) {
      EXPECT_EQ(p.detailGains[6][12][0], 64);
      // At V = 96, row 7's gain is (96 - 64) x 32 / 64 = 16, half its strength.
      EXPECT_EQ(p.detailGains[7][12][0], ((V - 64) * 32) / 64) << c.vlPx;
    } else {
      EXPECT_EQ(p.detailGains[7][12][0], 32);
      const int32_t t = p.thresholdRuns[7][0][6] * 3 / 5;
      // At V = 153, the level 7 threshold is faded to (153 - 128) / 64 = 25/64 of t, then scaled
      // as in the upper-bins test.
      const int32_t faded = ((V - 128) * t) / 64;
      EXPECT_EQ(p.thresholds[7][12][0], (int64_t{faded} * V * 3) / 768 + faded / 4) << c.vlPx;
    }
  }
}

TEST(SmoothSettings, OutOfRangeValuesAreLimitedToTheirDefinition) {
  // stvN 5000 matches stvN 20 and stvB -900000 matches stvB 0, so 20 and 0 are the limits those
  // definitions carry. The limit is applied before scaling, so both records come out equal.
  const Built wild = Build(EngineValues({{"vlPs", 2}, {"stvN", 5000}, {"stvB", -900000}}));
  const Built edge = Build(EngineValues({{"vlPs", 2}, {"stvN", 20}, {"stvB", 0}}));
  for (int k = 0; k < 9; ++k) EXPECT_EQ(wild.settings.levelStrengths[k], edge.settings.levelStrengths[k]);
  EXPECT_EQ(wild.settings.threshold, edge.settings.threshold);
}

}  // namespace
}  // namespace VLAPIEX
