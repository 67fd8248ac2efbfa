// The preview view's picking: presses, drags, hovers and the cursor in the picker modes, and the window's zoom
// and layout commands.
#include "filterui/viewer/image_vl_view.h"

#include <array>

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "filterui/generic_filter_mob.h"
#include "filterui/viewer/image_vl_view_owner.h"
#include "retouch/maskview/image_mask_view.h"
#include "retouch/table/filter_parameter_rows.h"

namespace {

// The viewer samples 0xRRGGBB, as the hosts read pixels; controls pass colours as 0x00BBGGRR.
int32_t ToControlColour(int32_t rgb) {
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

}  // namespace

bool CImageVLView::SampleControlColour(POINT client, int32_t& colour) {
  int32_t rgb = 0;
  if (!SampleColour(client, rgb)) return false;
  colour = ToControlColour(rgb);
  return true;
}

CImageVLView::CImageVLView(CGenericContainer* parent, const char16_t* text) : CImageViewer(parent, text) {}

CImageVLView::~CImageVLView() = default;

void CImageVLView::SetFilterWindow(CGenericFilterMob* window, CImageVLViewOwner* owner,
                                   VLAPIEX::CVLFunction* function) {
  window_ = window;
  owner_ = owner;
  if (window != nullptr && window->GetApplication() != nullptr) SetApplication(window->GetApplication(), function);
}

bool CImageVLView::IsInsideSource(POINT client) {
  VLAPIEX::CImage* level0 = GetBeforePyramid() != nullptr ? GetBeforePyramid()->GetLevel(0) : nullptr;
  if (level0 == nullptr) return false;
  const POINT image = ClientToImage(&client, false);
  return image.x >= 0 && image.y >= 0 && image.x < level0->GetWidth() && image.y < level0->GetHeight();
}

void CImageVLView::NotifyValuesChanged() {
  if (window_ != nullptr) window_->OnValuesChanged(0, true, true);
}

void CImageVLView::RememberPickedValues(CSDKValueDataList& values) {
  if (window_ == nullptr) return;
  for (FourCharCode code : kSkinColourCodes) {
    const CSDKValue current = window_->GetValueCopy(code);
    if (CSDKValueData* entry = values.FindByKey(code)) {
      entry->SetValue(current.GetValue());
    } else {
      values.Append(CSDKValueData(current));
    }
  }
}

void CImageVLView::ApplyRememberedValues(const CSDKValueDataList& values) {
  CApplication* application = Application();
  if (application == nullptr) return;
  for (FourCharCode code : kSkinColourCodes) {
    const CSDKValueData* entry = values.FindByKey(code);
    CSDKValue* parameter = application->FindParameter(code);
    if (entry != nullptr && parameter != nullptr) parameter->SetValue(entry->GetValue());
  }
}

// --- Input ----------------------------------------------------------------------------------------------------

void CImageVLView::OnLButtonDown(POINT point) {
  buttonHeld_ = true;
  SetLastPoint(point);
  CenterImage();
  int32_t colour = 0;
  if (!CanPick() || IsPanKeyDown() || pickerMode_ == 0 || !IsInsideSource(point) ||
      !SampleControlColour(point, colour)) {
    CImageViewer::OnLButtonDown(point);
    return;
  }
  if (owner_->IsSkinHue(colour)) {
    owner_->PickMaskColour(colour, pickerMode_, nullptr);
    activePickMode_ = pickerMode_;
    RememberPickedValues(rememberedValues_);
    CApplication* application = Application();
    const CSDKValue* autoSwitch =
        application != nullptr ? application->GetPreferences()->FindByKey(PreferenceCode::kAutoSwitchToExpandMaskColour)
                               : nullptr;
    if (pickerMode_ == 1 && autoSwitch != nullptr && autoSwitch->GetValue() == 1) {
      owner_->SwitchPickToExpand();
      SetPickerMode(2);
    }
  }
  // A press in a picker mode never pans and never shows the before picture, skin or not.
  NotifyValuesChanged();
}

void CImageVLView::OnMouseDrag(POINT point) {
  if (activePickMode_ == 0) {
    CImageViewer::OnMouseDrag(point);
    return;
  }
  if (IsPanKeyDown()) {
    // The pick ends here and panning takes over from this point.
    activePickMode_ = 0;
    CImageViewer::OnLButtonDown(point);
    CImageViewer::OnMouseDrag(point);
    return;
  }
  const POINT image = ClientToImage(&point, false);
  if (image.x < 0 || image.y < 0) return;
  int32_t colour = 0;
  if (!SampleControlColour(point, colour)) {
    owner_->UpdateStatusTexts(nullptr);
  } else if (owner_->IsSkinHue(colour)) {
    // Every step starts again from the values right after the press, so a drag does not widen cumulatively.
    CSDKValueDataList values = rememberedValues_;
    owner_->PickMaskColour(colour, pickerMode_, &values);
    ApplyRememberedValues(values);
  }
  NotifyValuesChanged();
}

void CImageVLView::OnLButtonUp(POINT point) {
  buttonHeld_ = false;
  const bool inside = activePickMode_ != 0 && IsInsideSource(point);
  activePickMode_ = 0;
  if (!inside || IsPanKeyDown() || pickerMode_ == 0) CImageViewer::OnLButtonUp(point);
}

void CImageVLView::ShowContextMenu(POINT point) {
  if (activePickMode_ == 0) {
    CImageViewer::ShowContextMenu(point);
    return;
  }
  ApplyRememberedValues(rememberedValues_);
  NotifyValuesChanged();
}

void CImageVLView::OnMouseMove(POINT point) {
  CImageViewer::OnMouseMove(point);
  if (!CanPick() || IsPanKeyDown() || pickerMode_ == 0 || !window_->IsColourModeActive()) return;
  CImageMaskView* box = owner_->GetMaskPreviewBox();
  int32_t colour = 0;
  if (!SampleControlColour(point, colour)) {
    if (box != nullptr) box->ClearValues(true);
    return;
  }
  // A box that hides its picture has no mask to preview, even with a picture installed.
  if (box == nullptr || !box->IsMaskShown()) return;
  const bool skin = owner_->IsSkinHue(colour);
  SetSampleSkin(skin);
  owner_->UpdateStatusTexts(&colour);
  CSDKValueDataList values;
  CApplication* application = Application();
  if (skin && application != nullptr) {
    values.AssignFromValues(*application->GetSession()->GetParameters());
    owner_->PickMaskColour(colour, pickerMode_, &values);
  }
  // The box shows its own list from now on: what a click here would give, or the current values for a colour
  // that is no skin hue.
  box->SetValues(std::move(values));
  box->Invalidate(true, false);
}

void CImageVLView::OnMouseLeave() {
  CImageViewer::OnMouseLeave();
  if (!CanPick()) return;
  owner_->UpdateStatusTexts(nullptr);
  if (CImageMaskView* box = owner_->GetMaskPreviewBox()) box->ClearValues(true);
}

void CImageVLView::SetCursorForPoint(const POINT* point) {
  if ((point != nullptr && !IsInsideSource(*point)) || IsPanKeyDown() || pickerMode_ == 0) {
    CImageViewer::SetCursorForPoint(point);
    return;
  }
  if (!sampleSkin_) {
    SetResourceCursor(kCursorPickerNoEntry);
  } else {
    SetResourceCursor(pickerMode_ == 1 ? kCursorPicker : kCursorPickerPlus);
  }
}

// --- The window's commands ------------------------------------------------------------------------------------

namespace {

// A command's parameter is the point where its menu was opened; 0 (keys, buttons) is no point.
const POINT* AnchorOf(intptr_t parameter, POINT& storage) {
  if (parameter == 0) return nullptr;
  storage = ParameterToPoint(parameter);
  return &storage;
}

}  // namespace

void CImageVLView::SetZoomPercent(int percent, intptr_t parameter) {
  POINT storage{};
  CImageViewer::SetZoomPercent(percent, AnchorOf(parameter, storage), false);
}

void CImageVLView::ZoomStepUp(intptr_t parameter) {
  POINT storage{};
  ZoomIn(AnchorOf(parameter, storage));
}

void CImageVLView::ZoomStepDown(intptr_t parameter) {
  POINT storage{};
  ZoomOut(AnchorOf(parameter, storage));
}

void CImageVLView::SetSplitMode(int mode) {
  CImageViewer::SetSplitMode(mode);
  CenterImage();
  RedrawWithZoomBar();
}
