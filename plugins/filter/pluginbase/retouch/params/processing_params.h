// The records through which the image engine hands the user's values to its processors: the per-level threshold
// records of the smoothing (SmoothingSettings, built once per engine), the engine's derived settings
// (EngineSettings, rewritten on every read of the values) and the processing parameter record (CProcessingParams),
// which the smoothing and enhancement processors copy whole into their contexts.
//
// Both records carry a size stamp that the processors check before they trust the layout; the stamps are fixed
// numbers of this system, not the compiler's sizeof.
#pragma once

#include <cstdint>

#include "app/values/sdk_value_list.h"

namespace VLAPIEX {
class CImage;
class CMultiLayerInterface;
}  // namespace VLAPIEX

// The process-wide depth of the luminance/chroma pyramid.
inline constexpr int32_t kPyramidDepth = 8;

struct SmoothingLevelRecord {
  static constexpr int kEntryCapacity = 22;
  int32_t entryCount = 0;
  int32_t level = 0;
  // Base thresholds (Y, Cb, Cr) ordered from dark to bright; the first entryCount are filled.
  int32_t entries[kEntryCapacity][3] = {};
};

struct SmoothingSettings {
  static constexpr int32_t kRecordSize = 2732;
  static constexpr int kLevelCapacity = 10;
  int32_t recordSize = kRecordSize;
  int32_t levelCount = 0;
  uint8_t reserved = 0;
  uint8_t tablesBuilt = 0;
  SmoothingLevelRecord levels[kLevelCapacity] = {};
};

// Fills every level record: 11 entries from the base table, Y shifted by the level (one less from level 2 on),
// chroma by the level plus one; then the level count 8 and the built flag.
void BuildLevelThresholdTable(SmoothingSettings& settings);

class CProcessingParams {
 public:
  static constexpr int32_t kRecordSize = 2928;

  SmoothingSettings levelRecords;
  CSDKValueDataList values;   // the engine-internal values of the pass
  CSDKValueList definitions;  // the engine-internal definitions of the pass
  VLAPIEX::CImage* source = nullptr;
  VLAPIEX::CImage* destination = nullptr;
  VLAPIEX::CImage* hostMaskImage = nullptr;
  VLAPIEX::CImage* sharpenPlane = nullptr;
  VLAPIEX::CImage* softenPlane = nullptr;
  VLAPIEX::CMultiLayerInterface* skinMask = nullptr;
  int32_t recordSize = kRecordSize;
  int32_t smoothing = 0;       // stnS, 0..100
  int32_t matte = 0;           // vlSa: 0 none, 1 white, 2 black; 0 in a final render
  int32_t enhancementsOn = 0;  // vlEe
  int32_t useMaskAmount = 0;   // 0..128
  int32_t warmth = 0;
  int32_t tint = 0;
  int32_t brightness = 0;
  int32_t contrast = 0;
  int32_t blendThroughSkinMask = 1;
  // The divisor of the smoothing's edge-steered recombination blend. It travels with each pass's record because the
  // preview's engines and a final render build their records and smooth side by side.
  int32_t combineBlendDivisor = 64;
  int32_t scaleShift = 0;
  int64_t reserved64 = 0;
  int32_t sharpenAmount = 0;
  int32_t reservedInts[2] = {0, 0};
  uint8_t sharpenOn = 0;
  uint8_t softenOn = 0;
};

// The engine's settings derived from the values, in engine units where the field says "scaled".
struct EngineSettings {
  int32_t smoothingAmount = 0;  // stnS
  int32_t threshold = 0;        // stvB
  int32_t portraitSize = 0;     // stnP, or the automatic size when stnP is 0
  int32_t sizeClass = 2;
  int32_t fineDetail = 0;    // stvN
  int32_t mediumDetail = 0;  // stvO
  int32_t largeDetail = 0;   // stvP
  int32_t matte = 0;         // vlSa (current value)
  int32_t maskOpacity = 0;   // vlSo, 0 when vlMk is below 1
  int32_t feathering = 0;    // vlSx
  int32_t fuzziness = 0;     // vlHw
  int32_t hue = 0;           // vlSh
  int32_t saturation = 0;    // vlSs
  int32_t luminance = 0;     // vlSt
  int32_t latitude = 0;      // vlSr
  int32_t enhancementsOn = 0;
  int32_t sharpenRadius50 = 0;  // blur radius in pixels x 50
  int32_t softenRadius50 = 0;
  int32_t sharpness = 0;   // stvM scaled, divided by 2^scale shift
  int32_t softness = 0;    // rgBl scaled
  int32_t useMask = 0;     // stUM
  int32_t warmth = 0;      // st4V scaled
  int32_t tint = 0;        // vlHu scaled
  int32_t brightness = 0;  // st4X scaled
  int32_t contrast = 0;    // st4W scaled
};
