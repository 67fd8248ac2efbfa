// The smoothing processor's factory and the preparation of its parameter block.
#include "smoothing/image_smooth_processor.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

#define VL_SMOOTH_PROCESSOR_DEFINITION(name, ...) template class VL_SMOOTH_PROCESSOR_TYPE(__VA_ARGS__);
VL_SMOOTH_PROCESSOR_INSTANTIATIONS(VL_SMOOTH_PROCESSOR_DEFINITION)

int32_t SmoothingAmountFromPercent(int32_t percent) {
  // Square-root law over the percent clamped to 0..100: 25 gives sqrt(25) * 128 / 10 = 64, 100
  // gives 128, and 50 gives 90.5, which truncation makes 90.
  const double amount = std::sqrt(static_cast<double>(std::clamp(percent, 0, 100))) * 128.0 / std::sqrt(100.0);
  return static_cast<int32_t>(std::trunc(amount));
}

void BuildSmoothFilterParams(SmoothFilterParams& block, const CProcessingParams& params,
                             const CSDKValueDataList* values, const CSDKValueList* definitions, int32_t reduceLevels) {
  // The block is reset to its defaults first, so nothing from an earlier run survives in fields
  // this build does not set.
  block = SmoothFilterParams();
  // Null lists fall back to the record's own values and definitions.
  const CSDKValueDataList& valueList = values ? *values : params.values;
  const CSDKValueList& definitionList = definitions ? *definitions : params.definitions;
  block.smoothingAmount = SmoothingAmountFromPercent(params.smoothing);
  block.skinMask = params.skinMask;
  // Any nonzero flag becomes exactly 1.
  block.blendThroughSkinMask = params.blendThroughSkinMask != 0 ? 1 : 0;
  block.combineBlendDivisor = params.combineBlendDivisor;
  BuildSmoothLevels(block, valueList, definitionList, params.levelRecords, params.scaleShift, reduceLevels);
}

void BuildSmoothLevels(SmoothFilterParams& block, const CSDKValueDataList& values, const CSDKValueList& definitions,
                       const SmoothingSettings& levelRecords, int32_t scaleShift, int32_t reduceLevels) {
  // Both shifts get the same clamped value, so a shift of 5 reads as 2 and a negative one as 0.
  block.scaleShift = block.recursionScaleShift = std::clamp(scaleShift, 0, 2);
  block.portraitSizeExCurrent =
      GetScaledParameterValue(ParameterCode::kPortraitSizeInternal, values, definitions, true, -1);
  SmoothSettings settings;
  SetupSmoothingFromParameters(values, definitions, &block, levelRecords, reduceLevels, &settings);
  // The strength tables are built only after the setup has filled the block from the values.
  BuildLevelStrengthTables(block, UsableLevelCount(levelRecords), SmoothFilterParams::kRunEntries);
}

// Allocation uses nothrow new, so the result is null when memory runs out.
CImageProcessor* CreateImageSmoothProcessor(int32_t sourceType, bool hasAlpha, int32_t scaleShift) {
  if (sourceType == kImageTypeRgb16) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorRgba16;
    return new (std::nothrow) CSmoothProcessorRgb16;
  }
  if (scaleShift == 0) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorRgba8;
    return new (std::nothrow) CSmoothProcessorRgb8;
  }
  // Shift 1 takes the half-scale types; any other shift, negative ones included, falls through to
  // the quarter-scale types.
  if (scaleShift == 1) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorYcctHalf;
    return new (std::nothrow) CSmoothProcessorYccHalf;
  }
  if (hasAlpha) return new (std::nothrow) CSmoothProcessorYcctQuarter;
  return new (std::nothrow) CSmoothProcessorYccQuarter;
}

}  // namespace VLAPIEX
