// Which of the user's values fills which field of the engine's settings, and how it is read. The filter's parameter
// table declares it row by row; the engine's read of the values walks these bindings instead of naming codes.
#pragma once

#include <cstdint>

#include "app/values/four_char_code.h"
#include "retouch/table/engine_settings.h"

enum class EngineRead {
  kNone,     // the engine does not read the value
  kValue,    // the value at the pass's value index
  kScaled,   // that value in engine units (the definition's scale)
  kCurrent,  // the definition's current value, whatever the index
};

struct EngineField {
  FourCharCode code = 0;
  EngineRead read = EngineRead::kNone;
  int32_t EngineSettings::*field = nullptr;
};
