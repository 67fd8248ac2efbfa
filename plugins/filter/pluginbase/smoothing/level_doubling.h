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
// These are the level-buffer members of the doubling processor family (processing/scale_up2_bicubic_processor.h):
// the smoothing holds a cubic and a linear member of its level format and runs them per tile; this file gives
// their pixel kernel.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "image/image.h"
#include "image/image_tile_buffer.h"
#include "image/image_tile_info.h"
#include "processing/image_processor.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "smoothing/buffer_image.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

// The doubling of one level buffer (or pyramid tile) into a level buffer tile. Returns true when it ran to the end,
// false when it stopped for the stop flag or refused a destination larger than the context's scratch.
template <bool Cubic, class Info>
bool DoubleLevelTile(CImageTile* sourceTile, CBufferTile<Info>* destination, ScaleUp2Context& context,
                     const CancelFlag* cancel);

// The rows rowBegin .. rowEnd - 1 of the linear (or cubic) doubling into a destination of fullHeight rows: `band`
// has the destination's width and origin and holds those rows only (its row 0 is destination row rowBegin). Every
// value equals the one the whole doubling writes, so a tile can be doubled and consumed band by band through a
// small buffer.
template <class Info, bool Cubic = false>
bool DoubleLevelRows(CImageTile* sourceTile, CBufferTile<Info>* band, int32_t fullHeight, int32_t rowBegin,
                     int32_t rowEnd, ScaleUp2Context& context, const CancelFlag* cancel);

template <int FlagA, int Linear, class Info>
struct ScaleUp2Kernel<FlagA, Linear, CBufferTile<Info>, 1> {
  static bool Run(CImageTile* source, CImageTile* destination, ScaleUp2Context& context, const CancelFlag* stop) {
    return DoubleLevelTile<Linear == 0, Info>(source, static_cast<CBufferTile<Info>*>(destination), context, stop);
  }
};

// The smoothing's two members over level buffers of a working format.
template <class Info>
using CLevelCubicUpsampler = CScaleUp2BicubicProcessor<1, 0, CBufferTile<Info>, CBufferTile<Info>, 1>;
template <class Info>
using CLevelLinearUpsampler = CScaleUp2BicubicProcessor<0, 1, CBufferTile<Info>, CBufferTile<Info>, 1>;

namespace detail {
inline bool DoublingCancelled(const CancelFlag* cancel) {
  return cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
}
// ClampChannel by table: the doubling's loops run over the channels, and this form stays inline in them.
inline int32_t ClampLevelChannel(int c, int32_t value) {
  static constexpr int32_t kLow[4] = {0, kYccMinChroma, kYccMinChroma, 0};
  static constexpr int32_t kHigh[4] = {kYccMaxY, kYccMaxChroma, kYccMaxChroma, 65535};
  return std::min(std::max(value, kLow[c]), kHigh[c]);
}
template <bool Cubic>
inline int32_t DoublingLimit(int c, int32_t value) {
  if constexpr (Cubic) return ClampLevelChannel(c, value);
  return value;
}
}  // namespace detail

