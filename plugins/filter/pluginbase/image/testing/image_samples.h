// For tests that pin results: every sample of an RGB(A) picture or a mask at its own depth, gathered from the tiles
// of an image (or tile by tile, as a host takes them), and a checksum of them that does not depend on the tile
// layout. A 16-bit result narrowed to 8 bits would hide a change in its low bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/image_tile.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_info.h"
#include "image/pixel_formats.h"
#include "platform/os/testing/golden_files.h"

namespace vl::testing {

struct ImageSamples {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 0;
  int32_t bits = 0;              // 8 or 16 per sample
  std::vector<uint16_t> values;  // row by row, each pixel's channels in logical order (R, G, B, A; or the mask)

  bool Empty() const { return values.empty(); }
  uint16_t At(int32_t x, int32_t y, int32_t channel) const {
    return values[(static_cast<size_t>(y) * width + x) * channels + channel];
  }

  // A checksum of the size, the depth and every sample.
  std::string Checksum() const {
    ResultChecksum checksum;
    for (int32_t field : {width, height, channels, bits}) checksum.Add(static_cast<uint32_t>(field), 4);
    for (uint16_t value : values) checksum.Add(value, bits / 8);
    return checksum.Text();
  }
};

// Copies the samples of a tile of an 8- or 16-bit RGB(A) image or mask into their place in `samples`, which takes
// the owner image's size and format at its first tile. False for a tile without pixels or of another format.
inline bool CopyTileSamples(const VLAPIEX::CImageTile& tile, ImageSamples& samples) {
  const VLAPIEX::CImage* owner = tile.GetOwner();
  if (owner == nullptr || tile.GetData() == nullptr) return false;
  const int32_t type = owner->GetTypeCode();
  if (type != VLAPIEX::kImageTypeRgb8 && type != VLAPIEX::kImageTypeRgb16 && type != VLAPIEX::kImageTypeMask8 &&
      type != VLAPIEX::kImageTypeMask16) {
    return false;
  }
  const int32_t bits = type == VLAPIEX::kImageTypeRgb16 || type == VLAPIEX::kImageTypeMask16 ? 16 : 8;
  if (samples.Empty()) {
    samples.width = owner->GetWidth();
    samples.height = owner->GetHeight();
    samples.channels = owner->GetChannelCount();
    samples.bits = bits;
    samples.values.assign(static_cast<size_t>(samples.width) * samples.height * samples.channels, 0);
  }
  if (samples.width != owner->GetWidth() || samples.height != owner->GetHeight() ||
      samples.channels != owner->GetChannelCount() || samples.bits != bits) {
    return false;
  }
  return VLAPIEX::VisitPixelFormat(type, samples.channels, [&](auto format) {
    using Info = decltype(format);
    // Plain, display and whole-image tiles of a format all are this typed tile.
    const auto& typed = static_cast<const VLAPIEX::CImageTileInfo<Info, VLAPIEX::CImageTileBuffer<Info>>&>(tile);
    for (int32_t y = 0; y < tile.GetHeight(); ++y) {
      for (int32_t x = 0; x < tile.GetWidth(); ++x) {
        for (int32_t c = 0; c < samples.channels; ++c) {
          samples.values[((static_cast<size_t>(tile.GetY0()) + y) * samples.width + tile.GetX0() + x) *
                             samples.channels + c] = static_cast<uint16_t>(*typed.ChannelAddress(x, y, c));
        }
      }
    }
  });
}

// The samples of every tile of an image; empty when a tile has no pixels or the format is none of the above.
inline ImageSamples ReadImageSamples(const VLAPIEX::CImage& image) {
  ImageSamples samples;
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    if (image.GetTile(i) == nullptr || !CopyTileSamples(*image.GetTile(i), samples)) return ImageSamples{};
  }
  return samples;
}

}  // namespace vl::testing
