// Whole-image views: an image with one tile spanning an existing tiled image (the source), so that a kernel can
// address any source pixel by image coordinates across tile borders without copying. The view's tile carries a
// table of cells of 128 >> K pixels; each cell records which source tile holds that square and where, so an access
// costs one table lookup and then goes straight into the source tile's own pixels.
//
// The table is sized to the source (ceil(W / cell) x ceil(H / cell), or the tiles' extent if larger), never a
// fixed 256 x 256: any image size is safe. Views are refused for sources whose tile origins are not on the cell
// grid (a cell would straddle two tiles). The last template argument names the table of the original design and
// is kept so that the type names stay the same.
//
// Addresses are counted in channel values (uint8 or uint16 per channel); row strides in the cells are in channel
// values too. The view never owns source pixels; it is valid only while the source and its tiles stay as they
// were, so its owner remakes it whenever the source is rebuilt. The table is written only at creation, so any
// number of threads may read and write pixels through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "image/image_tile.h"
#include "image/image_tile_buffer.h"

namespace VLAPIEX {

template <class Info, class Buffer, int K, int CellShift, int TableCells>
class CVirtualTileBuffer {
  static_assert(K >= 0 && K < CellShift, "cell size exponent out of range");
  static_assert(TableCells > 0, "table size must be positive");

 public:
  using InfoType = Info;
  using Sample = typename Info::Sample;
  static constexpr int kShift = CellShift - K;
  static constexpr int32_t kCellSize = 1 << kShift;
  // The tile's own pixels (a view has none) are addressed like the plain buffer's.
  static constexpr int kSampleStep = Buffer::kSampleStep;
  static constexpr int64_t ChannelOffsetBytes(int channel, int32_t rowStride, int32_t height) {
    return Buffer::ChannelOffsetBytes(channel, rowStride, height);
  }
  static constexpr int64_t OwnRowStride(int32_t width) { return Buffer::OwnRowStride(width); }
  static constexpr int64_t OwnBytes(int32_t rowStride, int32_t height) { return Buffer::OwnBytes(rowStride, height); }

  struct Cell {
    int32_t xOffset = 0;  // pixels from the source tile's left edge to the cell's left edge
    int32_t yOffset = 0;
    CImageTile* tile = nullptr;
    Sample* data = nullptr;  // the source tile's pixels; null where no tile with pixels covers the cell
    int32_t stride = 0;      // the source tile's row stride in channel values
  };

  CVirtualTileBuffer() = default;
  CVirtualTileBuffer(const CVirtualTileBuffer&) = delete;
  CVirtualTileBuffer& operator=(const CVirtualTileBuffer&) = delete;

  // Covered rectangle: the union of the source tiles' rectangles, grown from (0, 0, 0, 0).
  int32_t GetX0() const { return x0_; }
  int32_t GetY0() const { return y0_; }
  int32_t GetX1() const { return x1_; }
  int32_t GetY1() const { return y1_; }
  int32_t GetTableColumns() const { return tableColumns_; }
  int32_t GetTableRows() const { return tableRows_; }

  // The cell holding view pixel (x, y), or null outside the table.
  const Cell* GetCell(int32_t x, int32_t y) const {
    if (x < 0 || y < 0) return nullptr;
    const int32_t column = x >> kShift, row = y >> kShift;
    if (column >= tableColumns_ || row >= tableRows_) return nullptr;
    return &cells_[static_cast<size_t>(int64_t{row} * tableColumns_ + column)];
  }

  // Address of the first channel value of view pixel (x, y), or null where no source pixels are (outside the
  // table, or a cell without data). Callers may keep the cell while x stays inside it.
  Sample* GetPixelAddress(int32_t x, int32_t y) const {
    const Cell* cell = GetCell(x, y);
    if (cell == nullptr || cell->data == nullptr) return nullptr;
    const int64_t row = cell->yOffset + (y & (kCellSize - 1));
    const int64_t column = cell->xOffset + (x & (kCellSize - 1));
    return cell->data + row * cell->stride + column * Info::kChannels;
  }

  // Creation: size the table, then enter the source tiles in order (a later tile overwrites an earlier one).
  void ResizeTable(int32_t columns, int32_t rows) {
    tableColumns_ = columns;
    tableRows_ = rows;
    cells_.assign(static_cast<size_t>(int64_t{columns} * rows), Cell{});
  }
  void AddSourceTile(CImageTile* tile, Sample* data, int32_t strideInValues) {
    const int32_t tileX0 = tile->GetX0(), tileY0 = tile->GetY0(), tileX1 = tile->GetX1(), tileY1 = tile->GetY1();
    x0_ = std::min(x0_, tileX0);
    y0_ = std::min(y0_, tileY0);
    x1_ = std::max(x1_, tileX1);
    y1_ = std::max(y1_, tileY1);
    const int32_t firstColumn = tileX0 >> kShift, firstRow = tileY0 >> kShift;
    const int32_t width = tileX1 - tileX0, height = tileY1 - tileY0;
    const int32_t lastColumn = firstColumn + (width >> kShift) - ((width & (kCellSize - 1)) == 0 ? 1 : 0);
    const int32_t lastRow = firstRow + (height >> kShift) - ((height & (kCellSize - 1)) == 0 ? 1 : 0);
    for (int32_t row = std::max(firstRow, 0); row <= lastRow && row < tableRows_; ++row) {
      for (int32_t column = std::max(firstColumn, 0); column <= lastColumn && column < tableColumns_; ++column) {
        Cell& cell = cells_[static_cast<size_t>(int64_t{row} * tableColumns_ + column)];
        cell.xOffset = (column - firstColumn) * kCellSize;
        cell.yOffset = (row - firstRow) * kCellSize;
        cell.tile = tile;
        cell.data = data;
        cell.stride = strideInValues;
      }
    }
  }

  const Buffer& GetPlainBuffer() const { return plain_; }

 private:
  int32_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  std::vector<Cell> cells_;
  int32_t tableColumns_ = 0;
  int32_t tableRows_ = 0;
  Buffer plain_;
};

}  // namespace VLAPIEX
