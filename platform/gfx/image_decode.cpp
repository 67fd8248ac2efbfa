// PNG through cairo's reader fed from memory; bitmaps parsed here, with every size checked against the data.
#include "platform/gfx/image_decode.h"

#include <cairo.h>

#include <cstring>
#include <utility>

namespace vl::gfx {

namespace {

// Cursor over the PNG bytes for cairo's stream callback; position only grows and never passes
// bytes.size(), which keeps the subtraction in ReadPngBytes from wrapping.
struct PngReader {
  std::span<const std::uint8_t> bytes;
  size_t position = 0;
};

// Called by cairo with the PngReader as closure; a request for more bytes than remain copies
// nothing and fails the whole read instead of returning a short block.
cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->position < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->position, length);
  reader->position += length;
  return CAIRO_STATUS_SUCCESS;
}

// Reads a big-endian word as PNG stores it; the first byte is widened before the shift by 24 so
// its top bit cannot land in a signed int. Callers make sure offset + 4 is in range.
std::uint32_t ReadBigEndian32(std::span<const std::uint8_t> bytes, size_t offset) {
  return std::uint32_t(bytes[offset]) << 24 | bytes[offset + 1] << 16 | bytes[offset + 2] << 8 | bytes[offset + 3];
}

// Little-endian counterpart for bitmap fields: bytes 0A 00 00 00 read as 10.
std::uint32_t Read32(std::span<const std::uint8_t> bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

std::uint16_t Read16(std::span<const std::uint8_t> bytes, size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionBitFields = 3;
// Largest width or height either decoder accepts, well below the 32767 that Surface allows.
constexpr int kMaxDecodedSide = 16384;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Length, type and CRC around each chunk's data.
constexpr size_t kChunkOverhead = 12;
// PNG chunk lengths are at most 2^31 - 1; anything larger is refused before it is added to an
// offset.
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;

// Compares the four type bytes that follow the 4-byte length at chunk; the terminating NUL of type
// is not compared.
bool ChunkTypeIs(std::span<const std::uint8_t> bytes, size_t chunk, const char (&type)[5]) {
  return std::memcmp(bytes.data() + chunk + 4, type, 4) == 0;
}

}  // namespace

// Walks chunk by chunk from just past the signature: each step reads the length, requires length,
// type, data and CRC to fit in what is left, and jumps to the next chunk. The first chunk must be
// a 13-byte IHDR with sides in range, and the first IEND after it ends the walk with success, so
// bytes after it are ignored. Running out of room for another chunk without meeting IEND fails.
bool CheckPngChunks(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
    return false;
  }
  size_t chunk = sizeof kPngSignature;
  bool first = true;
  // chunk never exceeds bytes.size() here, because each jump is taken only after the check below,
  // so this subtraction cannot wrap.
  while (bytes.size() - chunk >= kChunkOverhead) {
    const std::uint32_t length = ReadBigEndian32(bytes, chunk);
    // Written as a subtraction so a length near 2^31 cannot overflow chunk + 12 + length; 40 bytes
    // left at a chunk with length 30 fails, since 40 - 12 = 28 < 30.
    if (length > kMaxChunkLength || bytes.size() - chunk - kChunkOverhead < length) return false;
    if (first) {
      if (!ChunkTypeIs(bytes, chunk, "IHDR") || length != 13) return false;
      // Width and height are the first two words of the IHDR data, after the 4 length and 4 type
      // bytes.
      const std::uint32_t width = ReadBigEndian32(bytes, chunk + 8);
      const std::uint32_t height = ReadBigEndian32(bytes, chunk + 12);
      if (width == 0 || height == 0 || width > kMaxDecodedSide || height > kMaxDecodedSide) return false;
      first = false;
    } else if (ChunkTypeIs(bytes, chunk, "IEND")) {
      return true;
    }
    chunk += kChunkOverhead + length;
  }
  return false;
}

Surface DecodePng(std::span<const std::uint8_t> bytes) {
  // The decoder believes the lengths and the size it reads and allocates for them before it finds out that the
  // data is not there: a few bytes could ask for gigabytes.
  if (!CheckPngChunks(bytes)) return Surface();
  PngReader reader{bytes};
  // Adopt releases any error or non-image surface cairo returns, so a failed decode comes back
  // invalid.
  return Surface::Adopt(cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader));
}

