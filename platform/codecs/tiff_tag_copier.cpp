#include "platform/codecs/tiff_tag_copier.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/codecs/byte_order.h"
#include "platform/codecs/exif_date_time.h"

namespace {

constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagDateTime = 306;
constexpr uint16_t kTagOrientation = 274;
constexpr uint16_t kTagSubIfds = 330;
constexpr uint16_t kTagExtraSamples = 338;
constexpr uint16_t kExtraSampleAssociatedAlpha = 1;
constexpr uint16_t kSubDirectoryTags[] = {400, 34665, 34853, 40965};

// Everything read from one file's directories together; a source cannot make the reader hold more than this
// however its entries overlap.
constexpr uint64_t kMetadataBudget = uint64_t{64} << 20;

bool IsSubDirectoryTag(uint16_t tag) {
  return std::find(std::begin(kSubDirectoryTags), std::end(kSubDirectoryTags), tag) != std::end(kSubDirectoryTags);
}

// Tags of the source that describe how its pixels are stored, or hold offsets into it: the written file has its
// own, and the source's would describe pixels that are not there. Predictor and the image resources are left out
// as well (the written file sets its own predictor for its LZW strips; the resources describe the source's layers).
bool IsLayoutOrOffsetTag(uint16_t tag) {
  switch (tag) {
    case 254: case 255:                      // subfile type
    case 256: case 257: case 258: case 259:  // size, bits per sample, compression
    case 262: case 266:                      // photometric interpretation, fill order
    case 273: case 277: case 278: case 279:  // strips, samples per pixel
    case 284:                                // planar configuration
    case 288: case 289:                      // free offsets and byte counts
    case 317:                                // predictor
    case 320:                                // colour map
    case 322: case 323: case 324: case 325:  // tiles
    case 330:                                // sub-IFDs
    case 338: case 339: case 340: case 341:  // extra samples, sample format and range
    case 347:                                // JPEG tables
    case 512: case 513: case 514: case 515: case 517: case 518: case 519: case 520: case 521:  // old-style JPEG
    case 529: case 530: case 531: case 532:  // YCbCr layout
    case 34377:                              // image resources
    case 34675:                              // ICC profile: the written file carries the image's own
    case 37724:                              // layer data of an image editor
      return true;
    default:
      return IsSubDirectoryTag(tag);
  }
}

void SwapElements(uint8_t* bytes, uint64_t size, uint32_t elementSize) {
  for (uint64_t i = 0; i + elementSize <= size; i += elementSize) std::reverse(bytes + i, bytes + i + elementSize);
}

// Re-encodes an entry's value between byte orders element by element: rationals as two 32-bit numbers, doubles
// as one 64-bit number, texts and bytes unchanged.
void ConvertByteOrder(CTiffEntry& entry, bool fromLittleEndian, bool toLittleEndian) {
  if (fromLittleEndian == toLittleEndian) return;
  const uint32_t typeSize = CTiffTagCopier::TypeSize(entry.type);
  const uint32_t elementSize = (entry.type == 5 || entry.type == 10) ? 4 : typeSize;
  if (elementSize <= 1) return;
  if (entry.data.empty()) {
    SwapElements(entry.valueBytes, uint64_t{entry.count} * typeSize, elementSize);
    entry.value = ReadUInt32(entry.valueBytes, toLittleEndian);
  } else {
    SwapElements(entry.data.data(), entry.data.size(), elementSize);
  }
}

bool ReadAt(std::FILE* file, uint64_t offset, uint8_t* bytes, size_t count) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
}

bool WriteAt(std::FILE* file, uint64_t offset, const uint8_t* bytes, size_t count) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fwrite(bytes, 1, count, file) == count &&
         std::fflush(file) == 0;
}

uint64_t Padded(uint64_t size) { return size + (size & 1); }

struct StreamCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

}  // namespace

uint32_t CTiffTagCopier::TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: return 4;         // LONG, SLONG, FLOAT
    case 5: case 10: case 12: return 8;        // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;                         // IFD offsets, BigTIFF types, unknown: never copied
  }
}

void CTiffTagCopier::Reset() {
  littleEndian_ = false;
  hasMoreDirectories_ = false;
  firstDirectory_.clear();
  subDirectories_.clear();
}

