// A tile together with its eight grid neighbours and the range of tile-local positions a kernel may read for a
// margin m: how every kernel that looks beyond its own tile (scaling, averaging, smoothing, masks) finds pixels.
//
// The record is a plain value filled per kernel call, usually on the stack; it owns nothing and locks nothing.
// Positions are in the centre tile's local frame. The centre's range reaches m pixels past every edge where the
// grid continues and stops at the tile's own edge on the image's outer edges (it is not reduced where a neighbour
// is narrower than m). Row strides are read from the typed tiles themselves.
#pragma once

#include <cstdint>

#include "image/image_tile.h"

namespace VLAPIEX {

class CTileNeighbourhood {
 public:
  // Entry order: the centre, then clockwise from the upper left.
  enum Position : int {
    kCentre = 0,
    kUpperLeft = 1,   // (-1, -1)
    kAbove = 2,       // ( 0, -1)
    kUpperRight = 3,  // ( 1, -1)
    kRight = 4,       // ( 1,  0)
    kLowerRight = 5,  // ( 1,  1)
    kBelow = 6,       // ( 0,  1)
    kLowerLeft = 7,   // (-1,  1)
    kLeft = 8,        // (-1,  0)
    kEntryCount = 9,
  };

  struct Entry {
    CImageTile* tile = nullptr;  // null when there is no tile at that grid position
    int32_t width = 0;
    int32_t height = 0;
    void* work[2] = {nullptr, nullptr};  // for the kernel's own row pointers
    uint8_t* data = nullptr;             // the tile's top-left pixel
    int32_t rowStart = 0, rowEnd = 0;    // readable local rows: rowStart <= y < rowEnd
    int32_t columnStart = 0, columnEnd = 0;
    void* user = nullptr;
  };

  // Where a centre-frame position lies: the entry that holds it and the position inside that tile.
  struct Location {
    int entry;
    int32_t x;
    int32_t y;
  };

  Entry entries[kEntryCount];
  uint8_t flags[2] = {0, 0};  // for the kernel's own use
  int32_t values[2] = {0, 0};
  int32_t margin = 0;

  // Fills the record for tile (not null) and margin m >= 0; returns the record. A null tile leaves it cleared.
  CTileNeighbourhood& Init(CImageTile* tile, int32_t margin);
  static CTileNeighbourhood* Init(CTileNeighbourhood* record, CImageTile* tile, int32_t margin) {
    return &record->Init(tile, margin);
  }

  const Entry& Centre() const { return entries[kCentre]; }

  // The entry and local position of centre-frame position (x, y): x < 0 picks the left column of neighbours,
  // x >= width the right one, likewise y; the centre tile's overlap counts shift the position inside the
  // neighbour. The entry named may be absent (null tile) outside the readable range.
  Location Locate(int32_t x, int32_t y) const;
};

}  // namespace VLAPIEX
