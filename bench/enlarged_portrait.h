// The test portrait enlarged bilinearly to the size of a real photo, for the benchmarks that run on one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/gfx/image_decode.h"
#include "platform/gfx/surface.h"

namespace vl::bench {

// Decodes the PNG file and gives store(x, y, channel, value) every sample of its width x height enlargement:
// channels 0, 1, 2 are red, green and blue, values 0..255 before rounding. False when the file does not decode.
template <class Store>
bool EnlargePortraitBilinearly(const std::filesystem::path& file, int32_t width, int32_t height, Store&& store) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const vl::gfx::Surface surface = vl::gfx::DecodePng(bytes);
  if (!surface.IsValid()) return false;
  const double sx = static_cast<double>(surface.Width() - 1) / (width - 1);
  const double sy = static_cast<double>(surface.Height() - 1) / (height - 1);
  for (int32_t y = 0; y < height; ++y) {
    const double fy = y * sy;
    const int32_t y0 = static_cast<int32_t>(fy), y1 = std::min(y0 + 1, surface.Height() - 1);
    const double wy = fy - y0;
    for (int32_t x = 0; x < width; ++x) {
      const double fx = x * sx;
      const int32_t x0 = static_cast<int32_t>(fx), x1 = std::min(x0 + 1, surface.Width() - 1);
      const double wx = fx - x0;
      for (int c = 0; c < 3; ++c) {
        // Surface pixels are B, G, R, A bytes.
        const auto at = [&](int32_t px, int32_t py) {
          return static_cast<double>(surface.Data()[int64_t{py} * surface.Stride() + int64_t{px} * 4 + (2 - c)]);
        };
        store(x, y, c,
              (at(x0, y0) * (1 - wx) + at(x1, y0) * wx) * (1 - wy) + (at(x0, y1) * (1 - wx) + at(x1, y1) * wx) * wy);
      }
    }
  }
  return true;
}

}  // namespace vl::bench
