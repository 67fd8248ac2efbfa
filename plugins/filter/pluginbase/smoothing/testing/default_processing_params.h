// The engine's parameter block for the filter's built-in defaults, for tests.
#pragma once

#include <cstdint>
#include <functional>

#include "app/values/sdk_value_list.h"
#include "retouch/params/processing_params.h"

namespace VLAPIEX::testing {

// The block for a source of width x height at the scale shift, with changes applied to the user's values (the
// session's parameter table) before it is built.
CProcessingParams DefaultProcessingParams(int32_t width, int32_t height, int32_t scaleShift,
                                          const std::function<void(CSDKValueList&)>& change = nullptr);

}  // namespace VLAPIEX::testing
