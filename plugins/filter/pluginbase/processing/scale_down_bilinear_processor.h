// The bilinear scale-down processor: shrinks an image into one of the same format by an integer scale s in 1/1024
// units (512 halves, 1024 keeps the size), tile i of the source into tile i of a destination laid out from it by
// CImage::RescaleTileLayout at s/1024. Pixels beyond a tile's edges come from its neighbours (a margin of
// floor(1024 / s) + 1), so tile borders leave no seams.
//
// The filter is separable. Source index n belongs to destination index d(n) = (s n) >> 10 (an arithmetic shift,
// so the margins left and above map to negative indices); destination index k starts at q(k), the smallest n with
// d(n) = k, and takes the taps q - 1, q, q + 1 with triangular weights of half-width 8192 / s eighths around
// k * 1024 / s, normalised to sum to 8 (2 : 4 : 2 at s = 512, 0 : 8 : 0 at s = 1024). Where the readable range
// starts at the image's left or top edge, index d(first) is that first column or row alone; where it ends at the
// right or bottom edge, a closing step forms the index that starts at the last column or row from it and the one
// before it. Products are taken in single precision and truncated toward zero; a destination value is
// trunc(S / 64 + 0.5), so a negative chroma value comes out one higher than the nearest integer.
//
// The stop flag is read before the tile and after each source row of the range.
#pragma once

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstdint>
#include <new>
#include <type_traits>

#include "image/image.h"
#include "image/tile_neighbourhood.h"
#include "processing/image_processor.h"
#include "processing/neighbour_row_reader.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

// The run context. Scratch only: every tile sets up its weights and rows afresh.
struct ScaleDownBilinearContext {
  int32_t* rowSums = nullptr;       // three rows of horizontal sums, one entry (channels ints) per destination column
  float* columnWeights = nullptr;   // three normalised weights per destination column of a tile
  int32_t scale = 1024;
  int32_t* columnTaps = nullptr;    // the first tap of each destination column, counted from the range's start
  int32_t* sourceRow = nullptr;     // one row of the readable range, channels interleaved
  int32_t destinationWidth = 0;     // the capacities the arrays were sized for
  int32_t sourceRowWidth = 0;
};

namespace bilinear_kernels {

inline int32_t Margin(int32_t scale) { return 1024 / scale + 1; }

inline int32_t DestinationIndex(int32_t scale, int32_t n) { return (scale * n) >> 10; }

struct Taps {
  float weights[3];  // of q - 1, q, q + 1
};

// The normalised weights of destination index k starting at q; dropped taps weigh 0 and take no share.
inline Taps Weights(int32_t scale, int32_t k, int32_t q, bool dropBefore, bool dropAfter) {
  const float half = 8192.0f / static_cast<float>(scale);
  const float centre = static_cast<float>(k * 8 * 1024) / static_cast<float>(scale);
  const auto raw = [&](int32_t n) { return std::max(0.0f, half - std::fabs(centre - static_cast<float>(8 * n))); };
  const float before = dropBefore ? 0.0f : raw(q - 1);
  const float at = raw(q);
  const float after = dropAfter ? 0.0f : raw(q + 1);
  const float total = (at + after) + before;
  return {{(before * 8.0f) / total, (at * 8.0f) / total, (after * 8.0f) / total}};
}

inline int32_t Product(int32_t value, float weight) {
  return static_cast<int32_t>(static_cast<float>(value) * weight);
}

}  // namespace bilinear_kernels

