// The eight direction lines of the smoothing: each class 1..8 names two opposite points of the outer ring of the
// 5 x 5 window around a pixel (x to the right, y downward). The direction pass measures along these lines and the
// directional kernel walks them; class 0 has no line.
#pragma once

#include <cstdint>

namespace VLAPIEX {

struct DirectionPoint {
  int32_t dx, dy;
};

// The 16 points of the ring, in this order.
inline constexpr DirectionPoint DirectionRing[16] = {{-2, 0}, {2, 0},  {-2, -1}, {2, -1}, {-2, -2}, {-1, -2},
                                                     {0, -2}, {1, -2}, {2, -2},  {-2, 1}, {2, 1},   {-2, 2},
                                                     {-1, 2}, {0, 2},  {1, 2},   {2, 2}};

// For class c the ring indices of side 1 and side 2 of its line; row 0 is unused.
inline constexpr int DirectionPairs[9][2] = {{0, 0},   // no direction
                                             {0, 1},   // 1 horizontal
                                             {2, 10},  // 2 shallow, falling to the right
                                             {4, 15},  // 3 45 degrees, falling to the right
                                             {5, 14},  // 4 steep, falling to the right
                                             {6, 13},  // 5 vertical
                                             {7, 12},  // 6 steep, rising to the right
                                             {8, 11},  // 7 45 degrees, rising to the right
                                             {3, 9}};  // 8 shallow, rising to the right

}  // namespace VLAPIEX
