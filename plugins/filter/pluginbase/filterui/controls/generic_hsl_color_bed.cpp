// The colour field mix-in.
#include "filterui/controls/generic_hsl_color_bed.h"

#include "app/application.h"
#include "app/image_data_provider.h"
#include "controls/generic_control.h"
#include "filterui/controls/packed_pixel_hsl.h"
#include "platform/gfx/geometry.h"

CGenericHSLColorBed::CGenericHSLColorBed() = default;
CGenericHSLColorBed::~CGenericHSLColorBed() = default;

// The image is reused only when it already has the requested size and exactly one tile.
bool CGenericHSLColorBed::EnsureViewImage(int32_t width, int32_t height) {
  if (viewImage_ != nullptr && viewImage_->GetWidth() == width && viewImage_->GetHeight() == height &&
      viewImage_->GetTileCount() == 1) {
    return true;
  }
  auto image = std::make_unique<VLAPIEX::CViewImageRGB8>();
  image->SetSize(width, height);
  // The single tile must exist and hold data, because DrawColorBed writes every pixel straight
  // into tile 0.
  if (!image->BuildTileLayout(width, height, false) || image->GetTileCount() != 1 ||
      image->GetTypedTile(0)->GetData() == nullptr) {
    return false;
  }
  // The old image is replaced only once the new one has passed every check. On failure the old
  // image stays and nothing is drawn this time.
  viewImage_ = std::move(image);
  return true;
}

void CGenericHSLColorBed::DrawColorBed(ControlDraw& draw, const RECT& rect) {
  CGenericControl* owner = draw.GetOwner();
  CApplication* application = owner != nullptr ? owner->GetApplication() : nullptr;
  CImageDataProvider* provider = application != nullptr ? application->GetDataProvider() : nullptr;
  // Each link of the owner, application and provider chain may be null. Empty or inverted
  // rectangles also draw nothing.
  if (provider == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return;
  if (!EnsureViewImage(rect.Width(), rect.Height())) return;
  VLAPIEX::CViewImageTileRGB8* tile = viewImage_->GetTypedTile(0);
  // The loops use the tile's own dimensions, which bound the memory that is written.
  const int32_t width = tile->GetWidth();
  const int32_t height = tile->GetHeight();
  for (int32_t y = 0; y < height; ++y) {
    // The provider draws rows as the image's orientation says.
    const int32_t areaY = viewImage_->IsBottomUp() ? height - 1 - y : y;
    for (int32_t x = 0; x < width; ++x) {
      // The outputs start at 0, so a GetColorAt that leaves one of them unset yields 0 for that
      // component.
      int32_t hue = 0;
      int32_t saturation = 0;
      int32_t lightness = 0;
      GetColorAt(x, areaY, hue, saturation, lightness);
      // The packed colour is 0x00BBGGRR and is split back into the three channel bytes below.
      const COLORREF colour = HslToPackedRgb(hue, saturation, lightness);
      *tile->ChannelAddress(x, y, VLAPIEX::kRed) = static_cast<uint8_t>(vl::gfx::RedOf(colour));
      *tile->ChannelAddress(x, y, VLAPIEX::kGreen) = static_cast<uint8_t>(vl::gfx::GreenOf(colour));
      *tile->ChannelAddress(x, y, VLAPIEX::kBlue) = static_cast<uint8_t>(vl::gfx::BlueOf(colour));
    }
  }
  // The tile is marked valid only after every pixel has been written.
  tile->SetValid(true);
  // The destination is the whole rect, converted to float edges.
  const ImageRectF target{static_cast<float>(rect.left), static_cast<float>(rect.top),
                          static_cast<float>(rect.right), static_cast<float>(rect.bottom)};
  // The pixels were just written: any bitmap made from earlier ones is stale.
  provider->DrawPreview(&draw, tile, nullptr, target, true);
}
