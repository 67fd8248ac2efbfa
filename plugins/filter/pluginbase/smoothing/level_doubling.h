// Two-times level upsampling: the smoothing works on a pyramid whose levels halve in size, and after finishing a
// coarser level it doubles it onto the next finer one. Two members per working format (YCC16 / YCCT16 level
// pixels, three or four 32-bit ints):
//   cubic  - separable four-tap interpolation with weights (-1, 9, 9, -1) / 16, results clamped to the working
//            ranges (T to 0..65535);
//   linear - separable two-tap average, not clamped (it carries the full-size residual, which may be negative).
// Both run in two passes through a scratch buffer of 64-scaled values: the horizontal pass writes the even
// destination rows and the scratch, the vertical pass the odd rows. Quotients truncate toward zero (the chroma is
// signed); each destination value is truncated once.
//
// Geometry: destination pixel (2(c - dx), 2(r - dy)) takes source pixel (c, r), with dx = destination origin x / 2
// (toward zero) minus source origin x, likewise dy. The source is read through its neighbourhood with margin 2
// (cubic) or 1 (linear); a run that starts outside the extents (negative offset) reads the neighbour tile all the
// same, while the tap tests use the extents. The last run row is processed twice, so the last even destination row
// repeats the one above it.
//
// This is the smoothing's own pair of level-buffer doubling processors; the processor family of the same shape for
// masks lives with the image processors.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "image/image.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_info.h"
#include "processing/image_processor.h"
#include "smoothing/buffer_image.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/scratch_buffer.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

// Per level and worker: the scratch of (largest width + 12) x (largest height + 12) level pixels of the image the
// context was prepared for, and a flag byte the kernels do not read.
struct LevelDoublingContext {
  ScratchBuffer<int32_t> scratch;
  int64_t scratchValues = 0;
  uint8_t flag = 0;
};

template <bool Cubic, class Info>
class CLevelDoublingProcessor : public CImageProcessor {
 public:
  static constexpr int kChannels = Info::kChannels;
  static constexpr int32_t kMargin = Cubic ? 2 : 1;
  static constexpr int32_t kPitchExtra = Cubic ? 4 : 2;
  using SourceTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;

  // The scratch is sized from the source image's largest tile and zeroed; flag from the first parameter byte.
  void* Prepare(CImage* source, CImage*, const void* parameters) override {
    auto* context = new LevelDoublingContext;
    const int64_t width = (source ? source->GetMaxTileWidth() : 0) + 12;
    const int64_t height = (source ? source->GetMaxTileHeight() : 0) + 12;
    context->scratchValues = width * height * kChannels;
    context->scratch = AllocateScratch<int32_t>(static_cast<size_t>(context->scratchValues));
    if (!context->scratch) {
      delete context;
      return nullptr;
    }
    context->flag = parameters ? *static_cast<const uint8_t*>(parameters) : 0;
    return context;
  }

  void FreeContext(void* context) override { delete static_cast<LevelDoublingContext*>(context); }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* cancel) override {
    return Double(source, static_cast<CBufferTile<Info>*>(destination), static_cast<LevelDoublingContext*>(context),
                  cancel);
  }

  // Returns true when it ran to the end, false when it stopped for the cancel flag (or refused a destination
  // larger than its scratch).
  static bool Double(CImageTile* sourceTile, CBufferTile<Info>* destination, LevelDoublingContext* context,
                     const CancelFlag* cancel);

 private:
  static bool Cancelled(const CancelFlag* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
  }
  static int32_t Limit(int c, int32_t value) {
    if constexpr (Cubic) return ClampChannel(c, value);
    return value;
  }
};

