#include "platform/codecs/jpeg_scan_bits.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads a scan's bits from its first: a stuffed 0xFF 0x00 is one 0xFF byte, and the scan ends at a marker or at the
// end of the data, after which 0-bits are read. Holds at least 57 bits after Fill().
class ScanBitReader {
 public:
  explicit ScanBitReader(std::span<const uint8_t> data) : data_(data) {}

  void Fill() {
    if (held_ > 56) return;
    // Most often the next eight bytes hold no 0xFF: as many of them as there is room for go in at once.
    if (at_ + 8 <= data_.size()) {
      uint64_t word = 0;
      std::memcpy(&word, data_.data() + at_, 8);
      word = __builtin_bswap64(word);
      const uint64_t inverted = ~word;
      if (((inverted - 0x0101010101010101ULL) & ~inverted & 0x8080808080808080ULL) == 0) {
        const int bytes = (64 - held_) / 8;
        buffer_ |= (word & (~uint64_t{0} << (64 - 8 * bytes))) >> held_;
        at_ += static_cast<size_t>(bytes);
        dataBytes_ += static_cast<uint64_t>(bytes);
        held_ += 8 * bytes;
        fed_ += static_cast<uint64_t>(8 * bytes);
        return;
      }
    }
    while (held_ <= 56) {
      uint64_t byte = 0;
      if (at_ < data_.size()) {
        byte = data_[at_];
        if (byte != 0xFF) {
          ++at_;
          ++dataBytes_;
        } else if (at_ + 1 < data_.size() && data_[at_ + 1] == 0) {
          at_ += 2;
          ++dataBytes_;
        } else {
          byte = 0;
          at_ = data_.size();
        }
      }
      buffer_ |= byte << (56 - held_);
      held_ += 8;
      fed_ += 8;
    }
  }
  // The next `count` bits (1 to 32), after a Fill().
  uint32_t Peek(int count) const { return static_cast<uint32_t>(buffer_ >> (64 - count)); }
  // Passes `count` bits (at most 56), after a Fill().
  void Skip(int count) {
    buffer_ <<= count;
    held_ -= count;
  }
  void SkipBits(uint64_t count) {
    // Whole bytes straight through the data while none are held, a stuffed 0xFF 0x00 as one.
    if (held_ == 0) {
      for (uint64_t bytes = count / 8; bytes > 0 && at_ < data_.size();) {
        const auto* from = data_.data() + at_;
        const size_t span = static_cast<size_t>(std::min<uint64_t>(bytes, data_.size() - at_));
        const auto* mark = static_cast<const uint8_t*>(std::memchr(from, 0xFF, span));
        const size_t plain = mark == nullptr ? span : static_cast<size_t>(mark - from);
        at_ += plain;
        bytes -= plain;
        dataBytes_ += plain;
        fed_ += 8 * static_cast<uint64_t>(plain);
        count -= 8 * static_cast<uint64_t>(plain);
        if (mark == nullptr || bytes == 0) continue;
        if (at_ + 1 >= data_.size() || data_[at_ + 1] != 0) break;
        at_ += 2;
        --bytes;
        ++dataBytes_;
        fed_ += 8;
        count -= 8;
      }
    }
    for (; count > 32; count -= 32) {
      Fill();
      Skip(32);
    }
    Fill();
    Skip(static_cast<int>(count));
  }
  uint64_t BitsRead() const { return fed_ - static_cast<uint64_t>(held_); }
  // Whether the bits read so far were all in the data.
  bool WithinData() const { return BitsRead() <= dataBytes_ * 8; }

 private:
  std::span<const uint8_t> data_;
  size_t at_ = 0;
  uint64_t dataBytes_ = 0;
  uint64_t buffer_ = 0;
  int held_ = 0;
  uint64_t fed_ = 0;
};