template <class Tile>
bool ScaleDownBilinearTile(CImageTile* source, CImageTile* destination, ScaleDownBilinearContext* context,
                           const CancelFlag* stop) {
  using Info = typename Tile::InfoType;
  using bilinear_kernels::DestinationIndex;
  using bilinear_kernels::Product;
  constexpr int kChannels = Info::kChannels;
  if (source == nullptr || destination == nullptr || context == nullptr) return false;
  const auto& target = static_cast<const Tile&>(*destination);
  const int32_t width = target.GetWidth(), height = target.GetHeight();
  const int32_t scale = context->scale;
  const int32_t margin = bilinear_kernels::Margin(scale);

  CTileNeighbourhood neighbourhood;
  neighbourhood.Init(source, margin);
  const CTileNeighbourhood::Entry& centre = neighbourhood.Centre();
  const int32_t firstColumn = centre.columnStart, endColumn = centre.columnEnd;
  const int32_t firstRow = centre.rowStart, endRow = centre.rowEnd;
  if (width <= 0 || height <= 0 || endColumn <= firstColumn || endRow <= firstRow) return true;
  if (width > context->destinationWidth || endColumn - firstColumn > context->sourceRowWidth) return false;

  // Column plan: which destination columns this range forms, from which taps and with which weights. Columns
  // that no start of the range reaches are not written.
  int32_t* taps = context->columnTaps;
  float* weights = context->columnWeights;
  constexpr int32_t kNoTap = INT32_MIN;
  std::fill_n(taps, width, kNoTap);
  const auto planColumn = [&](int32_t k, int32_t q, bool first, bool closing) {
    if (k < 0 || k >= width) return;
    const bilinear_kernels::Taps set = bilinear_kernels::Weights(scale, k, q, first, first || closing);
    taps[k] = q - 1 - firstColumn;
    std::copy(set.weights, set.weights + 3, weights + 3 * k);
  };
  planColumn(DestinationIndex(scale, firstColumn), firstColumn, true, false);
  for (int32_t n = firstColumn + 1; n < endColumn; ++n) {
    if (DestinationIndex(scale, n) != DestinationIndex(scale, n - 1)) {
      planColumn(DestinationIndex(scale, n), n, false, n == endColumn - 1);
    }
  }

  const int32_t rangeWidth = endColumn - firstColumn;
  // At s = 512 the inner columns and rows weigh exactly 2 : 4 : 2. With samples of 16 bits or fewer every product,
  // sum and scaled sum of the single-precision form is an integer (or a multiple of 1/64) well inside the 24 bits
  // of a float, so the same values come from integer arithmetic: a horizontal sum 2 a + 4 b + 2 c and a
  // destination value (2 a + 4 b + 2 c + 32) / 64, truncated toward zero like the float's conversion.
  constexpr bool kExactInIntegers = sizeof(typename Info::Sample) <= 2;
  const auto isHalving = [](const float* w) { return w[0] == 2.0f && w[1] == 4.0f && w[2] == 2.0f; };
  // Columns [halvingBegin, halvingEnd) weigh 2 : 4 : 2 on taps two apart, all inside the range.
  int32_t halvingBegin = width, halvingEnd = width;
  if constexpr (kExactInIntegers) {
    const auto halving = [&](int32_t k) {
      return taps[k] != kNoTap && taps[k] >= 0 && taps[k] + 2 < rangeWidth && isHalving(weights + 3 * k);
    };
    for (int32_t k = 0; k < width; ++k) {
      if (halving(k)) {
        halvingBegin = k;
        break;
      }
    }
    halvingEnd = halvingBegin;
    while (halvingEnd < width && halving(halvingEnd) &&
           (halvingEnd == halvingBegin || taps[halvingEnd] == taps[halvingEnd - 1] + 2)) {
      ++halvingEnd;
    }
  }
  int32_t* row = context->sourceRow;
  int32_t* sums[3] = {context->rowSums, context->rowSums + width * kChannels,
                      context->rowSums + 2 * width * kChannels};
  CNeighbourRowReader<Tile> reader(neighbourhood);

  const auto horizontal = [&](int32_t y, int32_t* out) {
    reader.SelectRow(y);
    reader.CopyRow(firstColumn, endColumn, row);
    if (halvingEnd > halvingBegin) {
      const int32_t* in = row + taps[halvingBegin] * kChannels;
      int32_t* sum = out + halvingBegin * kChannels;
      for (int32_t k = halvingBegin; k < halvingEnd; ++k, in += 2 * kChannels, sum += kChannels) {
        for (int c = 0; c < kChannels; ++c) {
          sum[c] = 2 * in[c] + 4 * in[kChannels + c] + 2 * in[2 * kChannels + c];
        }
      }
    }
    for (int32_t k = 0; k < width; ++k) {
      if (k == halvingBegin) k = halvingEnd;
      if (k >= width) break;
      const int32_t tap = taps[k];
      if (tap == kNoTap) continue;
      const float* w = weights + 3 * k;
      // A dropped tap weighs 0; its sample is read inside the range and contributes nothing.
      const int32_t* before = row + std::max(tap, 0) * kChannels;
      const int32_t* at = row + std::clamp(tap + 1, 0, rangeWidth - 1) * kChannels;
      const int32_t* after = row + std::min(tap + 2, rangeWidth - 1) * kChannels;
      for (int c = 0; c < kChannels; ++c) {
        out[k * kChannels + c] = Product(before[c], w[0]) + Product(at[c], w[1]) + Product(after[c], w[2]);
      }
    }
  };

  typename Info::Sample* out[kChannels];
  // Writes destination row k from the sums of the rows q + 1, q and q - 1 (slots given; a dropped row weighs 0).
  const auto writeRow = [&](int32_t k, int32_t q, bool first, bool closing, const int32_t* next,
                            const int32_t* start, const int32_t* previous) {
    if (k < 0 || k >= height) return;
    const bilinear_kernels::Taps set = bilinear_kernels::Weights(scale, k, q, first, first || closing);
    for (int c = 0; c < kChannels; ++c) out[c] = target.ChannelRow(k, c);
    if (kExactInIntegers && isHalving(set.weights)) {
      for (int32_t f = 0; f < width; ++f) {
        if (taps[f] == kNoTap) continue;
        for (int c = 0; c < kChannels; ++c) {
          const int32_t index = f * kChannels + c;
          const int32_t value = (2 * next[index] + 4 * start[index] + 2 * previous[index] + 32) / 64;
          out[c][int64_t{f} * Tile::kSampleStep] =
              static_cast<typename Info::Sample>(std::clamp(value, ChannelMin<Info>(c), ChannelMax<Info>(c)));
        }
      }
      return;
    }
    for (int32_t f = 0; f < width; ++f) {
      if (taps[f] == kNoTap) continue;
      for (int c = 0; c < kChannels; ++c) {
        const int32_t index = f * kChannels + c;
        const float sum = static_cast<float>(Product(next[index], set.weights[2])) +
                          static_cast<float>(Product(start[index], set.weights[1])) +
                          static_cast<float>(Product(previous[index], set.weights[0]));
        const int32_t value = static_cast<int32_t>(sum * 0.015625f + 0.5f);
        out[c][int64_t{f} * Tile::kSampleStep] =
            static_cast<typename Info::Sample>(std::clamp(value, ChannelMin<Info>(c), ChannelMax<Info>(c)));
      }
    }
  };

  for (int32_t y = firstRow; y < endRow; ++y) {
    const int32_t slot = (y - firstRow) % 3;
    horizontal(y, sums[slot]);
    if (y == firstRow) {
      writeRow(DestinationIndex(scale, y), y, true, false, sums[slot], sums[slot], sums[slot]);
    } else if (y - 1 > firstRow && DestinationIndex(scale, y - 1) != DestinationIndex(scale, y - 2)) {
      writeRow(DestinationIndex(scale, y - 1), y - 1, false, false, sums[slot], sums[(slot + 2) % 3],
               sums[(slot + 1) % 3]);
    }
    if (IsStopRequested(stop)) return false;
  }
  const int32_t last = endRow - 1;
  if (last > firstRow && DestinationIndex(scale, last) != DestinationIndex(scale, last - 1)) {
    const int32_t slot = (last - firstRow) % 3;
    writeRow(DestinationIndex(scale, last), last, false, true, sums[slot], sums[slot], sums[(slot + 2) % 3]);
  }
  return true;
}

