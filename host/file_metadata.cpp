#include "host/file_metadata.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codecs/png_chunk_walk.h"

namespace vl::host {

namespace {

// Rewrites a metadata tag of `bitmap` with its value changed by `change` (on a copy of its bytes).
template <typename Change>
void ChangeTag(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key, Change change) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || tag == nullptr || FreeImage_GetTagValue(tag) == nullptr) {
    return;
  }
  const auto* value = static_cast<const std::uint8_t*>(FreeImage_GetTagValue(tag));
  std::vector<std::uint8_t> bytes(value, value + FreeImage_GetTagLength(tag));
  change(bytes);
  FITAG* changed = FreeImage_CloneTag(tag);
  if (changed != nullptr && FreeImage_SetTagValue(changed, bytes.data())) {
    FreeImage_SetMetadata(model, bitmap, key, changed);
  }
  if (changed != nullptr) FreeImage_DeleteTag(changed);
}

// Sets the orientation entry of a raw Exif block's first directory (after "Exif\0\0" when it starts with it) to 1.
void MarkExifUpright(std::vector<std::uint8_t>& exif) {
  const std::size_t start = exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? 6 : 0;
  const std::size_t length = exif.size() - start;
  std::uint8_t* tiff = exif.data() + start;
  if (length < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) return;
  const bool little = tiff[0] == 'I';
  const auto read = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{tiff[at + (little ? i : bytes - 1 - i)]} << (8 * i);
    return value;
  };
  const std::uint32_t directory = read(4, 4);
  if (directory > length - 2) return;
  const std::uint32_t entries = read(directory, 2);
  for (std::uint32_t index = 0; index < entries; ++index) {
    const std::size_t entry = directory + 2 + std::size_t{12} * index;
    if (entry + 12 > length) return;
    if (read(entry, 2) == 0x0112 && read(entry + 2, 2) == 3) {
      tiff[entry + 8] = little ? 1 : 0;
      tiff[entry + 9] = little ? 0 : 1;
    }
  }
}

// Sets the tiff:Orientation of an XMP packet, as attribute or element, to 1.
void MarkXmpUpright(std::vector<std::uint8_t>& xmp) {
  const std::string_view name = "tiff:Orientation";
  for (auto at = std::search(xmp.begin(), xmp.end(), name.begin(), name.end()); at != xmp.end();
       at = std::search(at + 1, xmp.end(), name.begin(), name.end())) {
    auto value = at + static_cast<std::ptrdiff_t>(name.size());
    while (value != xmp.end() && (*value == '=' || *value == '"' || *value == '\'' || *value == '>' || *value == ' ')) {
      ++value;
    }
    if (value != xmp.end() && *value >= '2' && *value <= '8') *value = '1';
  }
}

}  // namespace

std::shared_ptr<FileMetadata> KeepMetadata(FIBITMAP* bitmap, std::uint16_t orientation) {
  if (bitmap != nullptr && orientation != 1) {
    ChangeTag(bitmap, FIMD_EXIF_RAW, "ExifRaw", MarkExifUpright);
    ChangeTag(bitmap, FIMD_XMP, "XMLPacket", MarkXmpUpright);
    ChangeTag(bitmap, FIMD_EXIF_MAIN, "Orientation", [](std::vector<std::uint8_t>& value) {
      const std::uint16_t upright = 1;
      if (value.size() == sizeof upright) std::memcpy(value.data(), &upright, sizeof upright);
    });
  }
  OwnedBitmap header(FreeImage_Allocate(1, 1, 24));
  if (!header || (bitmap != nullptr && !FreeImage_CloneMetadata(header.get(), bitmap))) return nullptr;
  return std::make_shared<FileMetadata>(header.release());
}

bool AddPngExif(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> exif) {
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(png);
  if (!chunks) return false;
  const auto data =
      std::find_if(chunks->begin(), chunks->end(), [](const auto& chunk) { return chunk.type == "IDAT"; });
  if (data == chunks->end()) return false;
  std::string chunk;
  AppendPngChunk(chunk, "eXIf", exif);
  png.insert(png.begin() + static_cast<std::ptrdiff_t>(data->offset), chunk.begin(), chunk.end());
  return true;
}

std::uint16_t ExifOrientation(FIBITMAP* bitmap) {
  std::uint16_t orientation = 1;
  if (FITAG* tag = nullptr; FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) && tag != nullptr &&
                            FreeImage_GetTagType(tag) == FIDT_SHORT && FreeImage_GetTagCount(tag) == 1) {
    orientation = *static_cast<const std::uint16_t*>(FreeImage_GetTagValue(tag));
  }
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

