// A host's image data provider for tests of controls that draw display tiles: it puts an RGB display tile's rows
// (blue, green, red in memory, padded to 4 bytes, as a 24-bit device bitmap takes them) on the drawing context at
// the target's top left, unscaled, and counts the tiles it was asked to draw in a counter of the test (the
// application that owns the provider deletes it).
#pragma once

#include "app/image_data_provider.h"
#include "controls/control_draw.h"
#include "filterui/view/view_image_tile.h"

namespace panelcontrols_testing {

class CRowsDrawingProvider : public CImageDataProvider {
 public:
  explicit CRowsDrawingProvider(int* draws = nullptr) : draws_(draws) {}

  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* /*mask*/,
                           const ImageRectF& rect, bool /*rebuild*/) override {
    if (draws_ != nullptr) ++*draws_;
    if (context == nullptr || dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile) == nullptr) return nullptr;
    context->DrawBitmapBits(tile->GetData(), tile->GetWidth(), tile->GetHeight(),
                            POINT{static_cast<int>(rect.left), static_cast<int>(rect.top)}, nullptr, 0);
    return context;
  }

 private:
  int* draws_;
};

}  // namespace panelcontrols_testing
