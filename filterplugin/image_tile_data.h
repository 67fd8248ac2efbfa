// The transfer buffers of one tile while it passes between the host and the working images: the colour planes
// (plane after plane, rows top to bottom, one byte or one 16-bit unit per value) followed in the same block by
// the transparency plane when there is one, and the selection mask (one byte per pixel). The buffers come from the
// application's memory allocator and go back to it with the object.
#pragma once

#include <cstdint>

class CGenericMemoryAllocator;

namespace velourette {

class CImageTileData {
 public:
  explicit CImageTileData(CGenericMemoryAllocator* allocator) : allocator_(allocator) {}
  ~CImageTileData();
  CImageTileData(const CImageTileData&) = delete;
  CImageTileData& operator=(const CImageTileData&) = delete;

  // Makes the buffers for a tile of that size and sample size (1 or 2 bytes), with the transparency plane and the
  // selection mask when asked; buffers large enough from an earlier tile are used again. False when memory
  // cannot be had.
  bool Allocate(int32_t width, int32_t height, int32_t bytesPerSample, bool transparency, bool selectionMask);

  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBytesPerSample() const { return bytesPerSample_; }
  // Plane p (0 to 2 colour, 3 the transparency) or null.
  uint8_t* GetPlane(int plane) const;
  uint8_t* GetColourPlanes() const { return planes_; }
  uint8_t* GetTransparency() const { return hasTransparency_ ? GetPlane(3) : nullptr; }
  uint8_t* GetSelectionMask() const { return mask_; }

 private:
  void* AllocateBytes(int64_t bytes);

  CGenericMemoryAllocator* allocator_;
  uint8_t* planes_ = nullptr;
  uint8_t* mask_ = nullptr;
  int64_t planeCapacity_ = 0;
  int64_t maskCapacity_ = 0;
  bool hasTransparency_ = false;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bytesPerSample_ = 1;
};

}  // namespace velourette
