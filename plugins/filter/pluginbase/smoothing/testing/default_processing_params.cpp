#include "smoothing/testing/default_processing_params.h"

#include "app/application.h"
#include "retouch/filter_parameter_table.h"
#include "retouch/parameter_block.h"

namespace VLAPIEX::testing {

CProcessingParams DefaultProcessingParams(int32_t width, int32_t height, int32_t scaleShift,
                                          const std::function<void(CSDKValueList&)>& change) {
  CApplication application;
  DefineFilterParameterTable(application);
  CSDKValueList values = *application.GetSession()->GetParameters();
  if (change) change(values);
  SmoothingSettings levels;
  BuildLevelThresholdTable(levels);
  EngineSettings settings;
  EnginePassFacts pass;
  pass.hasMask = true;
  pass.sourceWidth = width;
  pass.sourceHeight = height;
  pass.scaleShift = scaleShift;
  CProcessingParams block;
  CSDKValueList definitions;
  CSDKValueDataList engineValues;
  BuildParameterBlock(block, settings, levels, values, -1, pass, definitions, engineValues);
  block.scaleShift = scaleShift;
  return block;
}

}  // namespace VLAPIEX::testing
