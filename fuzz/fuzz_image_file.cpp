// Image files as the standalone program decodes them through FreeImage: at full size and as a bounded preview.
// Whatever decodes must give a buffer of the size and depth the reader promises.
#include <cstddef>
#include <cstdint>

#include "standalone/files/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool preview : {false, true}) {
    CImageFileMetadata metadata;
    CSharedPixelBuffer buffer;
    // Four megapixels keep a run within the fuzzer's memory limit; the bound itself is the same code.
    if (!DecodeImageBytes(data, size, metadata, buffer, preview, preview ? kPreviewSizeBound : 0, uint64_t{1} << 22))
      continue;
    if (buffer.IsEmpty() || buffer.GetChannels() != 3) __builtin_trap();
    if (preview && buffer.GetBytesPerSample() != 1) __builtin_trap();
  }
  return 0;
}
