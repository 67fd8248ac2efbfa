// The smoothing processor's factory and the preparation of its parameter block.
#include "smoothing/image_smooth_processor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VLAPIEX {

template class CImageSmoothProcessor<CSmoothPlainTile<M16_Info>, CSmoothPlainTile<YCC16Info>,
                                     CSmoothPlainTile<RRGGBB16Info>, CBlockTile<YCC16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M16_Info>, CSmoothPlainTile<YCCT16Info>,
                                     CSmoothPlainTile<RRGGBBAA16Info>, CBlockTile<YCCT16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCC16Info>,
                                     CSmoothPlainTile<RRGGBB8Info>, CBlockTile<YCC16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCCT16Info>,
                                     CSmoothPlainTile<RRGGBBAA8Info>, CBlockTile<YCCT16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCC16Info>,
                                     CSmoothPlainTile<YCC16Info>, CBlockTile<YCC16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCC16Info>,
                                     CSmoothPlainTile<YCC16Info>, CBlockTile<YCC16Info, 64>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCCT16Info>,
                                     CSmoothPlainTile<YCCT16Info>, CBlockTile<YCCT16Info, 128>>;
template class CImageSmoothProcessor<CSmoothPlainTile<M8_Info>, CSmoothPlainTile<YCCT16Info>,
                                     CSmoothPlainTile<YCCT16Info>, CBlockTile<YCCT16Info, 64>>;

int32_t SmoothingAmountFromPercent(int32_t percent) {
  const double amount = std::sqrt(static_cast<double>(std::clamp(percent, 0, 100))) * 128.0 / std::sqrt(100.0);
  return static_cast<int32_t>(std::trunc(amount));
}

void BuildSmoothFilterParams(SmoothFilterParams& block, const CProcessingParams& params,
                             const CSDKValueDataList* values, const CSDKValueList* definitions, int32_t reduceLevels) {
  block = SmoothFilterParams();
  const CSDKValueDataList& valueList = values ? *values : params.values;
  const CSDKValueList& definitionList = definitions ? *definitions : params.definitions;
  block.smoothingAmount = SmoothingAmountFromPercent(params.smoothing);
  block.scaleShift = block.recursionScaleShift = std::clamp(params.scaleShift, 0, 2);
  block.skinMask = params.skinMask;
  block.portraitSizeExCurrent = GetScaledParameterValue(FourCC("vlPx"), valueList, definitionList, true, -1);
  block.blendThroughSkinMask = params.blendThroughSkinMask != 0 ? 1 : 0;
  SmoothSettings settings;
  SetupSmoothingFromParameters(valueList, definitionList, &block, params.levelRecords, reduceLevels, &settings);
  BuildLevelStrengthTables(block, UsableLevelCount(params.levelRecords), 11);
}

CImageProcessor* CreateImageSmoothProcessor(int32_t sourceType, bool hasAlpha, int32_t scaleShift) {
  if (sourceType == kImageTypeRgb16) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorRgba16;
    return new (std::nothrow) CSmoothProcessorRgb16;
  }
  if (scaleShift == 0) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorRgba8;
    return new (std::nothrow) CSmoothProcessorRgb8;
  }
  if (scaleShift == 1) {
    if (hasAlpha) return new (std::nothrow) CSmoothProcessorYcctHalf;
    return new (std::nothrow) CSmoothProcessorYccHalf;
  }
  if (hasAlpha) return new (std::nothrow) CSmoothProcessorYcctQuarter;
  return new (std::nothrow) CSmoothProcessorYccQuarter;
}

}  // namespace VLAPIEX
