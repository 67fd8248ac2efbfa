// The averaging half-size processor: each destination pixel is the mean of the 3 x 3 source pixels centred on the
// source pixel at twice its position, so a level is a box-filtered copy decimated 2:1. Destination tile i is made
// from source tile i and the source's neighbours (a margin of 2). Members with an RGB or RGBA source convert the
// means to the luminance/chroma working format, so the first pyramid level comes straight from the RGB image.
//
// Edges: at the image's left and top edges column and row 0 count twice; where a column or row 2k + 1 lies past
// the right or bottom edge, column 2k counts twice or the mean is taken over the six pixels of the last two rows.
// Means are formed in single precision plus one half, truncated toward zero: halves round up for non-negative
// sums, while negative sums round toward zero (a flat chroma of -5 becomes -4).
//
// The horizontal sums of the odd row between two destination rows are kept for the next destination row, and the
// right pixel of one destination column is the left pixel of the next, so each source pixel is read once.
// The stop flag is read before and after each destination row's centre row, and after rows 0, 8, 16, ...
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "image/image.h"
#include "image/tile_neighbourhood.h"
#include "processing/image_processor.h"
#include "processing/level_pixel.h"
#include "processing/neighbour_row_reader.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

// The run context: one accumulator entry (one int per destination channel) per column, three rows of entries as
// wide as the destination image's widest tile.
struct CScaleDown2AverageContext {
  int32_t* accumulators = nullptr;
  int32_t width = 0;
};

namespace average_kernels {

inline int32_t Mean(int32_t sum, float count) { return static_cast<int32_t>(static_cast<float>(sum) / count + 0.5f); }

}  // namespace average_kernels

template <class SourceTile, class DestinationTile>
bool ScaleDown2AverageTile(CImageTile* source, CImageTile* destination, const CScaleDown2AverageContext& context,
                           const CancelFlag* stop) {
  using S = typename SourceTile::InfoType;
  using D = typename DestinationTile::InfoType;
  constexpr int kChannels = D::kChannels;
  static_assert(S::kChannels == kChannels, "each destination channel is made from one source channel");

  const auto& target = static_cast<const DestinationTile&>(*destination);
  const int32_t width = target.GetWidth(), height = target.GetHeight();
  if (width <= 0 || height <= 0) return true;
  if (width > context.width || source->GetWidth() <= 0 || source->GetHeight() <= 0) return false;

  CTileNeighbourhood neighbourhood;
  neighbourhood.Init(source, 2);
  const CTileNeighbourhood::Entry& centre = neighbourhood.Centre();
  const int32_t columnStart = centre.columnStart, columnEnd = centre.columnEnd;
  const int32_t rowStart = centre.rowStart, rowEnd = centre.rowEnd;
  CNeighbourRowReader<SourceTile> rows(neighbourhood);

  int32_t* held = context.accumulators;                       // A: the rows summed so far
  int32_t* next = context.accumulators + width * kChannels;  // B: the row below the centre row

  // H(y, k) of every destination column k into out.
  const auto horizontalSums = [&](int32_t y, int32_t* out) {
    rows.SelectRow(y);
    int32_t leftValue[kChannels];
    const int32_t firstLeft = columnStart < 0 ? -1 : 0;
    for (int c = 0; c < kChannels; ++c) leftValue[c] = rows.Get(firstLeft, c);
    int32_t centreColumn = 0;
    for (int32_t k = 0; k < width; ++k) {
      if (2 * k < columnEnd) centreColumn = 2 * k;
      const int32_t rightColumn = centreColumn + 1 < columnEnd ? centreColumn + 1 : centreColumn;
      for (int c = 0; c < kChannels; ++c) {
        const int32_t right = rows.Get(rightColumn, c);
        out[k * kChannels + c] = leftValue[c] + rows.Get(centreColumn, c) + right;
        leftValue[c] = right;
      }
    }
  };

  typename D::Sample* out[kChannels];
  bool holdsRow = false;
  if (rowStart < 0) {
    horizontalSums(-1, held);
    holdsRow = true;
  }
  for (int32_t j = 0; j < height; ++j) {
    const int32_t centreRow = 2 * j < rowEnd ? 2 * j : 2 * j - 1;
    // Only a destination tile taller than half its source could get here; nothing past the range is read.
    if (centreRow < rowStart || centreRow >= rowEnd) break;
    horizontalSums(centreRow, next);
    for (int32_t i = 0; i < width * kChannels; ++i) held[i] = holdsRow ? next[i] + held[i] : 2 * next[i];
    holdsRow = true;
    if (IsStopRequested(stop)) return false;

    for (int c = 0; c < kChannels; ++c) out[c] = target.ChannelRow(j, c);
    int32_t values[4] = {0, 0, 0, 0};
    if (centreRow + 1 >= rowEnd) {
      for (int32_t k = 0; k < width; ++k) {
        for (int c = 0; c < kChannels; ++c) values[c] = average_kernels::Mean(held[k * kChannels + c], 6.0f);
        StoreLevelPixel<S, D>(values, out, int64_t{k} * DestinationTile::kSampleStep);
      }
    } else {
      horizontalSums(centreRow + 1, next);
      for (int32_t k = 0; k < width; ++k) {
        for (int c = 0; c < kChannels; ++c) {
          const int32_t below = next[k * kChannels + c];
          values[c] = average_kernels::Mean(held[k * kChannels + c] + below, 9.0f);
          held[k * kChannels + c] = below;
        }
        StoreLevelPixel<S, D>(values, out, int64_t{k} * DestinationTile::kSampleStep);
      }
    }
    if (j % 8 == 0 && IsStopRequested(stop)) return false;
  }
  return true;
}

template <class SourceTile, class DestinationTile>
class CScaleDown2AverageProcessor : public CImageProcessor {
 public:
  static constexpr int kChannels = DestinationTile::InfoType::kChannels;

  // Sizes the accumulators by the destination image's widest tile; the source and the parameters are not used.
  void* Prepare(CImage*, CImage* destination, const void*) override {
    auto* context = new CScaleDown2AverageContext();
    context->width = destination != nullptr ? destination->GetMaxTileWidth() : 0;
    if (context->width > 0) {
      context->accumulators = new (std::nothrow) int32_t[static_cast<size_t>(3) * context->width * kChannels];
      if (context->accumulators == nullptr) context->width = 0;
    }
    return context;
  }

  void FreeContext(void* context) override {
    auto* average = static_cast<CScaleDown2AverageContext*>(context);
    if (average == nullptr) return;
    delete[] average->accumulators;
    delete average;
  }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (IsStopRequested(stop)) return false;
    if (source == nullptr || destination == nullptr || context == nullptr) return false;
    return ScaleDown2AverageTile<SourceTile, DestinationTile>(
        source, destination, *static_cast<CScaleDown2AverageContext*>(context), stop);
  }
};

}  // namespace VLAPIEX
