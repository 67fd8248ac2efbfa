// The records through which the image engine hands the user's values to its processors: the per-level threshold
// records of the smoothing (SmoothingSettings, built once per engine), the engine's derived settings
// (EngineSettings, declared beside the parameter table that fills it, rewritten on every read of the values) and
// the processing parameter record (CProcessingParams), which the smoothing and enhancement processors copy whole
// into their contexts.
//
// Both records carry a size stamp that the processors check before they trust the layout; the stamps are fixed
// numbers of this system, not the compiler's sizeof.
#pragma once

#include <cstdint>

#include "app/values/sdk_value_list.h"
#include "retouch/table/engine_settings.h"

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
