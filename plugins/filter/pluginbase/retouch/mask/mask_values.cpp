/*
 * Each reader looks a code up in both lists, limits the value to the definition's range and only
 * then scales it; the radius helpers turn such scaled values into integer blur radii.
 */
#include "retouch/mask/mask_values.h"

#include <algorithm>

#include "retouch/table/parameter_codes.h"

namespace VLAPIEX {

namespace {

int32_t Limited(int32_t value, const CSDKValue& definition) {
  // An inverted range is passed through, since std::clamp requires minimum <= maximum.
  if (definition.GetMin() > definition.GetMax()) return value;
  return std::clamp(value, definition.GetMin(), definition.GetMax());
}

}  // namespace

int32_t ClampedScaledValue(FourCharCode code, const CSDKValueDataList& values, const CSDKValueList& definitions) {
  const CSDKValueData* value = values.FindByKey(code);
  const CSDKValue* definition = definitions.FindByKey(code);
  if (value == nullptr || definition == nullptr) return 0;
  // A copy carries the limited value, so the caller's list is left untouched.
  const CSDKValueData limited(code, Limited(value->GetValue(), *definition));
  return GetScaledValue(limited, *definition, true, CSDKValueData::kCommonIndex);
}

int32_t ClampedHueValue(const CSDKValueDataList& values, const CSDKValueList& definitions) {
  const FourCharCode code = ParameterCode::kMaskHue;
  const CSDKValueData* value = values.FindByKey(code);
  const CSDKValue* definition = definitions.FindByKey(code);
  // 65535 - 4608 = 60927, the result a scaled value of 0 would give.
  if (value == nullptr || definition == nullptr) return 65535 - 4608;
  const CSDKValueData limited(code, Limited(value->GetValueAt(CSDKValueData::kCommonIndex), *definition));
  return GetScaledHueValue(limited, *definition, CSDKValueData::kCommonIndex);
}

MaskBlurRadii ComputeMaskBlurRadii(int32_t feathering, int32_t portraitSize) {
  const int32_t half = feathering / 2;
  MaskBlurRadii radii;
  // Feathering 128 and portrait size 192: h = 64, smoothing 192 x 64 / 192 + 64 = 128, enhancement
  // 128 + 128 = 256.
  radii.smoothing =
      static_cast<int32_t>(static_cast<float>(portraitSize * half) / 192.0f + static_cast<float>(half));
  radii.enhancement = static_cast<int32_t>(static_cast<float>(portraitSize * 128) / 192.0f + 128.0f);
  return radii;
}

int32_t EllipseBlurRadius(const MaskEllipse& ellipse) {
  const float radius = std::max(ellipse.radiusX, ellipse.radiusY) * 30.0f / 100.0f;
  // Limited before the conversion: a huge or non-finite radius must not reach it.
  if (!(radius > 0.0f)) return 0;
  // Radii 200 and 50: 200 x 30 / 100 = 60.
  return radius >= 100.0f ? 100 : static_cast<int32_t>(radius);
}

void CopyLayerValues(MaskLayer& layer, const CSDKValueDataList& values, const CSDKValueList& definitions) {
  layer.definitions = definitions;
  layer.values.Clear();
  layer.values.SetId(values.GetId());
  // The given list supplies only its id; each value is built from its definition.
  for (const CSDKValue& definition : definitions) {
    CSDKValueData value;
    value.Assign(definition);
    layer.values.Append(value);
  }
}

}  // namespace VLAPIEX