template <bool Cubic, class Info>
bool CLevelDoublingProcessor<Cubic, Info>::Double(CImageTile* sourceTile, CBufferTile<Info>* destination,
                                                  LevelDoublingContext* context, const CancelFlag* cancel) {
  if (Cancelled(cancel)) return false;
  if (sourceTile == nullptr || destination == nullptr || context == nullptr) return false;
  const int32_t Wd = destination->GetWidth(), Hd = destination->GetHeight();
  const int32_t Hs = sourceTile->GetHeight();
  const int32_t dx = destination->GetOriginX() / 2 - sourceTile->GetOriginX();
  const int32_t dy = destination->GetOriginY() / 2 - sourceTile->GetOriginY();

  const CNeighbourhoodPixels<SourceTile> source(sourceTile, kMargin);
  const int32_t cb = source.XStart(), ce = source.XEnd();
  const int32_t rb = source.YStart(), re = source.YEnd();
  const int32_t J = re - (rb + dy);
  if (J <= 0 || Wd <= 0 || Hd <= 0) return true;

  // Scratch rows 0 .. 2J + 4 of P pixels; the destination is refused when it does not fit.
  const int64_t P = int64_t{Wd} + kPitchExtra;
  if ((2 * int64_t{J} + 5) * P * kChannels > context->scratchValues) return false;
  int32_t* const scratch = context->scratch.get();
  auto scratchPixel = [&](int64_t row, int64_t x) { return scratch + (row * P + x) * kChannels; };
  auto destinationPixel = [&](int32_t x, int32_t y) {
    return reinterpret_cast<int32_t*>(destination->RowAddress(y)) + int64_t{x} * kChannels;
  };

  // Columns whose even destination column lies in 0 .. Wd - 1.
  const int32_t firstColumn = std::max(cb + dx, dx);
  const int32_t endColumn = std::min(ce, dx + (Wd + 1) / 2);

  // Horizontal pass: even destination rows and scratch row 2j; j = J repeats the last run row.
  for (int32_t j = 0; j <= J; ++j) {
    const int32_t r = j < J ? rb + dy + j : re - 1;
    const int32_t Y = j < J ? 2 * (r - dy) : 2 * (re - dy);
    const bool rowWritten = Y >= 0 && Y < Hd;
    const auto row = source.Row(r);
    int64_t lastScratchColumn = -1;
    int32_t lastWrittenColumn = -1;
    for (int32_t c = firstColumn; c < endColumn; ++c) {
      const int32_t X = 2 * (c - dx);
      int32_t* even = scratchPixel(2 * int64_t{j}, X);
      int32_t* odd = even + kChannels;
      const bool cubicTaps = Cubic && cb <= c - 1 && c - 1 < ce && c + 2 < ce;
      const bool twoTaps = c + 1 < ce;
      for (int ch = 0; ch < kChannels; ++ch) {
        const int32_t p0 = row.Get(c, ch);
        int32_t h;
        if (cubicTaps) {
          h = 4 * (9 * (p0 + row.Get(c + 1, ch)) - row.Get(c - 1, ch) - row.Get(c + 2, ch));
        } else if (twoTaps) {
          h = 32 * (p0 + row.Get(c + 1, ch));
        } else {
          h = 64 * p0;
        }
        even[ch] = 64 * p0;
        odd[ch] = h;
        if (rowWritten) {
          destinationPixel(X, Y)[ch] = Limit(ch, p0);
          if (X + 1 < Wd) destinationPixel(X + 1, Y)[ch] = Limit(ch, h / 64);
        }
      }
      lastScratchColumn = X + 1;
      lastWrittenColumn = std::min(X + 1, Wd - 1);
    }
    // Columns the run does not reach (a destination reaching past the source's last column) repeat the last
    // column, so that no scratch or destination value depends on an earlier tile.
    if (lastScratchColumn >= 0) {
      const int32_t* last = scratchPixel(2 * int64_t{j}, lastScratchColumn);
      for (int64_t X = lastScratchColumn + 1; X < P; ++X) {
        std::memcpy(scratchPixel(2 * int64_t{j}, X), last, sizeof(int32_t) * kChannels);
      }
      if (rowWritten) {
        const int32_t* lastOut = destinationPixel(lastWrittenColumn, Y);
        for (int32_t X = lastWrittenColumn + 1; X < Wd; ++X) {
          std::memcpy(destinationPixel(X, Y), lastOut, sizeof(int32_t) * kChannels);
        }
      }
    }
  }
  // The lower taps below the repeated row read the repeated row again.
  std::memcpy(scratchPixel(2 * int64_t{J} + 2, 0), scratchPixel(2 * int64_t{J}, 0), sizeof(int32_t) * P * kChannels);
  std::memcpy(scratchPixel(2 * int64_t{J} + 4, 0), scratchPixel(2 * int64_t{J}, 0), sizeof(int32_t) * P * kChannels);

  if (Cancelled(cancel)) return false;

  // Vertical pass: odd destination rows from the scratch.
  const int32_t lowerFarLimit = Hd + 2 * (re - Hs) - 3;
  for (int32_t j = 0; j <= J; ++j) {
    const int32_t Y = 2 * (rb + j) + 1;
    if (Y >= 0 && Y < Hd) {
      int32_t* out = destinationPixel(0, Y);
      const int32_t* upNear = scratchPixel(2 * int64_t{j}, 0);
      const int32_t* downNear = scratchPixel(2 * int64_t{j} + 2, 0);
      if constexpr (Cubic) {
        const int32_t* upFar = Y <= 2 * rb + 2 ? upNear : scratchPixel(2 * int64_t{j} - 2, 0);
        const int32_t* downFar = Y >= lowerFarLimit ? downNear : scratchPixel(2 * int64_t{j} + 4, 0);
        for (int64_t i = 0; i < int64_t{Wd} * kChannels; i += kChannels) {
          for (int ch = 0; ch < kChannels; ++ch) {
            const int64_t k = i + ch;
            const int64_t value = (9 * (int64_t{upNear[k]} + downNear[k]) - upFar[k] - downFar[k]) / 1024;
            out[k] = ClampChannel(ch, static_cast<int32_t>(value));
          }
        }
      } else {
        for (int64_t i = 0; i < int64_t{Wd} * kChannels; ++i) {
          out[i] = static_cast<int32_t>((int64_t{upNear[i]} + downNear[i]) / 128);
        }
      }
    }
    if (j < J) {
      const int32_t n = j == J - 1 ? re - 1 : rb + dy + j + 1;
      if (n % 8 == 0 && Cancelled(cancel)) return false;
    }
  }
  return true;
}

}  // namespace VLAPIEX
