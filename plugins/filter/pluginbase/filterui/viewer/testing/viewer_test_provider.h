// For the viewer's tests: a host image data provider that draws view tiles as the hosts do and reads display
// pixels, so that sampling and painting see the pixels a real host would.
#pragma once

#include <cstdint>
#include <memory>

#include "app/application.h"
#include "app/image_data_provider.h"
#include "controls/control_draw.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_image_tile.h"
#include "platform/gfx/surface.h"

namespace vl::testing {

// Draws tiles as the hosts do (one 24-bit bitmap per tile, made from its rows at their stride, stretched into the
// target) and reads display pixels at the tiles' row stride.
class CViewerTestProvider final : public CImageDataProvider {
 public:
  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* /*mask*/,
                           const ImageRectF& rect, bool rebuild) override {
    if (context == nullptr || tile == nullptr || tile->GetData() == nullptr) return nullptr;
    vl::gfx::Surface* bitmap = tile->GetBitmap(0);
    if (bitmap == nullptr || rebuild) {
      auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile);
      if (rgb == nullptr) return nullptr;
      bitmap = new vl::gfx::Surface(tile->GetWidth(), tile->GetHeight(), vl::gfx::PixelFormat::kRgb24);
      for (int y = 0; y < tile->GetHeight(); ++y) {
        uint8_t* out = bitmap->Data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap->Stride());
        for (int x = 0; x < tile->GetWidth(); ++x) {
          out[4 * x + 0] = *rgb->ChannelAddress(x, y, VLAPIEX::kBlue);
          out[4 * x + 1] = *rgb->ChannelAddress(x, y, VLAPIEX::kGreen);
          out[4 * x + 2] = *rgb->ChannelAddress(x, y, VLAPIEX::kRed);
          out[4 * x + 3] = 255;
        }
      }
      bitmap->MarkDirty();
      tile->SetBitmap(0, bitmap);
    }
    if (context->BeginBitmapDraw(bitmap) == nullptr) return nullptr;
    context->EndBitmapDraw(RECT{0, 0, tile->GetWidth(), tile->GetHeight()},
                           RECTF{rect.left, rect.top, rect.right, rect.bottom});
    return context;
  }
  void ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) override {
    ++pixelReads;
    VLAPIEX::ReadViewImagePixel(image, point.x, point.y, colour);
  }
  int pixelReads = 0;
};

// Puts a viewer test provider in the application's place and hands back the host's own, for the caller to keep
// until the application is gone (the application deletes the provider it owns).
inline std::unique_ptr<CImageDataProvider> InstallViewerTestProvider(CApplication& app) {
  std::unique_ptr<CImageDataProvider> host = app.TakeDataProvider();
  app.SetDataProvider(std::make_unique<CViewerTestProvider>());
  return host;
}

}  // namespace vl::testing
