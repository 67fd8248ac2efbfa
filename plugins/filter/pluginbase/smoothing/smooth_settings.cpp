/*
 * Turns the smoothing sliders into per-level threshold and gain runs in the parameter block, and
 * those runs into its lookup tables. SetupSmoothingFromParameters reads the scaled slider values
 * and rescales them into per-level strengths and offsets mixed by portrait size. It then
 * optionally shifts the levels toward level 0 and writes the header's runs from the per-level
 * records. The settings struct carries the state between these steps, so they must run in that
 * order. BuildLevelStrengthTables expands the runs held in the block into the luminance bins of
 * each row, shaped by portraitSizeEx.
 */
#include "smoothing/smooth_settings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "retouch/params/processing_params.h"
#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

namespace {

constexpr int kY = 0, kC1 = 1, kC2 = 2;

// Quotient truncated toward zero of a 64-bit product, stored as the table's int.
int32_t Narrow(int64_t value) { return static_cast<int32_t>(value); }

// The callers' weights sum to 2, so for non-negative samples this is their weighted mean rounded
// half up: weights 2 and 0 give the lower sample, and 1 and 1 turn 100 and 103 into 102.
int32_t Interp(int64_t lowerWeight, int64_t lower, int64_t upperWeight, int64_t upper) {
  return static_cast<int32_t>(std::trunc(static_cast<double>(lowerWeight * lower + upperWeight * upper) * 0.5 + 0.5));
}

}  // namespace

void ReadSmoothSettings(const CSDKValueDataList& values, const CSDKValueList& definitions, SmoothSettings& settings,
                        SmoothSliders& sliders) {
  // Each code with the field it fills; values with any other code are scaled and then dropped.
  const std::pair<FourCharCode, int32_t*> targets[] = {
      {ParameterCode::kThreshold, &settings.threshold},
      {ParameterCode::kSharpness, &sliders.sharpness},
      {ParameterCode::kFineDetail, &sliders.fine},
      {ParameterCode::kMediumDetail, &sliders.medium},
      {ParameterCode::kLargeDetail, &sliders.large},
      {ParameterCode::kPortraitSizeClass, &settings.portraitSize},
      {ParameterCode::kPortraitSizeInternal, &settings.portraitSizeEx}};
  for (const CSDKValueData& value : values) {
    // A value whose code has no definition is skipped, and its field keeps its default.
    const CSDKValue* definition = definitions.FindByKey(value.GetCode());
    if (definition == nullptr) continue;
    // Limited to the definition's range first: records made by hand reach here unchecked.
    CSDKValueData limited(value.GetCode(), value.GetValueAt(CSDKValueData::kCommonIndex));
    // The clamp runs only on a well-formed range, since std::clamp needs low not above high.
    if (definition->GetMin() <= definition->GetMax()) {
      limited.SetCommonValue(std::clamp(limited.GetCommonValue(), definition->GetMin(), definition->GetMax()));
    }
    const int32_t scaled = GetScaledValue(limited, *definition, false, CSDKValueData::kCommonIndex);
    for (const auto& [code, field] : targets) {
      // A code repeated in the list leaves the last value read.
      if (value.GetCode() == code) *field = scaled;
    }
  }
}

// Level 1 takes k1 and level 2 blends k1 with kM by e / 192. Below e 96, levels 3 and 4 blend by e
// / 96; from 96 they take k1 and kM. With k1 100, kM 60 and e 48, level 2 is 13440 / 192 = 70 and
// level 3 is 7680 / 96 = 80. The class then reshapes the deep levels, and class 2 also doubles the
// threshold. Level 0 is only halved here, so it must be set before the call.
void MixLevelStrengths(SmoothSettings& s, int32_t k1, int32_t kM, int32_t kL) {
  const int32_t e = s.portraitSizeEx;
  int32_t* strength = s.levelStrengths;
  strength[1] = k1;
  strength[2] = Narrow((int64_t{k1} * e + int64_t{192 - e} * kM) / 192);
  strength[3] = e < 96 ? Narrow((int64_t{k1} * e + int64_t{96 - e} * kM) / 96) : k1;
  strength[4] = e < 96 ? Narrow((int64_t{kM} * e + int64_t{96 - e} * kL) / 96) : kM;
  strength[5] = strength[6] = kL;
  strength[7] = strength[8] = 0;
  switch (s.portraitSize) {
    case 0:
      strength[0] /= 2;
      strength[3] /= 2;
      for (int k = 4; k <= 8; ++k) strength[k] = 0;
      break;
    case 1:
      strength[4] = strength[5] = strength[6] = strength[3];
      strength[7] = strength[3] / 2;
      strength[8] = strength[3] / 4;
      break;
    case 2:
      strength[7] = strength[8] = strength[6] / 2;
      s.threshold *= 2;
      break;
    default:
      break;
  }
}

