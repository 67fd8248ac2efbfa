// The mask view: its display images, the mask render from the session's values and its drawing.
#include "retouch/maskview/image_mask_view.h"

#include <utility>

#include "app/application.h"
#include "app/image_data_provider.h"
#include "app/values/four_char_code.h"
#include "controls/control_draw.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_image_tile.h"
#include "platform/gfx/geometry.h"
#include "retouch/mask/show_mask_processor.h"
#include "retouch/table/filter_parameter_rows.h"
#include "retouch/table/parameter_codes.h"

using VLAPIEX::CImage;

namespace {

constexpr int32_t kMatteBlack = 2;

// A display image laid out like the image, with its format. Null when it cannot be laid out.
std::unique_ptr<CImage> MakeDisplayImageLike(const CImage& image) {
  std::unique_ptr<CImage> display = VLAPIEX::CreateViewImage(image.GetChannelCount());
  display->SetFormat(image.GetTypeCode(), image.GetChannelCount(), image.GetPixelSize());
  if (!CImage::RescaleTileLayout(display.get(), &image, 1024, 1024, false)) return nullptr;
  return display;
}

}  // namespace

CImageMaskView::CImageMaskView(CGenericContainer* parent, const char16_t* text) : CGenericButton(parent, text) {
  SetWidth(150);
  SetHeight(150);
}

CImageMaskView::~CImageMaskView() = default;

void CImageMaskView::SetValues(CSDKValueDataList values) {
  values_ = std::move(values);
  // The flag says whether there is anything left to clear; a later ClearValues without force must empty a list
  // set here.
  valuesCleared_ = values_.empty();
}

void CImageMaskView::SetSourceImage(CImage* image) {
  std::unique_ptr<CImage> source = VLAPIEX::CopyToViewImage(image);
  if (source == nullptr) return;
  std::unique_ptr<CImage> mask = MakeDisplayImageLike(*image);
  if (mask == nullptr) return;
  sourceView_ = std::move(source);
  maskView_ = std::move(mask);
  maskRendered_ = false;
}

void CImageMaskView::RenderMask() {
  maskRendered_ = false;
  if (sourceView_ == nullptr || maskView_ == nullptr || application_ == nullptr) return;
  CSDKValueList* parameters = application_->GetSession()->GetParameters();
  CSDKValueDataList values;
  values.AssignFromValues(*parameters);
  // The view always paints with a matte: the last White or Black the session held, White at first.
  if (CSDKValueData* matte = values.FindByKey(ParameterCode::kMatte)) {
    const int32_t chosen = matte->GetValue();
    if (chosen != 0 && chosen != matteMode_) matteMode_ = chosen;
    matte->SetValue(matteMode_);
  }
  // The skin colour is what the view's own list may override.
  for (const FourCharCode code : kSkinColourCodes) {
    const CSDKValueData* own = values_.FindByKey(code);
    CSDKValueData* shown = values.FindByKey(code);
    if (own != nullptr && shown != nullptr) shown->SetValueAt(valueIndex_, own->GetValueAt(valueIndex_));
  }
  if (sourceView_->GetChannelCount() == 4) {
    maskRendered_ = VLAPIEX::RenderSkinMaskRGBA(sourceView_.get(), maskView_.get(), &values, parameters, nullptr,
                                                nullptr);
  } else {
    maskRendered_ = VLAPIEX::RenderSkinMaskRGB(sourceView_.get(), maskView_.get(), &values, parameters, nullptr,
                                               nullptr);
  }
}

RECT CImageMaskView::GetImageRect() {
  const RECT client = GetPaintRect();
  const int32_t border = border_;
  RECT rect{client.left + border, client.top + border, client.right - border, client.bottom - border};
  const int32_t width = maskView_ != nullptr ? maskView_->GetWidth() : 0;
  const int32_t height = maskView_ != nullptr ? maskView_->GetHeight() : 0;
  // An image without pixels has no proportions to keep.
  if (width <= 0 || height <= 0) return rect;
  if (width > height) {
    const float band = static_cast<float>(rect.right - rect.left) / static_cast<float>(width) *
                       static_cast<float>(height);
    const int top = static_cast<int>((static_cast<float>(rect.bottom - rect.top) - band) * 0.5f +
                                     static_cast<float>(rect.top));
    rect.top = top;
    rect.bottom = static_cast<int>(static_cast<float>(top) + band);
  } else {
    // The available height loses the border twice more here, so a portrait picture is narrowed a little.
    const float band = static_cast<float>(width) *
                       (static_cast<float>(rect.bottom - rect.top - 2 * border) / static_cast<float>(height));
    const int left = static_cast<int>((static_cast<float>(rect.right - rect.left) - band) * 0.5f +
                                      static_cast<float>(rect.left));
    rect.left = left;
    rect.right = static_cast<int>(static_cast<float>(left) + band);
  }
  return rect;
}

void CImageMaskView::DrawMask(ControlDraw& draw) {
  CImageDataProvider* provider = application_ != nullptr ? application_->GetDataProvider() : nullptr;
  if (provider == nullptr || maskView_ == nullptr || !maskRendered_) return;
  draw.BeginBuffer();
  const RECT imageRect = GetImageRect();
  draw.SetClipRect(imageRect);
  // The pixels were just rendered: bitmaps made from the previous render are stale.
  if (VLAPIEX::CViewImageBase* display = VLAPIEX::AsViewImage(maskView_.get())) display->ReleaseTileBitmaps(nullptr);
  const int32_t imageHeight = maskView_->GetHeight();
  const bool bottomUp = maskView_->IsBottomUp();
  for (int32_t i = 0; i < maskView_->GetTileCount(); ++i) {
    VLAPIEX::CImageTile* tile = maskView_->GetTile(i);
    auto* displayTile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(tile);
    if (displayTile == nullptr) continue;
    const int32_t top = bottomUp ? imageHeight - tile->GetY1() : tile->GetY0();
    const int32_t bottom = bottomUp ? imageHeight - tile->GetY0() : tile->GetY1();
    // Tiles keep their own size; the clip keeps them inside the image rectangle.
    const ImageRectF target{static_cast<float>(tile->GetX0() + imageRect.left + 1),
                            static_cast<float>(top + imageRect.top + 1),
                            static_cast<float>(tile->GetX1() + imageRect.left + 1),
                            static_cast<float>(bottom + imageRect.top + 1)};
    provider->DrawPreview(&draw, displayTile, nullptr, target, true);
  }
  draw.EndBuffer();
  draw.SetClipRect(GetPaintRect());
}

void CImageMaskView::ClearValues(bool force) {
  if (!force && valuesCleared_) return;
  valuesCleared_ = true;
  values_.Clear();
  Invalidate(true, false);
}

void CImageMaskView::Paint(ControlDraw& draw) {
  RenderMask();
  draw.BeginBuffer();
  const RECT client = GetPaintRect();
  draw.FillRectColor(client, matteMode_ == kMatteBlack ? vl::gfx::MakeRgb(0, 0, 0) : vl::gfx::MakeRgb(255, 255, 255));
  draw.DrawRect(client, draw.ColorFallback());
  if (shown_ && maskView_ != nullptr && maskView_->GetTileCount() > 0) DrawMask(draw);
  draw.EndBuffer();
}
