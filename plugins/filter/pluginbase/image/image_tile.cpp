// The base tile and the geometry that kernels use to step to neighbouring tiles and up a pyramid.
#include "image/image_tile.h"

#include "image/image.h"
#include "image/image_pyramid.h"
#include "platform/os/zeroed_memory.h"

namespace VLAPIEX {

// The other fields take their in-class defaults: an empty rectangle at (0, 0), not valid, no data
// and no ownership.
CImageTile::CImageTile(CImage* owner) : owner_(owner) {}

CImageTile::~CImageTile() { FreeData(); }

// Only owned pixels are freed; a view pointer is just dropped. Clearing both fields keeps a later
// call, such as the destructor's, from freeing the same block twice.
void CImageTile::FreeData() {
  if (ownsData_) vl::os::FreePixels(data_);
  data_ = nullptr;
  ownsData_ = false;
}

void CImageTile::SetRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  x0_ = x0;
  y0_ = y0;
  x1_ = x1;
  y1_ = y1;
}

void CImageTile::SetGridPosition(int32_t column, int32_t row, int32_t index) {
  column_ = column;
  row_ = row;
  index_ = index;
}

void CImageTile::CopyPlacement(const CImageTile& prototype) {
  SetRect(prototype.x0_, prototype.y0_, prototype.x1_, prototype.y1_);
  SetGridPosition(prototype.column_, prototype.row_, prototype.index_);
}

void CImageTile::SetData(uint8_t* data, bool owns) {
  // Passing the pointer the tile already holds does not free it. Ownership is never recorded for
  // null.
  if (data != data_) FreeData();
  data_ = data;
  ownsData_ = owns && data != nullptr;
}

uint8_t* CImageTile::TakeOwnedData() {
  if (!ownsData_) return nullptr;
  uint8_t* data = data_;
  data_ = nullptr;
  ownsData_ = false;
  return data;
}

// With margin 4, a 100 × 100 tile in the first of 3 columns gets offset 0 and width 100 + 8 − 4 =
// 104. A middle column gets offset −4 and width 108, and a single-column grid gets width 100. Rows
// follow the same rule.
void CImageTile::GetMarginExtents(int32_t margin, int32_t* columnOffset, int32_t* rowOffset, int32_t* width,
                                  int32_t* height) const {
  int32_t dx = -margin, dy = -margin;
  int32_t w = GetWidth() + 2 * margin, h = GetHeight() + 2 * margin;
  if (column_ == 0) {
    dx = 0;
    w -= margin;
  }
  // Without an owner the tile is treated as lying on the last column, and likewise the last row
  // below.
  if (owner_ == nullptr || column_ >= owner_->GetTileColumns() - 1) w -= margin;
  if (row_ == 0) {
    dy = 0;
    h -= margin;
  }
  if (owner_ == nullptr || row_ >= owner_->GetTileRows() - 1) h -= margin;
  *columnOffset = dx;
  *rowOffset = dy;
  *width = w;
  *height = h;
}

CImageTile* CImageTile::GetNeighbour(int32_t columnOffset, int32_t rowOffset) const {
  if (owner_ == nullptr) return nullptr;
  return owner_->FindTile(column_ + columnOffset, row_ + rowOffset);
}

int32_t CImageTile::GetLevel() const { return owner_ != nullptr ? owner_->GetLevelInPyramid() : 0; }

// Gets the tile through the owner's pyramid; it is null when the owner has no pyramid or is on the
// last level.
CImageTile* CImageTile::GetNextLevelTile() const {
  if (owner_ == nullptr) return nullptr;
  CImagePyramid* pyramid = owner_->GetPyramid();
  if (pyramid == nullptr) return nullptr;
  const int32_t level = owner_->GetLevelInPyramid();
  if (level >= pyramid->GetLevelCount() - 1) return nullptr;
  CImage* next = owner_->GetPyramidLevel(level + 1);
  // It relies on the next level's grid having the same tile indices, as a rescaled layout does.
  return next != nullptr ? next->GetTile(index_) : nullptr;
}

int32_t CImageTile::GetOffsetTo(const CImageTile& other, int32_t* dx, int32_t* dy) const {
  *dx = other.originX_ - originX_;
  *dy = other.originY_ - originY_;
  return *dx;
}

}  // namespace VLAPIEX
