// For tests and benchmarks: a synthetic picture with a skin-coloured oval on a cool background, a dark "eye"
// inside the oval and fine noise everywhere, so that the skin mask, the smoothing and the enhancements all have
// something to do. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <random>

#include "retouch/engine/testing/memory_application.h"

namespace vl::testing {

inline MemoryPicture SyntheticPortrait(int32_t width, int32_t height, int32_t channels = 3, uint32_t seed = 7) {
  MemoryPicture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.pixels.resize(static_cast<size_t>(width) * height * channels);
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int32_t> noise(-12, 12);
  const double cx = width * 0.5, cy = height * 0.45, rx = width * 0.28, ry = height * 0.34;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const double dx = (x - cx) / rx, dy = (y - cy) / ry;
      const bool skin = dx * dx + dy * dy < 1.0;
      const double ex = (x - cx + rx * 0.35) / (rx * 0.12), ey = (y - cy + ry * 0.2) / (ry * 0.06);
      const bool eye = ex * ex + ey * ey < 1.0;
      int32_t rgb[3];
      if (eye) {
        rgb[0] = 40, rgb[1] = 30, rgb[2] = 28;
      } else if (skin) {
        rgb[0] = 214, rgb[1] = 160, rgb[2] = 130;
      } else {
        rgb[0] = 60 + x * 60 / width, rgb[1] = 90, rgb[2] = 140 + y * 60 / height;
      }
      uint8_t* pixel = picture.At(x, y);
      const int32_t grain = noise(generator);
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(std::clamp(rgb[c] + grain, 0, 255));
      if (channels == 4) pixel[3] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
    }
  }
  return picture;
}

}  // namespace vl::testing
