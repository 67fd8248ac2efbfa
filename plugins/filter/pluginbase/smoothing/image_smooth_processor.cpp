// The smoothing processor's factory and the preparation of its parameter block.
#include "smoothing/image_smooth_processor.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace VLAPIEX {

namespace {

template <class Info>
using Plain = CImageTileInfo<Info, CImageTileBuffer<Info>>;

using Processor16 = CImageSmoothProcessor<Plain<M16_Info>, Plain<YCC16Info>, Plain<RRGGBB16Info>,
                                          CBlockTile<YCC16Info, 128>>;
using Processor16Alpha = CImageSmoothProcessor<Plain<M16_Info>, Plain<YCCT16Info>, Plain<RRGGBBAA16Info>,
                                               CBlockTile<YCCT16Info, 128>>;
using Processor8 = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCC16Info>, Plain<RRGGBB8Info>,
                                         CBlockTile<YCC16Info, 128>>;
using Processor8Alpha = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCCT16Info>, Plain<RRGGBBAA8Info>,
                                              CBlockTile<YCCT16Info, 128>>;
using ProcessorHalf = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCC16Info>, Plain<YCC16Info>,
                                            CBlockTile<YCC16Info, 128>>;
using ProcessorQuarter = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCC16Info>, Plain<YCC16Info>,
                                               CBlockTile<YCC16Info, 64>>;
using ProcessorHalfAlpha = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCCT16Info>, Plain<YCCT16Info>,
                                                 CBlockTile<YCCT16Info, 128>>;
using ProcessorQuarterAlpha = CImageSmoothProcessor<Plain<M8_Info>, Plain<YCCT16Info>, Plain<YCCT16Info>,
                                                    CBlockTile<YCCT16Info, 64>>;

}  // namespace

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
    if (hasAlpha) return new (std::nothrow) Processor16Alpha;
    return new (std::nothrow) Processor16;
  }
  if (scaleShift == 0) {
    if (hasAlpha) return new (std::nothrow) Processor8Alpha;
    return new (std::nothrow) Processor8;
  }
  if (scaleShift == 1) {
    if (hasAlpha) return new (std::nothrow) ProcessorHalfAlpha;
    return new (std::nothrow) ProcessorHalf;
  }
  if (hasAlpha) return new (std::nothrow) ProcessorQuarterAlpha;
  return new (std::nothrow) ProcessorQuarter;
}

}  // namespace VLAPIEX
