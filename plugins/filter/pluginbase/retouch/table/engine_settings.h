// The image engine's settings derived from the user's values on every read of them, in engine units where the
// field says "scaled". It sits beside the parameter table because each row of the table names the field it fills.
#pragma once

#include <cstdint>

struct EngineSettings {
  int32_t smoothingAmount = 0;  // stnS
  int32_t threshold = 0;        // stvB
  int32_t portraitSize = 0;     // stnP, or the automatic size when stnP is 0
  int32_t sizeClass = 2;
  int32_t fineDetail = 0;    // stvN
  int32_t mediumDetail = 0;  // stvO
  int32_t largeDetail = 0;   // stvP
  int32_t matte = 0;         // vlSa (current value)
  int32_t maskOpacity = 0;   // vlSo, 0 when vlMk is below 1
  int32_t feathering = 0;    // vlSx
  int32_t fuzziness = 0;     // vlHw
  int32_t hue = 0;           // vlSh
  int32_t saturation = 0;    // vlSs
  int32_t luminance = 0;     // vlSt
  int32_t latitude = 0;      // vlSr
  int32_t enhancementsOn = 0;
  int32_t sharpenRadius50 = 0;  // blur radius in pixels x 50
  int32_t softenRadius50 = 0;
  int32_t sharpness = 0;   // stvM scaled, divided by 2^scale shift
  int32_t softness = 0;    // rgBl scaled
  int32_t useMask = 0;     // stUM
  int32_t warmth = 0;      // st4V scaled
  int32_t tint = 0;        // vlHu scaled
  int32_t brightness = 0;  // st4X scaled
  int32_t contrast = 0;    // st4W scaled
};
