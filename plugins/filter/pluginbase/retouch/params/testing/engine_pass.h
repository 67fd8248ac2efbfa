// The facts of an engine pass over a source with its skin mask made, as the tests of the parameter block and of
// the smoothing build it.
#pragma once

#include <cstdint>

#include "retouch/params/parameter_block.h"

namespace vl::testing {

inline EnginePassFacts PassWithMask(int32_t width, int32_t height, int32_t scaleShift) {
  EnginePassFacts pass;
  pass.hasMask = true;
  pass.sourceWidth = width;
  pass.sourceHeight = height;
  pass.scaleShift = scaleShift;
  return pass;
}

}  // namespace vl::testing
