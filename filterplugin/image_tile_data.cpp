/*
 * Owns one tile's plane block and selection mask, taken from and given back to the allocator
 * passed at construction. Allocate grows each buffer only when the new tile needs more than it
 * holds, and GetPlane derives offsets from the last successful Allocate.
 */
#include "filterplugin/image_tile_data.h"

#include <limits>

#include "app/memory_allocator.h"

namespace velourette {

CImageTileData::~CImageTileData() {
  if (allocator_ == nullptr) return;
  if (planes_ != nullptr) allocator_->Free(planes_);
  if (mask_ != nullptr) allocator_->Free(mask_);
  planes_ = nullptr;
  mask_ = nullptr;
}

void* CImageTileData::AllocateBytes(int64_t bytes) {
  // Sizes above 4294967295 bytes fail, since the allocator takes a 32-bit count.
  if (allocator_ == nullptr || bytes <= 0 || bytes > std::numeric_limits<uint32_t>::max()) return nullptr;
  return allocator_->Allocate(static_cast<uint32_t>(bytes));
}

bool CImageTileData::Allocate(int32_t width, int32_t height, int32_t bytesPerSample, bool transparency,
                              bool selectionMask) {
  if (width <= 0 || height <= 0) return false;
  const int64_t pixels = int64_t{width} * height;
  // For example, 100 x 50 with 2-byte samples and transparency: 5000 pixels x 2 x 4 = 40000 bytes.
  const int64_t planeBytes = pixels * bytesPerSample * (transparency ? 4 : 3);
  // The old block is freed first, so a failure leaves no planes and a capacity of 0.
  if (planeBytes > planeCapacity_) {
    if (planes_ != nullptr) allocator_->Free(planes_);
    planes_ = static_cast<uint8_t*>(AllocateBytes(planeBytes));
    planeCapacity_ = planes_ != nullptr ? planeBytes : 0;
    if (planes_ == nullptr) return false;
  }
  width_ = width;
  height_ = height;
  bytesPerSample_ = bytesPerSample;
  hasTransparency_ = transparency;
  if (selectionMask && pixels > maskCapacity_) {
    if (mask_ != nullptr) allocator_->Free(mask_);
    mask_ = static_cast<uint8_t*>(AllocateBytes(pixels));
    maskCapacity_ = mask_ != nullptr ? pixels : 0;
    if (mask_ == nullptr) return false;
  }
  return true;
}

uint8_t* CImageTileData::GetPlane(int plane) const {
  if (planes_ == nullptr || plane < 0 || plane > (hasTransparency_ ? 3 : 2)) return nullptr;
  return planes_ + int64_t{plane} * width_ * height_ * bytesPerSample_;
}

}  // namespace velourette
