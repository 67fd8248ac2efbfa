// The doubling processor: each destination tile is twice as wide and high as the source tile with the same index
// in an image of half the size. The template serves the masks of the retouching engine, which are computed at half
// resolution (linear doubling from the source tile alone, here), and the level buffers of the multi-level
// smoothing (linear and four-tap cubic doubling with a margin from the neighbours), whose kernels specialise
// ScaleUp2Kernel with the smoothing.
//
// Mask doubling: destination (2x, 2y) is source (x, y); a pixel between two source pixels is the floor of their
// mean, one between four the floor of the four's mean; the tile's last column and row are repeated past its edge,
// so a tile never blends with its neighbour. The even rows are kept, times 64, in the context's buffer, from which
// the odd rows are made as soon as the even row below them is: two rows of scratch per context, however high the
// tile. The stop flag is read on entry and every eighth source row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "image/image.h"
#include "platform/os/zeroed_memory.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

struct ScaleUp2Context {
  // Smoothing levels: LevelDoublingScratchElements of the widest and highest destination; masks: two rows of the
  // widest.
  int32_t* buffer = nullptr;
  uint8_t flag = 0;           // the first byte of the run parameters; read only by the smoothing's cubic kernels
  int32_t width = 0;          // the widest and highest destination tile the buffer was sized for
  int32_t height = 0;
};

// The scratch of a level doubling into destinations up to width x height: only the even scratch rows are kept,
// half of the destination's rows, with room for the taps' reach, the margin rows of the source and the repeated last
// row; each of the widest row plus the taps' overhang.
inline int64_t LevelDoublingScratchElements(int32_t width, int32_t height, int32_t channels) {
  return int64_t{width + 12} * (int64_t{height} / 2 + 32) * channels;
}

// The pixel kernel of a member. Mask members (the last argument 0, linear) are defined here; the smoothing defines
// those of its level buffers.
template <int FlagA, int Linear, class Tile, int Variant>
struct ScaleUp2Kernel;

template <int FlagA, class Tile>
struct ScaleUp2Kernel<FlagA, 1, Tile, 0> {
  using Info = typename Tile::InfoType;
  static_assert(Info::kChannels == 1, "the mask members double one-channel tiles");

  static bool Run(CImageTile* sourceTile, CImageTile* destinationTile, ScaleUp2Context& context,
                  const CancelFlag* stop) {
    const auto& source = static_cast<const Tile&>(*sourceTile);
    const auto& destination = static_cast<const Tile&>(*destinationTile);
    const int32_t width = destination.GetWidth(), height = destination.GetHeight();
    const int32_t sourceWidth = source.GetWidth(), sourceHeight = source.GetHeight();
    if (width > context.width || height > context.height || context.buffer == nullptr) return false;
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return true;
    // A source larger than half the destination (no layout makes one) is read only as far as the destination
    // needs.
    const int32_t rows = std::min(sourceHeight, height / 2 + 1);
    const int32_t columns = std::min(sourceWidth, (width + 1) / 2);
    int32_t* buffer = context.buffer;
    using Sample = typename Info::Sample;
    const int32_t low = ChannelMin<Info>(0), high = ChannelMax<Info>(0);
    // Whole rows at a time through row pointers, so that the compiler can vectorise the loops.
    // Every element is 64 times a sample or a mean of samples, so never negative: the shifts divide exactly as
    // the divisions they stand for.
    const auto storeRow = [&](int32_t y, const int32_t* values, int32_t count) {
      Sample* out = destination.ChannelRow(y, 0);
      for (int32_t x = 0; x < count; ++x) {
        out[x * Tile::kSampleStep] = static_cast<Sample>(std::clamp(values[x] >> 6, low, high));
      }
    };
    const auto storeMean = [&](int32_t y, const int32_t* above, const int32_t* below, int32_t count) {
      Sample* out = destination.ChannelRow(y, 0);
      for (int32_t x = 0; x < count; ++x) {
        out[x * Tile::kSampleStep] = static_cast<Sample>(std::clamp((above[x] + below[x]) >> 7, low, high));
      }
    };
    const int32_t filled = std::min(width, 2 * columns);

    // Even row u = 2r comes from source row r (the row after the last repeats the last); odd row 2r - 1 is the
    // mean of the even rows above and below it, so two rows of 64-times values are all the scratch there is.
    const auto evenRow = [&](int32_t r) {
      const int32_t row = r == rows ? rows - 1 : r;
      const typename Info::Sample* in = source.ChannelRow(row, 0);
      int32_t* bufferRow = buffer + int64_t{r & 1} * width;
      for (int32_t c = 0; c < columns; ++c) {
        const int32_t v = 2 * c;
        const int32_t sample = in[c * Tile::kSampleStep];
        bufferRow[v] = 64 * sample;
        const int32_t between =
            c + 1 < sourceWidth ? (64 * sample + 64 * int32_t{in[(c + 1) * Tile::kSampleStep]}) / 2 : 64 * sample;
        if (v + 1 < width) bufferRow[v + 1] = between;
      }
      return bufferRow;
    };
    const int32_t* above = nullptr;
    for (int32_t r = 0; r <= rows; ++r) {
      const int32_t* below = evenRow(r);
      if (2 * r < height) storeRow(2 * r, below, filled);
      if (above != nullptr && 2 * r - 1 < height) storeMean(2 * r - 1, above, below, filled);
      above = below;
      if ((r + 1) % 8 == 0 && IsStopRequested(stop)) return false;
    }
    // A destination more than twice the source's height (no layout makes one) repeats the last row once more.
    if (2 * rows + 1 < height) storeMean(2 * rows + 1, above, above, filled);
    return true;
  }
};

