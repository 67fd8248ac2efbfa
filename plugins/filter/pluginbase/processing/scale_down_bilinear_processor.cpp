// Half-size copies of whole images in any format the bilinear scale-down serves.
#include "processing/scale_down_bilinear_processor.h"

#include <memory>
#include <new>

#include "image/generic_image.h"

namespace VLAPIEX {

namespace {

// Whether every tile of a laid-out image lies inside its width and height.
bool TilesInsideImage(const CImage& image) {
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const CImageTile* tile = image.GetTile(i);
    if (tile == nullptr || tile->GetX0() < 0 || tile->GetY0() < 0 || tile->GetX1() > image.GetWidth() ||
        tile->GetY1() > image.GetHeight()) {
      return false;
    }
  }
  return true;
}

// The half-size image over one whole-image buffer with tiles viewing it: one block of memory, first touched by
// the workers that fill it and in huge pages, where tiles of their own would each be zeroed on the calling thread
// and faulted in page by page. Null when the format's whole-image rows would not hold its typed pixels, or when
// the halved tile grid does not fit the halved size (then the tiles get pixels of their own).
template <class Info>
std::unique_ptr<CImage> HalfOverOneBuffer(const CImage& image) {
  // The layout halves the sizes in single precision and rounds half up, as here.
  const auto halve = [](int32_t length) { return static_cast<int32_t>(static_cast<float>(length) * 0.5f + 0.5f); };
  const int32_t width = halve(image.GetWidth()), height = halve(image.GetHeight());
  auto half = std::unique_ptr<CImage>(new (std::nothrow)
                                          CImage(image.GetTypeCode(), width, height, image.GetChannelCount(), false));
  if (half == nullptr || !half->HasWholeImageBuffer() || half->GetPixelSize() != Info::kBytesPerPixel * 8) {
    return nullptr;
  }
  if (!CImage::RescaleTileLayout(half.get(), &image, 512, 1024, true)) return nullptr;
  if (half->GetWidth() != width || half->GetHeight() != height || !TilesInsideImage(*half) ||
      !HasTilesOf<CPlainTile<Info>>(*half)) {
    return nullptr;
  }
  return half;
}

template <class Info>
CImage* HalveWith(CImage* image) {
  using Tile = CPlainTile<Info>;
  if (!HasTilesOf<Tile>(*image)) return nullptr;
  std::unique_ptr<CImageProcessor> processor(new (std::nothrow) CScaleDownBilinearProcessor<Tile, Tile>());
  if (processor == nullptr) return nullptr;
  std::unique_ptr<CImage> half = HalfOverOneBuffer<Info>(*image);
  if (half == nullptr) {
    half.reset(new (std::nothrow) CGenericImage<Tile>());
    if (half == nullptr) return nullptr;
    half->SetFormat(image->GetTypeCode(), image->GetChannelCount(), image->GetPixelSize());
    if (!CImage::RescaleTileLayout(half.get(), image, 512, 1024, false)) return nullptr;
  }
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
