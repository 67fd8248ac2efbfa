// Hand-made TIFF structures for the tests: Exif payloads and small TIFF files in either byte order, with the
// entries a camera or an image editor writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/codecs/byte_order.h"

namespace vl::testing {

// One directory entry as Build lays it out; type is the TIFF field type code (3 short, 4 long, 5
// rational, 2 ASCII, 7 undefined), and count is in units of that type, not bytes.
struct FixtureTag {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<uint8_t> data;  // already in the fixture's byte order
};

class TiffFixture {
 public:
  explicit TiffFixture(bool littleEndian) : little_(littleEndian) {}

  // The value is at most 4 bytes, so Build stores it inside the entry itself.
  FixtureTag Short(uint16_t tag, uint16_t value) const {
    std::vector<uint8_t> data(2);
    WriteUInt16(data.data(), value, little_);
    return {tag, 3, 1, data};
  }
  FixtureTag Long(uint16_t tag, uint32_t value) const {
    std::vector<uint8_t> data(4);
    WriteUInt32(data.data(), value, little_);
    return {tag, 4, 1, data};
  }
  FixtureTag Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) const {
    std::vector<uint8_t> data(8);
    WriteUInt32(data.data(), numerator, little_);
    WriteUInt32(data.data() + 4, denominator, little_);
    return {tag, 5, 1, data};
  }
  static FixtureTag Ascii(uint16_t tag, const std::string& text) {
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    // The count includes the terminating zero, as TIFF counts ASCII values.
    return {tag, 2, static_cast<uint32_t>(data.size()), data};
  }
  static FixtureTag Undefined(uint16_t tag, std::vector<uint8_t> bytes) {
    const uint32_t count = static_cast<uint32_t>(bytes.size());
    return {tag, 7, count, std::move(bytes)};
  }

  // Header, then `pixels` (strip offset 8 when not empty), the first directory, the Exif directory (pointed to by
  // tag 34665 when not empty), then the data blocks.
  std::vector<uint8_t> Build(std::vector<FixtureTag> first, std::vector<FixtureTag> exif = {},
                             const std::vector<uint8_t>& pixels = {}, uint32_t nextDirectory = 0) const {
    // The header is the byte-order mark ("II" or "MM"), 42, and the first directory's offset,
    // which is filled in at byte 4 once the pixels are placed.
    std::vector<uint8_t> out(8);
    out[0] = out[1] = little_ ? 'I' : 'M';
    WriteUInt16(out.data() + 2, 42, little_);
    out.insert(out.end(), pixels.begin(), pixels.end());
    // Directories must start on a word boundary, so odd-sized pixels get one zero byte.
    if (out.size() & 1) out.push_back(0);
    const uint32_t firstOffset = static_cast<uint32_t>(out.size());
    // A directory is a 2-byte count, 12 bytes per entry and a 4-byte next offset; the +1 counts
    // the Exif pointer pushed next. Example: 3 pixel bytes pad to 12, and 2 tags plus the pointer
    // give 12 + 6 + 36 = 54.
    const uint32_t exifOffset = firstOffset + 6 + 12 * static_cast<uint32_t>(first.size() + (exif.empty() ? 0 : 1));
    if (!exif.empty()) first.push_back(Long(34665, exifOffset));
    WriteUInt32(out.data() + 4, firstOffset, little_);
    auto byTag = [](const FixtureTag& a, const FixtureTag& b) { return a.tag < b.tag; };
    // Entries go out in ascending tag order, as TIFF readers expect.
    std::sort(first.begin(), first.end(), byTag);
    std::sort(exif.begin(), exif.end(), byTag);
    // Values too big for an entry follow both directories, in the order the entries are written.
    uint32_t blocks = exifOffset + (exif.empty() ? 0 : 6 + 12 * static_cast<uint32_t>(exif.size()));
    std::vector<uint8_t> blockBytes;
    auto directory = [&](const std::vector<FixtureTag>& tags, uint32_t next) {
      std::vector<uint8_t> bytes(6 + 12 * tags.size());
      WriteUInt16(bytes.data(), static_cast<uint16_t>(tags.size()), little_);
      for (size_t i = 0; i < tags.size(); ++i) {
        uint8_t* entry = bytes.data() + 2 + 12 * i;
        WriteUInt16(entry, tags[i].tag, little_);
        WriteUInt16(entry + 2, tags[i].type, little_);
        WriteUInt32(entry + 4, tags[i].count, little_);
        // Short values sit left-justified in the entry's last 4 bytes; the rest stays zero from
        // the vector's initialisation.
        if (tags[i].data.size() <= 4) {
          std::copy(tags[i].data.begin(), tags[i].data.end(), entry + 8);
        } else {
          WriteUInt32(entry + 8, blocks + static_cast<uint32_t>(blockBytes.size()), little_);
          blockBytes.insert(blockBytes.end(), tags[i].data.begin(), tags[i].data.end());
          // Each out-of-line value starts on an even offset.
          if (blockBytes.size() & 1) blockBytes.push_back(0);
        }
      }
      WriteUInt32(bytes.data() + 2 + 12 * tags.size(), next, little_);
      out.insert(out.end(), bytes.begin(), bytes.end());
    };
    // The first directory must be written before the Exif one, so that exifOffset and the block
    // offsets match where the bytes land.
    directory(first, nextDirectory);
    if (!exif.empty()) directory(exif, 0);
    out.insert(out.end(), blockBytes.begin(), blockBytes.end());
    return out;
  }

 private:
  bool little_;
};

// A JPEG's bytes with an APP1 Exif segment holding the payload right behind the start-of-image marker.
inline std::string WithExifSegment(const std::string& jpeg, const std::vector<uint8_t>& payload) {
  // The APP1 length counts its own 2 bytes and the 6 bytes of "Exif" plus two zeroes: a 100-byte
  // payload gives 108.
  const size_t length = payload.size() + 8;
  std::string segment = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                         'E', 'x', 'i', 'f', 0, 0};
  segment.append(payload.begin(), payload.end());
  // The segment goes right after the 2-byte start-of-image marker.
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

}  // namespace vl::testing
