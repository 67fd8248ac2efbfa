/*
 * Walks a JPEG's marker chain into a Layout: its header segments, where its first scan starts and
 * where its end-of-image marker ends. Read uses that layout to keep the source's metadata
 * segments, its frame's component count and chroma steps, its Exif payload and its trailing bytes.
 * ComposeParts then splices what Read kept into an encoder's output, so it needs a prior Read on
 * the same object. Colour-profile and Adobe segments are taken from the encoder, not the source. A
 * kept MPF index has its picture offsets moved so that pictures in the trailing data are still
 * found behind the new main picture.
 */
#include "standalone/files/jpeg_segments.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/byte_order.h"

namespace {

constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kEndOfImage = 0xD9;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kApp2 = 0xE2;
constexpr uint8_t kApp14 = 0xEE;
constexpr uint8_t kApp15 = 0xEF;
constexpr uint8_t kComment = 0xFE;
constexpr uint16_t kTagPictureEntries = 0xB002;
constexpr char kExifIdentifier[] = "Exif\0";  // with the terminator: "Exif" and two zero bytes
constexpr char kProfileIdentifier[] = "ICC_PROFILE";
// With its terminator this is four bytes, "MPF" and a zero, and ComposeParts compares all four.
constexpr char kPictureIndexIdentifier[] = "MPF";

// Its size covers the marker and the length field, so offset plus size is where the next marker's
// 0xFF starts; a length field of 16 gives a size of 18.
struct MarkerSegment {
  uint8_t marker = 0;
  size_t offset = 0;  // of its 0xFF
  size_t size = 0;    // from the 0xFF to its end
};

struct Layout {
  // The segments between the start of image and the first scan.
  std::vector<MarkerSegment> header;
  size_t firstScan = 0;
  // Behind the end-of-image marker; 0 when the file ends first.
  size_t end = 0;
};

// The segment's payload (behind marker and length) begins with the text, its terminator included.
template <size_t N>
bool PayloadStartsWith(std::span<const uint8_t> file, const MarkerSegment& segment, const char (&text)[N]) {
  // The four bytes skipped are 0xFF, the marker and the two length bytes; the size check keeps
  // memcmp inside the segment.
  return segment.size >= 4 + N && std::memcmp(file.data() + segment.offset + 4, text, N) == 0;
}

bool IsFrameHeader(uint8_t marker) {
  // The C0 to CF start-of-frame range without C4 (Huffman tables), C8 (reserved) and CC
  // (arithmetic conditioning).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Segments that say how the pixels were coded belong to the encoder that coded them: the colour profile (the
// writer attaches the image's own) and Adobe's colour-transform flag.
bool IsCodingSegment(std::span<const uint8_t> file, const MarkerSegment& segment) {
  // The APP14 check needs 9 bytes: four of header and the five letters, with no terminator
  // compared.
  return (segment.marker == kApp2 && PayloadStartsWith(file, segment, kProfileIdentifier)) ||
         (segment.marker == kApp14 && segment.size >= 9 && std::memcmp(file.data() + segment.offset + 4, "Adobe", 5) == 0);
}

bool IsMetadataSegment(uint8_t marker) { return marker == kComment || (marker >= kApp0 && marker <= kApp15); }

// The next marker behind entropy-coded data: stuffed zero bytes, fill bytes and restart markers are part of it.
size_t SkipEntropyData(std::span<const uint8_t> file, size_t offset) {
  while (offset < file.size()) {
    // Inside entropy data, 0xFF 0x00 is a stuffed byte and 0xFF 0xD0 to 0xD7 are restarts, so both
    // are passed two bytes at a time.
    const void* found = std::memchr(file.data() + offset, 0xFF, file.size() - offset);
    if (!found) return file.size();
    offset = static_cast<size_t>(static_cast<const uint8_t*>(found) - file.data());
    // A 0xFF as the very last byte cannot start a marker.
    if (offset + 1 >= file.size()) return file.size();
    const uint8_t next = file[offset + 1];
    if (next == 0 || (next >= 0xD0 && next <= 0xD7)) {
      offset += 2;
    } else if (next == 0xFF) {
      // A fill byte: step one so that the following 0xFF is read as the marker's prefix.
      offset += 1;
    } else {
      // Any other byte after 0xFF is a marker, and its 0xFF's offset is returned.
      return offset;
    }
  }
  return file.size();
}

std::optional<Layout> ParseLayout(std::span<const uint8_t> file) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != kStartOfImage) return std::nullopt;
  Layout layout;
  bool scanned = false;
  size_t offset = 2;
  // The walk stops at the first byte that is not 0xFF, so stray bytes after a segment break the
  // chain.
  while (offset < file.size() && file[offset] == 0xFF) {
    while (offset < file.size() && file[offset] == 0xFF) ++offset;
    if (offset >= file.size()) break;
    // The marker code follows the last of the repeated 0xFF bytes, which counts as the marker's
    // start.
    const size_t markerAt = offset - 1;
    const uint8_t marker = file[offset++];
    // end points just behind the end-of-image marker, where trailing data begins.
    if (marker == kEndOfImage) {
      layout.end = offset;
      return layout;
    }
    // Restart markers and TEM stand alone.
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    if (offset + 2 > file.size()) break;
    const size_t length = ReadUInt16(file.data() + offset, false);
    // The big-endian length counts itself but not the marker, so below 2 or past the file ends the
    // walk.
    if (length < 2 || length > file.size() - offset) break;
    const size_t next = offset + length;
    // Every scan's entropy data is skipped, but only the first scan's offset is kept; segments
    // after it are not added to header.
    if (marker == kStartOfScan) {
      if (!scanned) layout.firstScan = markerAt;
      scanned = true;
      offset = SkipEntropyData(file, next);
      continue;
    }
    // next - markerAt is the length plus the two marker bytes.
    if (!scanned) layout.header.push_back({marker, markerAt, next - markerAt});
    offset = next;
  }
  // The chain broke or the file ended: without a scan there is no picture at all.
  if (!scanned) return std::nullopt;
  // Here a scan was found but the file ended without an end-of-image marker, so end stays 0.
  return layout;
}

