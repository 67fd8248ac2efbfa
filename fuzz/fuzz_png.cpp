// PNG images as the drawing layer decodes them. Whatever decodes stays within the side limit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/fuzz_input.h"
#include "platform/gfx/image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const vl::gfx::Surface surface = vl::gfx::DecodePng(bytes);
  if (!surface.IsValid()) return 0;
  vl::fuzz::Require(vl::gfx::CheckPngChunks(bytes), "only checked PNGs are decoded");
  vl::fuzz::Require(surface.Width() >= 1 && surface.Width() <= 16384 && surface.Height() >= 1 &&
                        surface.Height() <= 16384,
                    "a decoded image lies within the side limit");
  return 0;
}