template <class SourceTile, class DestinationTile>
class CScaleDownBilinearProcessor : public CImageProcessor {
  static_assert(std::is_same_v<SourceTile, DestinationTile>, "the scale-down never converts between formats");

 public:
  static constexpr int kChannels = SourceTile::InfoType::kChannels;

  // parameters points to the scale (1/1024 units), limited to 1..1024; 1024 without parameters. The arrays are
  // sized from the widest tiles of the two images.
  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    auto* context = new ScaleDownBilinearContext();
    const int32_t scale = parameters != nullptr ? *static_cast<const int32_t*>(parameters) : 1024;
    context->scale = std::clamp(scale, 1, 1024);
    const int32_t margin = bilinear_kernels::Margin(context->scale);
    const int32_t destinationWidth = destination != nullptr ? destination->GetMaxTileWidth() : 0;
    const int32_t sourceWidth = source != nullptr ? source->GetMaxTileWidth() : 0;
    // Room for a tile and both margins whatever the scale (a scale below 17 needs more than max(128, m)).
    const int32_t rowWidth = sourceWidth + std::max(std::max(128, margin), 2 * margin);
    context->rowSums = new (std::nothrow) int32_t[static_cast<size_t>(3) * std::max(destinationWidth, 1) * kChannels];
    context->columnWeights = new (std::nothrow) float[static_cast<size_t>(3) * std::max(destinationWidth, rowWidth)];
    context->columnTaps = new (std::nothrow) int32_t[static_cast<size_t>(std::max(destinationWidth, 1))];
    context->sourceRow = new (std::nothrow) int32_t[static_cast<size_t>(rowWidth) * kChannels];
    if (context->rowSums != nullptr && context->columnWeights != nullptr && context->columnTaps != nullptr &&
        context->sourceRow != nullptr) {
      context->destinationWidth = destinationWidth;
      context->sourceRowWidth = rowWidth;
    }
    return context;
  }

  void FreeContext(void* context) override {
    auto* bilinear = static_cast<ScaleDownBilinearContext*>(context);
    if (bilinear == nullptr) return;
    delete[] bilinear->rowSums;
    delete[] bilinear->columnWeights;
    delete[] bilinear->columnTaps;
    delete[] bilinear->sourceRow;
    delete bilinear;
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (IsStopRequested(stop)) return false;
    return ScaleDownBilinearTile<SourceTile>(source, destination, static_cast<ScaleDownBilinearContext*>(context),
                                             stop);
  }
};

// A new image of half the size in the same format, filled by a threaded run at s = 512 over plain tiles (viewing
// one whole-image buffer where the format's rows allow it, else each with pixels of its own); the caller owns it. Null for a null image, one without tiles, a format outside RGB8, RGBA8, RGB16, RGBA16,
// YCC16, YCCT16, HSL16, M8 and M16 (the one-channel luminance plane included), tiles of another class, or when
// the new image cannot be made or laid out.
CImage* CreateHalfSizeImage(CImage* image);

}  // namespace VLAPIEX