// The Multi-Picture index (APP2 "MPF") gives the first picture's size and each further picture's offset from the
// index's own header. The further pictures lie in the trailing data, which moves with the main picture's new
// size; entries that point elsewhere are left as they are.
void RelocatePictureIndex(std::string& out, size_t segmentAt, size_t sourceSegmentAt, size_t sourceEnd,
                          size_t end) {
  uint8_t* const segment = reinterpret_cast<uint8_t*>(out.data()) + segmentAt;
  const size_t segmentSize = 2 + size_t{ReadUInt16(segment + 2, false)};
  // The segment needs 16 bytes: 8 for marker, length and "MPF" with its zero, then at least a TIFF
  // header's 8.
  if (segmentSize < 16) return;
  uint8_t* const header = segment + 8;
  const size_t headerSize = segmentSize - 8;
  const bool little = IsLittleEndianTiffHeader(header);
  const uint64_t directory = ReadUInt32(header + 4, little);
  // The directory's two-byte count, and below its 12-byte entries, must lie inside the segment's
  // header.
  if (directory + 2 > headerSize) return;
  const uint64_t count = ReadUInt16(header + directory, little);
  if (directory + 2 + 12 * count > headerSize) return;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = header + directory + 2 + 12 * i;
    if (ReadUInt16(entry, little) != kTagPictureEntries) continue;
    const uint64_t bytes = ReadUInt32(entry + 4, little);
    const uint64_t at = ReadUInt32(entry + 8, little);
    // The entry's records must lie inside the header, or nothing more is changed.
    if (at > headerSize || bytes > headerSize - at) return;
    // Each 16-byte record holds the picture's size at +4 and its offset at +8.
    for (uint64_t picture = 0; picture + 16 <= bytes; picture += 16) {
      uint8_t* fields = header + at + picture;
      const uint32_t offset = ReadUInt32(fields + 8, little);
      // Offset 0 marks the main picture, whose size becomes end, the length of head and picture
      // together.
      if (offset == 0) {
        if (end <= 0xFFFFFFFFu) WriteUInt32(fields + 4, static_cast<uint32_t>(end), little);
        continue;
      }
      const uint64_t sourceAt = sourceSegmentAt + 8 + uint64_t{offset};
      if (sourceAt < sourceEnd) continue;
      // The picture's distance into the trailing data, plus where the trailing data now starts,
      // minus the header's new position. In the test the header sits at 10 and the second picture
      // at sourceEnd, so moved is end - 10.
      const uint64_t moved = sourceAt - sourceEnd + end - (segmentAt + 8);
      if (moved <= 0xFFFFFFFFu) WriteUInt32(fields + 8, static_cast<uint32_t>(moved), little);
    }
  }
}

}  // namespace

void CJpegSegments::Reset() {
  segments_.clear();
  trailing_.clear();
  sourceEnd_ = 0;
  complete_ = false;
  componentCount_ = 0;
  // Steps default to 1, as a file without a frame header reports.
  chromaStepX_ = 1;
  chromaStepY_ = 1;
}

