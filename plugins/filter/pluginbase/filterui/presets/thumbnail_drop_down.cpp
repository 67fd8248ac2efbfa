// Thumbnail drop-downs: the pictures of their rows, made from the filter function's picture on first use.
#include "filterui/presets/thumbnail_drop_down.h"

#include "controls/generic_drop_down.h"
#include "filterui/presets/preset_thumbnails.h"
#include "retouch/engine/vl_function.h"

CThumbnailDropDown::CThumbnailDropDown(CGenericDropDown* dropDown) : dropDown_(dropDown) {}

CThumbnailDropDown::~CThumbnailDropDown() = default;

CPresetThumbnails* CThumbnailDropDown::GetThumbnails() {
  VLAPIEX::CImage* image = function_ != nullptr ? function_->GetSourceImage() : nullptr;
  if (image == nullptr) return thumbnails_.get();
  if (thumbnails_ == nullptr) {
    CGenericDropDown* dropDown = dropDown_;
    thumbnails_ = std::make_unique<CPresetThumbnails>([dropDown] {
      if (CTreeControl* tree = dropDown != nullptr ? dropDown->GetTree() : nullptr) tree->Invalidate(false, false);
    });
  }
  if (image != sourceImage_) {
    // A picture the thumbnails cannot use leaves every row with its placeholder.
    thumbnails_->SetSource(image);
    sourceImage_ = image;
  }
  return thumbnails_.get();
}