template <int FlagA, int Linear, class SourceTile, class DestinationTile, int Variant>
class CScaleUp2BicubicProcessor : public CImageProcessor {
  static_assert(std::is_same_v<SourceTile, DestinationTile>, "doubling keeps the tile type");

 public:
  static constexpr int kElement = Variant == 0 ? 1 : TileInfoOf<SourceTile>::kChannels;

  static size_t BufferBytes(int32_t width, int32_t height) {
    if constexpr (Variant == 0) return static_cast<size_t>(int64_t{width + 12} * 2 * kElement) * sizeof(int32_t);
    return static_cast<size_t>(LevelDoublingScratchElements(width, height, kElement)) * sizeof(int32_t);
  }

  // Sizes the buffer from the destination image's largest tile; the source image is not consulted.
  void* Prepare(CImage*, CImage* destination, const void* parameters) override {
    auto* context = new ScaleUp2Context();
    context->flag = parameters != nullptr ? *static_cast<const uint8_t*>(parameters) : 0;
    const int32_t width = destination != nullptr ? destination->GetMaxTileWidth() : 0;
    const int32_t height = destination != nullptr ? destination->GetMaxTileHeight() : 0;
    // Zeroed, so that no element can depend on what was there before; untouched zero pages (huge ones for large
    // buffers), so a context costs no writes up front when many are prepared in a row.
    context->buffer = static_cast<int32_t*>(vl::os::AllocateZeroed(BufferBytes(width, height)));
    if (context->buffer != nullptr) {
      context->width = width;
      context->height = height;
    }
    return context;
  }

  void FreeContext(void* context) override {
    auto* doubling = static_cast<ScaleUp2Context*>(context);
    if (doubling == nullptr) return;
    vl::os::FreeZeroed(doubling->buffer, BufferBytes(doubling->width, doubling->height));
    delete doubling;
  }

  // The buffer's pages go back to the system and read as zero again.
  void ReleaseContextMemory(void* context) override {
    auto* doubling = static_cast<ScaleUp2Context*>(context);
    if (doubling == nullptr) return;
    vl::os::DiscardZeroed(doubling->buffer, BufferBytes(doubling->width, doubling->height));
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (IsStopRequested(stop)) return false;
    if (source == nullptr || destination == nullptr || context == nullptr) return false;
    return ScaleUp2Kernel<FlagA, Linear, SourceTile, Variant>::Run(source, destination,
                                                                   *static_cast<ScaleUp2Context*>(context), stop);
  }
};

}  // namespace VLAPIEX
