// The four-character ids of the built-in presets, one name each, so that a mistyped id fails to compile instead of
// finding no preset. The built-in preset table (builtin_presets.cpp) defines the presets under these ids.
#pragma once

#include "app/values/four_char_code.h"

namespace PresetCode {
inline constexpr FourCharCode kDefault = FourCC("setA");
// The smoothing presets.
inline constexpr FourCharCode kSmoothingNormal = FourCC("setB");
inline constexpr FourCharCode kSmoothingMedium = FourCC("setC");
inline constexpr FourCharCode kSmoothingHigh = FourCC("setE");
// The enhancement presets.
inline constexpr FourCharCode kGlamour = FourCC("setG");
inline constexpr FourCharCode kTones = FourCC("setH");
inline constexpr FourCharCode kHighKey = FourCC("setJ");
inline constexpr FourCharCode kLowKey = FourCC("setL");
// The selector's value when the values match no preset.
inline constexpr FourCharCode kCustom = FourCC("setF");
}  // namespace PresetCode
