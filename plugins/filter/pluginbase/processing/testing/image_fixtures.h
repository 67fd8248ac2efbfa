// Small images for the processor tests: typed images over a whole-image buffer or with tiles of their own, filled
// from a function of the pixel position or from a seeded random generator, and pixel access by image coordinates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>

#include "image/generic_image.h"
#include "image/image.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX::testing {

// An image of Info with plain tiles of its own, laid out as a regular grid.
template <class Info>
std::unique_ptr<CGenericImage<CPlainTile<Info>>> MakeTiledImage(int32_t width, int32_t height, int32_t tileWidth,
                                                                 int32_t tileHeight) {
  auto image = std::make_unique<CGenericImage<CPlainTile<Info>>>();
  image->SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
  image->SetSize(width, height);
  if (!image->BuildTileLayout(tileWidth, tileHeight, false)) return nullptr;
  image->SetTilesValid(true);
  return image;
}

// An image of Info laid out like source (scaled by numerator/1024) with tiles of its own.
template <class Info>
std::unique_ptr<CGenericImage<CPlainTile<Info>>> MakeImageLike(const CImage& source, int32_t numerator = 1024) {
  auto image = std::make_unique<CGenericImage<CPlainTile<Info>>>();
  image->SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
  if (!CImage::RescaleTileLayout(image.get(), &source, numerator, 1024, false)) return nullptr;
  return image;
}

// The tile of image that holds image pixel (x, y), or null.
inline CImageTile* TileAt(const CImage& image, int32_t x, int32_t y) {
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    CImageTile* tile = image.GetTile(i);
    if (x >= tile->GetX0() && x < tile->GetX1() && y >= tile->GetY0() && y < tile->GetY1()) return tile;
  }
  return nullptr;
}

// Logical channel c of image pixel (x, y) of an image with plain tiles of Info.
template <class Info>
typename Info::Sample& Pixel(const CImage& image, int32_t x, int32_t y, int channel) {
  auto* tile = static_cast<CPlainTile<Info>*>(TileAt(image, x, y));
  return *tile->ChannelAddress(x - tile->GetX0(), y - tile->GetY0(), channel);
}

template <class Info>
void Fill(const CImage& image, const std::function<int32_t(int32_t x, int32_t y, int channel)>& value) {
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    auto* tile = static_cast<CPlainTile<Info>*>(image.GetTile(i));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      for (int32_t x = 0; x < tile->GetWidth(); ++x) {
        for (int c = 0; c < Info::kChannels; ++c) {
          *tile->ChannelAddress(x, y, c) =
              static_cast<typename Info::Sample>(value(tile->GetX0() + x, tile->GetY0() + y, c));
        }
      }
    }
  }
}

// Every channel uniformly random in its range.
template <class Info>
void FillRandom(const CImage& image, uint32_t seed) {
  std::mt19937 generator(seed);
  Fill<Info>(image, [&](int32_t, int32_t, int channel) {
    std::uniform_int_distribution<int32_t> values(ChannelMin<Info>(channel), ChannelMax<Info>(channel));
    return values(generator);
  });
}

}  // namespace VLAPIEX::testing
