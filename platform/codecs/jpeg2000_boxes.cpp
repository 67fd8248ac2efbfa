#include "platform/codecs/jpeg2000_boxes.h"

#include <sys/types.h>

#include <cstring>
#include <limits>
#include <string_view>

#include "platform/codecs/byte_order.h"

namespace {

// No display or camera profile comes near this; a header box beyond it is not read.
constexpr uint64_t kMaxHeaderBoxSize = uint64_t{16} << 20;

// The signature box every JP2 file starts with.
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// A colour box's (`colr`) content: the method (2: by a profile; JPX's 3: by any profile), precedence and
// approximation, then the profile or the number of a colour space.
constexpr size_t kColourBoxHead = 3;

// A box within bytes: its type, and where the box, its content and its end lie.
struct Box {
  std::string_view type;
  size_t start = 0, content = 0, end = 0;
};

// The box at `offset`; none when its header or its length does not fit in the bytes.
std::optional<Box> BoxAt(std::span<const uint8_t> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 8) return std::nullopt;
  const uint8_t* head = bytes.data() + offset;
  uint64_t length = ReadUInt32(head, false);
  size_t headSize = 8;
  if (length == 1) {
    if (bytes.size() - offset < 16) return std::nullopt;
    length = (uint64_t{ReadUInt32(head + 8, false)} << 32) | ReadUInt32(head + 12, false);
    headSize = 16;
  } else if (length == 0) {
    // The last box: it runs to the end.
    length = bytes.size() - offset;
  }
  if (length < headSize || length > bytes.size() - offset) return std::nullopt;
  return Box{std::string_view(reinterpret_cast<const char*>(head + 4), 4), offset, offset + headSize,
             offset + static_cast<size_t>(length)};
}

// The first box of the type within the parent's content; none when there is none or the content is not boxes.
std::optional<Box> ChildBox(std::span<const uint8_t> bytes, const Box& parent, std::string_view type) {
  const std::span<const uint8_t> within = bytes.first(parent.end);
  for (size_t offset = parent.content; offset < parent.end;) {
    const std::optional<Box> box = BoxAt(within, offset);
    if (!box) return std::nullopt;
    if (box->type == type) return box;
    offset = box->end;
  }
  return std::nullopt;
}

// What a JP2 header box says: its image header's number of components (after the height and the width) and its
// colour box's profile.
std::optional<CJpeg2000Header> ParsedHeaderBox(std::span<const uint8_t> bytes) {
  const std::optional<Box> header = BoxAt(bytes, 0);
  const std::optional<Box> image = header ? ChildBox(bytes, *header, "ihdr") : std::nullopt;
  if (!image || image->end - image->content < 14) return std::nullopt;
  CJpeg2000Header parsed;
  parsed.components = ReadUInt16(bytes.data() + image->content + 8, false);
  if (const std::optional<Box> colour = ChildBox(bytes, *header, "colr");
      colour && colour->end - colour->content > kColourBoxHead &&
      (bytes[colour->content] == 2 || bytes[colour->content] == 3)) {
    parsed.profile.assign(bytes.begin() + static_cast<std::ptrdiff_t>(colour->content + kColourBoxHead),
                          bytes.begin() + static_cast<std::ptrdiff_t>(colour->end));
  }
  return parsed;
}

}  // namespace

std::optional<CJpeg2000Header> ReadJpeg2000Header(std::FILE* file) {
  uint8_t start[42];
  if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(start, 1, sizeof start, file) != sizeof start) return std::nullopt;
  // A bare codestream: its start and size markers; the number of components follows the size marker's length and
  // capabilities and the eight sizes and offsets of the picture and its tiles.
  if (start[0] == 0xFF && start[1] == 0x4F && start[2] == 0xFF && start[3] == 0x51) {
    CJpeg2000Header header;
    header.components = ReadUInt16(start + 40, false);
    return header;
  }
  if (std::memcmp(start, kJp2Signature, sizeof kJp2Signature) != 0) return std::nullopt;
  // The boxes follow the signature one after the other, the header before the codestream.
  uint64_t offset = sizeof kJp2Signature;
  for (;;) {
    uint8_t head[16];
    if (offset > uint64_t(std::numeric_limits<off_t>::max()) ||
        ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 || std::fread(head, 1, 8, file) != 8)
      return std::nullopt;
    uint64_t length = ReadUInt32(head, false);
    if (length == 1) {
      if (std::fread(head + 8, 1, 8, file) != 8) return std::nullopt;
      length = (uint64_t{ReadUInt32(head + 8, false)} << 32) | ReadUInt32(head + 12, false);
    }
    const std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
    // A box that runs to the end, or the codestream, before any header: no JP2 file.
    if (length < 8 || type == "jp2c") return std::nullopt;
    if (type == "jp2h") {
      if (length > kMaxHeaderBoxSize) return std::nullopt;
      std::vector<uint8_t> box(static_cast<size_t>(length));
      if (::fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0 ||
          std::fread(box.data(), 1, box.size(), file) != box.size())
        return std::nullopt;
      return ParsedHeaderBox(box);
    }
    if (length > std::numeric_limits<uint64_t>::max() - offset) return std::nullopt;
    offset += length;
  }
}

bool PutJpeg2000Profile(std::vector<uint8_t>& file, std::span<const uint8_t> profile) {
  if (file.size() < sizeof kJp2Signature || std::memcmp(file.data(), kJp2Signature, sizeof kJp2Signature) != 0)
    return false;
  const std::span<const uint8_t> bytes(file);
  std::optional<Box> header;
  for (size_t offset = sizeof kJp2Signature; !header;) {
    const std::optional<Box> box = BoxAt(bytes, offset);
    if (!box || box->type == "jp2c") return false;
    if (box->type == "jp2h") header = box;
    offset = box->end;
  }
  const std::optional<Box> colour = ChildBox(bytes, *header, "colr");
  // The header's length is rewritten in place: it must have the short form.
  if (!colour || header->content - header->start != 8) return false;
  const uint64_t colourSize = 8 + kColourBoxHead + uint64_t{profile.size()};
  const uint64_t headerSize = (header->end - header->start) - (colour->end - colour->start) + colourSize;
  if (headerSize > std::numeric_limits<uint32_t>::max()) return false;
  std::vector<uint8_t> colourBox(8 + kColourBoxHead);
  WriteUInt32(colourBox.data(), static_cast<uint32_t>(colourSize), false);
  std::memcpy(colourBox.data() + 4, "colr", 4);
  // By a profile; precedence and approximation 0, as a JP2 file has them.
  colourBox[8] = 2;
  colourBox.insert(colourBox.end(), profile.begin(), profile.end());
  WriteUInt32(file.data() + header->start, static_cast<uint32_t>(headerSize), false);
  const auto colourStart = file.begin() + static_cast<std::ptrdiff_t>(colour->start);
  file.insert(file.erase(colourStart, file.begin() + static_cast<std::ptrdiff_t>(colour->end)), colourBox.begin(),
              colourBox.end());
  return true;
}
