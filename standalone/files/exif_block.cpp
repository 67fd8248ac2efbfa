#include "standalone/files/exif_block.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "platform/os/atomic_file.h"
#include "platform/os/regular_file.h"
#include "standalone/files/byte_order.h"

namespace {

constexpr uint16_t kIfd0TagDateTime = 306;
constexpr uint16_t kTagExifDirectory = 34665;
constexpr uint8_t kExifIdentifier[6] = {'E', 'x', 'i', 'f', 0, 0};
// A payload holds at most 65527 bytes, so no honest chain is longer; the bound ends loops the visited list misses.
constexpr size_t kMaxDirectories = 256;
// Whole JPEG files are rewritten in memory; beyond this the metadata step gives up.
constexpr int64_t kMaxJpegFileSize = int64_t{1} << 31;

// Walks the marker chain through `readAt(offset, bytes, count)` (false when the bytes cannot be read).
template <typename ReadAt>
std::optional<CExifBlock::Segment> FindSegment(uint64_t fileSize, ReadAt readAt) {
  uint64_t offset = 2;
  while (offset + 4 <= fileSize) {
    uint8_t header[4];
    if (!readAt(offset, header, 4)) return std::nullopt;
    const uint16_t marker = ReadUInt16(header, false);
    const uint16_t length = ReadUInt16(header + 2, false);
    if (length < 2 || marker == 0xFFDA) return std::nullopt;
    if (marker == 0xFFE1) {
      // The first APP1 segment decides, whatever it holds.
      if (length <= 8 || offset + 2 + length > fileSize) return std::nullopt;
      uint8_t identifier[6];
      if (!readAt(offset + 4, identifier, 6) || std::memcmp(identifier, kExifIdentifier, 6) != 0)
        return std::nullopt;
      return CExifBlock::Segment{offset + 10, uint64_t{length} - 8};
    }
    offset += uint64_t{length} + 2;
  }
  return std::nullopt;
}

}  // namespace

std::string CurrentExifDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[96];
  std::snprintf(text, sizeof text, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return std::string(text, 19);
}

std::optional<CExifBlock::Segment> CExifBlock::FindExifSegment(std::FILE* file, uint64_t fileSize) {
  return FindSegment(fileSize, [file](uint64_t offset, uint8_t* bytes, size_t count) {
    return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 && std::fread(bytes, 1, count, file) == count;
  });
}

std::optional<CExifBlock::Segment> CExifBlock::FindExifSegment(std::span<const uint8_t> file) {
  return FindSegment(file.size(), [file](uint64_t offset, uint8_t* bytes, size_t count) {
    if (offset > file.size() || count > file.size() - offset) return false;
    std::memcpy(bytes, file.data() + offset, count);
    return true;
  });
}

void CExifBlock::Reset() {
  payload_.clear();
  entries_.clear();
  workingCopy_.clear();
  littleEndian_ = false;
}

void CExifBlock::Read(const std::filesystem::path& path) {
  Reset();
  std::FILE* file = vl::os::OpenRegularFile(path, false);
  if (!file) return;
  Read(file);
  std::fclose(file);
}

void CExifBlock::Read(std::FILE* file) {
  Reset();
  std::vector<uint8_t> payload;
  if (::fseeko(file, 0, SEEK_END) == 0) {
    const off_t size = ::ftello(file);
    const std::optional<Segment> segment = size > 0 ? FindExifSegment(file, static_cast<uint64_t>(size)) : std::nullopt;
    if (segment) {
      payload.resize(segment->payloadSize);
      if (::fseeko(file, static_cast<off_t>(segment->payloadOffset), SEEK_SET) != 0 ||
          std::fread(payload.data(), 1, payload.size(), file) != payload.size())
        payload.clear();
    }
  }
  Parse(std::move(payload));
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
                          ReadUInt32(entry + 4, littleEndian_), ReadUInt32(entry + 8, littleEndian_)});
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

std::optional<std::string> CExifBlock::Compose(std::span<const uint8_t> file) const {
  if (workingCopy_.empty() || workingCopy_.size() > kMaxPayloadSize) return std::nullopt;
  // Only a JPEG may receive the segment behind its first two bytes.
  if (file.size() <= 2 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
  uint64_t removeFrom = file.size(), removeTo = file.size();
  if (const std::optional<Segment> existing = FindExifSegment(file)) {
    removeFrom = existing->payloadOffset - 10;
    removeTo = existing->payloadOffset + existing->payloadSize;
  }
  std::string out;
  out.reserve(file.size() + workingCopy_.size() + 10);
  out.append(reinterpret_cast<const char*>(file.data()), 2);
  const size_t segmentLength = workingCopy_.size() + 8;
  const char header[10] = {'\xFF', '\xE1', static_cast<char>(segmentLength >> 8), static_cast<char>(segmentLength & 0xFF),
                           'E', 'x', 'i', 'f', 0, 0};
  out.append(header, 10);
  out.append(reinterpret_cast<const char*>(workingCopy_.data()), workingCopy_.size());
  out.append(reinterpret_cast<const char*>(file.data()) + 2, removeFrom - 2);
  out.append(reinterpret_cast<const char*>(file.data()) + removeTo, file.size() - removeTo);
  return out;
}

bool CExifBlock::Write(const std::filesystem::path& path) {
  if (workingCopy_.empty()) return false;
  StampDateTime();
  std::string file;
  if (!vl::os::ReadRegularFile(path, kMaxJpegFileSize, file) || file.empty()) return false;
  const std::optional<std::string> composed =
      Compose(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  // The file is replaced whole or not at all: a failed write must not leave it cut short.
  return composed && vl::os::WriteFileAtomically(path, *composed);
}

bool CExifBlock::Write(std::FILE* file) {
  if (workingCopy_.empty() || !file || ::fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t size = ::ftello(file);
  if (size <= 0 || size > kMaxJpegFileSize) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (::fseeko(file, 0, SEEK_SET) != 0 || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    return false;
  StampDateTime();
  const std::optional<std::string> composed =
      Compose(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return composed && ::fseeko(file, 0, SEEK_SET) == 0 &&
         std::fwrite(composed->data(), 1, composed->size(), file) == composed->size() && std::fflush(file) == 0 &&
         ::ftruncate(::fileno(file), static_cast<off_t>(composed->size())) == 0;
}