// Parses the optional 14-byte file header and a 12-byte or 40-plus-byte info header, checks size,
// depth, compression and palette against the data, then converts each row into a new surface. Each
// failure returns the default DecodedBitmap, whose surface is invalid and whose bitsPerPixel is 0.
DecodedBitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
  DecodedBitmap result;
  size_t headerStart = 0;
  size_t pixelOffset = 0;
  // "BM" plus room for the whole file header; its word at byte 10 is the pixel data offset.
  // Without it the info header starts at byte 0.
  bool hasFileHeader = bytes.size() >= 14 && bytes[0] == 'B' && bytes[1] == 'M';
  if (hasFileHeader) {
    headerStart = 14;
    pixelOffset = Read32(bytes, 10);
  }
  // 16 bytes cover the header size word and every field of the 12-byte header.
  if (bytes.size() < headerStart + 16) return result;
  std::uint32_t headerSize = Read32(bytes, headerStart);
  std::int64_t width = 0, height = 0;
  int bitsPerPixel = 0;
  std::uint32_t compression = kCompressionRgb;
  std::uint32_t colorsUsed = 0;
  size_t paletteEntryBytes = 4;
  // The 12-byte header has 16-bit sides, the height signed so a negative value still means
  // top-down, and 3-byte palette entries; it has no compression or colour count.
  if (headerSize == 12) {
    width = Read16(bytes, headerStart + 4);
    height = static_cast<std::int16_t>(Read16(bytes, headerStart + 6));
    bitsPerPixel = Read16(bytes, headerStart + 10);
    paletteEntryBytes = 3;
  } else if (headerSize >= 40 && bytes.size() >= headerStart + 40) {
    // 32-bit signed sides; compression sits at byte 16 and colours used at byte 32 of the header.
    width = static_cast<std::int32_t>(Read32(bytes, headerStart + 4));
    height = static_cast<std::int32_t>(Read32(bytes, headerStart + 8));
    bitsPerPixel = Read16(bytes, headerStart + 14);
    compression = Read32(bytes, headerStart + 16);
    colorsUsed = Read32(bytes, headerStart + 32);
  } else {
    return result;
  }
  bool topDown = height < 0;
  if (topDown) height = -height;
  // After the flip, both sides must lie in 1 to kMaxDecodedSide.
  if (width <= 0 || height <= 0 || width > kMaxDecodedSide || height > kMaxDecodedSide) return result;
  bool paletted = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8;
  if (!paletted && bitsPerPixel != 24 && bitsPerPixel != 32) return result;
  size_t afterHeader = headerStart + headerSize;
  if (compression == kCompressionBitFields && bitsPerPixel == 32) {
    // Masks follow a 40-byte header, or sit inside a longer one; only the standard layout is accepted.
    size_t masks = headerStart + 40;
    if (bytes.size() < masks + 12) return result;
    if (Read32(bytes, masks) != 0x00FF0000 || Read32(bytes, masks + 4) != 0x0000FF00 ||
        Read32(bytes, masks + 8) != 0x000000FF) {
      return result;
    }
    // With a 40-byte header the three masks come after it and are skipped; a longer header already
    // holds them at its byte 40, so afterHeader is past them.
    if (headerSize == 40) afterHeader += 12;
  } else if (compression != kCompressionRgb) {
    return result;
  }
  std::uint32_t palette[256] = {};
  if (paletted) {
    // Zero colours used means the full table: 2 entries for 1 bit, 16 for 4, 256 for 8.
    size_t entries = colorsUsed ? colorsUsed : (size_t{1} << bitsPerPixel);
    if (entries > 256) return result;
    if (bytes.size() < afterHeader + entries * paletteEntryBytes) return result;
    for (size_t i = 0; i < entries; ++i) {
      const std::uint8_t* entry = bytes.data() + afterHeader + i * paletteEntryBytes;
      // Entries are stored blue, green, red (with a pad byte in 4-byte entries); alpha is forced
      // opaque. Indices beyond entries read the zeroed rest of palette.
      palette[i] = 0xFF000000u | entry[2] << 16 | entry[1] << 8 | entry[0];
    }
    afterHeader += entries * paletteEntryBytes;
  }
  // Without a file header the pixels follow the header, masks and palette directly.
  if (!hasFileHeader) pixelOffset = afterHeader;
  // Rows are padded to 4 bytes: width 2 at 24 bits gives (48 + 31) / 32 * 4 = 8 bytes, width 3 at
  // 1 bit gives 4.
  size_t rowBytes = ((static_cast<size_t>(width) * bitsPerPixel + 31) / 32) * 4;
  // Dividing instead of multiplying rowBytes by height keeps the check from overflowing; rowBytes
  // is never zero here, since width and depth are positive.
  if (pixelOffset > bytes.size() || (bytes.size() - pixelOffset) / rowBytes < static_cast<size_t>(height)) {
    return result;
  }
  Surface surface(static_cast<int>(width), static_cast<int>(height),
                  bitsPerPixel == 32 ? PixelFormat::kArgb32 : PixelFormat::kRgb24);
  if (!surface.IsValid()) return result;
  std::uint8_t* data = surface.Data();
  for (std::int64_t y = 0; y < height; ++y) {
    // A bottom-up file stores the bottom row first, so output row y reads file row height - 1 - y.
    const std::uint8_t* row = bytes.data() + pixelOffset + rowBytes * static_cast<size_t>(topDown ? y : height - 1 - y);
    auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<size_t>(y) * surface.Stride());
    for (std::int64_t x = 0; x < width; ++x) {
      switch (bitsPerPixel) {
        // The most significant bit is the leftmost pixel: a byte of 0x80 gives index 1 for x = 0
        // and index 0 for x = 1 and 2.
        case 1: out[x] = palette[row[x / 8] >> (7 - x % 8) & 1]; break;
        // Even x takes the high nibble, odd x the low one.
        case 4: out[x] = palette[row[x / 2] >> (x % 2 ? 0 : 4) & 0xF]; break;
        case 8: out[x] = palette[row[x]]; break;
        // File order is blue, green, red, packed here as 0xFFRRGGBB.
        case 24: out[x] = 0xFF000000u | row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]; break;
        // The four file bytes are copied as they are, so alpha stays un-premultiplied.
        default: std::memcpy(&out[x], row + 4 * x, 4); break;
      }
    }
  }
  // Needed after writing through Data() so cairo sees the new pixels.
  surface.MarkDirty();
  result.surface = std::move(surface);
  result.bitsPerPixel = bitsPerPixel;
  return result;
}

}  // namespace vl::gfx
