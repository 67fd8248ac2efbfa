// Edge-direction classes: every pixel of a level's working area gets, per channel, one of eight lines through it
// (classes 1..8, the line along which it differs least from the pixels two away) or class 0 where the channel
// carries no edge; then a weighted 5 x 5 majority vote cleans the class field. The directional kernel smooths each
// channel along the line of its voted class and leaves class 0 alone.
//
// The edge-level map is the only gate: channel 0 is classified where its edge byte is set, and a class found there
// is taken for all three channels; otherwise channels 1 and 2 are classified by their own edge bytes. Values are
// read as stored (R, G, B of an RGB tile, not their luminance/chroma).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/image_tile.h"
#include "smoothing/direction_tables.h"
#include "smoothing/neighbourhood_pixels.h"
#include "smoothing/smooth_filter_params.h"

namespace VLAPIEX {

// The cost of a ring point outside the working area: finite, so a class with such a point can still win.
inline constexpr int64_t kOutsideRingCost = 134217727;

// The class of a channel from its centre value and its ring: the lowest class k whose measure D_k = t(P1) + t(P2)
// is smallest, where t(P) is the square of (centre - P) >> 1 (arithmetic), or kOutsideRingCost for a point outside
// the area; 0 when no measure is below the largest signed 32-bit value. read(point, &value) gives a ring point's
// value and whether it lies inside the area.
template <class Read>
int32_t ClassifyRing(int32_t centre, Read&& read) {
  auto cost = [&](const DirectionPoint& point) -> int64_t {
    int32_t value;
    if (!read(point, value)) return kOutsideRingCost;
    // Centre minus point, halved toward minus infinity (-3 gives -2).
    const int64_t half = (int64_t{centre} - value) >> 1;
    return half * half;
  };
  int64_t best = 2147483647;
  int32_t chosen = 0;
  for (int k = 1; k <= 8; ++k) {
    const int64_t measure = cost(DirectionRing[DirectionPairs[k][0]]) + cost(DirectionRing[DirectionPairs[k][1]]);
    if (measure < best) {
      best = measure;
      chosen = k;
    }
  }
  return chosen;
}

// The weighted 5 x 5 majority vote of raw classes (C ints per pixel over a W x H area) into voted classes (C bytes
// per pixel). Each channel votes alone: the inner 3 x 3 block counts 2, the outer ring 1; a pixel takes the lowest
// class with the highest count unless its own class has that count; class 0 stays 0. The two outer rows and
// columns keep their raw classes, and so does an area under 5 pixels wide or high.
template <int C>
void VoteDirectionClasses(const int32_t* rawClasses, uint8_t* directionMap, int32_t W, int32_t H) {
  std::memset(directionMap, 0, static_cast<size_t>(int64_t{W} * H * C));
  auto rawAt = [&](int32_t ax, int32_t ay, int c) { return rawClasses[(int64_t{ay} * W + ax) * C + c]; };
  if (W >= 5 && H >= 5) {
    // The votes of a window are counted in one 64-bit word, six bits per class 0..8 (a window weighs 34 at most).
    // Sliding along a row, the counts of the 5 x 5 window and of its inner 3 x 3 block change by one column of
    // five and of three pixels; their sum is the weighted count.
    constexpr int kBits = 6;
    constexpr uint64_t kField = (uint64_t{1} << kBits) - 1;
    auto vote = [&](int32_t ax, int32_t ay, int c) {
      const int32_t raw = rawAt(ax, ay, c);
      // Raw classes are 0..8; anything else cannot come from the classifier.
      return uint64_t{1} << (kBits * (raw >= 0 && raw <= 8 ? raw : 0));
    };
    for (int32_t ay = 2; ay < H - 2; ++ay) {
      for (int c = 0; c < 3; ++c) {
        uint64_t columnsOfFive[8], columnsOfThree[8];
        auto enter = [&](int32_t ax) {
          const uint64_t three = vote(ax, ay - 1, c) + vote(ax, ay, c) + vote(ax, ay + 1, c);
          columnsOfThree[ax & 7] = three;
          columnsOfFive[ax & 7] = three + vote(ax, ay - 2, c) + vote(ax, ay + 2, c);
        };
        uint64_t five = 0, three = 0;
        for (int32_t ax = 0; ax < 4; ++ax) {
          enter(ax);
          five += columnsOfFive[ax & 7];
          if (ax >= 1 && ax <= 2) three += columnsOfThree[ax & 7];
        }
        for (int32_t ax = 2; ax < W - 2; ++ax) {
          enter(ax + 2);
          five += columnsOfFive[(ax + 2) & 7];
          three += columnsOfThree[(ax + 1) & 7];
          if (ax > 2) {
            five -= columnsOfFive[(ax - 3) & 7];
            three -= columnsOfThree[(ax - 2) & 7];
          }
          const int32_t own = rawAt(ax, ay, c);
          int32_t voted = 0;
          if (own > 0 && own <= 8) {
            const uint64_t counts = five + three;
            uint64_t most = 0;
            int32_t winner = 0;
            for (int k = 1; k <= 8; ++k) {
              const uint64_t count = (counts >> (kBits * k)) & kField;
              if (count > most) {
                most = count;
                winner = k;
              }
            }
            voted = ((counts >> (kBits * own)) & kField) < most ? winner : own;
          }
          directionMap[(int64_t{ay} * W + ax) * C + c] = static_cast<uint8_t>(voted);
        }
      }
    }
  }
  for (int32_t ay = 0; ay < H; ++ay) {
    const bool borderRow = ay < 2 || ay >= H - 2;
    for (int32_t ax = 0; ax < W; ++ax) {
      if (!borderRow && ax >= 2 && ax < W - 2) continue;
      const int64_t index = (int64_t{ay} * W + ax) * C;
      for (int c = 0; c < C; ++c) directionMap[index + c] = static_cast<uint8_t>(rawClasses[index + c]);
    }
  }
}

// The pass over one level tile with margin m. C entries per pixel (3, or 4 for four-channel levels; the fourth is
// never written). rawClasses (C ints per pixel) keeps the raw classes, directionMap (C bytes) gets the voted
// classes; both are cleared first, also when the level gate ends the pass.
template <class Tile, int C>
void EdgeDirectionPass(CImageTile* tile, const SmoothFilterParams& params, const uint8_t* edgeLevelMap,
                       uint8_t* directionMap, int32_t* rawClasses, int32_t margin) {
  const CNeighbourhoodPixels<Tile> pixels(tile, margin);
  const int32_t xStart = pixels.XStart(), yStart = pixels.YStart();
  const int32_t W = pixels.XEnd() - xStart, H = pixels.YEnd() - yStart;
  if (W <= 0 || H <= 0) return;
  const int64_t entries = int64_t{W} * H * C;
  std::memset(directionMap, 0, static_cast<size_t>(entries));
  std::memset(rawClasses, 0, static_cast<size_t>(entries) * sizeof(int32_t));

  const int32_t L = tile->GetLevel();
  const int32_t s = params.scaleShift;
  if (L < 1 - s || L > 5 + s) return;

  // Pixels whose whole ring lies inside the tile and the area read the tile's rows directly; the values are those
  // the neighbourhood gives.
  constexpr int32_t kRing = 2;
  const int32_t directX0 = std::max(xStart, 0) + kRing, directX1 = std::min(pixels.XEnd(), pixels.Width()) - kRing;
  const int32_t directY0 = std::max(yStart, 0) + kRing, directY1 = std::min(pixels.YEnd(), pixels.Height()) - kRing;
  const int64_t strideSamples =
      static_cast<const Tile*>(tile)->GetRowStride() / static_cast<int64_t>(sizeof(typename Tile::Sample));
  constexpr int64_t kStep = Tile::kSampleStep;
  for (int32_t ay = 0; ay < H; ++ay) {
    const int32_t y = ay + yStart;
    const bool directRow = y >= directY0 && y < directY1 && pixels.HasTileAt(0, 0);
    // The other pixels read their rings through the views of the five rows they reach.
    typename CNeighbourhoodPixels<Tile>::RowView rows[2 * kRing + 1];
    for (int32_t dy = -kRing; dy <= kRing; ++dy) rows[dy + kRing] = pixels.Row(y + dy);
    for (int32_t ax = 0; ax < W; ++ax) {
      const int64_t index = (int64_t{ay} * W + ax) * C;
      const uint8_t* edge = edgeLevelMap + index;
      int32_t* raw = rawClasses + index;
      const int32_t x = ax + xStart;
      const bool direct = directRow && x >= directX0 && x < directX1;
      auto classify = [&](int c) {
        if (!direct) {
          return ClassifyRing(rows[kRing].Get(x, c), [&](const DirectionPoint& point, int32_t& value) {
            if (!pixels.InExtents(x + point.dx, y + point.dy)) return false;
            value = rows[point.dy + kRing].Get(x + point.dx, c);
            return true;
          });
        }
        const auto* centre = pixels.CentreRow(y, c) + x * kStep;
        return ClassifyRing(static_cast<int32_t>(*centre), [&](const DirectionPoint& point, int32_t& value) {
          value = centre[point.dy * strideSamples + point.dx * kStep];
          return true;
        });
      };
      if (edge[0] != 0) {
        raw[0] = classify(0);
        if (raw[0] != 0) {
          raw[1] = raw[2] = raw[0];
          continue;
        }
      }
      raw[1] = edge[1] != 0 ? classify(1) : 0;
      raw[2] = edge[2] != 0 ? classify(2) : 0;
    }
  }

  VoteDirectionClasses<C>(rawClasses, directionMap, W, H);
}

}  // namespace VLAPIEX
