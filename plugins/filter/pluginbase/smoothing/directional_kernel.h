// The directional smoothing kernel, the smoothing proper: for every pixel of a level's working area and each of its
// three channels, an average of the pixel with up to eight neighbours on the line of its voted direction class.
// A neighbour counts only while it differs from the pixel by less than a threshold that depends on the pyramid row
// and on the pixel's first channel; the farther neighbours fade toward the pixel's own value as their difference
// grows, and the walk along each side stops at the first neighbour that does not count. Class 0 leaves a channel
// unchanged.
//
// Per side, steps 1..4 lie at (d/2), d, 2d and 3d along the side's ring point d (halves truncated toward zero), so
// the farthest neighbour is 6 pixels away. The reach class of the row limits the steps (reach 0: four ... 3 or
// more: one). Result = (2 Z + eight slot values) div 10 in 64 bits, truncated toward zero (-73 div 10 is -7).
//
// Forms: RGB level 0 (R, G, B as stored, bins from R, results converted to the working space), working-space
// level 0 and working-space pyramid levels; results are clamped to the working ranges. A fourth channel (alpha or
// T) is never smoothed and passes through as T, on the 16-bit scale (8-bit alpha times 256).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>

#include "image/image_tile.h"
#include "processing/image_processor.h"
#include "smoothing/direction_tables.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/smooth_filter_params.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

// The thresholds of one channel of one pixel: T = k x table entry (1 when that is 0), H = T >> 1.
struct KernelLimits {
  int64_t T;
  int64_t H;
};

inline KernelLimits MakeKernelLimits(int32_t tableEntry, int32_t factor) {
  int32_t t = static_cast<int32_t>(int64_t{factor} * tableEntry);
  if (t == 0) t = 1;
  return {t, t >> 1};
}

// The number of steps walked per side for a reach class.
inline int32_t KernelSteps(int32_t reach) {
  if (reach < 0) return 4;
  if (reach >= 3) return 1;
  return 4 - reach;
}

// The smoothed value of one channel. read(step position dx, dy) gives the neighbour's value and whether the
// position lies inside the working area. A kernel that knows the step count for a whole tile passes it as kSteps
// (1..4), so that the walk is laid out step by step; 0 takes `steps`.
template <int kSteps = 0, class Read>
int32_t SmoothAlongLine(int32_t Z, int cls, KernelLimits limits, int32_t steps, Read&& read) {
  if constexpr (kSteps > 0) steps = kSteps;
  int64_t sum = 2 * int64_t{Z};
  for (int side = 0; side < 2; ++side) {
    const DirectionPoint d = DirectionRing[DirectionPairs[cls][side]];
    const DirectionPoint positions[4] = {
        {d.dx / 2, d.dy / 2}, {d.dx, d.dy}, {2 * d.dx, 2 * d.dy}, {3 * d.dx, 3 * d.dy}};
    int step = 0;
    for (; step < steps; ++step) {
      int32_t p;
      if (!read(positions[step].dx, positions[step].dy, p)) break;
      const int64_t difference = p > Z ? int64_t{p} - Z : int64_t{Z} - p;
      const int64_t limit = step < 2 ? limits.T : limits.H;
      if (difference >= limit) break;
      if (step == 0) {
        sum += p;
      } else {
        sum += ((limit - difference) * p + difference * Z) / limit;
      }
    }
    sum += int64_t{4 - step} * Z;
  }
  return static_cast<int32_t>(sum / 10);
}