namespace {

// The JFIF segment: "JFIF\0", the version (2 bytes), then the unit and the two values.
constexpr std::uint8_t kJfifName[5] = {'J', 'F', 'I', 'F', 0};
constexpr std::size_t kJfifDensityAt = 7;
constexpr std::size_t kJfifBytes = 12;

// Where a walk through the application and comment segments that start a JPEG stopped: at the segment `stop`
// chose, or at the first other marker, where the coded picture starts.
struct JpegHeadStop {
  std::uint64_t at = 0;
  bool chosen = false;
};

// Walks those segments, `read(at, bytes, count)` giving the file's bytes, until `stop(at, marker, length)` chooses
// one; none for what is no JPEG or ends among them.
template <typename Read, typename Stop>
std::optional<JpegHeadStop> WalkJpegHead(Read read, Stop stop) {
  std::uint8_t bytes[4];
  if (!read(0, bytes, 2) || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::uint64_t at = 2;
  while (read(at, bytes, 4) && bytes[0] == 0xFF) {
    const std::uint8_t marker = bytes[1];
    if ((marker < 0xE0 || marker > 0xEF) && marker != 0xFE) return JpegHeadStop{at, false};
    const std::uint64_t length = std::uint64_t{bytes[2]} << 8 | bytes[3];
    if (stop(at, marker, length)) return JpegHeadStop{at, true};
    at += 2 + length;
  }
  return std::nullopt;
}

// The offset of the content of the JPEG's JFIF segment; none when the segments before the picture hold none.
template <typename Read>
std::optional<std::uint64_t> FindJfifSegment(Read read) {
  const std::optional<JpegHeadStop> stop =
      WalkJpegHead(read, [&read](std::uint64_t at, std::uint8_t marker, std::uint64_t length) {
        std::uint8_t name[sizeof kJfifName];
        return marker == 0xE0 && length >= 2 + kJfifBytes && read(at + 4, name, sizeof name) &&
               std::equal(name, name + sizeof name, kJfifName);
      });
  if (!stop || !stop->chosen) return std::nullopt;
  return stop->at + 4;
}

// Reads the bytes of a file held in memory.
auto SpanReader(std::span<const std::uint8_t> bytes) {
  return [bytes](std::uint64_t at, std::uint8_t* out, std::size_t count) {
    if (at > bytes.size() || count > bytes.size() - at) return false;
    std::copy_n(bytes.data() + at, count, out);
    return true;
  };
}

}  // namespace

std::optional<JfifDensity> ReadJfifDensity(std::FILE* file) {
  const auto read = [file](std::uint64_t at, std::uint8_t* bytes, std::size_t count) {
    return ::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
  };
  const std::optional<std::uint64_t> segment = FindJfifSegment(read);
  std::uint8_t density[5];
  if (!segment || !read(*segment + kJfifDensityAt, density, sizeof density)) return std::nullopt;
  return JfifDensity{density[0], static_cast<std::uint16_t>(density[1] << 8 | density[2]),
                     static_cast<std::uint16_t>(density[3] << 8 | density[4])};
}

bool SetJfifDensity(std::span<std::uint8_t> head, const JfifDensity& density) {
  const std::optional<std::uint64_t> segment = FindJfifSegment(SpanReader(head));
  if (!segment || *segment + kJfifBytes > head.size()) return false;
  std::uint8_t* out = head.data() + *segment + kJfifDensityAt;
  out[0] = density.unit;
  out[1] = static_cast<std::uint8_t>(density.x >> 8);
  out[2] = static_cast<std::uint8_t>(density.x);
  out[3] = static_cast<std::uint8_t>(density.y >> 8);
  out[4] = static_cast<std::uint8_t>(density.y);
  return true;
}

std::optional<std::size_t> JpegPictureStart(std::span<const std::uint8_t> bytes) {
  const std::optional<JpegHeadStop> stop = WalkJpegHead(SpanReader(bytes), [](auto...) { return false; });
  if (!stop) return std::nullopt;
  return static_cast<std::size_t>(stop->at);
}

namespace {

// The most of a PNG's eXIf chunk kept: far beyond any camera's Exif block, so that a file cannot make the host hold
// what its chunk merely declares.
constexpr std::uint64_t kMaxPngExifBytes = std::uint64_t{16} << 20;

// The IPTC tag of a TIFF's first directory.
constexpr std::uint16_t kTagIptc = 33723;

// The IPTC records of the open JPEG (resource 0x0404 of its Photoshop segment), as stored; empty when it has none.
std::vector<std::uint8_t> ReadJpegIptc(std::FILE* file) {
  const auto read = [file](std::uint64_t at, std::uint8_t* bytes, std::size_t count) {
    return ::fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
  };
  constexpr std::string_view kName("Photoshop 3.0\0", 14);
  std::vector<std::uint8_t> segment;
  const std::optional<JpegHeadStop> stop =
      WalkJpegHead(read, [&](std::uint64_t at, std::uint8_t marker, std::uint64_t length) {
        if (marker != 0xED || length < 2 + kName.size()) return false;
        segment.resize(length - 2);
        return read(at + 4, segment.data(), segment.size()) && std::equal(kName.begin(), kName.end(), segment.begin());
      });
  if (!stop || !stop->chosen) return {};
  // Resources: "8BIM", their id, a name padded to an even length with its length byte, the data's size, the data
  // padded to an even length.
  const auto bigEndian = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | segment[at + i];
    return value;
  };
  std::size_t at = kName.size();
  while (at + 8 <= segment.size() && std::equal(segment.begin() + at, segment.begin() + at + 4, "8BIM")) {
    const std::uint32_t id = bigEndian(at + 4, 2);
    const std::size_t sizeAt = at + 6 + ((segment[at + 6] + 2) & ~std::size_t{1});
    if (sizeAt + 4 > segment.size()) break;
    const std::size_t size = bigEndian(sizeAt, 4);
    const std::size_t dataAt = sizeAt + 4;
    if (size > segment.size() - dataAt) break;
    if (id == 0x0404) return std::vector<std::uint8_t>(segment.begin() + dataAt, segment.begin() + dataAt + size);
    at = dataAt + size + (size & 1);
  }
  return {};
}

}  // namespace

