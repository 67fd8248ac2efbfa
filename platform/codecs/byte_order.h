// Reading and writing the 16- and 32-bit fields of TIFF structures (TIFF files and the Exif block inside JPEG
// files) in either byte order.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint16_t ReadUInt16(const uint8_t* bytes, bool littleEndian) {
  return littleEndian ? static_cast<uint16_t>(bytes[0] | (bytes[1] << 8))
                      : static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

inline uint32_t ReadUInt32(const uint8_t* bytes, bool littleEndian) {
  return littleEndian ? (uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
                         (uint32_t{bytes[3]} << 24))
                      : ((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
                         uint32_t{bytes[3]});
}

inline void WriteUInt16(uint8_t* bytes, uint16_t value, bool littleEndian) {
  bytes[littleEndian ? 0 : 1] = static_cast<uint8_t>(value);
  bytes[littleEndian ? 1 : 0] = static_cast<uint8_t>(value >> 8);
}

inline void WriteUInt32(uint8_t* bytes, uint32_t value, bool littleEndian) {
  for (int i = 0; i < 4; ++i) bytes[littleEndian ? i : 3 - i] = static_cast<uint8_t>(value >> (8 * i));
}

// A TIFF header's byte order: "II" with 42 stored little-endian; anything else is read as big-endian.
inline bool IsLittleEndianTiffHeader(const uint8_t* header) { return header[2] == 0x2A && header[3] == 0; }