// Runs the kernel over the source tile's working area for margin m. Output provides
//   bool Contains(x, y)                         whether an output position lies inside the output tile,
//   void Write(x, y, const int32_t values[4])   stores clamped working-space values (fourth: alpha or T);
// (ox, oy) maps source positions to output positions. directionMap has C bytes per pixel over the extents, and
// borderValues room for C ints per pixel over them: the pixels near the extents' edges are copied there once (as
// the neighbourhood gives them) and the border pixels read their steps from that copy. Returns true when it
// stopped for the stop flag.
template <class SourceTile, int C, class Output>
bool DirectionalKernel(CImageTile* sourceTile, Output& output, int32_t ox, int32_t oy, const SmoothFilterParams& params,
                       const uint8_t* directionMap, int32_t level, int32_t margin, int32_t* borderValues,
                       const CancelFlag* cancel) {
  using Info = typename SourceTile::InfoType;
  using Traits = SmoothPixelTraits<Info>;
  constexpr int kSourceChannels = Info::kChannels;
  static_assert(kSourceChannels <= C, "the border copy holds C values per pixel");
  const CNeighbourhoodPixels<SourceTile> pixels(sourceTile, margin);
  const int32_t xStart = pixels.XStart(), xEnd = pixels.XEnd(), yStart = pixels.YStart(), yEnd = pixels.YEnd();
  const int32_t cols = xEnd - xStart;
  const int32_t width = pixels.Width(), height = pixels.Height();
  const int32_t row = TableRow(params.scaleShift + level);
  const int32_t steps = KernelSteps(row < SmoothFilterParams::kRunLevels ? params.levelReach[row] : 0);
  const int32_t factor = params.scaleShift > 1 ? 4 : 2;
  const auto* typed = static_cast<const SourceTile*>(sourceTile);
  const int64_t strideSamples = typed->GetRowStride() / static_cast<int64_t>(sizeof(typename SourceTile::Sample));
  constexpr int64_t kStep = SourceTile::kSampleStep;
  const int64_t copyStride = int64_t{cols} * kSourceChannels;
  auto copied = [&](int32_t x, int32_t y) {
    return borderValues + (int64_t{y} - yStart) * copyStride + (int64_t{x} - xStart) * kSourceChannels;
  };

  // Interior pixels read every step directly from the tile, border pixels from the copy with the extents test.
  auto processPixel = [&](int32_t x, int32_t y, auto interior, auto stepCount) {
    constexpr bool kInterior = decltype(interior)::value;
    if (!output.Contains(x + ox, y + oy)) return;
    const uint8_t* classes = directionMap + ((int64_t{y} - yStart) * cols + (x - xStart)) * C;
    int32_t values[4] = {0, 0, 0, 0};
    int32_t Z[4] = {0, 0, 0, 0};
    const int32_t* copy = kInterior ? nullptr : copied(x, y);
    for (int c = 0; c < kSourceChannels; ++c) {
      if constexpr (kInterior) {
        Z[c] = static_cast<int32_t>(pixels.CentreRow(y, c)[x * kStep]);
      } else {
        Z[c] = copy[c];
      }
    }
    const int32_t bin = LuminanceBin(Z[0]);
    for (int c = 0; c < 3; ++c) {
      const int cls = classes[c];
      if (cls < 1 || cls > 8) {
        values[c] = Z[c];
        continue;
      }
      const KernelLimits limits = MakeKernelLimits(params.thresholds[row][bin][c], factor);
      if constexpr (kInterior) {
        const auto* centre = pixels.CentreRow(y, c) + x * kStep;
        values[c] = SmoothAlongLine<decltype(stepCount)::value>(Z[c], cls, limits, steps,
                                                                [&](int32_t dx, int32_t dy, int32_t& p) {
          p = centre[dy * strideSamples + dx * kStep];
          return true;
        });
      } else {
        values[c] = SmoothAlongLine(Z[c], cls, limits, steps, [&](int32_t dx, int32_t dy, int32_t& p) {
          if (!pixels.InExtents(x + dx, y + dy)) return false;
          p = copy[dy * copyStride + dx * kSourceChannels + c];
          return true;
        });
      }
    }
    if constexpr (Traits::kIsRgb) {
      int32_t converted[3];
      ToWorkingSpace<Info>(values[0], values[1], values[2], converted);
      values[0] = converted[0], values[1] = converted[1], values[2] = converted[2];
    }
    values[0] = ClampY(values[0]);
    values[1] = ClampChroma(values[1]);
    values[2] = ClampChroma(values[2]);
    if constexpr (kSourceChannels == 4) values[3] = Traits::kIsRgb ? Z[3] * Traits::kRgbScale : ClampT(Z[3]);
    output.Write(x + ox, y + oy, values);
  };

  auto stopped = [&](int32_t y, int32_t firstRow) {
    return y != firstRow && y % 8 == 0 && cancel != nullptr && cancel->load(std::memory_order_relaxed) != 0;
  };

  // The interior reads every step directly from the tile: every position within 6 pixels lies inside it.
  constexpr int32_t kReach = 6;
  const int32_t interiorX0 = kReach, interiorX1 = width - kReach;
  const int32_t interiorY0 = kReach, interiorY1 = height - kReach;
  const bool hasInterior = interiorX1 > interiorX0 && interiorY1 > interiorY0;
  auto isInterior = [&](int32_t x, int32_t y) {
    return hasInterior && x >= interiorX0 && x < interiorX1 && y >= interiorY0 && y < interiorY1;
  };

  // The copy holds what the border pixels reach: whole rows within 6 of the interior's top and bottom, and the
  // columns within 6 of its sides on the rows between.
  auto copyColumns = [&](int32_t y, const typename CNeighbourhoodPixels<SourceTile>::RowView& view, int32_t from,
                         int32_t to) {
    int32_t* out = copied(from, y);
    for (int32_t x = from; x < to; ++x) {
      for (int c = 0; c < kSourceChannels; ++c) *out++ = view.Get(x, c);
    }
  };
  for (int32_t y = yStart; y < yEnd; ++y) {
    const auto view = pixels.Row(y);
    if (!hasInterior || y < interiorY0 + kReach || y >= interiorY1 - kReach) {
      copyColumns(y, view, xStart, xEnd);
    } else {
      copyColumns(y, view, xStart, std::min(xEnd, interiorX0 + kReach));
      copyColumns(y, view, std::max(xStart, interiorX1 - kReach), xEnd);
    }
  }

  // Border pass, then the interior pass; the stop flag is read before rows that are multiples of 8.
  for (int32_t y = yStart; y < yEnd; ++y) {
    if (stopped(y, yStart)) return true;
    for (int32_t x = xStart; x < xEnd; ++x) {
      if (isInterior(x, y)) {
        x = interiorX1 - 1;
        continue;
      }
      processPixel(x, y, std::false_type{}, std::integral_constant<int, 0>{});
    }
  }
  // The interior's walks are laid out for the tile's step count.
  auto interiorPass = [&](auto stepCount) {
    for (int32_t y = interiorY0; y < interiorY1; ++y) {
      if (stopped(y, interiorY0)) return true;
      for (int32_t x = interiorX0; x < interiorX1; ++x) processPixel(x, y, std::true_type{}, stepCount);
    }
    return false;
  };
  if (!hasInterior) return false;
  switch (steps) {
    case 1: return interiorPass(std::integral_constant<int, 1>{});
    case 2: return interiorPass(std::integral_constant<int, 2>{});
    case 3: return interiorPass(std::integral_constant<int, 3>{});
    default: return interiorPass(std::integral_constant<int, 4>{});
  }
}

}  // namespace VLAPIEX
