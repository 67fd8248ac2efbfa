// How a pixel of the next, smaller pyramid level is stored from the channel values of the level below: an RGB or
// RGBA source becomes Y, C1, C2 (and T) by the forward conversion without limiting (means of in-range colours
// never leave the working ranges); every other pair of formats is the same format and stores the values as they
// are (luminance/chroma levels, masks, display levels).
#pragma once

#include <cstdint>
#include <type_traits>

#include "processing/tile_kinds.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {

template <class S, class D>
inline void StoreLevelPixel(const int32_t (&values)[4], typename D::Sample* const (&out)[D::kChannels],
                            int64_t offset) {
  if constexpr (kIsRgbFormat<S> && kIsYccFormat<D>) {
    static_assert(S::kChannels == D::kChannels, "alpha goes to T, colours to Y, C1, C2");
    const auto widen = [](int32_t value) { return kIs8BitFormat<S> ? Widen8To16(value) : value; };
    const YccValue ycc = RgbToYcc16Unclamped(widen(values[kRed]), widen(values[kGreen]), widen(values[kBlue]));
    out[kY][offset] = ycc.y;
    out[kC1][offset] = ycc.c1;
    out[kC2][offset] = ycc.c2;
    if constexpr (D::kChannels == 4) out[kT][offset] = widen(values[kAlpha]);
  } else {
    static_assert(std::is_same_v<S, D>, "levels below the first keep the format of the level above");
    for (int c = 0; c < D::kChannels; ++c) out[c][offset] = static_cast<typename D::Sample>(values[c]);
  }
}

}  // namespace VLAPIEX
