// How the skin masks read their settings: every value is limited to its definition's range before it is scaled
// (values from presets and scripts arrive unchecked), and the feathering radii derived from them.
#pragma once

#include <cstdint>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "retouch/params/mask_ellipse.h"
#include "retouch/params/mask_layer.h"

namespace VLAPIEX {

// The code's current value limited to [minimum, maximum], then x step x scale / 100; 0 when either list lacks
// the code.
int32_t ClampedScaledValue(FourCharCode code, const CSDKValueDataList& values, const CSDKValueList& definitions);
// The hue vlSh (common value, limited to its range) on the 16-bit hue circle: scaled - 4608, plus 65535 when
// negative. A list without vlSh reads the scaled value 0.
int32_t ClampedHueValue(const CSDKValueDataList& values, const CSDKValueList& definitions);

struct MaskBlurRadii {
  int32_t smoothing = 0;    // from the feathering and the portrait size
  int32_t enhancement = 0;  // from the portrait size only
};
// feathering: scaled gb01 (0..128); portraitSize: scaled vlPx (0..192). h = feathering / 2; the smoothing radius
// is s x h / 192 + h and the enhancement radius s x 128 / 192 + 128, the integer products divided and summed in
// single precision and truncated.
MaskBlurRadii ComputeMaskBlurRadii(int32_t feathering, int32_t portraitSize);
// The feathering radius of an ellipse mask: min(trunc(max(rx, ry) x 30 / 100), 100), at least 0.
int32_t EllipseBlurRadius(const MaskEllipse& ellipse);

// The layer's definitions become a copy of the given ones; its values take the given list's id and one value per
// definition, in definition order (code, current index and both maps of the definition).
void CopyLayerValues(MaskLayer& layer, const CSDKValueDataList& values, const CSDKValueList& definitions);

}  // namespace VLAPIEX
