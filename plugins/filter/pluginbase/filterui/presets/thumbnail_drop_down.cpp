// Thumbnail drop-downs: the pictures of their rows, made from the filter function's picture on first use.
#include "filterui/presets/thumbnail_drop_down.h"

#include "app/application.h"
#include "controls/generic_drop_down.h"
#include "filterui/presets/preset_thumbnails.h"
#include "retouch/engine/vl_function.h"

CThumbnailDropDown::CThumbnailDropDown(CGenericDropDown* dropDown) : dropDown_(dropDown) {}

CThumbnailDropDown::~CThumbnailDropDown() = default;

CApplication* CThumbnailDropDown::Application() {
  CApplication* application = dropDown_ != nullptr ? dropDown_->GetApplication() : nullptr;
  return application != nullptr ? application : TheApplication;
}

CPresetThumbnails* CThumbnailDropDown::GetThumbnails() {
  if (thumbnails_ != nullptr) return thumbnails_.get();
  CApplication* application = Application();
  auto* function = application != nullptr ? dynamic_cast<VLAPIEX::CVLFunction*>(application->GetFunction()) : nullptr;
  if (function == nullptr || function->GetSourceImage() == nullptr) return nullptr;
  CGenericDropDown* dropDown = dropDown_;
  auto thumbnails = std::make_unique<CPresetThumbnails>([dropDown] {
    if (CTreeControl* tree = dropDown != nullptr ? dropDown->GetTree() : nullptr) tree->Invalidate(false, false);
  });
  // A picture the thumbnails cannot use leaves every row with its placeholder.
  thumbnails->SetSource(function->GetSourceImage());
  thumbnails_ = std::move(thumbnails);
  return thumbnails_.get();
}
