// The Exif block of a JPEG file, kept whole from the source so that the written file carries the camera's data
// (exposure, maker notes, thumbnail) again: FreeImage writes a JPEG with only what its bitmap holds. Only the
// modification time is renewed when the block goes back into the written file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct CExifEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // Decoded in the payload's byte order: the value itself or the offset of its data within the payload.
  uint32_t value = 0;
};

class CExifBlock {
 public:
  // The largest payload that fits an APP1 segment behind its length field and the "Exif\0\0" identifier.
  static constexpr uint32_t kMaxPayloadSize = 0xFFF7;

  struct Segment {
    uint64_t payloadOffset = 0;
    uint64_t payloadSize = 0;
  };

  // Empties the block, then keeps the file's Exif payload when it has one with at least one directory entry.
  void Read(const std::filesystem::path& path);
  // The same over an open stream.
  void Read(std::FILE* file);
  // Puts the kept payload, with DateTime set to now, into the JPEG file at the path in place of its own Exif
  // segment. False when there is nothing to write, the file is not a JPEG or cannot be rewritten, or the payload
  // is too large for a segment; the file then stays as it was.
  bool Write(const std::filesystem::path& path);
  // The same over the stream of a file that no one else sees yet (a temporary file being made), rewritten in
  // place; the file is not reached by its name again, which could by then lead elsewhere.
  bool Write(std::FILE* file);
  void Reset();

  // The payload of the file's first APP1 segment when that is an Exif segment lying wholly inside the file.
  static std::optional<Segment> FindExifSegment(std::FILE* file, uint64_t fileSize);
  static std::optional<Segment> FindExifSegment(std::span<const uint8_t> file);
  // Takes the payload and parses its directories (first chain, then the Exif sub-directory chain).
  void Parse(std::vector<uint8_t> payload);
  // The file with the kept payload as its Exif segment right behind the start-of-image marker, any Exif segment
  // it had removed. None when there is nothing to write, the file is not a JPEG or the payload is too large.
  std::optional<std::string> Compose(std::span<const uint8_t> file) const;
  // Writes the local time into the first DateTime entry of the working copy, when its text lies in the copy.
  void StampDateTime();

  bool HasEntries() const { return !entries_.empty(); }
  const std::vector<CExifEntry>& Entries() const { return entries_; }
  const std::vector<uint8_t>& Payload() const { return workingCopy_; }
  bool IsLittleEndian() const { return littleEndian_; }

 private:
  void ParseDirectoryChain(uint64_t offset, std::vector<uint64_t>& visited);

  std::vector<uint8_t> payload_;
  std::vector<CExifEntry> entries_;
  std::vector<uint8_t> workingCopy_;
  bool littleEndian_ = false;
};

// "YYYY:MM:DD HH:MM:SS" of the local time now: the form of the DateTime tags of Exif and TIFF.
std::string CurrentExifDateTime();
