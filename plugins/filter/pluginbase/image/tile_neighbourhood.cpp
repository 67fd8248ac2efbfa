// Fills a tile's neighbourhood record and maps centre-frame positions into the neighbours.
#include "image/tile_neighbourhood.h"

#include "image/image.h"

namespace VLAPIEX {

namespace {
// Grid offsets (column, row) indexed by Position. Index 0 is the centre itself, then clockwise
// from the upper left. Locate searches this table, so its order must match the enum.
constexpr int32_t kOffsets[CTileNeighbourhood::kEntryCount][2] = {
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
}  // namespace

CTileNeighbourhood& CTileNeighbourhood::Init(CImageTile* tile, int32_t marginPixels) {
  *this = CTileNeighbourhood();
  margin = marginPixels;
  if (tile == nullptr) return *this;

  Entry& centre = entries[kCentre];
  centre.tile = tile;
  centre.width = tile->GetWidth();
  centre.height = tile->GetHeight();
  centre.data = tile->GetData();
  const CImage* owner = tile->GetOwner();
  // Rows above are readable only when the tile is not in the first grid row. For example, row 1
  // with margin 4 gives rowStart -4.
  centre.rowStart = tile->GetRow() > 0 ? -marginPixels : 0;
  // Without an owner the grid's row count is unknown, so the range stops at the tile's own bottom
  // edge. An 80-row tile that is not in the last row gives rowEnd 84 for margin 4.
  centre.rowEnd = (owner != nullptr && tile->GetRow() < owner->GetTileRows() - 1) ? centre.height + marginPixels
                                                                                   : centre.height;
  centre.columnStart = tile->GetColumn() > 0 ? -marginPixels : 0;
  centre.columnEnd = (owner != nullptr && tile->GetColumn() < owner->GetTileColumns() - 1)
                         ? centre.width + marginPixels
                         : centre.width;

  // Each present neighbour gets its full extent as its readable range. An absent one keeps the
  // cleared entry with a null tile and zero width.
  for (int position = kUpperLeft; position < kEntryCount; ++position) {
    CImageTile* neighbour = tile->GetNeighbour(kOffsets[position][0], kOffsets[position][1]);
    if (neighbour == nullptr) continue;
    Entry& entry = entries[position];
    entry.tile = neighbour;
    entry.width = neighbour->GetWidth();
    entry.height = neighbour->GetHeight();
    entry.data = neighbour->GetData();
    entry.rowStart = 0;
    entry.rowEnd = entry.height;
    entry.columnStart = 0;
    entry.columnEnd = entry.width;
  }
  return *this;
}

CTileNeighbourhood::Location CTileNeighbourhood::Locate(int32_t x, int32_t y) const {
  const Entry& centre = entries[kCentre];
  const CImageTile* tile = centre.tile;
  const int column = x < 0 ? -1 : (x >= centre.width ? 1 : 0);
  const int row = y < 0 ? -1 : (y >= centre.height ? 1 : 0);
  int entry = kCentre;
  // No table row from kUpperLeft onward has offsets (0, 0), so a position inside the centre keeps
  // entry kCentre.
  for (int position = kUpperLeft; position < kEntryCount; ++position) {
    if (kOffsets[position][0] == column && kOffsets[position][1] == row) entry = position;
  }
  const Entry& target = entries[entry];
  int32_t localX = x, localY = y;
  // Overlaps come from the centre tile; a cleared record with no tile uses 0.
  const int32_t overlapLeft = tile ? tile->GetOverlapLeft() : 0, overlapRight = tile ? tile->GetOverlapRight() : 0;
  const int32_t overlapTop = tile ? tile->GetOverlapTop() : 0, overlapBottom = tile ? tile->GetOverlapBottom() : 0;
  // target.width is the left neighbour's own width. With width 100 and zero overlap, x = -4 maps
  // to 96.
  if (column < 0) localX = target.width - overlapLeft + x;
  // With zero right overlap, x = 100 maps to 0 in the right neighbour. A nonzero overlap moves the
  // position that many pixels further in.
  if (column > 0) localX = x - centre.width + overlapRight;
  if (row < 0) localY = target.height - overlapTop + y;
  if (row > 0) localY = y - centre.height + overlapBottom;
  return {entry, localX, localY};
}

}  // namespace VLAPIEX
