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
#include <type_traits>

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
    // Every picture's differences and thresholds fit 32 bits, where the division is several times faster.
    if (difference >= 0 && difference <= INT32_MAX / 63 && threshold <= INT32_MAX) {
      j = static_cast<uint32_t>(63 * difference) / static_cast<uint32_t>(threshold);
    } else {
      j = 63 * difference / threshold;
    }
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
// skip the rows without a centre. Either way the map is the one the 59 full scans give. A list entry holds its
// column and row in 16 bits each (no division to find them again); a map too wide or tall for that is scanned.
template <int C>
void DilateEdgeLevels(uint8_t* map, int32_t cols, int32_t rows, int firstChannel, int endChannel, int32_t* scratch,
                      int64_t scratchInts) {
  if (cols < 3 || rows < 3) return;
  const int64_t capacity = cols <= 65536 && rows <= 65536 ? scratchInts / 2 : 0;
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
      scratch[2 * used] = static_cast<int32_t>(static_cast<uint32_t>(y) << 16 | static_cast<uint32_t>(x));
      scratch[2 * used + 1] = head[value];
      head[value] = static_cast<int32_t>(used++);
    };
    // An entry whose neighbours are all too high for it to raise never raises them (values only grow) unless it
    // is raised itself, which lists it again: only the others are listed at the start.
    auto canRaise = [&](int32_t x, int32_t y, int32_t i) {
      return at(x - 1, y) < i - 4 || at(x + 1, y) < i - 4 || at(x, y - 1) < i - 4 || at(x, y + 1) < i - 4 ||
             at(x - 1, y - 1) < i - 7 || at(x + 1, y - 1) < i - 7 || at(x - 1, y + 1) < i - 7 ||
             at(x + 1, y + 1) < i - 7;
    };
    for (int32_t y = 1; y < rows - 1; ++y) {
      for (int32_t x = 1; x < cols - 1; ++x) {
        const int32_t value = at(x, y);
        if (value >= 6 && canRaise(x, y, value)) push(x, y, value);
      }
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
        const auto position = static_cast<uint32_t>(scratch[2 * node]);
        const auto x = static_cast<int32_t>(position & 0xffff), y = static_cast<int32_t>(position >> 16);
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

  // The neighbours measured, as column offsets and rows below: ring one, then ring two.
  struct Offset {
    int32_t dx, dy;
  };
  static constexpr Offset kRings[12] = {{1, 0},  {-1, 1}, {0, 1},  {1, 1},  {2, 0}, {-2, 1},
                                        {2, 1},  {-2, 2}, {-1, 2}, {0, 2},  {1, 2}, {2, 2}};
  constexpr int kRingOneCount = 4;

  // The working-space values of the rows being measured, each pixel converted once (the rings read every value
  // up to thirteen times), three rows at a time in the work buffer: it has room for C values per pixel and the
  // dilation needs it only afterwards. A row holds the channels measured one after another, cols values each.
  constexpr bool kRgb = SmoothPixelTraits<Info>::kIsRgb;
  const int readChannels = kRgb ? 3 : channels;
  const int32_t width = pixels.Width(), height = pixels.Height();
  constexpr int64_t kStep = Tile::kSampleStep;
  auto rowValues = [&](int32_t y) { return work + int64_t{(y - yStart) % 3} * cols * channels; };
  auto convertRow = [&](int32_t y) {
    int32_t* values = rowValues(y);
    const typename CNeighbourhoodPixels<Tile>::RowView view = pixels.Row(y);
    const bool rowInTile = y >= 0 && y < height;
    const typename Tile::Sample* direct[3] = {};
    if (rowInTile) {
      for (int c = 0; c < readChannels; ++c) direct[c] = pixels.CentreRow(y, c);
    }
    for (int32_t x = xStart; x < xEnd; ++x) {
      int32_t v[3] = {0, 0, 0};
      if (rowInTile && x >= 0 && x < width) {
        for (int c = 0; c < readChannels; ++c) v[c] = direct[c][x * kStep];
      } else {
        for (int c = 0; c < readChannels; ++c) v[c] = view.Get(x, c);
      }
      int32_t out[3];
      ToWorkingSpace<Info>(v[0], v[1], v[2], out);
      for (int c = 0; c < channels; ++c) values[int64_t{c} * cols + (x - xStart)] = out[c];
    }
  };

  // Measures column i (x = xStart + i) of row y from the rows at and below it (ringCount neighbours); a neighbour
  // beyond the columns is left out, which only the two columns at either side need to check.
  auto measure = [&](int32_t y, int32_t i, const int32_t* const rowsBelow[3], int ringCount, auto checkColumns) {
    int64_t largest[3] = {0, 0, 0};
    bool used = false;
    for (int n = 0; n < ringCount; ++n) {
      const int32_t column = i + kRings[n].dx;
      if constexpr (decltype(checkColumns)::value) {
        if (column < 0 || column >= cols) continue;
      }
      used = true;
      for (int c = 0; c < channels; ++c) {
        const int32_t centre = rowsBelow[0][int64_t{c} * cols + i];
        const int32_t neighbour = rowsBelow[kRings[n].dy][int64_t{c} * cols + column];
        largest[c] = std::max<int64_t>(largest[c], neighbour > centre ? int64_t{neighbour} - centre
                                                                        : int64_t{centre} - neighbour);
      }
    }
    if (!used) return;
    const int32_t bin = LuminanceBin(rowsBelow[0][i]);
    uint8_t* entry = map + ((int64_t{y} - yStart) * cols + i) * C;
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

  convertRow(yStart);
  if (yStart + 1 < yEnd) convertRow(yStart + 1);
  for (int32_t y = yStart; y < yEnd; ++y) {
    if (y + 2 < yEnd) convertRow(y + 2);
    const bool useRingOne = y + 1 < yEnd;
    if (!useRingOne) break;  // the last row has no neighbours to measure
    const bool useRingTwo = ringTwo && y + 2 < yEnd;
    const int ringCount = useRingTwo ? 12 : kRingOneCount;
    const int32_t* const rowsBelow[3] = {rowValues(y), rowValues(y + 1), useRingTwo ? rowValues(y + 2) : nullptr};
    const int32_t insideEnd = std::max(2, cols - 2);
    for (int32_t i = 0; i < cols; ++i) {
      if (i >= 2 && i < insideEnd) {
        measure(y, i, rowsBelow, ringCount, std::false_type{});
      } else {
        measure(y, i, rowsBelow, ringCount, std::true_type{});
      }
    }
  }
  // The work buffer serves as the dilation's scratch and is cleared again afterwards.
  const int64_t workInts = int64_t{cols} * rows * C;
  DilateEdgeLevels<C>(map, cols, rows, 0, channels, work, workInts);
  std::memset(work, 0, static_cast<size_t>(workInts) * sizeof(int32_t));
}

}  // namespace VLAPIEX
