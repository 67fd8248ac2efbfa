/*
 * Checks CTileNeighbourhood::Init and Locate on grids of 100 x 80 mask tiles, and adds two
 * geometry checks on CImageTile. Table-driven cases cover grid corners, edges and inner tiles.
 * They compare the centre's readable range with the tile's margin extents, and test which
 * neighbour entries are filled and in what order. Locate cases check each mapped position twice:
 * against expected local coordinates, and against the image pixel found from the centre's origin.
 */
#include "image/tile_neighbourhood.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/image.h"

namespace VLAPIEX {
namespace {

using N = CTileNeighbourhood;

// A grid of columns x rows tiles of 100 x 80 pixels, with pixels (8-bit mask, whole-image buffer).
CImage Grid(int32_t columns, int32_t rows) {
  // The tile size divides the image exactly, so every tile is 100 x 80, which the expected ranges
  // of 80 and 100 assume.
  CImage image(kImageTypeMask8, 100 * columns, 80 * rows, 1, false);
  EXPECT_TRUE(image.BuildTileLayout(100, 80, true));
  return image;
}

TEST(TileNeighbourhood, RangesAndNeighboursByGridPosition) {
  struct Case {
    const char* what;
    int32_t columns, rows, column, row, margin;
    int32_t rowStart, rowEnd, columnStart, columnEnd;
    std::vector<int> present;
  };
  // Example: the upper left tile of a 2 x 2 grid with margin 3 has nothing above or to its left.
  // Its starts stay 0 and its ends grow to 83 and 103, and only the right, lower right and below
  // neighbours exist.
  const Case cases[] = {
      {"only tile", 1, 1, 0, 0, 7, 0, 80, 0, 100, {}},
      {"upper left of 2 x 2", 2, 2, 0, 0, 3, 0, 83, 0, 103, {N::kRight, N::kLowerRight, N::kBelow}},
      {"lower right of 2 x 2", 2, 2, 1, 1, 3, -3, 80, -3, 100, {N::kUpperLeft, N::kAbove, N::kLeft}},
      {"inner of 3 x 3", 3, 3, 1, 1, 5, -5, 85, -5, 105,
       {N::kUpperLeft, N::kAbove, N::kUpperRight, N::kRight, N::kLowerRight, N::kBelow, N::kLowerLeft, N::kLeft}},
      {"top middle of 3 x 1", 3, 1, 1, 0, 2, 0, 80, -2, 102, {N::kRight, N::kLeft}},
  };
  for (const Case& c : cases) {
    CImage image = Grid(c.columns, c.rows);
    CImageTile* tile = image.FindTile(c.column, c.row);
    CTileNeighbourhood record;
    record.Init(tile, c.margin);
    const N::Entry& centre = record.Centre();
    EXPECT_EQ(centre.tile, tile) << c.what;
    EXPECT_EQ(centre.data, tile->GetData()) << c.what;
    EXPECT_EQ(centre.rowStart, c.rowStart) << c.what;
    EXPECT_EQ(centre.rowEnd, c.rowEnd) << c.what;
    EXPECT_EQ(centre.columnStart, c.columnStart) << c.what;
    EXPECT_EQ(centre.columnEnd, c.columnEnd) << c.what;
    EXPECT_EQ(record.margin, c.margin) << c.what;
    for (int position = N::kUpperLeft; position < N::kEntryCount; ++position) {
      // Positions not listed must have no tile.
      const bool expected = std::find(c.present.begin(), c.present.end(), position) != c.present.end();
      const N::Entry& entry = record.entries[position];
      EXPECT_EQ(entry.tile != nullptr, expected) << c.what << " position " << position;
      if (expected) {
        EXPECT_EQ(entry.data, entry.tile->GetData()) << c.what;
        // A neighbour's range is its own full extent, whatever the margin.
        EXPECT_EQ(entry.rowEnd, 80) << c.what;
        EXPECT_EQ(entry.columnEnd, 100) << c.what;
      } else {
        // Absent entries must keep the cleared values from Init's reset.
        EXPECT_EQ(entry.data, nullptr) << c.what;
        EXPECT_EQ(entry.width, 0) << c.what;
      }
    }
    // The margin extents of the tile describe the same range as the record's centre.
    int32_t dx, dy, width, height;
    tile->GetMarginExtents(c.margin, &dx, &dy, &width, &height);
    EXPECT_EQ(dx, c.columnStart) << c.what;
    EXPECT_EQ(dy, c.rowStart) << c.what;
    // The margin extents give a span rather than an end, e.g. 103 - 0 for the upper left case.
    EXPECT_EQ(width, c.columnEnd - c.columnStart) << c.what;
    EXPECT_EQ(height, c.rowEnd - c.rowStart) << c.what;
  }
}

TEST(TileNeighbourhood, NeighboursLieClockwiseFromTheUpperLeft) {
  CImage image = Grid(3, 3);
  CTileNeighbourhood record;
  record.Init(image.FindTile(1, 1), 1);
  // Expected grid (column, row) per Position: the centre (1, 1), then (0, 0), (1, 0) and (2, 0)
  // across the top, continuing clockwise to (0, 1).
  const int32_t expected[N::kEntryCount][2] = {{1, 1}, {0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}};
  for (int position = 0; position < N::kEntryCount; ++position) {
    EXPECT_EQ(record.entries[position].tile, image.FindTile(expected[position][0], expected[position][1]))
        << position;
  }
}

TEST(TileNeighbourhood, LocateMapsPositionsIntoNeighbours) {
  CImage image = Grid(3, 3);
  CTileNeighbourhood record;
  record.Init(image.FindTile(1, 1), 4);
  struct Case {
    int32_t x, y;
    int entry;
    int32_t localX, localY;
  };
  // These expectations hold for zero overlap counts. For example, (103, 83) becomes 103 - 100 = 3
  // and 83 - 80 = 3 in the lower right tile.
  const Case cases[] = {
      {0, 0, N::kCentre, 0, 0},        {99, 79, N::kCentre, 99, 79},      {-1, -1, N::kUpperLeft, 99, 79},
      {-4, 10, N::kLeft, 96, 10},      {100, 5, N::kRight, 0, 5},         {50, 80, N::kBelow, 50, 0},
      {103, 83, N::kLowerRight, 3, 3}, {-2, 81, N::kLowerLeft, 98, 1},    {20, -3, N::kAbove, 20, 77},
      {101, -1, N::kUpperRight, 1, 79},
  };
  for (const Case& c : cases) {
    const N::Location location = record.Locate(c.x, c.y);
    EXPECT_EQ(location.entry, c.entry) << c.x << "," << c.y;
    EXPECT_EQ(location.x, c.localX) << c.x << "," << c.y;
    EXPECT_EQ(location.y, c.localY) << c.x << "," << c.y;
    // The located pixel is the image pixel at the centre's origin plus (x, y).
    const CImageTile* tile = record.entries[location.entry].tile;
    // The centre's origin is (100, 80). So for (-4, 10), the left tile's origin 0 plus 96 must
    // equal 100 - 4.
    EXPECT_EQ(tile->GetX0() + location.x, 100 + c.x);
    EXPECT_EQ(tile->GetY0() + location.y, 80 + c.y);
  }
}

TEST(TileNeighbourhood, NullTileLeavesTheRecordClear) {
  CTileNeighbourhood record;
  // Setting a value first shows that Init clears the whole record, not only the entries.
  record.values[0] = 5;
  record.Init(nullptr, 3);
  EXPECT_EQ(record.Centre().tile, nullptr);
  EXPECT_EQ(record.values[0], 0);
}

TEST(TileGeometry, OffsetsBetweenTilesAreZero) {
  CImage a = Grid(2, 2);
  CImage b = Grid(1, 1);
  // Starting at -1 shows that GetOffsetTo writes both outputs.
  int32_t dx = -1, dy = -1;
  EXPECT_EQ(a.GetTile(3)->GetOffsetTo(*b.GetTile(0), &dx, &dy), 0);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

TEST(TileGeometry, TileWithoutOwnerHasNoNeighboursAndNoMarginOnTheFarSides) {
  // A tile without owner at grid position (1, 1) has no neighbours. Its margin still reaches 2
  // pixels to the left and above, but not past the far sides, so 10 grows to 12 and not 14.
  CImageTile tile(nullptr);
  tile.SetRect(0, 0, 10, 10);
  tile.SetGridPosition(1, 1, 3);
  EXPECT_EQ(tile.GetNeighbour(-1, 0), nullptr);
  EXPECT_EQ(tile.GetLevel(), 0);
  EXPECT_EQ(tile.GetNextLevelTile(), nullptr);
  int32_t dx, dy, width, height;
  tile.GetMarginExtents(2, &dx, &dy, &width, &height);
  EXPECT_EQ(dx, -2);
  EXPECT_EQ(width, 12);
  EXPECT_EQ(height, 12);
}

}  // namespace
}  // namespace VLAPIEX