// Sliders at 0 give chroma 20 × 128 / 40 = 64, fine 22.5 × 3.2 = 72, and medium and large 64;
// chroma stops at 128. Level 0 gets strength only from a non-positive sharpness: -10 gives 64. The
// threshold drops by 100 after the mix, so 150 with class 2 becomes 300, then 200. Each offset is
// the strength's distance from 64 in quarters: 72 gives 2.
void RescaleSmoothSettings(SmoothSettings& s, const SmoothSliders& sliders) {
  const int32_t F = sliders.fine, Md = sliders.medium, L = sliders.large, S = sliders.sharpness;
  s.chromaStrength = std::min(((F + Md + L) / 3 + 20) * 128 / 40, 128);
  s.levelStrengths[0] = S > 0 ? 0 : static_cast<int32_t>(std::trunc(-S * 2 * 3.2));
  const int32_t k1 = static_cast<int32_t>(std::trunc(((F + 20) * 0.625 + 10) * 3.2));
  const int32_t kM = static_cast<int32_t>(std::trunc((Md + 20) * 3.2));
  const int32_t kL = static_cast<int32_t>(std::trunc((L + 20) * 3.2));
  MixLevelStrengths(s, k1, kM, kL);
  s.threshold -= 100;
  for (int k = 0; k < 8; ++k) s.levelOffsets[k] = (s.levelStrengths[k] - 64) / 4;
}

// Moves strengths and offsets step levels toward level 0, halves the new level 0 and clears the
// deepest; any step other than 1 or 2 changes nothing.
void ReduceSmoothLevels(SmoothSettings& s, int32_t step) {
  if (step != 1 && step != 2) return;
  for (int k = 0; k <= 5 - step; ++k) {
    s.levelOffsets[k] = s.levelOffsets[k + step];
    s.levelStrengths[k] = s.levelStrengths[k + step];
  }
  s.levelStrengths[0] /= 2;
  s.levelStrengths[6] = s.levelStrengths[7] = s.levelStrengths[8] = 0;
  s.levelOffsets[6] = s.levelOffsets[7] = 0;
}

int32_t UsableLevelCount(const SmoothingSettings& levelRecords) {
  // The settings hold offsets for levels 0..7 only.
  return std::clamp(levelRecords.levelCount, 0, 8);
}

void WriteSmoothFilterHeader(SmoothFilterParams& header, const SmoothSettings& s,
                             const SmoothingSettings& levelRecords) {
  const int32_t levelCount = UsableLevelCount(levelRecords);
  for (int i = 0; i < levelCount; ++i) {
    const SmoothingLevelRecord& record = levelRecords.levels[i];
    const int32_t strengthY = s.levelStrengths[i];
    const int32_t strengthC = s.chromaStrength;
    // Offset 2 with threshold 0 gives f = 102 × 100 / 100 = 102, in 64 bits before narrowing.
    const int64_t f = (int64_t{s.levelOffsets[i] + 100} * (s.threshold + 100)) / 100;
    for (int j = 0; j < 11; ++j) {
      // Each record sample is taken at f percent, truncated, then times 128: sample 50 with f 102
      // gives 51 × 128 = 6528.
      header.thresholdRuns[i][kY][j] = Narrow((f * record.entries[j][0] / 100) * 128);
      header.thresholdRuns[i][kC1][j] = Narrow((record.entries[j][1] * f / 100) * 128);
      header.thresholdRuns[i][kC2][j] = Narrow((record.entries[j][2] * f / 100) * 128);
    }
    // From level 3 on, the first chroma sample of each run grows by a quarter: 6528 becomes 8160.
    if (i >= 3) {
      int32_t& c1 = header.thresholdRuns[i][kC1][0];
      int32_t& c2 = header.thresholdRuns[i][kC2][0];
      c1 += c1 >> 2;
      c2 += c2 >> 2;
    }
    for (int j = 0; j < 11; ++j) {
      // Gains are flat along the run: the level's strength for Y, and the single chroma strength
      // for both chroma channels at every level.
      header.gainRuns[i][kY][j] = strengthY;
      header.gainRuns[i][kC1][j] = header.gainRuns[i][kC2][j] = strengthC;
    }
  }
}

void SetupSmoothingFromParameters(const CSDKValueDataList& values, const CSDKValueList& definitions,
                                  SmoothFilterParams* header, const SmoothingSettings& levelRecords,
                                  int32_t reduceLevels, SmoothSettings* settings) {
  // Without settings nothing is done; without a header only the settings are filled, after a reset
  // that drops any earlier values.
  if (settings == nullptr) return;
  *settings = SmoothSettings();
  SmoothSliders sliders;
  ReadSmoothSettings(values, definitions, *settings, sliders);
  RescaleSmoothSettings(*settings, sliders);
  ReduceSmoothLevels(*settings, reduceLevels);
  if (header == nullptr) return;
  WriteSmoothFilterHeader(*header, *settings, levelRecords);
  header->portraitSize = settings->portraitSize;
  header->portraitSizeEx = settings->portraitSizeEx;
}