namespace detail {

inline int32_t FloorHalf(int32_t value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Rows rowBegin .. rowEnd - 1 of a destination of fullHeight rows, held by `destination` from its row 0 on. Only
// the scratch rows those rows need are made, stored from the scratch's start.
template <bool Cubic, class Info>
bool DoubleLevelWindow(CImageTile* sourceTile, CBufferTile<Info>* destination, int32_t fullHeight, int32_t rowBegin,
                       int32_t rowEnd, ScaleUp2Context& context, const CancelFlag* cancel) {
  using SourceTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;
  constexpr int kChannels = Info::kChannels;
  constexpr int32_t kMargin = Cubic ? 2 : 1;
  constexpr int32_t kPitchExtra = Cubic ? 4 : 2;
  const auto Cancelled = detail::DoublingCancelled;
  if (Cancelled(cancel)) return false;
  if (sourceTile == nullptr || destination == nullptr || context.buffer == nullptr) return false;
  const int32_t Wd = destination->GetWidth(), Hd = fullHeight;
  const int32_t Hs = sourceTile->GetHeight();
  const int32_t dx = destination->GetOriginX() / 2 - sourceTile->GetOriginX();
  const int32_t dy = destination->GetOriginY() / 2 - sourceTile->GetOriginY();

  const CNeighbourhoodPixels<SourceTile> source(sourceTile, kMargin);
  const int32_t cb = source.XStart(), ce = source.XEnd();
  const int32_t rb = source.YStart(), re = source.YEnd();
  const int32_t J = re - (rb + dy);
  if (J <= 0 || Wd <= 0 || Hd <= 0) return true;

  // Run row j makes scratch row 2j and even destination row 2(rb + j); odd row 2(rb + j) + 1 comes from scratch
  // rows 2j and 2j + 2 (the cubic member's outer taps also from 2j - 2 and 2j + 4). A window needs run rows
  // jBegin .. jLast only: those of its own rows, one more below and, for the cubic member, one more either way.
  const bool whole = rowBegin <= 0 && rowEnd >= Hd;
  constexpr int32_t kReach = Cubic ? 1 : 0;
  const int32_t jBegin = whole ? 0 : std::clamp(FloorHalf(rowBegin) - rb - kReach, 0, J);
  const int32_t jLast = whole ? J : std::clamp(FloorHalf(rowEnd - 1) - rb + 1 + kReach, 0, J);

  // The even scratch rows 2 jBegin .. 2 jLast + 4 of P pixels; the destination is refused when they do not fit.
  const int64_t P = int64_t{Wd} + kPitchExtra;
  const int64_t capacity = LevelDoublingScratchElements(context.width, context.height, kChannels);
  if ((int64_t{jLast - jBegin} + 3) * P * kChannels > capacity) return false;
  int32_t* const scratch = context.buffer;
  // Only the even scratch rows are ever used: they are stored one after another, so a tile touches half of the
  // scratch it would otherwise spread over.
  auto scratchPixel = [&](int64_t row, int64_t x) { return scratch + ((row / 2 - jBegin) * P + x) * kChannels; };
  auto destinationPixel = [&](int32_t x, int32_t y) {
    return reinterpret_cast<int32_t*>(destination->RowAddress(y - rowBegin)) + int64_t{x} * kChannels;
  };
  const int32_t firstRow = std::max(rowBegin, 0), endRow = std::min(rowEnd, Hd);

  // Columns whose even destination column lies in 0 .. Wd - 1.
  const int32_t firstColumn = std::max(cb + dx, dx);
  const int32_t endColumn = std::min(ce, dx + (Wd + 1) / 2);

  // Horizontal pass: even destination rows and scratch row 2j; j = J repeats the last run row.
  for (int32_t j = jBegin; j <= jLast; ++j) {
    const int32_t r = j < J ? rb + dy + j : re - 1;
    const int32_t Y = j < J ? 2 * (r - dy) : 2 * (re - dy);
    const bool rowWritten = Y >= firstRow && Y < endRow;
    int64_t lastScratchColumn = -1;
    int32_t lastWrittenColumn = -1;
    // The run over one source row; read(c, ch) gives channel ch of source column c. Columns away from the run's
    // ends take every tap and write both destination columns: they go through a loop without those tests, and
    // those of them whose taps all lie in the tile's own row [tapsBegin, tapsEnd) read it through readTile.
    auto run = [&](const auto& read, const auto& readTile, int32_t tapsBegin, int32_t tapsEnd) {
      int32_t* destinationRow = rowWritten ? destinationPixel(0, Y) : nullptr;
      auto column = [&](int32_t c, auto inner, auto writes, const auto& read) {
        const int32_t X = 2 * (c - dx);
        int32_t* even = scratchPixel(2 * int64_t{j}, X);
        int32_t* odd = even + kChannels;
        bool cubicTaps = Cubic, twoTaps = true;
        if constexpr (!decltype(inner)::value) {
          cubicTaps = Cubic && cb <= c - 1 && c - 1 < ce && c + 2 < ce;
          twoTaps = c + 1 < ce;
        }
        for (int ch = 0; ch < kChannels; ++ch) {
          const int32_t p0 = read(c, ch);
          int32_t h;
          if (cubicTaps) {
            h = 4 * (9 * (p0 + read(c + 1, ch)) - read(c - 1, ch) - read(c + 2, ch));
          } else if (twoTaps) {
            h = 32 * (p0 + read(c + 1, ch));
          } else {
            h = 64 * p0;
          }
          even[ch] = 64 * p0;
          odd[ch] = h;
          if constexpr (decltype(writes)::value) {
            destinationRow[int64_t{X} * kChannels + ch] = detail::DoublingLimit<Cubic>(ch, p0);
            if (decltype(inner)::value || X + 1 < Wd) {
              destinationRow[(int64_t{X} + 1) * kChannels + ch] = detail::DoublingLimit<Cubic>(ch, h / 64);
            }
          }
        }
      };
      // Inner columns: every tap inside the extents (c - 1 >= cb, c + 2 < ce) and X + 1 < Wd.
      const int32_t innerBegin = std::clamp(Cubic ? cb + 1 : cb, firstColumn, std::max(firstColumn, endColumn));
      const int32_t innerEnd = std::clamp(std::min(ce - (Cubic ? 2 : 1), dx + Wd / 2), innerBegin,
                                          std::max(innerBegin, endColumn));
      const int32_t tileBegin = std::clamp(tapsBegin + (Cubic ? 1 : 0), innerBegin, innerEnd);
      const int32_t tileEnd = std::clamp(tapsEnd - (Cubic ? 2 : 1), tileBegin, innerEnd);
      auto columns = [&](auto writes) {
        for (int32_t c = firstColumn; c < innerBegin; ++c) column(c, std::false_type{}, writes, read);
        for (int32_t c = innerBegin; c < tileBegin; ++c) column(c, std::true_type{}, writes, read);
        for (int32_t c = tileBegin; c < tileEnd; ++c) column(c, std::true_type{}, writes, readTile);
        for (int32_t c = tileEnd; c < innerEnd; ++c) column(c, std::true_type{}, writes, read);
        for (int32_t c = innerEnd; c < endColumn; ++c) column(c, std::false_type{}, writes, read);
      };
      if (destinationRow != nullptr) {
        columns(std::true_type{});
      } else {
        columns(std::false_type{});
      }
      if (firstColumn < endColumn) {
        const int32_t X = 2 * (endColumn - 1 - dx);
        lastScratchColumn = X + 1;
        lastWrittenColumn = std::min(X + 1, Wd - 1);
      }
    };
    // Rows of a tile without neighbours on the run's sides are read straight from it (the level buffers always);
    // other rows read their middle from the tile and the rest through the neighbourhood.
    const bool rowInTile = r >= 0 && r < Hs;
    const int32_t* sourceRow = rowInTile ? reinterpret_cast<const int32_t*>(source.CentreRow(r, 0)) : nullptr;
    const auto readTile = [sourceRow](int32_t c, int ch) { return sourceRow[int64_t{c} * kChannels + ch]; };
    if (rowInTile && firstColumn >= 0 && cb >= 0 && ce <= sourceTile->GetWidth()) {
      run(readTile, readTile, firstColumn, endColumn);
    } else {
      const auto row = source.Row(r);
      const auto readRow = [&row](int32_t c, int ch) { return row.Get(c, ch); };
      if (rowInTile) {
        run(readRow, readTile, 0, sourceTile->GetWidth());
      } else {
        run(readRow, readRow, 0, 0);
      }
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
  if (jLast == J) {
    std::memcpy(scratchPixel(2 * int64_t{J} + 2, 0), scratchPixel(2 * int64_t{J}, 0),
                sizeof(int32_t) * P * kChannels);
    std::memcpy(scratchPixel(2 * int64_t{J} + 4, 0), scratchPixel(2 * int64_t{J}, 0),
                sizeof(int32_t) * P * kChannels);
  }

  if (Cancelled(cancel)) return false;

  // Vertical pass: odd destination rows from the scratch. When every scratch value made lies inside +-2^26, the
  // tap sums fit 32 bits (at most 20 x 2^26 < 2^31) and the rows are formed in 32 bits, where they vectorise; the
  // quotients are the same. Larger values keep the 64-bit form.
  const int64_t rowValues = P * kChannels;
  const int64_t scratchRowsMade = int64_t{jLast - jBegin} + 1 + (jLast == J ? 2 : 0);
  uint32_t outside = 0;
  for (int64_t i = 0; i < scratchRowsMade * rowValues; ++i) {
    outside |= (static_cast<uint32_t>(scratch[i]) + (uint32_t{1} << 26)) >> 27;
  }
  const bool narrow = outside == 0;
  const int64_t outValues = int64_t{Wd} * kChannels;
  const int32_t lowerFarLimit = Hd + 2 * (re - Hs) - 3;
  for (int32_t j = jBegin; j <= jLast; ++j) {
    const int32_t Y = 2 * (rb + j) + 1;
    // Within a window the run rows an odd row's taps reach may lie outside it, and then so does the odd row.
    // Past the last run row (jLast = J) the scratch repeats it.
    const bool lowerTapsMade = jLast == J || j + 1 + (Cubic && Y < lowerFarLimit ? 1 : 0) <= jLast;
    const bool upperTapsMade = !Cubic || Y <= 2 * rb + 2 || j - 1 >= jBegin;
    if (Y >= firstRow && Y < endRow && lowerTapsMade && upperTapsMade) {
      int32_t* out = destinationPixel(0, Y);
      const int32_t* upNear = scratchPixel(2 * int64_t{j}, 0);
      const int32_t* downNear = scratchPixel(2 * int64_t{j} + 2, 0);
      if constexpr (Cubic) {
        const int32_t* upFar = Y <= 2 * rb + 2 ? upNear : scratchPixel(2 * int64_t{j} - 2, 0);
        const int32_t* downFar = Y >= lowerFarLimit ? downNear : scratchPixel(2 * int64_t{j} + 4, 0);
        if (narrow) {
          for (int64_t k = 0; k < outValues; ++k) {
            out[k] = (9 * (upNear[k] + downNear[k]) - upFar[k] - downFar[k]) / 1024;
          }
        } else {
          for (int64_t k = 0; k < outValues; ++k) {
            out[k] = static_cast<int32_t>((9 * (int64_t{upNear[k]} + downNear[k]) - upFar[k] - downFar[k]) / 1024);
          }
        }
        for (int64_t i = 0; i < outValues; i += kChannels) {
          out[i] = ClampY(out[i]);
          out[i + 1] = ClampChroma(out[i + 1]);
          out[i + 2] = ClampChroma(out[i + 2]);
          if constexpr (kChannels == 4) out[i + 3] = ClampT(out[i + 3]);
        }
      } else if (narrow) {
        for (int64_t i = 0; i < outValues; ++i) out[i] = (upNear[i] + downNear[i]) / 128;
      } else {
        for (int64_t i = 0; i < outValues; ++i) {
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

}  // namespace detail

template <bool Cubic, class Info>
bool DoubleLevelTile(CImageTile* sourceTile, CBufferTile<Info>* destination, ScaleUp2Context& context,
                     const CancelFlag* cancel) {
  if (destination == nullptr) return false;
  const int32_t height = destination->GetHeight();
  return detail::DoubleLevelWindow<Cubic, Info>(sourceTile, destination, height, 0, height, context, cancel);
}

template <class Info, bool Cubic>
bool DoubleLevelRows(CImageTile* sourceTile, CBufferTile<Info>* band, int32_t fullHeight, int32_t rowBegin,
                     int32_t rowEnd, ScaleUp2Context& context, const CancelFlag* cancel) {
  if (band == nullptr || rowBegin < 0 || rowEnd > fullHeight || rowEnd - rowBegin > band->GetHeight()) return false;
  return detail::DoubleLevelWindow<Cubic, Info>(sourceTile, band, fullHeight, rowBegin, rowEnd, context, cancel);
}

}  // namespace VLAPIEX
