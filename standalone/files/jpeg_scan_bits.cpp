#include "standalone/files/jpeg_scan_bits.h"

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
bool SkipBlock(ScanBitReader& reader, const CHuffmanLookup& dc, const CHuffmanLookup& ac) {
  reader.Fill();
  const uint16_t dcCode = dc.At(reader.Peek(16));
  if (dcCode == 0) return false;
  reader.Skip((dcCode >> 8) + (dcCode & 0x0F));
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
      if (!SkipBlock(reader, *shape.dcTables[block], *shape.acTables[block])) return false;
    }
    if (!reader.WithinData()) return false;
  }
  length.allBits = reader.BitsRead();
  if (mcus <= shape.mcusPerRow) length.firstRowBits = length.allBits;
  return true;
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
