// The entropy-coded data of a sequential Huffman-coded JPEG scan seen as the bit string it is: the length of the codes
// of its MCUs, found by walking the Huffman codes without decoding the blocks, and bits copied out of it at any bit
// offset into another scan's bytes, the 0xFF 0x00 stuffing undone on reading and done again on writing. This lets
// scans coded apart be joined into the one a single coder would have written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The Huffman codes of one table, as a DHT segment lists them, looked up by the 16 bits that start with a code.
class CHuffmanLookup {
 public:
  // `counts[length]` codes of each length from 1 to 16 (counts[0] unused), for `symbols` in order.
  CHuffmanLookup(const uint8_t* counts, const uint8_t* symbols);
  // The code's length times 256 plus its symbol; 0 when no code of the table starts these bits.
  uint16_t At(uint32_t top16Bits) const {
    const uint16_t shortCode = shortEntries_[top16Bits >> (16 - kShortBits)];
    return shortCode != 0 ? shortCode : entries_[top16Bits];
  }

 private:
  // Most codes are short: their entries by the first bits alone stay in the nearest cache.
  static constexpr int kShortBits = 10;
  uint16_t shortEntries_[1 << kShortBits]{};
  std::vector<uint16_t> entries_;
};

// How the blocks of a scan follow one another: each MCU holds `blocksPerMcu` blocks, coded with the tables given
// for each, and the scan holds `mcusPerRow` MCUs a row.
struct CScanShape {
  static constexpr int kMaxBlocksPerMcu = 10;
  int blocksPerMcu = 0;
  const CHuffmanLookup* dcTables[kMaxBlocksPerMcu]{};
  const CHuffmanLookup* acTables[kMaxBlocksPerMcu]{};
  uint64_t mcusPerRow = 0;
  // The first block of the MCU's last component: the last whose DC value is coded against a block of another MCU.
  int lastComponentBlock = 0;
};

// The bit lengths of a scan of `mcus` MCUs: the codes of its first MCU up to the DC code of its last component's
// first block, of its first MCU row, and of all its MCUs (the padding that ends the scan not counted). False when
// the bits do not follow the tables or run out.
struct CScanLength {
  uint64_t firstDcBits = 0;
  uint64_t firstRowBits = 0;
  uint64_t allBits = 0;
};
bool MeasureScan(std::span<const uint8_t> entropyCoded, const CScanShape& shape, uint64_t mcus, CScanLength& length);

// The bits of a run of scans, in order, taken as one bit string.
struct CScanPiece {
  std::span<const uint8_t> entropyCoded;
  // The piece's bits within its scan.
  uint64_t firstBit = 0;
  uint64_t bits = 0;
};

// Where the codes of a scan end that are known to end with the bits of `ending`: the padding's 1-bits follow them to
// the end of the data. False when no place or more than one place fits those bits.
bool FindScanEnd(std::span<const uint8_t> entropyCoded, const CScanPiece& ending, uint64_t& end);

// Writes the bytes of the joined bit string from its bit `firstBit` up to the first byte boundary at or after bit
// `endBit`, stuffed, to `out` (at least twice as many bytes as they hold, plus 8); when the pieces end before that
// boundary, the last byte is filled with 1-bits, as a coder pads the end of a scan. Returns the bytes written.
size_t WriteJoinedScanBytes(std::span<const CScanPiece> pieces, uint64_t firstBit, uint64_t endBit, uint8_t* out);
