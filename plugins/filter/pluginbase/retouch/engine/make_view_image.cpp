#include "retouch/engine/make_view_image.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/generic_image.h"
#include "platform/os/thread.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/tile_kinds.h"
#include "processing/worker_pool.h"

namespace VLAPIEX {

namespace {

template <class Info>
using ViewImage = CGenericImage<CPlainTile<Info>>;

template <class Info>
void CopyRegion(CImage* image, CImage* destination, const ImageRect& rect) {
  if (image == nullptr || destination == nullptr || destination->GetTileCount() != 1) return;
  auto* target = dynamic_cast<CPlainTile<Info>*>(destination->GetTile(0));
  if (target == nullptr || target->GetData() == nullptr) return;
  const auto copyTile = [&](int32_t i) {
    const auto* tile = dynamic_cast<const CPlainTile<Info>*>(image->GetTile(i));
    if (tile == nullptr || tile->GetData() == nullptr) return;
    const int32_t x0 = std::max(tile->GetX0(), rect.left), x1 = std::min(tile->GetX1(), rect.right);
    const int32_t y0 = std::max(tile->GetY0(), rect.top), y1 = std::min(tile->GetY1(), rect.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    // The tiles of one grid row land side by side from the left, the grid rows one below the other.
    const int32_t toX = x0 - rect.left, toY = y0 - rect.top;
    const int32_t width = std::min(x1 - x0, target->GetWidth() - toX);
    for (int32_t y = y0; y < y1 && y - rect.top < target->GetHeight(); ++y) {
      if (width <= 0) break;
      const uint8_t* from = tile->RowAddress(y - tile->GetY0()) + int64_t{x0 - tile->GetX0()} * Info::kBytesPerPixel;
      uint8_t* to = target->RowAddress(toY + (y - y0)) + int64_t{toX} * Info::kBytesPerPixel;
      std::memcpy(to, from, static_cast<size_t>(width) * Info::kBytesPerPixel);
    }
  };
  // Tiles land on rows and columns of their own. A whole photo's copy goes into fresh memory, whose first touch
  // costs more than the copy: the workers share it out.
  const int32_t tiles = image->GetTileCount();
  if (tiles <= 0) return;
  const int workers = std::min(tiles, vl::os::ProcessorsToRunOn());
  CWorkerPool::Common().RunShared(tiles, workers, [&](int, int i) { copyTile(i); });
}

// Whether every tile of the image is a typed tile viewing its whole-image buffer at its place, top row first.
template <class Info>
bool ViewsWholeBuffer(const CImage& image) {
  if (!image.HasWholeImageBuffer() || image.IsBottomUp() || image.GetTileCount() <= 0) return false;
  const int32_t stride = image.GetRowStride();
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const auto* tile = dynamic_cast<const CPlainTile<Info>*>(image.GetTile(i));
    if (tile == nullptr || tile->GetRowStride() != stride ||
        tile->GetData() != image.GetBuffer() + int64_t{stride} * tile->GetY0() +
                                int64_t{tile->GetX0()} * Info::kBytesPerPixel) {
      return false;
    }
  }
  return true;
}

template <class Info>
CImage* MakeView(CImage* image, const ImageRect& rect, int32_t size) {
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  auto working = std::make_unique<ViewImage<Info>>();
  working->SetFormat(kImageTypeRgb8, Info::kChannels, Info::kChannels * 8);
  working->SetSize(width, height);
  const bool reduces = size < width && size < height;
  if (reduces && ViewsWholeBuffer<Info>(*image)) {
    // The region is read where it lies, the same bytes the copy below would hold: a whole photo's copy into fresh
    // memory only to be scaled down cost the window's start tens of milliseconds.
    if (!working->BuildTileLayout(width, height, true) || working->GetTileCount() != 1) return nullptr;
    CPlainTile<Info>* tile = working->GetTypedTile(0);
    tile->SetData(image->GetBuffer() + int64_t{image->GetRowStride()} * rect.top +
                      int64_t{rect.left} * Info::kBytesPerPixel,
                  false);
    tile->SetRowStride(image->GetRowStride());
  } else {
    if (!working->BuildTileLayout(width, height, false) || working->GetTileCount() != 1) return nullptr;
    working->SetTilesValid(false);
    CopyRegion<Info>(image, working.get(), rect);
  }
  if (!reduces) return working.release();
  const int32_t scale = ViewImageScale(width, height, size);
  auto reduced = std::make_unique<ViewImage<Info>>();
  reduced->SetFormat(kImageTypeRgb8, Info::kChannels, Info::kChannels * 8);
  if (!CImage::RescaleTileLayout(reduced.get(), working.get(), scale, 1024, false) || reduced->GetTileCount() != 1) {
    return nullptr;
  }
  reduced->SetTilesValid(true);
  working->SetTilesValid(true);
  CScaleDownBilinearProcessor<CPlainTile<Info>, CPlainTile<Info>> scaleDown;
  scaleDown.RunSequential(working.get(), reduced.get(), &scale, false);
  return reduced.release();
}

}  // namespace

int32_t ViewImageScale(int32_t width, int32_t height, int32_t size) {
  const double factor = static_cast<double>(std::max(width, height)) / size;
  const auto scale = static_cast<int32_t>(1024.0 / factor + 0.5);
  return scale & ~1;
}

void CopyRegionToImageRGB8(CImage* image, CImage* destination, const ImageRect& rect) {
  CopyRegion<RRGGBB8Info>(image, destination, rect);
}

void CopyRegionToImageRGBA8(CImage* image, CImage* destination, const ImageRect& rect) {
  CopyRegion<RRGGBBAA8Info>(image, destination, rect);
}

CImage* MakeViewImage(CImage* image, const ImageRect& rect, int32_t size) {
  if (image == nullptr || size < 16) return nullptr;
  if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return nullptr;
  const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0 || rect.left < 0 || rect.top < 0) return nullptr;
  if (width > image->GetWidth() || height > image->GetHeight()) return nullptr;
  if (image->GetChannelCount() == 4) return MakeView<RRGGBBAA8Info>(image, rect, size);
  return MakeView<RRGGBB8Info>(image, rect, size);
}

}  // namespace VLAPIEX
