// Creation of whole-image views (virtual_tile_buffer.h). A view image is a CGenericImage with one tile whose
// buffer is the cell table; its tile has no pixels of its own, owns nothing and starts not valid.
//
//   std::unique_ptr<CImage> view(source->CreateVirtualY16Image(variant));
//   auto& cells = static_cast<CVirtualImage<Y_16Info, 1>*>(view.get())->GetTypedTile(0)->GetBuffer();
//   uint16_t* pixel = cells.GetPixelAddress(x, y);
#pragma once

#include <algorithm>

#include "image/generic_image.h"
#include "image/image.h"
#include "image/image_tile_info.h"
#include "image/virtual_tile_buffer.h"

namespace VLAPIEX {

template <class Info, int K>
using CVirtualTile = CImageTileInfo<Info, CVirtualTileBuffer<Info, CImageTileBuffer<Info>, K, 7, 256>>;

// A new view of source (caller owns it), or null for a source without format or size, or with a tile whose
// origin is off the cell grid.
template <class Info, int K>
CVirtualImage<Info, K>* CreateVirtualImage(const CImage& source) {
  using Tile = CVirtualTile<Info, K>;
  using Table = typename Tile::BufferType;
  constexpr int32_t cellSize = Table::kCellSize;
  if (source.GetTypeCode() == kImageTypeNone || source.GetChannelCount() <= 0 || source.GetPixelSize() <= 0 ||
      source.GetWidth() < 1 || source.GetHeight() < 1) {
    return nullptr;
  }
  int32_t extentX = source.GetWidth(), extentY = source.GetHeight();
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    const CImageTile* tile = source.GetTile(i);
    if (tile == nullptr) continue;
    if (tile->GetX0() < 0 || tile->GetY0() < 0 || tile->GetX0() % cellSize != 0 || tile->GetY0() % cellSize != 0) {
      return nullptr;
    }
    extentX = std::max(extentX, tile->GetX1());
    extentY = std::max(extentY, tile->GetY1());
  }

  auto view = std::make_unique<CVirtualImage<Info, K>>();
  view->SetSize(source.GetWidth(), source.GetHeight());
  view->SetFormat(source.GetTypeCode(), source.GetChannelCount(), source.GetPixelSize());
  view->SetBottomUp(source.IsBottomUp());
  if (!view->BuildTileLayout(source.GetWidth(), source.GetHeight(), true)) return nullptr;
  Tile* viewTile = view->GetTypedTile(0);
  Table& table = viewTile->GetBuffer();
  table.ResizeTable((extentX + cellSize - 1) / cellSize, (extentY + cellSize - 1) / cellSize);
  using PlainTile = CImageTileInfo<Info, CImageTileBuffer<Info>>;
  using Sample = typename Info::Sample;
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    CImageTile* tile = source.GetTile(i);
    if (tile == nullptr) continue;
    // Only typed tiles of this format give addressable pixels; block tiles and others leave their cells empty.
    const auto* typed = dynamic_cast<const PlainTile*>(tile);
    Sample* data = typed != nullptr ? reinterpret_cast<Sample*>(typed->GetData()) : nullptr;
    const int32_t stride = typed != nullptr ? typed->GetRowStride() / static_cast<int32_t>(sizeof(Sample)) : 0;
    table.AddSourceTile(tile, data, stride);
  }
  viewTile->SetRect(table.GetX0(), table.GetY0(), table.GetX1(), table.GetY1());
  viewTile->SetValid(false);
  return view.release();
}

}  // namespace VLAPIEX