// Fills the first 2n + 1 bins of each row. Even bins take sample j / 2, odd bins the mean of it
// and the next sample, and the last bin takes sample n - 1. Y thresholds come in at three fifths,
// chroma at a sixth. maxLevel is reset to 12 and lowered to 6 or 7 when V is below 64 or 128 and
// at least one row is built.
void BuildLevelStrengthTables(SmoothFilterParams& p, int32_t levelCount, int32_t entriesPerRun) {
  const int32_t n = std::clamp(entriesPerRun, 1, SmoothFilterParams::kRunEntries);
  const int32_t bins = 2 * n + 1;
  const int64_t V = p.portraitSizeEx;
  levelCount = std::clamp(levelCount, 0, SmoothFilterParams::kRunLevels);
  p.maxLevel = 12;
  for (int i = 0; i < levelCount; ++i) {
    p.levelReach[i] = i <= 2 ? 0 : (i <= 4 ? 1 : 2);
    // Rows 0 and 1 always get reach 3, overriding the choice above.
    p.levelReach[0] = p.levelReach[1] = 3;
    for (int j = 0; j < bins; ++j) {
      const int32_t h = std::min(j >> 1, n - 1);
      const int32_t u = std::min(h + 1, n - 1);
      const int64_t G = j - 2 * h;
      // With n 11, bin 22 gives h = u = 10, G 2 and W 0.
      const int64_t W = 2 * h + 2 - j;

      int64_t lowerT[3], upperT[3], lowerG[3], upperG[3];
      lowerT[kY] = int64_t{p.thresholdRuns[i][kY][h]} * 3 / 5;
      lowerT[kC1] = p.thresholdRuns[i][kC1][h] / 6;
      lowerT[kC2] = p.thresholdRuns[i][kC2][h] / 6;
      upperT[kY] = int64_t{p.thresholdRuns[i][kY][u]} * 3 / 5;
      upperT[kC1] = p.thresholdRuns[i][kC1][u] / 6;
      upperT[kC2] = p.thresholdRuns[i][kC2][u] / 6;
      for (int c = 0; c < 3; ++c) {
        lowerG[c] = p.gainRuns[i][c][h];
        upperG[c] = p.gainRuns[i][c][u];
      }
      // The portrait factor of rows 0 and 1 scales only the upper sample, so these rows alternate bin by bin.
      if (i == 0 || i == 1) {
        upperT[kC1] = p.thresholdRuns[i][kC1][u] / 12;
        upperT[kC2] = p.thresholdRuns[i][kC2][u] / 12;
        for (int c = 0; c < 3; ++c) upperG[c] = upperG[c] * (192 - V) / 192;
        upperT[kY] = upperT[kY] * (192 - V) / 384;
      }
      // Row 2's upper Y sample goes from whole at V 0 to half at V 192.
      if (i == 2) upperT[kY] = upperT[kY] / 2 + ((192 - V) * upperT[kY]) / 384;

      for (int c = 0; c < 3; ++c) {
        int64_t t = Interp(W, lowerT[c], G, upperT[c]);
        int64_t g = Interp(W, lowerG[c], G, upperG[c]);
        if (i == 0) t = g = 0;
        // Row 1's gain goes from whole at V 0 to half at V 192.
        if (i == 1) g = ((192 - V) * g) / 384 + g / 2;
        // Small portrait sizes fade the deep rows: below 64, row 6's gain scales by V / 64 and
        // later rows clear; below 128, row 7 fades by (V - 64) / 64 and later rows clear; from 128
        // on, thresholds past row 6 grow with V - 128.
        if (V < 64) {
          p.maxLevel = 6;
          if (i == 6) g = (g * V) / 64;
          if (i > 6) t = g = 0;
        } else if (V < 128) {
          p.maxLevel = 7;
          if (i == 7) g = ((V - 64) * g) / 64;
          if (i > 7) t = g = 0;
        } else if (i > 6) {
          t = ((V - 128) * t) / 64;
        }
        // Scales the threshold from a quarter at V 0 to whole at V 192: t 400 at V 96 gives 150 +
        // 100 = 250.
        t = (t * V * 3) / 768 + t / 4;
        // Bins below the middle ramp up from a third of t at j 0 (t 300 gives 100) toward t.
        if (j < bins / 2) {
          // Single precision, multiplied in this order.
          const float tf = static_cast<float>(t);
          const float half = static_cast<float>(bins) * 0.5f;
          t = static_cast<int64_t>(std::trunc(tf / half * 0.6666667f * static_cast<float>(j) + tf * 0.33333334f));
        }
        p.thresholds[i][j][c] = Narrow(t);
        p.detailGains[i][j][c] = Narrow(g);
      }
    }
  }
}

}  // namespace VLAPIEX
