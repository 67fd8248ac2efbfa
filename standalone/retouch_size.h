// The smallest photo the retouch takes: below 256 pixels a side the smoothing's levels have too little to work on.
// The window says so when such a photo is shown, and the batch refuses it before its render.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/codecs/shared_pixel_buffer.h"

inline constexpr int32_t kMinRetouchSide = 256;

// Why a photo of these pixels cannot be retouched at all; none when it can.
std::optional<std::u16string> RetouchSizeProblem(const CSharedPixelBuffer& pixels);