// Collects bits into bytes, a 0 after every 0xFF as in a scan.
class StuffedByteWriter {
 public:
  explicit StuffedByteWriter(uint8_t* out) : start_(out), out_(out) {}
  // `count` bits (0 to 32) from the low end of `bits`.
  void Put(uint32_t bits, int count) {
    pending_ = (pending_ << count) | (bits & (count == 32 ? ~0u : (1u << count) - 1));
    held_ += count;
    // Four bytes at once when none of them is 0xFF.
    if (held_ >= 32) {
      const auto word = static_cast<uint32_t>(pending_ >> (held_ - 32));
      const uint32_t inverted = ~word;
      if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
        const uint32_t stored = __builtin_bswap32(word);
        std::memcpy(out_, &stored, 4);
        out_ += 4;
        held_ -= 32;
      }
    }
    while (held_ >= 8) {
      held_ -= 8;
      const auto byte = static_cast<uint8_t>(pending_ >> held_);
      *out_++ = byte;
      if (byte == 0xFF) *out_++ = 0;
    }
  }
  int HeldBits() const { return held_; }
  size_t Written() const { return static_cast<size_t>(out_ - start_); }

 private:
  uint8_t* start_;
  uint8_t* out_;
  uint64_t pending_ = 0;
  int held_ = 0;
};

// Passes one block's codes: the DC difference's size and bits, then the AC runs up to the end of block code or the
// 63rd coefficient.
// `afterDc` (when given) gets the bits read up to the end of the DC code.
bool SkipBlock(ScanBitReader& reader, const CHuffmanLookup& dc, const CHuffmanLookup& ac, uint64_t* afterDc) {
  reader.Fill();
  const uint16_t dcCode = dc.At(reader.Peek(16));
  if (dcCode == 0) return false;
  reader.Skip((dcCode >> 8) + (dcCode & 0x0F));
  if (afterDc != nullptr) *afterDc = reader.BitsRead();
  for (int coefficient = 1; coefficient < 64;) {
    reader.Fill();
    const uint16_t acCode = ac.At(reader.Peek(16));
    if (acCode == 0) return false;
    const int run = (acCode >> 4) & 0x0F, size = acCode & 0x0F;
    reader.Skip((acCode >> 8) + size);
    if (size == 0) {
      if (run != 15) break;
      coefficient += 16;
    } else {
      coefficient += run + 1;
    }
  }
  return true;
}

}  // namespace

CHuffmanLookup::CHuffmanLookup(const uint8_t* counts, const uint8_t* symbols) : entries_(1 << 16, 0) {
  uint32_t code = 0;
  int symbol = 0;
  for (int length = 1; length <= 16; ++length) {
    for (int index = 0; index < counts[length]; ++index, ++code) {
      // A table whose codes overflow their length is not a prefix code: what lies beyond stays unknown.
      if (code >= (1u << length)) return;
      const uint32_t first = code << (16 - length), last = (code + 1) << (16 - length);
      const auto entry = static_cast<uint16_t>(length << 8 | symbols[symbol++]);
      std::fill(entries_.begin() + first, entries_.begin() + last, entry);
      if (length <= kShortBits) {
        std::fill(shortEntries_ + (first >> (16 - kShortBits)), shortEntries_ + (last >> (16 - kShortBits)), entry);
      }
    }
    code <<= 1;
  }
}

bool MeasureScan(std::span<const uint8_t> entropyCoded, const CScanShape& shape, uint64_t mcus, CScanLength& length) {
  ScanBitReader reader(entropyCoded);
  length.firstRowBits = 0;
  for (uint64_t mcu = 0; mcu < mcus; ++mcu) {
    if (mcu == shape.mcusPerRow) length.firstRowBits = reader.BitsRead();
    for (int block = 0; block < shape.blocksPerMcu; ++block) {
      uint64_t* afterDc = mcu == 0 && block == shape.lastComponentBlock ? &length.firstDcBits : nullptr;
      if (!SkipBlock(reader, *shape.dcTables[block], *shape.acTables[block], afterDc)) return false;
    }
    if (!reader.WithinData()) return false;
  }
  length.allBits = reader.BitsRead();
  if (mcus <= shape.mcusPerRow) length.firstRowBits = length.allBits;
  return true;
}

