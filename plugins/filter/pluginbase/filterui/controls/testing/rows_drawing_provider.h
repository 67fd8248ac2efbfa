// A host's image data provider for tests of controls that draw display tiles: it stretches an RGB display tile's
// rows (blue, green, red in memory, padded to 4 bytes, as a 24-bit device bitmap takes them) over the target
// rectangle at the drawing scale, nearest pixel, and counts the tiles it was asked to draw in a counter of the test
// (the application that owns the provider deletes it).
#pragma once

#include <cstdint>
#include <vector>

#include "app/image_data_provider.h"
#include "controls/control_draw.h"
#include "controls/dpi_scale.h"
#include "filterui/view/view_image_tile.h"

namespace panelcontrols_testing {

class CRowsDrawingProvider : public CImageDataProvider {
 public:
  explicit CRowsDrawingProvider(int* draws = nullptr) : draws_(draws) {}

  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* /*mask*/,
                           const ImageRectF& rect, bool /*rebuild*/) override {
    if (draws_ != nullptr) ++*draws_;
    auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile);
    if (context == nullptr || rgb == nullptr) return nullptr;
    // The bits go to the device 1:1 from a logical top left.
    const DpiScale scale = context->GetDpiScale();
    const int width = static_cast<int>(rect.right * scale.x) - static_cast<int>(rect.left * scale.x);
    const int height = static_cast<int>(rect.bottom * scale.y) - static_cast<int>(rect.top * scale.y);
    if (width <= 0 || height <= 0) return nullptr;
    const int rowBytes = (width * 3 + 3) & ~3;
    std::vector<uint8_t> rows(static_cast<size_t>(rowBytes) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      const uint8_t* from = rgb->RowAddress(y * rgb->GetHeight() / height);
      uint8_t* to = rows.data() + static_cast<size_t>(y) * static_cast<size_t>(rowBytes);
      for (int x = 0; x < width; ++x) {
        const int sourceX = x * rgb->GetWidth() / width;
        for (int byte = 0; byte < 3; ++byte) to[3 * x + byte] = from[3 * sourceX + byte];
      }
    }
    context->DrawBitmapBits(rows.data(), width, height, POINT{static_cast<int>(rect.left), static_cast<int>(rect.top)}, nullptr, 0);
    return context;
  }

 private:
  int* draws_;
};

}  // namespace panelcontrols_testing
