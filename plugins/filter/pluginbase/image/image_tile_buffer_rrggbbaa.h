// The planar tile buffer: the channels of a tile one after another, each a whole plane of the tile's height times
// its row stride, red, green, blue (and alpha) in logical channel order; within a plane the samples of a row
// follow one another. It is the layout in which the filter plug-in's host hands over and takes back its document,
// one plane at a time: a tile typed over it reads and writes those planes through the same logical channels as an
// interleaved tile, so one copy kernel moves pixels between the host's planes and the engine's interleaved tiles.
//
// Owning tiles have a row stride of exactly the tile's width in samples (no padding), so that a plane is one block
// of width x height samples.
#pragma once

#include <cstdint>

namespace VLAPIEX {

template <class Info>
class CImageTileBufferRRGGBBAA {
 public:
  using InfoType = Info;
  using Sample = typename Info::Sample;
  static constexpr int kSampleStep = 1;

  static constexpr int64_t ChannelOffsetBytes(int channel, int32_t rowStride, int32_t height) {
    return int64_t{channel} * rowStride * height;
  }
  static constexpr int64_t OwnRowStride(int32_t width) {
    return int64_t{width} * static_cast<int64_t>(sizeof(Sample));
  }
  static constexpr int64_t OwnBytes(int32_t rowStride, int32_t height) {
    return int64_t{rowStride} * height * Info::kChannels;
  }
};

}  // namespace VLAPIEX
