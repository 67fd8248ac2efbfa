// Bounds-checked little-endian reads over a module's resource bytes.
#include "host/formats/byte_reader.h"

#include <cstdio>

namespace vl::host {

// Compares count with the bytes left rather than adding it to position_, so a huge count cannot
// wrap around; once a take fails, ok_ stays false and every later take fails too, while position_
// stays where it was.
bool ByteReader::Take(std::size_t count) {
  if (!ok_ || count > bytes_.size() - position_) {
    ok_ = false;
    return false;
  }
  position_ += count;
  return true;
}

// The byte just taken sits at position_ - 1; a failed take yields 0.
std::uint8_t ByteReader::U8() {
  return Take(1) ? bytes_[position_ - 1] : 0;
}

std::uint16_t ByteReader::U16() {
  if (!Take(2)) {
    return 0;
  }
  const std::uint8_t* at = bytes_.data() + position_ - 2;
  // The first byte is the low one: the bytes 0x34 0x12 read as 0x1234.
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

std::uint32_t ByteReader::U32() {
  if (!Take(4)) {
    return 0;
  }
  const std::uint8_t* at = bytes_.data() + position_ - 4;
  // Four bytes, lowest first: 0x78 0x56 0x34 0x12 read as 0x12345678.
  return std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) | (std::uint32_t{at[2]} << 16) |
         (std::uint32_t{at[3]} << 24);
}

std::string ByteReader::ByteString() {
  // When the length byte cannot be read it comes back 0, and when fewer characters remain, Bytes
  // gives an empty span; either way the string is empty and the reader has failed.
  const std::size_t length = U8();
  auto characters = Bytes(length);
  return std::string(characters.begin(), characters.end());
}

std::string ByteReader::CString() {
  if (!ok_) {
    return {};
  }
  for (std::size_t end = position_; end < bytes_.size(); ++end) {
    if (bytes_[end] == 0) {
      std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                       bytes_.begin() + static_cast<std::ptrdiff_t>(end));
      position_ = end + 1;
      return text;
    }
  }
  // No zero byte before the end: the reader fails and position_ is not moved.
  ok_ = false;
  return {};
}

std::span<const std::uint8_t> ByteReader::Bytes(std::size_t count) {
  if (!Take(count)) {
    return {};
  }
  // A view of the bytes just taken, pointing into the same storage the reader was built on.
  return bytes_.subspan(position_ - count, count);
}

bool ByteReader::ZeroBytes(std::size_t count) {
  for (std::uint8_t byte : Bytes(count)) {
    if (byte != 0) {
      return false;
    }
  }
  // Returning ok_ rather than true makes a short read fail: its empty span skips the loop.
  return ok_;
}

std::string CodeText(HostCode code) {
  char text[16];
  bool printable = true;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned character = (code >> shift) & 0xFF;
    // Quote and backslash count as unprintable because TokenizeLine takes a quoted code as exactly
    // six characters with no escapes, so such a code must go out in the hex form.
    printable = printable && character >= 0x20 && character < 0x7F && character != '\'' && character != '\\';
  }
  if (printable) {
    std::snprintf(text, sizeof text, "'%c%c%c%c'", static_cast<char>(code >> 24), static_cast<char>(code >> 16),
                  static_cast<char>(code >> 8), static_cast<char>(code));
  } else {
    // ParseCode reads this ten-character form back.
    std::snprintf(text, sizeof text, "0x%08X", code);
  }
  return text;
}

}  // namespace vl::host