bool CTiffTagCopier::OpenView(std::FILE* file, FileView& view, uint32_t& firstOffset) {
  view.file = file;
  if (!file || ::fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t size = ::ftello(file);
  if (size < 8) return false;
  view.size = static_cast<uint64_t>(size);
  view.budget = kMetadataBudget;
  uint8_t header[8];
  if (!ReadAt(file, 0, header, 8)) return false;
  view.littleEndian = IsLittleEndianTiffHeader(header);
  firstOffset = ReadUInt32(header + 4, view.littleEndian);
  return true;
}

void CTiffTagCopier::Read(std::FILE* file) {
  Reset();
  FileView view;
  uint32_t firstOffset = 0;
  if (!OpenView(file, view, firstOffset)) return;
  littleEndian_ = view.littleEndian;
  uint32_t nextOffset = 0;
  if (!ReadDirectory(view, firstOffset, firstDirectory_, true, false, &nextOffset)) {
    firstDirectory_.clear();
    subDirectories_.clear();
    return;
  }
  hasMoreDirectories_ = nextOffset != 0 && nextOffset != firstOffset;
}

void CTiffTagCopier::ReadExifBlock(std::span<const uint8_t> block) {
  Reset();
  constexpr uint8_t kExifName[6] = {'E', 'x', 'i', 'f', 0, 0};
  if (block.size() >= sizeof kExifName && std::equal(kExifName, kExifName + sizeof kExifName, block.begin()))
    block = block.subspan(sizeof kExifName);
  if (block.empty()) return;
  // Read only: the stream never writes into the block.
  const std::unique_ptr<std::FILE, StreamCloser> stream(
      ::fmemopen(const_cast<uint8_t*>(block.data()), block.size(), "rb"));
  if (!stream) return;
  Read(stream.get());
  hasMoreDirectories_ = false;
  for (const uint16_t tag : {kTagXResolution, kTagYResolution, kTagResolutionUnit}) firstDirectory_.erase(tag);
}

void CTiffTagCopier::MarkUpright() {
  const auto markUpright = [this](Directory& directory) {
    const auto found = directory.find(kTagOrientation);
    if (found == directory.end()) return;
    CTiffEntry upright;
    upright.tag = kTagOrientation;
    upright.type = 3;
    upright.count = 1;
    WriteUInt16(upright.valueBytes, 1, littleEndian_);
    upright.value = ReadUInt32(upright.valueBytes, littleEndian_);
    found->second = upright;
  };
  markUpright(firstDirectory_);
  for (auto& [pointerTag, directory] : subDirectories_) markUpright(directory);
}

void CTiffTagCopier::KeepBytes(uint16_t tag, std::span<const uint8_t> bytes) {
  CTiffEntry entry;
  entry.tag = tag;
  entry.type = 7;
  entry.count = static_cast<uint32_t>(bytes.size());
  if (bytes.size() <= sizeof entry.valueBytes) {
    std::copy(bytes.begin(), bytes.end(), entry.valueBytes);
    entry.value = ReadUInt32(entry.valueBytes, littleEndian_);
  } else {
    entry.data.assign(bytes.begin(), bytes.end());
  }
  firstDirectory_[tag] = std::move(entry);
}

bool CTiffTagCopier::ReadDirectory(FileView& view, uint64_t offset, Directory& directory, bool sourceFirst,
                                   bool strict, uint32_t* nextOffset) {
  if (offset + 2 > view.size) return false;
  uint8_t countBytes[2];
  if (!ReadAt(view.file, offset, countBytes, 2)) return false;
  const uint64_t count = ReadUInt16(countBytes, view.littleEndian);
  if (offset + 12 * count + 6 > view.size) return false;
  std::vector<uint8_t> entries(12 * count + 4);
  if (!ReadAt(view.file, offset + 2, entries.data(), entries.size())) return false;
  if (nextOffset) *nextOffset = ReadUInt32(entries.data() + 12 * count, view.littleEndian);

  std::vector<std::pair<uint16_t, uint32_t>> subDirectoryOffsets;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* raw = entries.data() + 12 * i;
    CTiffEntry entry;
    entry.tag = ReadUInt16(raw, view.littleEndian);
    entry.type = ReadUInt16(raw + 2, view.littleEndian);
    entry.count = ReadUInt32(raw + 4, view.littleEndian);
    std::memcpy(entry.valueBytes, raw + 8, 4);
    entry.value = ReadUInt32(raw + 8, view.littleEndian);
    if (entry.tag == kTagSubIfds) continue;
    if (IsSubDirectoryTag(entry.tag)) {
      if (sourceFirst) subDirectoryOffsets.emplace_back(entry.tag, entry.value);
      continue;
    }
    const uint32_t typeSize = TypeSize(entry.type);
    const uint64_t size = uint64_t{entry.count} * typeSize;
    bool usable = typeSize != 0;
    if (usable && size > 4) {
      // The block must lie in the file and within what this file may make the reader hold.
      usable = entry.value <= view.size && size <= view.size - entry.value && size <= view.budget;
      if (usable) {
        entry.data.resize(size);
        usable = ReadAt(view.file, entry.value, entry.data.data(), size);
        view.budget -= size;
      }
    }
    if (!usable) {
      if (strict) return false;
      continue;
    }
    directory[entry.tag] = std::move(entry);
  }
  // Each sub-directory is read flat: pointers inside it are dropped, so no chain can loop.
  for (const auto& [tag, subOffset] : subDirectoryOffsets) {
    Directory subDirectory;
    if (ReadDirectory(view, subOffset, subDirectory, false, false, nullptr) && !subDirectory.empty())
      subDirectories_[tag] = std::move(subDirectory);
  }
  return true;
}

