/*
 * Builds the parameter block the engine would build for the filter's defaults. The user's default
 * values, optionally changed, are combined with the default level table, default engine settings
 * and a masked pass of the given size in BuildParameterBlock, and the scale shift is stored on the
 * result.
 */
#include "smoothing/testing/default_processing_params.h"

#include "retouch/table/filter_parameter_table.h"
#include "retouch/params/parameter_block.h"
#include "retouch/params/testing/engine_pass.h"

namespace VLAPIEX::testing {

CProcessingParams DefaultProcessingParams(int32_t width, int32_t height, int32_t scaleShift,
                                          const std::function<void(CSDKValueList&)>& change) {
  CSDKValueList values = FilterParameterDefaults();
  // change may be empty; when given, it edits the user's values before building, so its edits
  // reach every derived value.
  if (change) change(values);
  SmoothingSettings levels;
  BuildLevelThresholdTable(levels);
  EngineSettings settings;
  const EnginePassFacts pass = vl::testing::PassWithMask(width, height, scaleShift);
  CProcessingParams block;
  CSDKValueList definitions;
  CSDKValueDataList engineValues;
  BuildParameterBlock(block, settings, levels, values, -1, pass, definitions, engineValues);
  // Written after building, so the returned block carries the caller's scale shift.
  block.scaleShift = scaleShift;
  return block;
}

}  // namespace VLAPIEX::testing
