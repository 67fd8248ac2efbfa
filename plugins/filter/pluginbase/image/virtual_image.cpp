// The view creation functions of the image, one per view class the system uses.
#include "image/virtual_image.h"

namespace VLAPIEX {

// The three Y16 views differ only in K, giving cells of 128 >> K pixels: 128, 64 and 32. The name
// ends in the cell size, and the result is null wherever CreateVirtualImage refuses the source.
CVirtualImage<Y_16Info, 0>* CImage::CreateVirtualY16Image128() { return CreateVirtualImage<Y_16Info, 0>(*this); }
CVirtualImage<Y_16Info, 1>* CImage::CreateVirtualY16Image64() { return CreateVirtualImage<Y_16Info, 1>(*this); }
CVirtualImage<Y_16Info, 2>* CImage::CreateVirtualY16Image32() { return CreateVirtualImage<Y_16Info, 2>(*this); }

// Only 0 and 1 are matched, so any other variant, negative ones included, gives 32-pixel cells.
CImage* CImage::CreateVirtualY16Image(int variant) {
  if (variant == 0) return CreateVirtualY16Image128();
  if (variant == 1) return CreateVirtualY16Image64();
  return CreateVirtualY16Image32();
}

// M16 has 128- and 64-pixel forms here, M8 all three.
CVirtualImage<M16_Info, 0>* CImage::CreateVirtualM16Image128() { return CreateVirtualImage<M16_Info, 0>(*this); }
CVirtualImage<M16_Info, 1>* CImage::CreateVirtualM16Image64() { return CreateVirtualImage<M16_Info, 1>(*this); }
CVirtualImage<M8_Info, 0>* CImage::CreateVirtualM8Image128() { return CreateVirtualImage<M8_Info, 0>(*this); }
CVirtualImage<M8_Info, 1>* CImage::CreateVirtualM8Image64() { return CreateVirtualImage<M8_Info, 1>(*this); }
CVirtualImage<M8_Info, 2>* CImage::CreateVirtualM8Image32() { return CreateVirtualImage<M8_Info, 2>(*this); }

// The colour views use K = 0 only, so their cells are 128 pixels.
CVirtualImage<RRGGBB16Info, 0>* CImage::CreateVirtualRGB16Image() {
  return CreateVirtualImage<RRGGBB16Info, 0>(*this);
}
CVirtualImage<RRGGBB8Info, 0>* CImage::CreateVirtualRGB8Image() { return CreateVirtualImage<RRGGBB8Info, 0>(*this); }
CVirtualImage<RRGGBBAA16Info, 0>* CImage::CreateVirtualRGBA16Image() {
  return CreateVirtualImage<RRGGBBAA16Info, 0>(*this);
}
CVirtualImage<RRGGBBAA8Info, 0>* CImage::CreateVirtualRGBA8Image() {
  return CreateVirtualImage<RRGGBBAA8Info, 0>(*this);
}

}  // namespace VLAPIEX
