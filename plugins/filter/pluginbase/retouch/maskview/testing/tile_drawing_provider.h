// A host's image data provider for tests of controls that draw display tiles: it keeps one 24-bit bitmap per tile,
// rebuilt from the tile's pixels when missing or asked for, and stretches it into the target rectangle through
// the drawing context, as the hosts' providers do. It records every target it was asked to draw into.
#pragma once

#include <cstdint>
#include <vector>

#include "app/image_data_provider.h"
#include "controls/control_draw.h"
#include "filterui/view/view_image_tile.h"
#include "platform/gfx/surface.h"

namespace maskview_testing {

class CTileDrawingProvider : public CImageDataProvider {
 public:
  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* /*mask*/,
                           const ImageRectF& rect, bool rebuild) override {
    targets.push_back(rect);
    if (context == nullptr || tile == nullptr || tile->GetData() == nullptr) return nullptr;
    const int width = tile->GetWidth();
    const int height = tile->GetHeight();
    vl::gfx::Surface* bitmap = tile->GetBitmap(0);
    if (bitmap == nullptr || rebuild) {
      bitmap = MakeBitmap(*tile);
      if (bitmap == nullptr) return nullptr;
      tile->SetBitmap(0, bitmap);
      ++bitmapsBuilt;
    }
    if (context->BeginBitmapDraw(bitmap) == nullptr) return nullptr;
    context->EndBitmapDraw(RECT{0, 0, width, height}, RECTF{rect.left, rect.top, rect.right, rect.bottom});
    return context;
  }

  std::vector<ImageRectF> targets;
  int bitmapsBuilt = 0;

 private:
  // The tile's colours in a new 24-bit bitmap; null for a tile of no known format.
  static vl::gfx::Surface* MakeBitmap(VLAPIEX::CViewImageTileBase& tile) {
    using VLAPIEX::kBlue;
    using VLAPIEX::kGreen;
    using VLAPIEX::kRed;
    auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(&tile);
    auto* rgba = dynamic_cast<VLAPIEX::CViewImageTileRGBA8*>(&tile);
    if (rgb == nullptr && rgba == nullptr) return nullptr;
    auto* bitmap = new vl::gfx::Surface(tile.GetWidth(), tile.GetHeight(), vl::gfx::PixelFormat::kRgb24);
    uint8_t* pixels = bitmap->Data();
    for (int y = 0; y < tile.GetHeight(); ++y) {
      uint8_t* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmap->Stride());
      for (int x = 0; x < tile.GetWidth(); ++x) {
        const auto channel = [&](int c) -> uint8_t {
          return rgb != nullptr ? *rgb->ChannelAddress(x, y, c) : *rgba->ChannelAddress(x, y, c);
        };
        out[4 * x + 0] = channel(kBlue);
        out[4 * x + 1] = channel(kGreen);
        out[4 * x + 2] = channel(kRed);
        out[4 * x + 3] = 255;
      }
    }
    bitmap->MarkDirty();
    return bitmap;
  }
};

}  // namespace maskview_testing
