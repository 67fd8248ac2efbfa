// Smoothing settings and level tables: before a run the user's smoothing parameters (threshold stvB, sharpness
// stvM, the fine / medium / large detail sliders stvN, stvO, stvP, the portrait-size class vlPs and the portrait
// size extent vlPx) and the engine's per-level base thresholds become the header and the two lookup tables of the
// parameter block: per pyramid row and luminance bin a threshold per channel (read by the edge-strength pass and
// the directional kernel) and a detail gain per channel (read by the recombination).
//
// Arithmetic as the settings have always been computed: integer quotients truncate toward zero, the few floating
// steps name their precision (the dark-end taper is single precision), and every product that could pass 32 bits
// for extreme inputs is formed in 64 bits (identical wherever 32 bits suffice).
#pragma once

#include <cstdint>

#include "app/values/sdk_value_list.h"
#include "smoothing/smooth_filter_params.h"

struct SmoothingSettings;

namespace VLAPIEX {

// The intermediate record, all ints, zeroed before use.
struct SmoothSettings {
  int32_t threshold = 0;       // threshold offset in percent (scaled stvB, doubled for class 2, minus 100)
  int32_t chromaStrength = 0;  // 0..128, both chroma channels
  int32_t levelStrengths[9] = {};
  int32_t levelOffsets[8] = {};  // per-level threshold offset in percent
  int32_t portraitSize = 0;      // scaled vlPs
  int32_t portraitSizeEx = 0;    // scaled vlPx
};

// The slider values ReadSmoothSettings collects, in engine units.
struct SmoothSliders {
  int32_t sharpness = 0;  // scaled stvM
  int32_t fine = 0;       // scaled stvN
  int32_t medium = 0;     // scaled stvO
  int32_t large = 0;      // scaled stvP
};

// Reads every value whose code has a definition, scaled at index -1, each limited to its definition's range first.
void ReadSmoothSettings(const CSDKValueDataList& values, const CSDKValueList& definitions, SmoothSettings& settings,
                        SmoothSliders& sliders);
// Strengths, chroma strength and offsets from the sliders (calls MixLevelStrengths).
void RescaleSmoothSettings(SmoothSettings& settings, const SmoothSliders& sliders);
// Level strengths 1..8 from k1 (fine), kM (medium), kL (large) and the portrait size extent and class.
void MixLevelStrengths(SmoothSettings& settings, int32_t k1, int32_t kM, int32_t kL);
// Moves every level's strength and offset `step` levels up (step 1 or 2; other values change nothing).
void ReduceSmoothLevels(SmoothSettings& settings, int32_t step);
// Threshold and gain runs of levels 0 .. levelCount - 1 from the settings and the level records.
void WriteSmoothFilterHeader(SmoothFilterParams& header, const SmoothSettings& settings,
                             const SmoothingSettings& levelRecords);

// Does nothing without a settings record; otherwise zeroes it, reads, rescales and reduces the settings, and with
// a header writes its runs, portraitSize and portraitSizeEx.
void SetupSmoothingFromParameters(const CSDKValueDataList& values, const CSDKValueList& definitions,
                                  SmoothFilterParams* header, const SmoothingSettings& levelRecords,
                                  int32_t reduceLevels, SmoothSettings* settings);

// Interpolates the header's 11-sample runs of levels 0 .. levelCount - 1 into the 23 bins of the tables, with the
// portrait fade, and sets levelReach and maxLevel. entriesPerRun is 11.
void BuildLevelStrengthTables(SmoothFilterParams& params, int32_t levelCount, int32_t entriesPerRun);

// The level count of a level-record block, limited to the levels the settings know (0..8).
int32_t UsableLevelCount(const SmoothingSettings& levelRecords);

}  // namespace VLAPIEX