bool CJpegSegments::Read(std::span<const uint8_t> file, CExifBlock& exif, bool headersOnly) {
  // Everything is cleared first, so a failed Read leaves 0 components and no kept segments.
  Reset();
  exif.Reset();
  const std::optional<Layout> layout = ParseLayout(file);
  if (!layout) return false;
  bool exifFound = false;
  for (const MarkerSegment& segment : layout->header) {
    const uint8_t* bytes = file.data() + segment.offset;
    if (IsFrameHeader(segment.marker) && segment.size >= 10) {
      // Byte 9 of a frame header is its component count, behind precision, height and width; each
      // component then takes three bytes from 10, with its sampling factors in the second.
      const int components = bytes[9];
      // A frame too short for its components is ignored entirely.
      if (segment.size < 10 + 3 * static_cast<size_t>(components)) continue;
      componentCount_ = components;
      // The luminance's sampling factors over those of the finer chroma plane.
      const int lumaX = bytes[11] >> 4, lumaY = bytes[11] & 15;
      for (int component = 1; component < std::min(components, 3); ++component) {
        const int x = bytes[11 + 3 * component] >> 4, y = bytes[11 + 3 * component] & 15;
        // The step is luminance's factor over the chroma factor only when it divides evenly. For
        // 4:2:0, 0x22 over 0x11 gives 2 and 2. A fourth component is not looked at.
        const int stepX = (x > 0 && lumaX % x == 0) ? lumaX / x : 1, stepY = (y > 0 && lumaY % y == 0) ? lumaY / y : 1;
        chromaStepX_ = component == 1 ? stepX : std::min(chromaStepX_, stepX);
        chromaStepY_ = component == 1 ? stepY : std::min(chromaStepY_, stepY);
      }
      continue;
    }
    if (!IsMetadataSegment(segment.marker) || IsCodingSegment(file, segment)) continue;
    Segment kept;
    kept.marker = segment.marker;
    kept.sourceOffset = segment.offset;
    // The Exif payload starts at byte 10, behind four header bytes and the six-byte identifier;
    // only the first such APP1 is parsed.
    if (segment.marker == kApp1 && !exifFound && PayloadStartsWith(file, segment, kExifIdentifier) &&
        segment.size >= 10) {
      exifFound = true;
      kept.exif = true;
      exif.Parse(std::vector<uint8_t>(bytes + 10, bytes + segment.size));
    }
    // With headersOnly the frame and Exif are still read, but no bytes are kept.
    if (headersOnly) continue;
    kept.bytes.assign(reinterpret_cast<const char*>(bytes), segment.size);
    segments_.push_back(std::move(kept));
  }
  complete_ = layout->end != 0;
  sourceEnd_ = layout->end;
  if (complete_ && !headersOnly) trailing_.assign(reinterpret_cast<const char*>(file.data()) + layout->end,
                                                  file.size() - layout->end);
  return true;
}

std::optional<CJpegSegments::Parts> CJpegSegments::ComposeParts(std::span<const uint8_t> encoded,
                                                                 const CExifBlock& exif) const {
  const std::optional<Layout> layout = ParseLayout(encoded);
  // The encoded file must reach its end-of-image marker, since its picture part runs up to it.
  if (!layout || layout->end == 0) return std::nullopt;
  if (exif.Payload().size() > CExifBlock::kMaxPayloadSize) return std::nullopt;
  Parts parts;
  std::string& out = parts.head;
  out.append(reinterpret_cast<const char*>(encoded.data()), 2);
  size_t pictureIndexAt = std::string::npos, pictureIndexSourceAt = 0;
  for (const Segment& segment : segments_) {
    if (segment.exif && exif.HasEntries()) {
      // The length counts its own two bytes and the six-byte identifier; a 100-byte payload gives
      // 108, written 0x00 0x6C.
      const size_t length = exif.Payload().size() + 8;
      const char header[10] = {'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF),
                               'E', 'x', 'i', 'f', 0, 0};
      out.append(header, 10);
      out.append(reinterpret_cast<const char*>(exif.Payload().data()), exif.Payload().size());
      continue;
    }
    // The first kept MPF segment is remembered by its place in the output and in the source.
    if (segment.marker == kApp2 && pictureIndexAt == std::string::npos &&
        segment.bytes.compare(4, sizeof kPictureIndexIdentifier, kPictureIndexIdentifier,
                              sizeof kPictureIndexIdentifier) == 0) {
      pictureIndexAt = out.size();
      pictureIndexSourceAt = segment.sourceOffset;
    }
    out += segment.bytes;
  }
  for (const MarkerSegment& segment : layout->header) {
    // The encoder's tables, frame and coding segments follow all the kept ones, in the encoder's
    // order.
    if (IsMetadataSegment(segment.marker) && !IsCodingSegment(encoded, segment)) continue;
    out.append(reinterpret_cast<const char*>(encoded.data()) + segment.offset, segment.size);
  }
  // A view into encoded, which must outlive the returned parts.
  parts.picture = encoded.subspan(layout->firstScan, layout->end - layout->firstScan);
  if (pictureIndexAt != std::string::npos)
    RelocatePictureIndex(out, pictureIndexAt, pictureIndexSourceAt, sourceEnd_, out.size() + parts.picture.size());
  // A view of trailing_, valid until this object is read again or reset.
  parts.tail = trailing_;
  return parts;
}