std::optional<uint16_t> CTiffTagCopier::GetOrientation() const {
  const auto found = firstDirectory_.find(kTagOrientation);
  if (found == firstDirectory_.end() || found->second.type != 3 || found->second.count != 1) return std::nullopt;
  const uint16_t orientation = ReadUInt16(found->second.valueBytes, littleEndian_);
  if (orientation < 1 || orientation > 8) return std::nullopt;
  return orientation;
}

bool CTiffTagCopier::StoresAssociatedAlpha() const {
  const auto found = firstDirectory_.find(kTagExtraSamples);
  return found != firstDirectory_.end() && found->second.type == 3 && found->second.count == 1 &&
         ReadUInt16(found->second.valueBytes, littleEndian_) == kExtraSampleAssociatedAlpha;
}

bool CTiffTagCopier::Merge(std::FILE* file) const {
  if (firstDirectory_.empty()) return false;
  FileView view;
  uint32_t firstOffset = 0;
  if (!OpenView(file, view, firstOffset)) return false;
  // The written file's own entries must all come through, or its pixels could be lost: strict reading.
  Directory merged;
  CTiffTagCopier written;
  if (!written.ReadDirectory(view, firstOffset, merged, false, true, nullptr)) return false;
  const bool targetLittleEndian = view.littleEndian;

  for (const auto& [tag, sourceEntry] : firstDirectory_) {
    if (IsLayoutOrOffsetTag(tag)) continue;
    // The writer stores the pixels in the source's orientation: the source's tag must describe them.
    const bool fromSource = tag == kTagXResolution || tag == kTagYResolution || tag == kTagResolutionUnit ||
                            tag == kTagDateTime || tag == kTagOrientation;
    if (!fromSource && merged.count(tag)) continue;
    CTiffEntry entry = sourceEntry;
    ConvertByteOrder(entry, littleEndian_, targetLittleEndian);
    if (tag == kTagDateTime && entry.type == 2 && entry.data.size() >= 19) {
      const std::string now = CurrentExifDateTime();
      std::memcpy(entry.data.data(), now.data(), 19);
    }
    merged[tag] = std::move(entry);
  }
  std::map<uint16_t, Directory> subDirectories;
  for (const auto& [pointerTag, sourceDirectory] : subDirectories_) {
    Directory converted;
    for (const auto& [tag, sourceEntry] : sourceDirectory) {
      if (IsLayoutOrOffsetTag(tag)) continue;
      CTiffEntry entry = sourceEntry;
      ConvertByteOrder(entry, littleEndian_, targetLittleEndian);
      converted[tag] = std::move(entry);
    }
    if (!converted.empty()) subDirectories[pointerTag] = std::move(converted);
  }
  const uint64_t entryCount = merged.size() + subDirectories.size();
  if (entryCount > 65535) return false;

  // Layout: the new first directory, the merged entries' blocks, the sub-directories, their blocks; every piece
  // starts on a word boundary as TIFF asks.
  const uint64_t start = Padded(view.size);
  uint64_t running = start + 6 + 12 * entryCount;
  std::map<uint16_t, uint64_t> blockOffsets;
  for (const auto& [tag, entry] : merged)
    if (!entry.data.empty()) {
      blockOffsets[tag] = running;
      running += Padded(entry.data.size());
    }
  std::map<uint16_t, uint64_t> subDirectoryOffsets;
  for (const auto& [pointerTag, directory] : subDirectories) {
    subDirectoryOffsets[pointerTag] = running;
    running += 6 + 12 * directory.size();
  }
  std::map<std::pair<uint16_t, uint16_t>, uint64_t> subBlockOffsets;
  for (const auto& [pointerTag, directory] : subDirectories)
    for (const auto& [tag, entry] : directory)
      if (!entry.data.empty()) {
        subBlockOffsets[{pointerTag, tag}] = running;
        running += Padded(entry.data.size());
      }
  // Offsets are 32-bit in the file: what does not fit is not written.
  if (running > 0xFFFFFFFFu) return false;

  std::vector<uint8_t> out(running - view.size, 0);
  auto at = [&](uint64_t fileOffset) { return out.data() + (fileOffset - view.size); };
  auto putEntry = [&](uint8_t* place, uint16_t tag, uint16_t type, uint32_t count, const uint8_t* valueBytes,
                      std::optional<uint64_t> offset) {
    WriteUInt16(place, tag, targetLittleEndian);
    WriteUInt16(place + 2, type, targetLittleEndian);
    WriteUInt32(place + 4, count, targetLittleEndian);
    if (offset)
      WriteUInt32(place + 8, static_cast<uint32_t>(*offset), targetLittleEndian);
    else
      std::memcpy(place + 8, valueBytes, 4);
  };
  // Entries of the first directory and the sub-directory pointers, together in ascending tag order.
  std::map<uint16_t, std::pair<const CTiffEntry*, uint64_t>> firstEntries;
  for (const auto& [tag, entry] : merged) firstEntries[tag] = {&entry, 0};
  for (const auto& [pointerTag, offset] : subDirectoryOffsets) firstEntries[pointerTag] = {nullptr, offset};
  WriteUInt16(at(start), static_cast<uint16_t>(entryCount), targetLittleEndian);
  uint8_t* place = at(start + 2);
  for (const auto& [tag, item] : firstEntries) {
    const CTiffEntry* entry = item.first;
    if (entry) {
      const auto block = blockOffsets.find(tag);
      putEntry(place, tag, entry->type, entry->count, entry->valueBytes,
               block != blockOffsets.end() ? std::optional<uint64_t>(block->second) : std::nullopt);
      if (block != blockOffsets.end()) std::memcpy(at(block->second), entry->data.data(), entry->data.size());
    } else {
      putEntry(place, tag, 4, 1, nullptr, item.second);
    }
    place += 12;
  }
  for (const auto& [pointerTag, directory] : subDirectories) {
    uint8_t* subPlace = at(subDirectoryOffsets[pointerTag]);
    WriteUInt16(subPlace, static_cast<uint16_t>(directory.size()), targetLittleEndian);
    subPlace += 2;
    for (const auto& [tag, entry] : directory) {
      const auto block = subBlockOffsets.find({pointerTag, tag});
      putEntry(subPlace, tag, entry.type, entry.count, entry.valueBytes,
               block != subBlockOffsets.end() ? std::optional<uint64_t>(block->second) : std::nullopt);
      if (block != subBlockOffsets.end()) std::memcpy(at(block->second), entry.data.data(), entry.data.size());
      subPlace += 12;
    }
  }
  if (!WriteAt(file, view.size, out.data(), out.size())) return false;
  // Only a completely appended directory is made the first one.
  uint8_t header[4];
  WriteUInt32(header, static_cast<uint32_t>(start), targetLittleEndian);
  return WriteAt(file, 4, header, 4);
}
