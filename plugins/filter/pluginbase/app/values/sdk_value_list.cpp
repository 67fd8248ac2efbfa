/*
 * Implements lookups by code over a list of definitions and the conversion of stored values into
 * engine units. The getters return INT32_MAX for an absent code, and the scaled variants return 0.
 * Engine units use wrapping 32-bit integer products divided by 100, except GetScaledValueAt, which
 * computes in single precision and saturates. The hue variant shifts the engine value onto a
 * circle of 65535. AssignFromValues copies only the bare value part of each definition.
 */
#include "app/values/sdk_value_list.h"

#include <cmath>
#include <limits>

namespace {

// Returned by GetValueById and GetValueByIdAt when no element has the code.
constexpr int32_t kMissingValue = std::numeric_limits<int32_t>::max();

// 32-bit products wrap as the platform's integer arithmetic does; computed unsigned so that the wrap is defined.
int32_t ScaledProduct(int32_t scale, int32_t step, int32_t value) {
  // Example: scale 400, step 1, value -20 gives -8000 before the division.
  const uint32_t product = static_cast<uint32_t>(scale) * static_cast<uint32_t>(step) * static_cast<uint32_t>(value);
  return static_cast<int32_t>(product);
}

// Integer division truncates toward zero: -8400 gives -84, and -384 gives -3.
int32_t DivideBy100(int32_t value) { return value / 100; }

}  // namespace

void CSDKValueDataList::AssignFromValues(const CSDKValueList& definitions) {
  // Clearing first drops any earlier items; the list's id is left untouched.
  items_.clear();
  items_.reserve(definitions.size());
  // The cast selects the CSDKValueData part, so each item gets the code, index, values and entries
  // but no definition fields.
  for (const CSDKValue& definition : definitions) items_.emplace_back(static_cast<const CSDKValueData&>(definition));
}

int32_t CSDKValueList::GetValueById(FourCharCode code) const {
  const CSDKValue* definition = FindByKey(code);
  return definition ? definition->GetValue() : kMissingValue;
}

int32_t CSDKValueList::GetValueByIdAt(ValueIndex index, FourCharCode code) {
  CSDKValue* definition = FindByKey(code);
  // GetOrCreateValueAt gives the index its own entry as a side effect of this read.
  return definition ? definition->GetOrCreateValueAt(index) : kMissingValue;
}

int32_t CSDKValueList::GetScaledValueAt(ValueIndex index, FourCharCode code) {
  CSDKValue* definition = FindByKey(code);
  if (!definition) return 0;
  // This read also creates an entry for the index when there is none.
  const int32_t value = definition->GetOrCreateValueAt(index);
  // Step times value is computed first, then times scale, then divided by 100. Example: value -3,
  // step 1, scale 128 gives -3.84.
  const float scaled = (static_cast<float>(definition->GetScale()) *
                        (static_cast<float>(definition->GetStep()) * static_cast<float>(value))) /
                       100.0f;
  // Truncation toward zero; a result outside 32 bits saturates instead of being undefined.
  if (!(scaled > -2147483904.0f)) return std::numeric_limits<int32_t>::min();
  // The negated comparisons also send a NaN result to the minimum. Example: INT32_MAX x 1 x 100 /
  // 100 rounds to 2147483648 in float and returns INT32_MAX.
  if (!(scaled < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(scaled);
}

void CSDKValueList::SetValueById(FourCharCode code, int32_t value) {
  CSDKValue* definition = FindByKey(code);
  // Both bounds are inclusive. An out-of-range value is dropped silently; when it is in range,
  // SetValue writes the current index and the common value.
  if (definition && value >= definition->GetMin() && value <= definition->GetMax()) definition->SetValue(value);
}

int32_t GetScaledValue(const CSDKValueData& value, const CSDKValue& definition, bool useCurrent, ValueIndex index) {
  // With useCurrent set, the index argument is ignored.
  const int32_t raw = useCurrent ? value.GetValue() : value.GetValueAt(index);
  return DivideBy100(ScaledProduct(definition.GetScale(), definition.GetStep(), raw));
}

int32_t GetScaledParameterValue(FourCharCode code, const CSDKValueDataList& values, const CSDKValueList& definitions,
                                bool useCurrent, ValueIndex index) {
  const CSDKValueData* value = values.FindByKey(code);
  const CSDKValue* definition = definitions.FindByKey(code);
  // Each list is searched separately, and each contributes its first match.
  if (!value || !definition) return 0;
  return GetScaledValue(*value, *definition, useCurrent, index);
}

int32_t GetScaledHueValue(const CSDKValueData& value, const CSDKValue& definition, ValueIndex index) {
  const int32_t scaled = DivideBy100(ScaledProduct(definition.GetScale(), definition.GetStep(), value.GetValueAt(index)));
  // 65535, not 65536: the hue circle of the skin mask wraps this way.
  const int64_t shifted = int64_t{scaled} - 4608;
  // Example: scale 7680, step 1, value 100 gives 7680, and 7680 - 4608 = 3072. Value 0 gives -4608
  // + 65535 = 60927.
  return static_cast<int32_t>(shifted < 0 ? shifted + 65535 : shifted);
}
