// The parameter block shared by the smoothing and the enhancement stages. The smoothing builds its header and its
// two lookup tables from the user's values once per run (smooth_settings.h) and copies the whole block into every
// worker's context; the enhancement stage fills only the trailing fields it uses.
//
// Table indexing: a row is a pyramid level plus the scale shift, a bin is a luminance Y >> 11 (Y 0..43983 gives
// bins 0..21), and every entry holds the three channels Y, C1, C2. Rows 0..7 and bins 0..22 are built; everything
// else is zero, since the block is value-initialised (the edge-level pass reads rows up to 11 at reduced scale).
#pragma once

#include <cstdint>

namespace VLAPIEX {

class CImage;
class CMultiLayerInterface;

// Base of the objects a parameter block can own (the enhancement stage's colour-tone filter): a context whose
// block has ownsFilters set deletes them through this virtual destructor.
class CSmoothFilterObject {
 public:
  virtual ~CSmoothFilterObject() = default;
};

struct SmoothFilterParams {
  static constexpr int kRunLevels = 10;
  static constexpr int kRunEntries = 11;
  static constexpr int kTableRows = 12;
  static constexpr int kTableBins = 256;
  static constexpr int kChannels = 3;

  int32_t scaleShift = 0;
  // Per level and channel (Y, C1, C2): 11 luminance-ordered samples.
  int32_t gainRuns[kRunLevels][kChannels][kRunEntries] = {};
  int32_t thresholdRuns[kRunLevels][kChannels][kRunEntries] = {};
  // Per table row: how far the directional kernel walks (0 four steps ... 3 one step).
  int32_t levelReach[kRunLevels] = {};
  int32_t portraitSize = 0;    // scaled vlPs: the portrait-size class
  int32_t portraitSizeEx = 0;  // scaled vlPx, 0..192
  int32_t thresholds[kTableRows][kTableBins][kChannels] = {};
  int32_t detailGains[kTableRows][kTableBins][kChannels] = {};  // 128 = unity
  // Deepest level (counted from the source's own level) from which the recursion still descends.
  int32_t maxLevel = 12;
  CSmoothFilterObject* reservedObject = nullptr;
  CSmoothFilterObject* colorToneFilter = nullptr;
  CMultiLayerInterface* skinMask = nullptr;
  CImage* hostMaskImage = nullptr;
  CImage* sourceImage = nullptr;
  CImage* sharpenPlane = nullptr;
  CImage* softenPlane = nullptr;
  int64_t maskLayer = -1;       // -1: the common layer
  int32_t smoothingAmount = 0;  // 0..128
  int32_t matte = 0;
  uint8_t enhancementsOn = 0;
  uint8_t blendThroughSkinMask = 1;
  // The divisor of the recombination's edge-steered blend, from the processing record.
  int32_t combineBlendDivisor = 64;
  // The scale shift again: the copy the recursion and the choice of upsampler read.
  int32_t recursionScaleShift = 0;
  int32_t portraitSizeExCurrent = 0;
  // The context owns colorToneFilter and reservedObject and deletes them when it is freed.
  uint8_t ownsFilters = 0;
  uint8_t sharpenOn = 0;
  uint8_t softenOn = 0;
  double reservedValue = 0;
  int32_t sharpenAmount = 0;
  int32_t reservedInts[2] = {0, 0};
};

// The luminance bin of a Y value, kept inside the table for values outside the working range.
inline int32_t LuminanceBin(int32_t y) {
  const int32_t bin = y >> 11;
  return bin < 0 ? 0 : (bin >= SmoothFilterParams::kTableBins ? SmoothFilterParams::kTableBins - 1 : bin);
}

// A table row kept inside the table.
inline int32_t TableRow(int32_t row) {
  return row < 0 ? 0 : (row >= SmoothFilterParams::kTableRows ? SmoothFilterParams::kTableRows - 1 : row);
}

}  // namespace VLAPIEX
