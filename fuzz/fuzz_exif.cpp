// Exif blocks, JPEG segments and TIFF directories as the standalone program and the host read them from a photo and
// write them into the file they saved: the input is taken as a JPEG file, as a bare Exif payload (also as the tags
// of a TIFF saved of another format, marked upright) and as a TIFF file.
// Whatever reads must compose or merge without touching memory outside the input, and a merged file must read
// back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/codecs/tiff_tag_copier.h"
#include "standalone/files/exif_block.h"
#include "standalone/files/jpeg_segments.h"

namespace {

// A valid little-endian TIFF of one 1 x 1 grey pixel: the file a merge goes into.
const uint8_t kTarget[] = {'I', 'I', 42, 0, 10, 0, 0, 0, 128, 0,  // header, pixel, padding
                           5, 0,                                  // five entries
                           0, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,    // width 1
                           1, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,    // height 1
                           6, 1, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,    // black is zero
                           17, 1, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0,   // strip at 8
                           23, 1, 4, 0, 1, 0, 0, 0, 1, 0, 0, 0,   // strip of 1 byte
                           0, 0, 0, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  // The smallest file an encoder could hand over: start of image, an empty scan, end of image.
  static const uint8_t kEncoded[] = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x12, 0x34, 0xFF, 0xD9};
  CExifBlock block;
  CJpegSegments segments;
  if (segments.Read(input, block)) {
    (void)block.GetOrientation();
    block.StampDateTime();
    const auto composed = segments.ComposeParts(kEncoded, block);
    if (composed && composed->head.size() + composed->picture.size() + composed->tail.size() < sizeof kEncoded)
      __builtin_trap();
  }
  block.Parse(std::vector<uint8_t>(data, data + size));
  (void)block.GetOrientation();
  block.StampDateTime();

  CTiffTagCopier exifTags;
  exifTags.ReadExifBlock(input);
  exifTags.MarkUpright();

  if (size == 0) return 0;
  std::FILE* source = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!source) return 0;
  CTiffTagCopier copier;
  copier.Read(source);
  std::fclose(source);
  if (!copier.HasFirstDirectoryTags()) return 0;
  std::FILE* target = std::tmpfile();
  if (!target) return 0;
  std::fwrite(kTarget, 1, sizeof kTarget, target);
  std::fflush(target);
  if (copier.Merge(target)) {
    CTiffTagCopier merged;
    merged.Read(target);
    if (merged.FirstDirectory().size() < 5) __builtin_trap();
  }
  std::fclose(target);
  return 0;
}
