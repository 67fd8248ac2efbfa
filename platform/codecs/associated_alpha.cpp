/*
 * Makes a three-channel buffer of multiplied colour straight in place, dividing each colour sample
 * by its pixel's alpha through StraightSample, with the rows handed out in bands by
 * ForEachRowBand. It also tests whether an alpha buffer is at its maximum everywhere, in which
 * case straightening would change nothing.
 */
#include "platform/codecs/associated_alpha.h"

#include <algorithm>
#include <cstring>

#include "platform/os/row_bands.h"

namespace {

template <typename Sample>
void StraightenRow(uint8_t* colour, const uint8_t* opacity, int width) {
  // Each pixel takes three colour samples and one alpha sample: 3 and 1 bytes at 8 bits, 6 and 2
  // bytes at 16 bits.
  for (int x = 0; x < width; ++x, colour += 3 * sizeof(Sample), opacity += sizeof(Sample)) {
    Sample pixel[3], alpha;
    // Copying with memcpy reads 16-bit samples from byte pointers without needing an aligned
    // uint16_t access.
    std::memcpy(pixel, colour, sizeof(pixel));
    std::memcpy(&alpha, opacity, sizeof(alpha));
    // For example, at 8 bits colour 50 over alpha 100 gives (2·50·255 + 100) / 200 = 128.
    for (Sample& sample : pixel) sample = StraightSample(sample, alpha);
    std::memcpy(colour, pixel, sizeof(pixel));
  }
}

}  // namespace

bool IsFullyOpaque(const CSharedPixelBuffer& alpha) {
  // Opaque is all ones at either depth.
  const size_t rowBytes = static_cast<size_t>(alpha.GetWidth()) * alpha.GetBytesPerSample() * alpha.GetChannels();
  for (int y = 0; y < alpha.GetHeight(); ++y) {
    const uint8_t* row = alpha.ReadRow(y);
    if (std::any_of(row, row + rowBytes, [](uint8_t byte) { return byte != 0xFF; })) return false;
  }
  return true;
}

void StraightenColours(CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha) {
  if (pixels.IsEmpty() || alpha.IsEmpty() || pixels.GetChannels() != 3 || alpha.GetChannels() != 1 ||
      pixels.GetWidth() != alpha.GetWidth() || pixels.GetHeight() != alpha.GetHeight() ||
      pixels.GetBytesPerSample() != alpha.GetBytesPerSample())
    return;
  uint8_t* colour = pixels.WritePixels();
  if (!colour) return;
  const int width = pixels.GetWidth(), height = pixels.GetHeight();
  const bool sixteen = pixels.GetBytesPerSample() == 2;
  vl::os::ForEachRowBand(height, [&](int first, int end) {
    for (int y = first; y < end; ++y) {
      uint8_t* row = colour + pixels.GetStride() * static_cast<size_t>(y);
      if (sixteen)
        StraightenRow<uint16_t>(row, alpha.ReadRow(y), width);
      else
        StraightenRow<uint8_t>(row, alpha.ReadRow(y), width);
    }
  });
}
