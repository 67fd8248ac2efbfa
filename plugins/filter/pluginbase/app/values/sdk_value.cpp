/*
 * Builds and copies value definitions, and answers group questions from the flags word: low 16
 * bits are memberships, higher bits exclusions.
 */
#include "app/values/sdk_value.h"

CSDKValue::CSDKValue() = default;

CSDKValue::CSDKValue(FourCharCode code, std::u16string_view name, std::u16string_view displayName,
                     std::u16string_view description, int32_t min, int32_t max, int32_t defaultValue, int32_t step,
                     int32_t scale, int32_t kind, int32_t level, FourCharCode parentGroup, int64_t reserved,
                     std::u16string_view xmlKey, bool perIndex)
    : CSDKValueData(code, defaultValue),
      min_(min),
      max_(max),
      step_(step),
      scale_(scale),
      default_(defaultValue),
      kind_(kind),
      name_(name),
      xmlKey_(xmlKey),
      displayName_(displayName),
      description_(description),
      level_(level),
      parentGroup_(parentGroup),
      reserved_(reserved),
      perIndex_(perIndex) {}

void CSDKValue::Assign(const CSDKValue& other) {
  if (this == &other) return;
  CSDKValueData::Assign(other);
  min_ = other.min_;
  max_ = other.max_;
  step_ = other.step_;
  scale_ = other.scale_;
  default_ = other.default_;
  kind_ = other.kind_;
  name_ = other.name_;
  xmlKey_ = other.xmlKey_;
  displayName_ = other.displayName_;
  description_ = other.description_;
  level_ = other.level_;
  parentGroup_ = other.parentGroup_;
  reserved_ = other.reserved_;
  // Flags, linked codes and choices are copied too, though the definition constructor never sets
  // them; the storage pointer is not copied.
  flags_ = other.flags_;
  perIndex_ = other.perIndex_;
  linkedCodes_ = other.linkedCodes_;
  choices_ = other.choices_;
}

bool CSDKValue::IsInGroups(int32_t mask) const {
  if ((mask & flags_) != 0) return true;
  // A negative mask, or an exclusion mask that matched nothing above, means no group.
  if (mask >= 0x10000 || mask < 0) return false;
  // A value without memberships belongs unless all its exclusion bits for the mask are set: mask
  // 0x2 with flags 0x20000 gives false, with flags 0 true.
  const uint32_t exclusionBits = static_cast<uint32_t>(mask) << 16;
  return (flags_ & 0xFFFF) == 0 && (static_cast<uint32_t>(flags_) & exclusionBits) != exclusionBits;
}
