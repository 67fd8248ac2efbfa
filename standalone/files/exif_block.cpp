#include "standalone/files/exif_block.h"

#include <algorithm>
#include <cstring>

#include "platform/codecs/byte_order.h"

namespace {

constexpr uint16_t kIfd0TagDateTime = 306;
constexpr uint16_t kTagExifDirectory = 34665;
constexpr uint16_t kExifTagOrientation = 274;
// A payload holds at most 65527 bytes, so no honest chain is longer; the bound ends loops the visited list misses.
constexpr size_t kMaxDirectories = 256;

}  // namespace

void CExifBlock::Reset() {
  payload_.clear();
  entries_.clear();
  workingCopy_.clear();
  littleEndian_ = false;
}

void CExifBlock::Parse(std::vector<uint8_t> payload) {
  Reset();
  payload_ = std::move(payload);
  if (payload_.size() < 8) return;
  littleEndian_ = IsLittleEndianTiffHeader(payload_.data());
  std::vector<uint64_t> visited;
  ParseDirectoryChain(ReadUInt32(payload_.data() + 4, littleEndian_), visited);
  const auto exif = std::find_if(entries_.begin(), entries_.end(),
                                 [](const CExifEntry& entry) { return entry.tag == kTagExifDirectory; });
  if (exif != entries_.end()) ParseDirectoryChain(exif->value, visited);
  if (!entries_.empty()) workingCopy_ = payload_;
}

void CExifBlock::ParseDirectoryChain(uint64_t offset, std::vector<uint64_t>& visited) {
  const uint64_t size = payload_.size();
  while (offset != 0 && offset + 2 <= size) {
    // A chain that comes back to a directory already read would go round for ever.
    if (visited.size() >= kMaxDirectories || std::find(visited.begin(), visited.end(), offset) != visited.end())
      return;
    visited.push_back(offset);
    const uint8_t* directory = payload_.data() + offset;
    const uint64_t count = ReadUInt16(directory, littleEndian_);
    if (offset + 12 * count + 6 > size) return;
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* entry = directory + 2 + 12 * i;
      entries_.push_back({ReadUInt16(entry, littleEndian_), ReadUInt16(entry + 2, littleEndian_),
                          ReadUInt32(entry + 4, littleEndian_), ReadUInt32(entry + 8, littleEndian_),
                          ReadUInt16(entry + 8, littleEndian_)});
    }
    offset = ReadUInt32(directory + 2 + 12 * count, littleEndian_);
  }
}

void CExifBlock::StampDateTime() {
  const auto dateTime = std::find_if(entries_.begin(), entries_.end(),
                                     [](const CExifEntry& entry) { return entry.tag == kIfd0TagDateTime; });
  // Only a text of at least 19 characters stored behind an offset can take the time; anything else would write
  // over other data.
  if (dateTime == entries_.end() || dateTime->type != 2 || dateTime->count < 19 || dateTime->count <= 4) return;
  const uint64_t offset = dateTime->value;
  if (offset + 19 > workingCopy_.size()) return;
  const std::string now = CurrentExifDateTime();
  std::memcpy(workingCopy_.data() + offset, now.data(), 19);
}

std::optional<uint16_t> CExifBlock::GetOrientation() const {
  // The first directory comes first in the entries; an orientation elsewhere does not describe the main picture.
  for (const CExifEntry& entry : entries_) {
    if (entry.tag != kExifTagOrientation) continue;
    if (entry.type != 3 || entry.count < 1 || entry.shortValue < 1 || entry.shortValue > 8) return std::nullopt;
    return entry.shortValue;
  }
  return std::nullopt;
}
