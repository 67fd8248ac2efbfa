#include "platform/codecs/jpeg_frame_bound.h"

#include <algorithm>

namespace {

constexpr int kMaxComponents = 4;

uint64_t BlocksAcross(uint64_t samples) { return (samples + 7) / 8; }

// A big-endian 16-bit value of the stream; -1 at its end.
long ReadWord(std::FILE* stream) {
  const int high = std::fgetc(stream);
  const int low = std::fgetc(stream);
  return high == EOF || low == EOF ? -1 : (long{high} << 8) | low;
}

// The frame header's markers: baseline, extended sequential and progressive with Huffman coding.
bool IsHuffmanFrame(int marker) { return marker == 0xC0 || marker == 0xC1 || marker == 0xC2; }
// Every other start of frame: lossless, hierarchical or arithmetic-coded (0xC4 and 0xCC are tables, 0xC8 reserved).
bool IsOtherFrame(int marker) {
  return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

}  // namespace

uint64_t LeastHuffmanCodedBytes(uint32_t width, uint32_t height, int components, const uint8_t* samplingFactors) {
  if (width == 0 || height == 0 || components < 1 || components > kMaxComponents) return 0;
  int maxAcross = 0, maxDown = 0;
  for (int index = 0; index < components; ++index) {
    const int across = samplingFactors[index] >> 4, down = samplingFactors[index] & 15;
    if (across < 1 || across > 4 || down < 1 || down > 4) return 0;
    maxAcross = std::max(maxAcross, across);
    maxDown = std::max(maxDown, down);
  }
  uint64_t blocks = 0;
  for (int index = 0; index < components; ++index) {
    const uint64_t across = samplingFactors[index] >> 4, down = samplingFactors[index] & 15;
    // A component's own size, rounded up; its blocks as a scan of it alone codes them (an interleaved scan codes
    // more, to fill its last MCUs).
    const uint64_t componentWidth = (uint64_t{width} * across + maxAcross - 1) / maxAcross;
    const uint64_t componentHeight = (uint64_t{height} * down + maxDown - 1) / maxDown;
    blocks += BlocksAcross(componentWidth) * BlocksAcross(componentHeight);
  }
  return (blocks + 7) / 8;
}

bool JpegDataCanFillFrame(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return true;
  const long fileSize = std::ftell(stream);
  if (fileSize < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return true;
  if (std::fgetc(stream) != 0xFF || std::fgetc(stream) != 0xD8) return true;
  for (;;) {
    if (std::fgetc(stream) != 0xFF) return true;
    int marker = 0;
    do marker = std::fgetc(stream);
    while (marker == 0xFF);
    // The data or the end came before any frame: the decoder says what is wrong.
    if (marker == EOF || marker == 0xD9 || marker == 0xDA) return true;
    if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) continue;
    const long length = ReadWord(stream);
    if (length < 2) return true;
    if (IsOtherFrame(marker)) return true;
    if (!IsHuffmanFrame(marker)) {
      if (std::fseek(stream, length - 2, SEEK_CUR) != 0) return true;
      continue;
    }
    // Precision, height, width, the number of components, then three bytes a component: its id, its sampling
    // factors (across in the high half, down in the low) and its quantisation table.
    const int precision = std::fgetc(stream);
    const long height = ReadWord(stream), width = ReadWord(stream);
    const int components = std::fgetc(stream);
    if (precision == EOF || height < 0 || width < 0 || components < 1 || components > kMaxComponents) return true;
    uint8_t samplingFactors[kMaxComponents] = {};
    for (int index = 0; index < components; ++index) {
      const int id = std::fgetc(stream), factors = std::fgetc(stream), table = std::fgetc(stream);
      if (id == EOF || factors == EOF || table == EOF) return true;
      samplingFactors[index] = static_cast<uint8_t>(factors);
    }
    return static_cast<uint64_t>(fileSize) >= LeastHuffmanCodedBytes(static_cast<uint32_t>(width),
                                                                     static_cast<uint32_t>(height), components,
                                                                     samplingFactors);
  }
}
