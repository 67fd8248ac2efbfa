// The plain (interleaved) tile buffer: a pixel's channels lie next to each other and pixels next to each other
// along a row, rows one row stride apart. It is the second template argument of every typed tile and decides how
// a kernel's (x, y, logical channel) reaches memory, so a planar buffer with one plane per channel can stand in
// its place without any change to the kernels that read tiles through CImageTileInfo.
//
// A buffer type provides:
//   kSampleStep                    samples from one pixel to the next along a row, within one channel;
//   ChannelOffsetBytes(c, s, h)    bytes from a tile's data pointer to logical channel c of pixel (0, 0), given the
//                                  tile's row stride s and height h;
//   OwnRowStride(w)                row stride in bytes of a tile w pixels wide that owns its pixels;
//   OwnBytes(s, h)                 bytes such a tile allocates for its pixels;
// and may carry storage of its own, which the tile frees with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace VLAPIEX {

template <class Info>
class CImageTileBuffer {
 public:
  using InfoType = Info;
  using Sample = typename Info::Sample;
  static constexpr int kSampleStep = Info::kChannels;

  static constexpr int64_t ChannelOffsetBytes(int channel, int32_t /*rowStride*/, int32_t /*height*/) {
    return int64_t{Info::ChannelOffset(channel)} * static_cast<int64_t>(sizeof(Sample));
  }
  // Rows padded to 4 bytes.
  static constexpr int64_t OwnRowStride(int32_t width) { return (int64_t{width} * Info::kBytesPerPixel + 3) / 4 * 4; }
  static constexpr int64_t OwnBytes(int32_t rowStride, int32_t height) { return int64_t{rowStride} * height; }

  CImageTileBuffer() = default;
  CImageTileBuffer(const CImageTileBuffer&) = delete;
  CImageTileBuffer& operator=(const CImageTileBuffer&) = delete;

  // Auxiliary storage owned by the tile; empty for this buffer type.
  uint8_t* GetAuxiliary() const { return auxiliary_.get(); }
  uint32_t GetAuxiliaryValue() const { return auxiliaryValue_; }
  void SetAuxiliary(std::unique_ptr<uint8_t[]> storage, uint32_t value) {
    auxiliary_ = std::move(storage);
    auxiliaryValue_ = value;
  }

 private:
  std::unique_ptr<uint8_t[]> auxiliary_;
  uint32_t auxiliaryValue_ = 0;
};

}  // namespace VLAPIEX
