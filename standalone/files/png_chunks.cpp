/*
 * Reads a PNG's chunk list through WalkPngChunks and keeps the raw bytes of the metadata chunks an
 * edit should carry over, in source order. It also parses the first eXIf payload into a CExifBlock
 * and inflates the first iCCP profile. Compose later rebuilds an encoder's PNG as signature, the
 * encoder's IHDR, the kept chunks, then the encoder's chunks minus its own carried metadata. Read
 * fills the state and Compose only reads it.
 */
#include "standalone/files/png_chunks.h"

#include <array>
#include <ctime>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/png_chunk_walk.h"
#include "platform/codecs/png_profile.h"

namespace {

// The colour types of IHDR that hold grey: grey, grey with alpha.
constexpr uint8_t kColourTypeGrey = 0, kColourTypeGreyAlpha = 4;

// Bit 0x20 of the first letter (lower case) marks an ancillary chunk: 't' of tEXt (0x74) sets it,
// 'I' of IDAT (0x49) does not.
bool IsAncillary(const std::string& type) { return (type[0] & 0x20) != 0; }

// Metadata an editor keeps: colour space, physical size and position, texts, Exif, time; and any chunk unknown
// here whose name says it may be copied into a file whose pixels changed.
bool IsCarried(const std::string& type) {
  static const char* const kKnown[] = {"iCCP", "sRGB", "gAMA", "cHRM", "pHYs", "sCAL", "oFFs", "pCAL",
                                       "tEXt", "zTXt", "iTXt", "tIME", "eXIf"};
  for (const char* known : kKnown)
    if (type == known) return true;
  // These are ancillary but describe the encoder's coding, so they are refused before the
  // safe-to-copy test below.
  static const char* const kCoding[] = {"tRNS", "sBIT", "bKGD", "hIST", "sPLT"};
  for (const char* coding : kCoding)
    if (type == coding) return false;
  // Unknown chunks pass only when ancillary and the fourth letter is lower case: prVt is carried,
  // prVT is not.
  return IsAncillary(type) && (type[3] & 0x20) != 0;
}

// The header's colour type, 18 bytes into the IHDR chunk, is one of grey.
bool IsGreyHeader(const uint8_t* header) {
  // Chunk bytes start with 4 length and 4 type bytes; the colour type is data byte 9 (after width,
  // height, bit depth), hence index 17.
  return header[17] == kColourTypeGrey || header[17] == kColourTypeGreyAlpha;
}

// The time of the last change, now, in UTC as PNG keeps it.
std::array<uint8_t, 7> TimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  const int year = utc.tm_year + 1900;
  // PNG's tIME holds the year as two bytes, high first, then month (tm_mon is 0-based, so +1),
  // day, hour, minute, second.
  return {static_cast<uint8_t>(year >> 8), static_cast<uint8_t>(year), static_cast<uint8_t>(utc.tm_mon + 1),
          static_cast<uint8_t>(utc.tm_mday), static_cast<uint8_t>(utc.tm_hour), static_cast<uint8_t>(utc.tm_min),
          static_cast<uint8_t>(utc.tm_sec)};
}

}  // namespace

void CPngChunks::Reset() {
  chunks_.clear();
  profile_.clear();
  greySource_ = false;
  moreFrames_ = false;
}

bool CPngChunks::Read(std::FILE* file, CExifBlock& exif, bool headersOnly) {
  // Clears state first so nothing from a file read earlier survives into this one.
  Reset();
  exif.Reset();
  auto readAt = [file](uint64_t offset, uint8_t* bytes, size_t count) {
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
  };
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(file);
  // IHDR must come first and be 25 bytes: 13 data plus 12 of length, type and CRC.
  if (!chunks || chunks->front().type != "IHDR" || chunks->front().size != 25) return false;
  uint8_t header[25];
  if (!readAt(chunks->front().offset, header, 25)) return false;
  greySource_ = IsGreyHeader(header);
  bool exifFound = false;
  for (const CPngChunkView& chunk : *chunks) {
    // Animation frames are noted even in headersOnly mode, for every chunk walked.
    moreFrames_ = moreFrames_ || chunk.type == "fdAT";
    const bool exifChunk = chunk.type == "eXIf" && !exifFound;
    // A later iCCP is tried only while profile_ is still empty, so one that failed to inflate lets
    // the next be used.
    const bool profileChunk = chunk.type == "iCCP" && profile_.empty();
    // headersOnly reads only the first eXIf and usable iCCP; non-carried chunks are never read at
    // all.
    if (!IsCarried(chunk.type) || (headersOnly && !exifChunk && !profileChunk)) continue;
    std::string bytes(chunk.size, '\0');
    if (!readAt(chunk.offset, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) return false;
    // Drops the 8 leading length and type bytes and the 4-byte CRC; a 25-byte IHDR would give 13
    // data bytes.
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()) + 8, bytes.size() - 12);
    if (exifChunk) {
      exifFound = true;
      exif.Parse(std::vector<uint8_t>(data.begin(), data.end()));
    }
    if (profileChunk) profile_ = InflatePngProfile(data);
    if (!headersOnly) chunks_.push_back({chunk.type, std::move(bytes)});
  }
  return true;
}

std::optional<std::string> CPngChunks::Compose(std::span<const uint8_t> encoded, const CExifBlock& exif) const {
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(encoded);
  if (!chunks || chunks->front().type != "IHDR" || chunks->front().size != 25) return std::nullopt;
  // Grey-ness of the written pixels, compared below with that of the source.
  const bool greyWritten = IsGreyHeader(encoded.data() + chunks->front().offset);
  std::string out(reinterpret_cast<const char*>(kPngSignature), 8);
  const CPngChunkView& header = chunks->front();
  out.append(reinterpret_cast<const char*>(encoded.data()) + header.offset, header.size);
  bool exifWritten = false;
  for (const Chunk& chunk : chunks_) {
    // A profile moves only when both files are grey or both are not: grey (0) to grey-alpha (4)
    // keeps it, grey to RGB (2) drops it.
    if (chunk.type == "iCCP" && greyWritten != greySource_) continue;
    // A source tIME is replaced by the current time; a source without one gets none.
    if (chunk.type == "tIME") {
      const std::array<uint8_t, 7> now = TimeNow();
      AppendPngChunk(out, "tIME", now);
    } else if (chunk.type == "eXIf" && !exifWritten && exif.HasEntries()) {
      AppendPngChunk(out, "eXIf", exif.Payload());
    } else {
      out += chunk.bytes;
    }
    exifWritten = exifWritten || chunk.type == "eXIf";
  }
  for (size_t i = 1; i < chunks->size(); ++i) {
    const CPngChunkView& chunk = (*chunks)[i];
    // Encoder metadata of carried types is dropped even when the source had no such chunk, while
    // its coding chunks, IDAT and IEND pass in order.
    if (IsAncillary(chunk.type) && IsCarried(chunk.type)) continue;
    out.append(reinterpret_cast<const char*>(encoded.data()) + chunk.offset, chunk.size);
  }
  return out;
}
