/*
 * Reads the parts of a WebP file's RIFF container that the program needs. It checks the 12-byte
 * header, then walks the chunk headers from offset 12 up to the end given by the RIFF size. A VP8L
 * chunk marks the picture lossless. An EXIF chunk is parsed into the block while that block still
 * has no entries.
 */
#include "standalone/files/webp_chunks.h"

#include <cstring>
#include <vector>

#include "platform/codecs/byte_order.h"

namespace {

// Some writers put the JPEG segment's identifier before the TIFF structure.
constexpr char kWebpExifIdentifier[] = "Exif\0";

}  // namespace

bool ReadWebpChunks(std::FILE* file, bool& lossless, CExifBlock& exif) {
  lossless = false;
  exif.Reset();
  uint8_t header[12];
  if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(header, 1, 12, file) != 12 ||
      std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WEBP", 4) != 0)
    return false;
  // The RIFF size counts the bytes after "RIFF" and the size field, so the end adds those 8 bytes;
  // a size of 1000 gives an end of 1008. The 64-bit sum cannot overflow.
  const uint64_t end = uint64_t{ReadUInt32(header + 4, true)} + 8;
  uint64_t offset = 12;
  while (offset + 8 <= end) {
    uint8_t chunk[8];
    if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(chunk, 1, 8, file) != 8) return false;
    const uint64_t size = ReadUInt32(chunk + 4, true);
    // Compared against the bytes left rather than summed, so a huge size cannot wrap; a chunk
    // running past the end fails the whole read.
    if (size > end - offset - 8) return false;
    if (std::memcmp(chunk, "VP8L", 4) == 0) lossless = true;
    if (std::memcmp(chunk, "EXIF", 4) == 0 && !exif.HasEntries()) {
      std::vector<uint8_t> payload(size);
      if (std::fread(payload.data(), 1, payload.size(), file) != payload.size()) return false;
      // The identifier is 6 bytes, because sizeof counts the literal's implicit terminator as
      // well.
      if (payload.size() >= sizeof kWebpExifIdentifier && std::memcmp(payload.data(), kWebpExifIdentifier, sizeof kWebpExifIdentifier) == 0)
        payload.erase(payload.begin(), payload.begin() + sizeof kWebpExifIdentifier);
      exif.Parse(std::move(payload));
    }
    // Chunks are padded to an even length: a 5-byte chunk moves the offset by 8 + 5 + 1 = 14.
    offset += 8 + size + (size & 1);
  }
  return true;
}
