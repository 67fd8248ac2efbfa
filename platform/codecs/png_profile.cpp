#include "platform/codecs/png_profile.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/codecs/png_chunk_walk.h"

namespace {

// No display or camera profile comes near this; a chunk that inflates beyond it is not taken.
constexpr size_t kMaxProfileSize = size_t{16} << 20;

}  // namespace

std::vector<uint8_t> InflatePngProfile(std::span<const uint8_t> data) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data.data(), 0, std::min<size_t>(data.size(), 80)));
  if (!end || end == data.data() || static_cast<size_t>(end - data.data()) + 2 > data.size() || end[1] != 0) return {};
  const std::span<const uint8_t> stream = data.subspan(static_cast<size_t>(end - data.data()) + 2);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return {};
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  std::vector<uint8_t> profile;
  int status = Z_OK;
  while (status == Z_OK && profile.size() < kMaxProfileSize) {
    uint8_t block[65536];
    z.next_out = block;
    z.avail_out = sizeof block;
    status = inflate(&z, Z_NO_FLUSH);
    profile.insert(profile.end(), block, block + (sizeof block - z.avail_out));
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) return {};
  return profile;
}

std::vector<uint8_t> ReadPngProfile(std::FILE* file) {
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(file);
  if (!chunks) return {};
  const auto chunk =
      std::find_if(chunks->begin(), chunks->end(), [](const CPngChunkView& view) { return view.type == "iCCP"; });
  if (chunk == chunks->end()) return {};
  // The chunk fits in the file (the walk saw to it), but only what a profile can be is read.
  const uint64_t dataSize = chunk->size - 12;
  if (dataSize > kMaxProfileSize) return {};
  std::vector<uint8_t> data(dataSize);
  if (::fseeko(file, static_cast<off_t>(chunk->offset + 8), SEEK_SET) != 0 ||
      std::fread(data.data(), 1, data.size(), file) != data.size())
    return {};
  return InflatePngProfile(data);
}

bool ReadPngGrey(std::FILE* file) {
  // The signature, then the header chunk's length, type, size and bit depth; its colour type follows: 0 grey, 4 grey
  // with alpha.
  uint8_t start[26];
  if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(start, 1, sizeof start, file) != sizeof start) return false;
  return std::memcmp(start, kPngSignature, 8) == 0 && std::memcmp(start + 12, "IHDR", 4) == 0 &&
         (start[25] == 0 || start[25] == 4);
}