std::vector<std::uint8_t> ReadPngExif(std::FILE* file) {
  const std::optional<std::vector<CPngChunkView>> chunks = WalkPngChunks(file);
  if (!chunks) return {};
  const auto exif =
      std::find_if(chunks->begin(), chunks->end(), [](const auto& chunk) { return chunk.type == "eXIf"; });
  if (exif == chunks->end() || exif->size - 12 > kMaxPngExifBytes) return {};
  std::vector<std::uint8_t> payload(exif->size - 12);
  if (::fseeko(file, static_cast<off_t>(exif->offset + 8), SEEK_SET) != 0 ||
      std::fread(payload.data(), 1, payload.size(), file) != payload.size()) {
    return {};
  }
  return payload;
}

std::uint16_t ExifBlockOrientation(std::span<const std::uint8_t> block) {
  CTiffTagCopier tags;
  tags.ReadExifBlock(block);
  return tags.GetOrientation().value_or(1);
}

void KeepFileTags(std::FILE* file, FREE_IMAGE_FORMAT format, FileMetadata& metadata) {
  if (format == FIF_TIFF) {
    metadata.tiffTags.Read(file);
    metadata.tiffTags.MarkUpright();
  } else if (format == FIF_PNG) {
    // The decoder turned the pixels upright by the block's orientation (FreeImage reads no eXIf chunk): the block
    // says upright, as a JPEG's does, and stays as it stands where they were not turned.
    metadata.pngExif = ReadPngExif(file);
    metadata.tiffTags.ReadExifBlock(metadata.pngExif);
    if (metadata.tiffTags.GetOrientation().value_or(1) != 1) {
      MarkExifUpright(metadata.pngExif);
      metadata.tiffTags.MarkUpright();
    }
  } else if (FITAG* tag = nullptr; FreeImage_GetMetadata(FIMD_EXIF_RAW, metadata.header, "ExifRaw", &tag) &&
                                   tag != nullptr && FreeImage_GetTagValue(tag) != nullptr) {
    metadata.tiffTags.ReadExifBlock(std::span<const std::uint8_t>(
        static_cast<const std::uint8_t*>(FreeImage_GetTagValue(tag)), FreeImage_GetTagLength(tag)));
  }
  if (format == FIF_JPEG) {
    if (const std::vector<std::uint8_t> iptc = ReadJpegIptc(file); !iptc.empty())
      metadata.tiffTags.KeepBytes(kTagIptc, iptc);
  }
}

}  // namespace vl::host
