// Helpers shared by the drawing tests and benchmarks: where a drawing landed, and ICC display profiles that are
// plainly not sRGB.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/surface.h"

namespace vl::gfx::testing {

// The bounding box of the pixels that differ from `background` (an empty rectangle when none does). With no
// background given, of the pixels that are not fully transparent.
Rect InkBounds(const Surface& surface);
Rect InkBounds(const Surface& surface, Color background);

// An RGB display profile in memory: sRGB primaries with a linear response (gamma 1), or wide-gamut primaries with
// gamma 2.2.
std::vector<std::uint8_t> LinearDisplayProfile();
std::vector<std::uint8_t> WideGamutDisplayProfile();
// How a grey profile gives its tones: a gamma curve, a tone curve tabulated at 256 levels (as print profiles of dot
// gain do), no tone curve at all, only a lookup table from grey to the connection space, or nothing (a damaged
// profile, which opens but gives no transform).
enum class GreyTones { kParametric, kTabulated, kLookupTable, kNone };
// A greyscale profile (gamma 2.2, or the gamma given): a valid profile of a class other than RGB.
std::vector<std::uint8_t> GrayProfile(double gamma = 2.2, GreyTones tones = GreyTones::kParametric);

}  // namespace vl::gfx::testing
