#include "platform/codecs/image_memory.h"

#include "platform/os/physical_memory.h"
#include "platform/text/text_format.h"

namespace {

// Bytes per pixel that a run takes at its peak, for 8- and 16-bit samples, over and above a fixed part: measured
// on 12- to 268-megapixel photos with "-h" (the decoded picture, the output buffer, the source pyramid, the
// smoothing's levels and the skin mask, all alive during the render). Large photos approach these slopes from
// below; small ones fit in the fixed part.
constexpr uint64_t kRetouchBytesPerPixel8 = 24;
constexpr uint64_t kRetouchBytesPerPixel16 = 40;
constexpr uint64_t kFixedBytes = uint64_t{256} << 20;
// Below this the machine is not asked: any machine that runs the program gives it.
constexpr uint64_t kAlwaysAvailable = uint64_t{512} << 20;

// One decimal: "2.5 GB".
std::u16string GigabyteText(uint64_t bytes) {
  return vl::text::Printf(u"%.1f GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
}

}  // namespace

uint64_t EstimateImageMemory(uint64_t pixels, int decodedBitsPerPixel, bool retouched) {
  if (!retouched) {
    // A preview decodes the whole picture and converts it once before it is scaled down.
    return kFixedBytes + pixels * static_cast<uint64_t>(decodedBitsPerPixel) / 8 * 2;
  }
  // Only 48- and 64-bit RGB stay at 16 bits a sample; everything else is retouched at 8 bits.
  const bool sixteenBits = decodedBitsPerPixel == 48 || decodedBitsPerPixel == 64;
  return kFixedBytes + pixels * (sixteenBits ? kRetouchBytesPerPixel16 : kRetouchBytesPerPixel8);
}

std::u16string MemoryRefusal(uint64_t pixels, int decodedBitsPerPixel, bool retouched) {
  const uint64_t needed = EstimateImageMemory(pixels, decodedBitsPerPixel, retouched);
  if (needed <= kAlwaysAvailable) return {};
  const uint64_t available = vl::os::AvailableMemoryBytes();
  if (needed <= available) return {};
  return u"needs about " + GigabyteText(needed) + u" of memory, and only " + GigabyteText(available) +
         u" can be had now";
}
