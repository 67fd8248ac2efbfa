// Making display images of the right kind and finding the display interface of an image.
#include "filterui/view/view_image.h"

#include "processing/scale_down_bilinear_processor.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

std::unique_ptr<CImage> CreateViewImage(int32_t channelCount) {
  if (channelCount == 4) return std::make_unique<CViewImageRGBA8>();
  return std::make_unique<CViewImageRGB8>();
}

CViewImageBase* AsViewImage(CImage* image) { return dynamic_cast<CViewImageBase*>(image); }

namespace {

// Every tile of the image is an 8-bit tile of Info (display tiles are such tiles too).
template <class Info>
bool AllTilesAre(const CImage& image) {
  if (image.GetTileCount() == 0) return false;
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    if (dynamic_cast<const CPlainTile<Info>*>(image.GetTile(i)) == nullptr) return false;
  }
  return true;
}

// The pixel-for-pixel copy is the bilinear scale-down at 1024/1024, run over the plain-tile part of the display
// tiles.
template <class Info>
std::unique_ptr<CImage> CopyTo(CImage* image) {
  if (!AllTilesAre<Info>(*image)) return nullptr;
  std::unique_ptr<CImage> display = CreateViewImage(image->GetChannelCount());
  display->SetFormat(image->GetTypeCode(), image->GetChannelCount(), image->GetPixelSize());
  if (!CImage::RescaleTileLayout(display.get(), image, 1024, 1024, false)) return nullptr;
  CScaleDownBilinearProcessor<CPlainTile<Info>, CPlainTile<Info>> copy;
  const int32_t scale = 1024;
  copy.RunSequential(image, display.get(), &scale, false);
  return display;
}

template <class Info>
bool ReadPixel(const CViewImage<Info>& image, int32_t x, int32_t y, int32_t& colour) {
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const CViewImageTile<Info>* tile = image.GetTypedTile(i);
    if (x < tile->GetX0() || x >= tile->GetX1() || y < tile->GetY0() || y >= tile->GetY1()) continue;
    if (tile->GetData() == nullptr) return false;
    // Rows are padded: a pixel lies at its row's start plus its column, never at y x width x bytes per pixel.
    const int32_t column = x - tile->GetX0(), row = y - tile->GetY0();
    const int32_t red = *tile->ChannelAddress(column, row, kRed);
    const int32_t green = *tile->ChannelAddress(column, row, kGreen);
    const int32_t blue = *tile->ChannelAddress(column, row, kBlue);
    colour = (red << 16) | (green << 8) | blue;
    return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<CImage> CopyToViewImage(CImage* image) {
  if (image == nullptr || image->GetTypeCode() != kImageTypeRgb8) return nullptr;
  if (image->GetChannelCount() == 4) return CopyTo<RRGGBBAA8Info>(image);
  if (image->GetChannelCount() == 3) return CopyTo<RRGGBB8Info>(image);
  return nullptr;
}

bool ReadViewImagePixel(const CImage* image, int32_t x, int32_t y, int32_t& colour) {
  if (const auto* rgb = dynamic_cast<const CViewImageRGB8*>(image)) return ReadPixel(*rgb, x, y, colour);
  if (const auto* rgba = dynamic_cast<const CViewImageRGBA8*>(image)) return ReadPixel(*rgba, x, y, colour);
  return false;
}

}  // namespace VLAPIEX
