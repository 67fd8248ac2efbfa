// One tile of a tiled image: a rectangle of the image with a pointer to its own top-left pixel. The base tile
// carries no pixel format; typed tiles (image_tile_info.h) add the bytes per pixel, the row stride and the
// addressing of their tile buffer, and block tiles (block_image.h) carry no pixels at all.
//
// Coordinates: x0, y0, x1, y1 are image pixel coordinates, half-open (x1 and y1 exclusive). Kernels work in
// tile-local coordinates: pixel (0, 0) of a tile is image pixel (x0, y0).
// Ownership: the owner image holds and destroys its tiles. A tile frees its pixel data only when it owns it
// (owning typed tiles); a view tile points into the image's whole-image buffer and never owns it.
#pragma once

#include <atomic>
#include <cstdint>

namespace VLAPIEX {

class CImage;

class CImageTile {
 public:
  // Sets the owner and clears every other field.
  explicit CImageTile(CImage* owner);
  virtual ~CImageTile();
  CImageTile(const CImageTile&) = delete;
  CImageTile& operator=(const CImageTile&) = delete;

  CImage* GetOwner() const { return owner_; }

  int32_t GetX0() const { return x0_; }
  int32_t GetY0() const { return y0_; }
  int32_t GetX1() const { return x1_; }
  int32_t GetY1() const { return y1_; }
  int32_t GetWidth() const { return x1_ - x0_; }
  int32_t GetHeight() const { return y1_ - y0_; }
  void SetRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

  // Origin of the tile's coordinate frame; (0, 0) in every tile the system builds.
  int32_t GetOriginX() const { return originX_; }
  int32_t GetOriginY() const { return originY_; }
  // Only tiles over scratch buffers move their frame (a buffer that reaches past the tile it covers).
  void SetOrigin(int32_t x, int32_t y) { originX_ = x, originY_ = y; }

  // Position in the owner's tile grid and in its tile list.
  int32_t GetColumn() const { return column_; }
  int32_t GetRow() const { return row_; }
  int32_t GetIndex() const { return index_; }
  void SetGridPosition(int32_t column, int32_t row, int32_t index);
  // Takes rectangle, grid column, row and linear index of a prototype tile.
  void CopyPlacement(const CImageTile& prototype);

  // Set when the tile's pixels hold current data. Read and written by the thread that runs or schedules work;
  // atomic so that a worker's neighbours may look at it without a data race.
  bool IsValid() const { return valid_.load(std::memory_order_relaxed); }
  void SetValid(bool valid) { valid_.store(valid, std::memory_order_relaxed); }

  // The tile's top-left pixel, or null (block tiles, views without a buffer).
  uint8_t* GetData() const { return data_; }
  bool OwnsData() const { return ownsData_; }
  // Replaces the pixel pointer; frees the previous data first when the tile owned it. An owned block must come
  // from vl::os::AllocatePixels.
  void SetData(uint8_t* data, bool owns);
  // Hands the pixels the tile owns over to the caller, who frees them with vl::os::FreePixels or gives them to a
  // tile again, and leaves the tile without pixels; null when it owns none.
  uint8_t* TakeOwnedData();

  // Overlap counts (left, top, right, bottom): 0 in every tile the system builds; neighbour reads shift by them.
  int32_t GetOverlapLeft() const { return overlapLeft_; }
  int32_t GetOverlapTop() const { return overlapTop_; }
  int32_t GetOverlapRight() const { return overlapRight_; }
  int32_t GetOverlapBottom() const { return overlapBottom_; }

  // Readable range of the tile for margin m, as the offset of its first column and row from the tile's top-left
  // pixel and a size: m pixels past every edge where the tile grid continues, none on the image's outer edges.
  void GetMarginExtents(int32_t margin, int32_t* columnOffset, int32_t* rowOffset, int32_t* width,
                        int32_t* height) const;
  // The tile of the same image at (column + columnOffset, row + rowOffset), or null.
  CImageTile* GetNeighbour(int32_t columnOffset, int32_t rowOffset) const;
  // Pyramid level of the owner image; 0 without an owner.
  int32_t GetLevel() const;
  // The tile with the same linear index one pyramid level up (smaller), or null at the last level, outside a
  // pyramid or without an owner.
  CImageTile* GetNextLevelTile() const;
  // dx = other's origin x - this origin x, dy likewise; returns dx. A source pixel for destination position
  // (x, y) is read at (x - dx, y - dy).
  int32_t GetOffsetTo(const CImageTile& other, int32_t* dx, int32_t* dy) const;

 private:
  void FreeData();

  CImage* owner_;
  int32_t x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0;
  int32_t originX_ = 0, originY_ = 0;
  int32_t column_ = 0, row_ = 0;
  int32_t index_ = 0;
  std::atomic<bool> valid_{false};
  uint8_t* data_ = nullptr;
  bool ownsData_ = false;
  int32_t overlapLeft_ = 0, overlapTop_ = 0, overlapRight_ = 0, overlapBottom_ = 0;
};

}  // namespace VLAPIEX
