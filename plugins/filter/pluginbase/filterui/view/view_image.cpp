// Making display images of the right kind and finding the display interface of an image.
#include "filterui/view/view_image.h"

namespace VLAPIEX {

std::unique_ptr<CImage> CreateViewImage(int32_t channelCount) {
  if (channelCount == 4) return std::make_unique<CViewImageRGBA8>();
  return std::make_unique<CViewImageRGB8>();
}

CViewImageBase* AsViewImage(CImage* image) { return dynamic_cast<CViewImageBase*>(image); }

namespace {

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

bool ReadViewImagePixel(const CImage* image, int32_t x, int32_t y, int32_t& colour) {
  if (const auto* rgb = dynamic_cast<const CViewImageRGB8*>(image)) return ReadPixel(*rgb, x, y, colour);
  if (const auto* rgba = dynamic_cast<const CViewImageRGBA8*>(image)) return ReadPixel(*rgba, x, y, colour);
  return false;
}

}  // namespace VLAPIEX
