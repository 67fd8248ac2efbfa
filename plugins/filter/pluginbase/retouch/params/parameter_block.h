// How the image engine turns the user's values into what its processors consume, once per pass: the derived
// EngineSettings, the engine-internal parameter table with its values, and the processing parameter record.
// The engine's own ReadParameters and BuildParameterBlock hand these functions the facts of their pass.
//
// Values from presets and scripts arrive unchecked; every value is limited to its definition's range before it is
// read, so that out-of-range numbers cannot overflow the arithmetic of the processors.
#pragma once

#include <cstdint>

#include "app/values/sdk_value_list.h"
#include "retouch/params/processing_params.h"

// What the engine knows about the pass besides the values.
struct EnginePassFacts {
  bool hasMask = false;     // the engine made its skin mask; values are not read before
  int32_t sourceWidth = 0;  // the engine's source image, at its own scale
  int32_t sourceHeight = 0;
  int32_t scaleShift = 0;  // 0 full size, 1 half, 2 quarter
  bool finalRender = false;
  int32_t destinationChannels = 3;
  // The session's parameters, for the output options vlMk, vlMt and pdOu; null reads them as 0.
  const CSDKValueList* sessionParameters = nullptr;
};

// Whether the session's output options send the skin mask to the output's transparency: Apply Skin Color Mask,
// Convert Skin Tones Mask To Transparency and an output on a new layer or document all on. Null reads them as 0.
// The mask only goes there on an output with transparency.
bool AsksMaskInTransparency(const CSDKValueList* sessionParameters);

// The automatic portrait size of a source: 20 for small images up to 100 for very large ones.
int32_t AutomaticPortraitSize(int32_t width, int32_t height, int32_t scaleShift);

// The divisor of the smoothing's edge-steered recombination blend for a smoothing quality: 48 for 1, 32 for 2,
// 64 for anything else (the engine's own quality).
int32_t CombineBlendDivisorForQuality(int32_t quality);

// Reads the settings from the values at the value index: each setting the filter's parameter table binds to a
// value, then the settings derived from several values. False, changing nothing, when the list is empty or the
// engine has no mask yet.
bool ReadEngineParameters(EngineSettings& settings, const CSDKValueList& values, ValueIndex index,
                          const EnginePassFacts& pass);

// Builds the pass's parameter block: reads the settings from a copy of the engine's values (a failed read keeps
// the previous settings), defines the internal table into definitions and values and fills the record, the blend
// divisor of the smoothing included. Source and destination are left null; the engine sets them, the
// images and the scale shift when it queues the stages that need them.
void BuildParameterBlock(CProcessingParams& block, EngineSettings& settings, const SmoothingSettings& levelRecords,
                         const CSDKValueList& engineValues, ValueIndex index, const EnginePassFacts& pass,
                         CSDKValueList& definitions, CSDKValueDataList& values);
