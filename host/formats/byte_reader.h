// Reads the little-endian resource form of a module (hostapi/module_resources.h) with every read checked against
// the end of the data: a read past the end fails the reader, and everything read after a failure is zero, so a
// parser checks Ok() once per item instead of after every field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "hostapi/host_types.h"

namespace vl::host {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return ok_ ? bytes_.size() - position_ : 0; }
  bool AtEnd() const { return ok_ && position_ == bytes_.size(); }

  std::uint8_t U8();
  std::uint16_t U16();
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32();
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  // A four-character code, stored as its little-endian number.
  HostCode Code() { return U32(); }
  // One length byte and that many characters.
  std::string ByteString();
  // Characters up to a zero byte, which is consumed; fails when there is none.
  std::string CString();
  std::span<const std::uint8_t> Bytes(std::size_t count);
  // True when the next `count` bytes exist and are all zero (they are consumed).
  bool ZeroBytes(std::size_t count);

 private:
  bool Take(std::size_t count);

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  bool ok_ = true;
};

// "'8BIM'" for a code of four printable characters, "0x12345678" otherwise: for messages and listings.
std::string CodeText(HostCode code);

}  // namespace vl::host
