// Half-size copies of whole images in any format the bilinear scale-down serves.
#include "processing/scale_down_bilinear_processor.h"

#include <memory>
#include <new>

#include "image/generic_image.h"

namespace VLAPIEX {

namespace {

template <class Info>
CImage* HalveWith(CImage* image) {
  using Tile = CPlainTile<Info>;
  if (!HasTilesOf<Tile>(*image)) return nullptr;
  std::unique_ptr<CImageProcessor> processor(new (std::nothrow) CScaleDownBilinearProcessor<Tile, Tile>());
  std::unique_ptr<CGenericImage<Tile>> half(new (std::nothrow) CGenericImage<Tile>());
  if (processor == nullptr || half == nullptr) return nullptr;
  half->SetFormat(image->GetTypeCode(), image->GetChannelCount(), image->GetPixelSize());
  if (!CImage::RescaleTileLayout(half.get(), image, 512, 1024, false)) return nullptr;
  const int32_t scale = 512;
  processor->RunThreaded(image, half.get(), &scale, false);
  return half.release();
}

}  // namespace

CImage* CreateHalfSizeImage(CImage* image) {
  if (image == nullptr || image->GetTileCount() == 0) return nullptr;
  const int32_t channels = image->GetChannelCount();
  switch (image->GetTypeCode()) {
    case kImageTypeRgb8:
      if (channels == 4) return HalveWith<RRGGBBAA8Info>(image);
      return channels == 3 ? HalveWith<RRGGBB8Info>(image) : nullptr;
    case kImageTypeRgb16:
      if (channels == 4) return HalveWith<RRGGBBAA16Info>(image);
      return channels == 3 ? HalveWith<RRGGBB16Info>(image) : nullptr;
    case kImageTypeYcc:
      if (channels == 4) return HalveWith<YCCT16Info>(image);
      return channels == 3 ? HalveWith<YCC16Info>(image) : nullptr;
    case kImageTypeHsl:
      return channels == 3 ? HalveWith<HSL16Info>(image) : nullptr;
    case kImageTypeMask8:
      return channels == 1 ? HalveWith<M8_Info>(image) : nullptr;
    case kImageTypeMask16:
      return channels == 1 ? HalveWith<M16_Info>(image) : nullptr;
    default:
      return nullptr;
  }
}

}  // namespace VLAPIEX
