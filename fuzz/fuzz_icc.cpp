// ICC profiles as the drawing layer takes them: a display's profile for the monitor transform and an image's
// embedded profile to sRGB. Any profile that opens must survive both transforms over a few pixels.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/gfx/color_transform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const vl::gfx::ColorProfile profile = vl::gfx::ColorProfile::FromMemory(std::span<const std::uint8_t>(data, size));
  if (!profile.IsValid()) return 0;
  (void)profile.Description();
  std::uint8_t pixels[4 * 3 * 2] = {0, 0, 0, 255, 255, 255, 0, 128, 255, 12, 34, 56,
                                    255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128};
  const vl::gfx::ColorTransform toDisplay = vl::gfx::ColorTransform::SrgbToDisplay(profile);
  if (toDisplay.IsValid()) toDisplay.TransformBgrRows(pixels, pixels, 4, 2, 12);
  const vl::gfx::ColorTransform toSrgb = vl::gfx::ColorTransform::ToSrgb(profile);
  if (toSrgb.IsValid()) toSrgb.TransformBgrRows(pixels, pixels, 4, 2, 12);
  return 0;
}
