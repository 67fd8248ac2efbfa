// The Exif block of a photo (the payload of a JPEG's Exif segment or of a PNG's eXIf chunk), kept whole from the
// source so that the written file carries the camera's data (exposure, maker notes, thumbnail) again: FreeImage
// writes a file with only what its bitmap holds. Only the modification time is renewed when the block goes back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/exif_date_time.h"

struct CExifEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  // Decoded in the payload's byte order: the value itself or the offset of its data within the payload.
  uint32_t value = 0;
  // The value field's first 16 bits in the payload's byte order: a SHORT value held in the entry.
  uint16_t shortValue = 0;
};

class CExifBlock {
 public:
  // The largest payload that fits an APP1 segment behind its length field and the "Exif\0\0" identifier.
  static constexpr uint32_t kMaxPayloadSize = 0xFFF7;

  void Reset();
  // Takes the payload and parses its directories (first chain, then the Exif sub-directory chain).
  void Parse(std::vector<uint8_t> payload);
  // Writes the local time into the first DateTime entry of the working copy, when its text lies in the copy.
  void StampDateTime();

  bool HasEntries() const { return !entries_.empty(); }
  const std::vector<CExifEntry>& Entries() const { return entries_; }
  // The payload as it will be written; empty when no entry was parsed.
  const std::vector<uint8_t>& Payload() const { return workingCopy_; }
  bool IsLittleEndian() const { return littleEndian_; }
  // The orientation of the main picture (1 to 8); none when the block gives none that is valid.
  std::optional<uint16_t> GetOrientation() const;

 private:
  void ParseDirectoryChain(uint64_t offset, std::vector<uint64_t>& visited);

  std::vector<uint8_t> payload_;
  std::vector<CExifEntry> entries_;
  std::vector<uint8_t> workingCopy_;
  bool littleEndian_ = false;
};