namespace {

// `count` bits of a scan from bit `first`, packed from the top bit of the first byte.
std::vector<uint8_t> PackedBits(std::span<const uint8_t> entropyCoded, uint64_t first, uint64_t count) {
  std::vector<uint8_t> packed((count + 7) / 8 + 1, 0);
  ScanBitReader reader(entropyCoded);
  reader.SkipBits(first);
  for (size_t at = 0; at * 8 < count; ++at) {
    reader.Fill();
    packed[at] = static_cast<uint8_t>(reader.Peek(8));
    reader.Skip(8);
  }
  return packed;
}

// Whether `count` bits of `bits` from bit `offset` are those of `expected` from its first.
bool SameBits(const std::vector<uint8_t>& bits, uint64_t offset, const std::vector<uint8_t>& expected, uint64_t count) {
  const int shift = static_cast<int>(offset % 8);
  const size_t first = static_cast<size_t>(offset / 8);
  for (uint64_t at = 0; at < count; at += 8) {
    const size_t index = static_cast<size_t>(at / 8);
    const auto byte = static_cast<uint8_t>(bits[first + index] << shift |
                                           (shift == 0 ? 0 : bits[first + index + 1] >> (8 - shift)));
    const int compared = static_cast<int>(std::min<uint64_t>(8, count - at));
    const auto mask = static_cast<uint8_t>(0xFF00 >> compared);
    if ((byte & mask) != (expected[index] & mask)) return false;
  }
  return true;
}

}  // namespace

bool FindScanEnd(std::span<const uint8_t> entropyCoded, const CScanPiece& ending, uint64_t& end) {
  // The data's bits, a stuffed 0xFF 0x00 read as one byte.
  const size_t size = entropyCoded.size();
  uint64_t bytes = 0;
  for (size_t at = 0; at < size;) {
    const auto* mark = static_cast<const uint8_t*>(std::memchr(entropyCoded.data() + at, 0xFF, size - at));
    const size_t plain = mark == nullptr ? size - at : static_cast<size_t>(mark - (entropyCoded.data() + at));
    bytes += plain;
    at += plain;
    if (at + 1 >= size || entropyCoded[at + 1] != 0) break;
    ++bytes;
    at += 2;
  }
  const uint64_t dataBits = bytes * 8;
  if (dataBits == 0 || ending.bits == 0) return false;
  // The padding is at most seven 1-bits: the end is one of the eight places before the data's end that only 1-bits
  // follow, and the bits before it are the ending's.
  const uint64_t windowFirst = dataBits >= ending.bits + 7 ? dataBits - ending.bits - 7 : 0;
  const std::vector<uint8_t> window = PackedBits(entropyCoded, windowFirst, dataBits - windowFirst);
  const std::vector<uint8_t> expected = PackedBits(ending.entropyCoded, ending.firstBit, ending.bits);
  const std::vector<uint8_t> ones(1, 0xFF);
  int found = 0;
  for (uint64_t padding = 0; padding <= 7 && padding + ending.bits <= dataBits; ++padding) {
    const uint64_t candidate = dataBits - padding;
    if (!SameBits(window, candidate - windowFirst, ones, padding)) break;
    if (SameBits(window, candidate - ending.bits - windowFirst, expected, ending.bits)) {
      end = candidate;
      ++found;
    }
  }
  return found == 1;
}

size_t WriteJoinedScanBytes(std::span<const CScanPiece> pieces, uint64_t firstBit, uint64_t endBit, uint8_t* out) {
  StuffedByteWriter writer(out);
  const uint64_t byteEnd = (endBit + 7) / 8 * 8;
  uint64_t pieceStart = 0;
  uint64_t at = firstBit;
  for (const CScanPiece& piece : pieces) {
    if (at >= byteEnd) break;
    const uint64_t pieceEnd = pieceStart + piece.bits;
    if (at < pieceEnd) {
      ScanBitReader reader(piece.entropyCoded);
      reader.SkipBits(piece.firstBit + (at - pieceStart));
      for (uint64_t left = std::min(pieceEnd, byteEnd) - at; left > 0;) {
        const int count = static_cast<int>(std::min<uint64_t>(left, 32));
        reader.Fill();
        writer.Put(reader.Peek(count), count);
        reader.Skip(count);
        left -= static_cast<uint64_t>(count);
      }
      at = std::min(pieceEnd, byteEnd);
    }
    pieceStart = pieceEnd;
  }
  // Past the last piece: the scan's padding.
  if (writer.HeldBits() > 0) writer.Put(0xFF, 8 - writer.HeldBits());
  return writer.Written();
}
