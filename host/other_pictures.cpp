/*
 * Tells whether an image file holds more pictures than its first one: a PNG with fdAT chunks
 * (animated PNG frame data), or a TIFF whose first directory links to another that can be read.
 * The first four bytes of a regular file choose the format. A PNG's chunks are walked from the
 * same stream, while a TIFF is reopened by path through libtiff.
 */
#include "host/other_pictures.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/codecs/png_chunk_walk.h"
#include "platform/os/regular_file.h"

namespace vl::host {

namespace {

// With this deleter the stream is closed on every return path.
struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The first directory of a TIFF names a further one that can be read.
bool HoldsFurtherDirectory(const std::filesystem::path& file) {
  TIFF* tiff = TIFFOpen(file.c_str(), "r");
  if (tiff == nullptr) return false;
  // TIFFReadDirectory returns 1 only when it moved to a next directory and read it. A file libtiff
  // cannot open counts as holding no further picture.
  const bool further = TIFFReadDirectory(tiff) == 1;
  TIFFClose(tiff);
  return further;
}

}  // namespace

bool HoldsOtherPictures(const std::filesystem::path& file) {
  const std::unique_ptr<std::FILE, CloseFile> stream(vl::os::OpenRegularFile(file, false));
  unsigned char head[4];
  // A file that is not regular or that is shorter than four bytes holds no other pictures.
  if (!stream || std::fread(head, 1, sizeof head, stream.get()) != sizeof head) return false;
  if (std::memcmp(head, kPngSignature, sizeof head) == 0) {
    const auto chunks = WalkPngChunks(stream.get());
    return chunks &&
           std::any_of(chunks->begin(), chunks->end(), [](const CPngChunkView& chunk) { return chunk.type == "fdAT"; });
  }
  // Classic and big TIFF, in either byte order.
  for (const char* tiff : {"II*\0", "MM\0*", "II+\0", "MM\0+"}) {
    if (std::memcmp(head, tiff, sizeof head) == 0) return HoldsFurtherDirectory(file);
  }
  return false;
}

}  // namespace vl::host
