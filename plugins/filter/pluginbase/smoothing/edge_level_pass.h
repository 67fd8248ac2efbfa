// Edge-strength map and dilation: for one tile at one pyramid level, how strongly each pixel differs from the
// pixels that follow it (within two rows and two columns), relative to a luminance-dependent threshold, as an
// edge level 0 (none) .. 64 (about one and a half thresholds or more) per channel; then the map is dilated so
// that strong levels spread, decreasing by 3 per orthogonal and 6 per diagonal step, to the pixels around them.
//
// Two forms, by the tile's pyramid level (CImageTile::GetLevel, not the level entry being processed): the
// luminance form for levels 0..2 measures Y only, writes it to all three channels and dilates channel 0; the
// per-channel form from level 3 measures Y, C1 and C2 against their own thresholds and dilates all three.
// RGB-typed tiles are converted to the working space on reading.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/image_tile.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/smooth_filter_params.h"
#include "smoothing/ycc_working_space.h"

namespace VLAPIEX {

// The edge level of a difference E >= 0 against a threshold H: J = 63 E / H, level = (J + J^2 / 256) / 2, at most
// 64. Every J of 94 or more gives 64, which also keeps J^2 from overflowing. A threshold of 0 or below gives 40
// for any difference above it.
inline int32_t EdgeLevel(int64_t difference, int64_t threshold) {
  int64_t j;
  if (threshold > 0) {
    j = 63 * difference / threshold;
  } else {
    j = difference > threshold ? 64 : 0;
  }
  if (j >= 94) return 64;
  return static_cast<int32_t>(std::min<int64_t>((j + j * j / 256) / 2, 64));
}

// Dilates the channels [firstChannel, endChannel) of a map of cols x rows entries of C bytes, in place: for
// i = 64 down to 6, every interior entry holding i raises each orthogonal neighbour below i - 4 to i - 3 and each
// diagonal neighbour below i - 7 to i - 6.
//
// Raised values are below i, so the order inside a pass does not matter, and applying a pass twice changes nothing
// more. Instead of scanning the map 59 times, the entries are kept in one list per value (a bucket queue): pass i
// visits the entries that hold i, and every raise to a value of 6 or more adds the entry to that value's list (a
// stale entry, raised again meanwhile, is skipped). The lists live in `scratch` (scratchInts ints, two per list
// entry); when it runs out, the pass in progress and the rest are finished by scanning rows, whose largest values
// skip the rows without a centre. Either way the map is the one the 59 full scans give.
template <int C>
void DilateEdgeLevels(uint8_t* map, int32_t cols, int32_t rows, int firstChannel, int endChannel, int32_t* scratch,
                      int64_t scratchInts) {
  if (cols < 3 || rows < 3) return;
  const int64_t capacity = scratchInts / 2;
  for (int c = firstChannel; c < endChannel; ++c) {
    auto at = [&](int32_t x, int32_t y) -> uint8_t& { return map[(int64_t{y} * cols + x) * C + c]; };
    int32_t head[65];
    std::fill_n(head, 65, -1);
    int64_t used = 0;
    bool overflow = false;
    auto push = [&](int32_t x, int32_t y, int32_t value) {
      if (value < 6 || value > 64 || x < 1 || y < 1 || x > cols - 2 || y > rows - 2) return;
      if (used >= capacity) {
        overflow = true;
        return;
      }
      scratch[2 * used] = y * cols + x;
      scratch[2 * used + 1] = head[value];
      head[value] = static_cast<int32_t>(used++);
    };
    for (int32_t y = 1; y < rows - 1; ++y) {
      for (int32_t x = 1; x < cols - 1; ++x) push(x, y, at(x, y));
    }
    auto raise = [&](int32_t x, int32_t y, int32_t below, int32_t value) {
      uint8_t& v = at(x, y);
      if (v < below) {
        v = static_cast<uint8_t>(value);
        push(x, y, value);
      }
    };
    auto spread = [&](int32_t x, int32_t y, int32_t i) {
      raise(x - 1, y, i - 4, i - 3);
      raise(x + 1, y, i - 4, i - 3);
      raise(x, y - 1, i - 4, i - 3);
      raise(x, y + 1, i - 4, i - 3);
      raise(x - 1, y - 1, i - 7, i - 6);
      raise(x + 1, y - 1, i - 7, i - 6);
      raise(x - 1, y + 1, i - 7, i - 6);
      raise(x + 1, y + 1, i - 7, i - 6);
    };
    int32_t i = 64;
    for (; i >= 6 && !overflow; --i) {
      for (int32_t node = head[i]; node >= 0; node = scratch[2 * node + 1]) {
        const int32_t position = scratch[2 * node];
        const int32_t x = position % cols, y = position / cols;
        if (at(x, y) == i) spread(x, y, i);
        if (overflow) break;
      }
    }
    if (!overflow) continue;
    // Out of list space during pass i + 1: scan from that pass on (repeating its visited centres changes nothing).
    for (int32_t pass = i + 1; pass >= 6; --pass) {
      for (int32_t y = 1; y < rows - 1; ++y) {
        for (int32_t x = 1; x < cols - 1; ++x) {
          if (at(x, y) == pass) spread(x, y, pass);
        }
      }
    }
  }
}

// The pass over one level tile (Tile: its typed tile class) with margin m. Map entries have C bytes (3 for YCC16
// levels, 4 for YCCT16; byte 3 stays 0) and work holds C ints per pixel; both cover the neighbourhood's extents and
// are cleared on every call, also when the level gate then ends the pass.
template <class Tile, int C>
void EdgeLevelPass(CImageTile* tile, const SmoothFilterParams& params, uint8_t* map, int32_t* work, int32_t margin) {
  using Info = typename Tile::InfoType;
  const CNeighbourhoodPixels<Tile> pixels(tile, margin);
  const int32_t xStart = pixels.XStart(), xEnd = pixels.XEnd(), yStart = pixels.YStart(), yEnd = pixels.YEnd();
  const int32_t cols = xEnd - xStart, rows = yEnd - yStart;
  if (cols <= 0 || rows <= 0) return;
  std::memset(map, 0, static_cast<size_t>(int64_t{cols} * rows * C));
  std::memset(work, 0, static_cast<size_t>(int64_t{cols} * rows * C) * sizeof(int32_t));

  const int32_t L = tile->GetLevel();
  const int32_t S = params.scaleShift;
  if (L < 1 - S || L > 8 || (params.portraitSize == 0 && L > 5)) return;
  const int32_t row = TableRow(L + S);
  const int64_t k = S > 1 ? 2 : 1;
  const bool ringTwo = L + S <= 7;
  const bool luminanceForm = L <= 2;
  const int channels = luminanceForm ? 1 : 3;

  struct Offset {
    int32_t dx, dy;
  };
  static constexpr Offset kRingOne[4] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  static constexpr Offset kRingTwo[8] = {{2, 0}, {-2, 1}, {2, 1}, {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2}};

  // Working-space values of the pixels: the luminance form of a working-space tile needs Y alone.
  constexpr bool kRgb = SmoothPixelTraits<Info>::kIsRgb;
  const int readChannels = kRgb ? 3 : channels;
  const int32_t width = pixels.Width(), height = pixels.Height();
  constexpr int64_t kStep = Tile::kSampleStep;

  // Measures pixel x of row y; read(dy, column, out) gives the values of (column, y + dy).
  auto measurePixel = [&](int32_t y, int32_t x, bool useRingOne, bool useRingTwo, const auto& read) {
    int32_t centre[3];
    read(0, x, centre);
    const int32_t bin = LuminanceBin(centre[0]);
    int64_t largest[3] = {0, 0, 0};
    bool used = false;
    auto measure = [&](const Offset& offset) {
      const int32_t nx = x + offset.dx;
      if (nx < xStart || nx >= xEnd) return;
      int32_t neighbour[3];
      read(offset.dy, nx, neighbour);
      used = true;
      for (int c = 0; c < channels; ++c) {
        largest[c] = std::max<int64_t>(largest[c], neighbour[c] > centre[c] ? int64_t{neighbour[c]} - centre[c]
                                                                            : int64_t{centre[c]} - neighbour[c]);
      }
    };
    if (useRingOne) {
      for (const Offset& offset : kRingOne) measure(offset);
    }
    if (useRingTwo) {
      for (const Offset& offset : kRingTwo) measure(offset);
    }
    if (!used) return;
    uint8_t* entry = map + ((int64_t{y} - yStart) * cols + (x - xStart)) * C;
    // The level rises with the difference, so the largest difference gives the largest neighbour level.
    if (luminanceForm) {
      const int32_t level = EdgeLevel(largest[0], params.thresholds[row][bin][0] * k);
      entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(level);
    } else {
      for (int c = 0; c < 3; ++c) {
        entry[c] = static_cast<uint8_t>(EdgeLevel(largest[c], params.thresholds[row][bin][c] * k));
      }
    }
  };

  for (int32_t y = yStart; y < yEnd; ++y) {
    const bool useRingOne = y + 1 < yEnd;
    const bool useRingTwo = ringTwo && y + 2 < yEnd;
    const int32_t lastRow = useRingTwo ? y + 2 : (useRingOne ? y + 1 : y);
    const typename CNeighbourhoodPixels<Tile>::RowView views[3] = {pixels.Row(y), pixels.Row(useRingOne ? y + 1 : y),
                                                                   pixels.Row(useRingTwo ? y + 2 : y)};
    auto readView = [&](int32_t dy, int32_t x, int32_t out[3]) {
      int32_t v[3] = {0, 0, 0};
      for (int c = 0; c < readChannels; ++c) v[c] = views[dy].Get(x, c);
      ToWorkingSpace<Info>(v[0], v[1], v[2], out);
    };
    // Rows that lie in the tile: the columns two or more inside its edges read straight from its rows.
    const bool rowsInTile = y >= 0 && lastRow < height;
    const typename Tile::Sample* direct[3][3] = {};
    if (rowsInTile) {
      for (int32_t dy = 0; dy <= lastRow - y; ++dy) {
        for (int c = 0; c < readChannels; ++c) direct[dy][c] = pixels.CentreRow(y + dy, c);
      }
    }
    auto readDirect = [&](int32_t dy, int32_t x, int32_t out[3]) {
      int32_t v[3] = {0, 0, 0};
      for (int c = 0; c < readChannels; ++c) v[c] = direct[dy][c][x * kStep];
      ToWorkingSpace<Info>(v[0], v[1], v[2], out);
    };
    const int32_t fastStart = rowsInTile ? std::max(xStart, 2) : xEnd;
    const int32_t fastEnd = rowsInTile ? std::min(xEnd, width - 2) : xEnd;
    for (int32_t x = xStart; x < xEnd; ++x) {
      if (x >= fastStart && x < fastEnd) {
        measurePixel(y, x, useRingOne, useRingTwo, readDirect);
      } else {
        measurePixel(y, x, useRingOne, useRingTwo, readView);
      }
    }
  }
  // The work buffer serves as the dilation's scratch and is cleared again afterwards.
  const int64_t workInts = int64_t{cols} * rows * C;
  DilateEdgeLevels<C>(map, cols, rows, 0, channels, work, workInts);
  std::memset(work, 0, static_cast<size_t>(workInts) * sizeof(int32_t));
}

}  // namespace VLAPIEX
