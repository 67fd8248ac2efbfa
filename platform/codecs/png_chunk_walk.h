// The chunks of a PNG file as a list of where each lies, walked from their lengths without reading their data: a
// file whose chunks run past its end or never reach IEND is not a PNG anyone can decode, and its decoder would
// allocate what such a chunk declares before it finds out. And a chunk made for a file being written.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/codecs/byte_order.h"

inline constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct CPngChunkView {
  std::string type;
  uint64_t offset = 0;  // of its length field
  uint64_t size = 0;    // length, type, data and CRC
};

// The file's chunks up to IEND, read through `readAt(offset, bytes, count)`; none when the signature is missing, a
// chunk runs past the end or IEND never comes.
template <typename ReadAt>
std::optional<std::vector<CPngChunkView>> WalkPngChunks(uint64_t fileSize, ReadAt readAt) {
  uint8_t signature[8];
  if (fileSize < 8 || !readAt(0, signature, 8) || std::memcmp(signature, kPngSignature, 8) != 0) return std::nullopt;
  std::vector<CPngChunkView> chunks;
  uint64_t offset = 8;
  while (offset + 12 <= fileSize) {
    uint8_t head[8];
    if (!readAt(offset, head, 8)) return std::nullopt;
    const uint64_t length = ReadUInt32(head, false);
    if (length > fileSize - offset - 12) return std::nullopt;
    CPngChunkView chunk{std::string(reinterpret_cast<const char*>(head) + 4, 4), offset, length + 12};
    chunks.push_back(chunk);
    offset += chunk.size;
    if (chunk.type == "IEND") return chunks;
  }
  return std::nullopt;
}

inline std::optional<std::vector<CPngChunkView>> WalkPngChunks(std::span<const uint8_t> file) {
  return WalkPngChunks(file.size(), [file](uint64_t offset, uint8_t* bytes, size_t count) {
    if (offset > file.size() || count > file.size() - offset) return false;
    std::memcpy(bytes, file.data() + offset, count);
    return true;
  });
}

// The same through an open file, read at the chunks' positions.
inline std::optional<std::vector<CPngChunkView>> WalkPngChunks(std::FILE* file) {
  if (::fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
  const off_t size = ::ftello(file);
  if (size <= 0) return std::nullopt;
  return WalkPngChunks(static_cast<uint64_t>(size), [file](uint64_t offset, uint8_t* bytes, size_t count) {
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
  });
}

// The CRC-32 of PNG chunks (and zlib), over the bytes.
inline uint32_t PngCrc(std::span<const uint8_t> bytes, uint32_t crc = 0) {
  static const std::array<uint32_t, 256> kTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    return table;
  }();
  crc = ~crc;
  for (const uint8_t byte : bytes) crc = kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Appends a chunk of the type (four letters) holding `data` to `out`: its length, type, data and CRC.
inline void AppendPngChunk(std::string& out, const char* type, std::span<const uint8_t> data) {
  uint8_t length[4];
  WriteUInt32(length, static_cast<uint32_t>(data.size()), false);
  out.append(reinterpret_cast<const char*>(length), 4);
  const size_t typeAt = out.size();
  out.append(type, 4);
  out.append(reinterpret_cast<const char*>(data.data()), data.size());
  uint8_t crc[4];
  WriteUInt32(crc, PngCrc({reinterpret_cast<const uint8_t*>(out.data()) + typeAt, 4 + data.size()}), false);
  out.append(reinterpret_cast<const char*>(crc), 4);
}
