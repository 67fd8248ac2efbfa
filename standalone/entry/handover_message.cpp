/*
 * Writes and reads the hand-over message over two helpers that lay out an unsigned 32-bit value as
 * four little-endian bytes. Encode checks both bounds for every path before it builds anything.
 * Read checks each announced count and length against the same bounds before it sizes a buffer
 * from them, and keeps only paths that arrived whole.
 */
#include "standalone/entry/handover_message.h"

#include <cstdint>
#include <utility>

namespace {

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void AppendUnsigned32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// On a short read `value` is left as it was and false tells the caller to stop.
bool ReadUnsigned32(CHandoverMessage::CSource& source, uint32_t& value) {
  unsigned char bytes[4];
  if (!source.Read(bytes, sizeof(bytes))) return false;
  value = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  return true;
}

}  // namespace

bool CHandoverMessage::Encode(const std::vector<std::u16string>& paths, std::string& bytes) {
  if (paths.size() > kMaxPaths) return false;
  // The exact size: the count word plus, per path, a length word and two bytes per unit; {u"/a"}
  // gives 4 + 4 + 2 * 2 = 12.
  size_t total = 4;
  for (const std::u16string& path : paths) {
    if (path.size() > kMaxPathUnits) return false;
    total += 4 + 2 * path.size();
  }
  std::string encoded;
  encoded.reserve(total);
  AppendUnsigned32(encoded, static_cast<uint32_t>(paths.size()));
  for (const std::u16string& path : paths) {
    AppendUnsigned32(encoded, static_cast<uint32_t>(path.size()));
    for (const char16_t unit : path) {
      encoded.push_back(static_cast<char>(unit & 0xFF));
      encoded.push_back(static_cast<char>(unit >> 8));
    }
  }
  // Only a finished message reaches `bytes`, so a false return above leaves the caller's string
  // unchanged.
  bytes = std::move(encoded);
  return true;
}

CHandoverMessage::Result CHandoverMessage::Read(CSource& source, std::vector<std::u16string>& paths) {
  // Cleared first, so NoCount and Rejected leave no stale path in the caller's vector.
  paths.clear();
  uint32_t count = 0;
  if (!ReadUnsigned32(source, count)) return Result::NoCount;
  // Compared as size_t before anything is sized from them.
  if (size_t{count} > kMaxPaths) return Result::Rejected;
  std::vector<std::u16string> read;
  std::string text;
  for (size_t index = 0; index < size_t{count}; ++index) {
    uint32_t length = 0;
    // A short read ends the loop, not the call: the paths read whole so far are kept and reported
    // as Cut.
    if (!ReadUnsigned32(source, length)) break;
    // Checked before the resize, so a length such as 0xFFFFFFFF never sizes the buffer; since
    // `read` is local, earlier good paths are dropped with it.
    if (size_t{length} > kMaxPathUnits) return Result::Rejected;
    text.resize(size_t{length} * 2);
    if (!source.Read(text.data(), text.size())) break;
    std::u16string path(size_t{length}, u'\0');
    for (size_t unit = 0; unit < path.size(); ++unit) {
      path[unit] = static_cast<char16_t>(static_cast<unsigned char>(text[2 * unit]) |
                                         static_cast<unsigned char>(text[2 * unit + 1]) << 8);
    }
    read.push_back(std::move(path));
  }
  const bool complete = read.size() == size_t{count};
  paths = std::move(read);
  return complete ? Result::Complete : Result::Cut;
}
