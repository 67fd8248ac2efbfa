// Windows bitmaps as the drawing layer decodes them. Whatever decodes stays within the side limit and reports
// one of the depths it reads.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_input.h"
#include "platform/gfx/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const vl::gfx::DecodedBitmap bitmap = vl::gfx::DecodeBmp(std::span<const std::uint8_t>(data, size));
  if (!bitmap.surface.IsValid()) return 0;
  const int depth = bitmap.bitsPerPixel;
  vl::fuzz::Require(depth == 1 || depth == 4 || depth == 8 || depth == 24 || depth == 32, "a known depth");
  vl::fuzz::Require(bitmap.surface.Width() >= 1 && bitmap.surface.Width() <= 16384 &&
                        bitmap.surface.Height() >= 1 && bitmap.surface.Height() <= 16384,
                    "a decoded bitmap lies within the side limit");
  return 0;
}
