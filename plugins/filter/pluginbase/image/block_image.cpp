// Factories of the engine's block images: the block size follows the engine's level shift.
#include "image/block_image.h"

namespace VLAPIEX {

namespace {
template <class Info, int N>
CImage* NewBlockImage(int32_t channels, int32_t pixelSize) {
  auto* image = new CBlockImage<Info, N>();
  image->SetFormat(kImageTypeYcc, channels, pixelSize);
  return image;
}
}  // namespace

CImage* CreateBlockImage(bool hasAlpha, int32_t shift) {
  if (hasAlpha) return shift > 1 ? NewBlockImage<YCCT16Info, 64>(4, 64) : NewBlockImage<YCCT16Info, 128>(4, 64);
  return shift > 1 ? NewBlockImage<YCC16Info, 64>(3, 48) : NewBlockImage<YCC16Info, 128>(3, 48);
}

CImage* CreateBlockImageY16(int32_t shift) {
  return shift > 1 ? NewBlockImage<Y_16Info, 64>(1, 16) : NewBlockImage<Y_16Info, 128>(1, 16);
}

}  // namespace VLAPIEX
