// Making display images of the right kind and finding the display interface of an image.
#include "filterui/view/view_image.h"

namespace VLAPIEX {

std::unique_ptr<CImage> CreateViewImage(int32_t channelCount) {
  if (channelCount == 4) return std::make_unique<CViewImageRGBA8>();
  return std::make_unique<CViewImageRGB8>();
}

CViewImageBase* AsViewImage(CImage* image) { return dynamic_cast<CViewImageBase*>(image); }

}  // namespace VLAPIEX
