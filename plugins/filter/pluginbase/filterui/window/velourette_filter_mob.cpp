/*
 * The product's filter window keeps the panel's controls in step with the parameter values, drives
 * the preview viewer and the mask view, switches images through the host's strip and tracks which
 * preset the values match. Value changes pass through OnValuesChanged, which defers the undo
 * list's refill to a timer. UpdateControlStates then enables the mask, enhancement and output
 * controls, writes the matte value and syncs the preset selection. host_ may be null, and
 * hasStrip_ guards every strip call. The matte and picking modes are int flags: commands toggle
 * them and IsCommandChecked reads them back.
 */
#include "filterui/window/velourette_filter_mob.h"

#include <algorithm>

#include "app/application.h"
#include "app/history.h"
#include "app/preference_codes.h"
#include "app/preset.h"
#include "app/preset_codes.h"
#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_button.h"
#include "controls/native_window.h"
#include "controls/value_holder.h"
#include "filterui/presetdialogs/save/save_parameter_dialog.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/presets/undo_redo_drop_down.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/filter_window_host.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/make_view_image.h"
#include "retouch/engine/vl_function.h"
#include "retouch/maskview/image_mask_view.h"
#include "retouch/table/filter_parameter_rows.h"
#include "retouch/table/parameter_codes.h"

namespace {

// The built-in smoothing presets, in the order SyncPresetSelection tries them; the first one that
// matches is taken.
constexpr std::array<FourCharCode, 3> kSmoothingPresets = {PresetCode::kSmoothingNormal, PresetCode::kSmoothingMedium,
                                                           PresetCode::kSmoothingHigh};
// The built-in enhancement presets, tried the same way after the smoothing ones.
constexpr std::array<FourCharCode, 4> kEnhancementPresets = {PresetCode::kGlamour, PresetCode::kTones,
                                                             PresetCode::kHighKey, PresetCode::kLowKey};
// Shown by OnOk when the output options ask for something new but the host will not make it.
constexpr const char16_t* kNoNewOutputsText =
    u"No automation module of this host is running to make a new layer or document, so OK would leave the picture "
    u"as it is.\n\nChoose Same Layer to retouch this layer, or run the filter from the automation console.";

template <size_t N>
bool Contains(const std::array<FourCharCode, N>& codes, FourCharCode code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

using AutomaticSkinColour = std::array<int32_t, kAutomaticSkinColourCodes.size()>;

// Collects the function's automatic skin colour values in the order of kAutomaticSkinColourCodes,
// so two results can be compared element by element with ==.
AutomaticSkinColour AutomaticSkinValues(const VLAPIEX::CVLFunction& function) {
  AutomaticSkinColour values{};
  for (size_t index = 0; index < values.size(); ++index) {
    values[index] = function.GetAutoSkinValue(kAutomaticSkinColourCodes[index], -1);
  }
  return values;
}

}  // namespace

// A timer whose window_ is null does nothing when it fires.
void CVelouretteFilterMobPostUpdateTimer::OnTimer() {
  if (window_) window_->OnPostUpdateTimer();
}

CVelouretteFilterMob::CVelouretteFilterMob(CApplication* application, VLAPIEX::CVLFunction* function)
    : CGenericFilterMob(application), function_(function) {}

// The timer is stopped before it is freed, so no tick can reach a window that is being destroyed.
CVelouretteFilterMob::~CVelouretteFilterMob() {
  if (postUpdateTimer_) postUpdateTimer_->Stop();
  postUpdateTimer_.reset();
  panelCodes_.clear();
  panelControls_.clear();
}

// --- Values ---

int32_t CVelouretteFilterMob::CommonValue(FourCharCode code) {
  // A code with no parameter reads as 0; SetCommonValue likewise ignores a code it cannot find.
  CSDKValue* parameter = FindParameter(code);
  return parameter ? parameter->GetCommonValue() : 0;
}

void CVelouretteFilterMob::SetCommonValue(FourCharCode code, int32_t value) {
  if (CSDKValue* parameter = FindParameter(code)) parameter->SetCommonValue(value);
}

bool CVelouretteFilterMob::AutoExpandPreview() {
  CApplication* application = GetApplication();
  // The preference is read on each call, so a change made in Preferences applies at the next
  // update.
  return application && application->GetPreferences()->GetPreference(PreferenceCode::kAutoExpandPreview) != 0;
}

CSDKValue CVelouretteFilterMob::GetValueCopy(FourCharCode code) {
  CSDKValue copy = GetParameterCopy(code);
  // Codes the panel shows always read as their common value.
  if (panelCodes_.count(code) != 0) copy.SetValue(copy.GetCommonValue());
  return copy;
}

// Each session parameter whose code the list holds takes the list's value as its common value.
// Parameters the list lacks keep their values, list entries with no parameter are ignored, and
// without a session nothing happens.
void CVelouretteFilterMob::ApplyValueList(const CSDKValueDataList& values) {
  CSDKValueList* parameters = SessionParameters();
  if (!parameters) return;
  for (CSDKValue& parameter : *parameters) {
    const CSDKValueData* entry = values.FindByKey(parameter.GetCode());
    if (!entry) continue;
    int32_t value = entry->GetValue();
    // Lists from presets and scripts arrive unchecked: the value is kept within the parameter's range.
    if (parameter.GetMin() <= parameter.GetMax()) value = std::clamp(value, parameter.GetMin(), parameter.GetMax());
    // For example, with a range of 0 to 100, 140 is stored as 100 and -5 as 0. A range whose
    // minimum exceeds its maximum takes the value unclamped.
    parameter.SetCommonValue(value);
  }
}

// --- Value changes ---

void CVelouretteFilterMob::OnValuesChanged(int notifyCode, bool immediate, bool updateControls) {
  // The base handles the change only once the window is ready, but the timer below is armed even
  // before then.
  if (IsReady()) CGenericFilterMob::OnValuesChanged(notifyCode, immediate, updateControls);
  // The timer is made on the first change. Stopping it and starting it again restarts the delay,
  // so a burst of changes such as a slider drag refills the undo list once,
  // kPostUpdateMilliseconds after the last change. An immediate change refills it at once.
  if (!postUpdateTimer_) postUpdateTimer_ = std::make_unique<CVelouretteFilterMobPostUpdateTimer>(this);
  postUpdateTimer_->Stop();
  if (immediate) {
    postUpdateTimer_->OnTimer();
  } else {
    postUpdateTimer_->Start(kPostUpdateMilliseconds);
  }
}

void CVelouretteFilterMob::OnLeftButtonReleased() {
  // The end of a slider drag: the preview of the newest values starts before the slider handles the release.
  if (previewPane_.viewer) previewPane_.viewer->OnButtonReleased();
}

// Refills the undo/redo list from the history and updates its buttons. The timer is stopped so it
// fires once per burst.
void CVelouretteFilterMob::OnPostUpdateTimer() {
  if (undoRedoDropDown_) {
    undoRedoDropDown_->Fill();
    undoRedoDropDown_->Invalidate(false, false);
    undoRedoDropDown_->UpdateButtonStates();
  }
  if (postUpdateTimer_) postUpdateTimer_->Stop();
}

// The engine's parameter block is passed only when the application's image filter is a
// CImageVLFilterMob; otherwise the viewer gets null.
void CVelouretteFilterMob::PassValuesToPreview(const CSDKValueDataList& values) {
  auto* viewer = previewPane_.viewer;
  if (!viewer) return;
  CProcessingParams* block = nullptr;
  if (CApplication* application = GetApplication()) {
    if (auto* engine = dynamic_cast<VLAPIEX::CImageVLFilterMob*>(application->GetImageFilter())) {
      block = engine->GetParameterBlock();
    }
  }
  viewer->OnParametersChanged(values, block);
  viewer->Invalidate(false, false);
}

// The mask view is redrawn only while it shows its mask.
void CVelouretteFilterMob::RedrawPreview() {
  if (previewPane_.viewer) previewPane_.viewer->Invalidate(true, false);
  if (maskView_ && maskView_->IsMaskShown()) maskView_->Invalidate(true, false);
}

void CVelouretteFilterMob::StopPreview() {
  if (auto* viewer = previewPane_.viewer) viewer->StopPreview();
}

void CVelouretteFilterMob::FocusPreview() {
  if (!previewPane_.viewer) return;
  // Focus moves only while this window is the active one, so a window behind another does not take
  // it.
  if (vl::ui::GetActiveWindow() == GetDialogHwnd()) previewPane_.viewer->SetFocus();
}

// --- Control states ---

void CVelouretteFilterMob::SetGroupExpanded(CFilterParamGroup* group, bool expanded) {
  // SetExpanded is called only on a real change, so an unchanged group is not laid out again.
  if (group && group->IsExpanded() != expanded) group->SetExpanded(expanded);
}

void CVelouretteFilterMob::ShowMaskViewImage(bool show) {
  if (maskView_) maskView_->SetMaskShown(show);
}

void CVelouretteFilterMob::ResetMaskView() {
  if (!maskView_) return;
  maskView_->ClearValues(true);
  maskView_->Invalidate(true, false);
}

// Arranges the groups with the mask off. Under auto-expand, an open sample group is closed with
// its mask image and the values group is left as it is. Otherwise the sample group is opened with
// its mask image and the values group is closed.
void CVelouretteFilterMob::ArrangeColourGroupsIdle() {
  if (!colourSampleGroup_) return;
  if (AutoExpandPreview()) {
    if (colourSampleGroup_->IsExpanded()) {
      SetGroupExpanded(colourSampleGroup_, false);
      ShowMaskViewImage(false);
    }
    return;
  }
  if (!colourSampleGroup_->IsExpanded()) {
    SetGroupExpanded(colourSampleGroup_, true);
    ShowMaskViewImage(true);
  }
  SetGroupExpanded(colourValuesGroup_, false);
}

void CVelouretteFilterMob::UpdateControlStates(bool refreshControls) {
  if (!IsReady()) return;
  // The mask counts as on only when its shown value is exactly 1; every mask control below follows
  // it.
  const bool maskOn = GetValueCopy(ParameterCode::kMaskOn).GetValue() == 1;
  for (CGenericControl* control :
       std::initializer_list<CGenericControl*>{autoMaskCheckBox_, showMaskLabel_, whiteMatteButton_, blackMatteButton_,
                                               pickButton_, expandButton_, colourSampleGroup_}) {
    if (control) control->Enable(maskOn);
  }
  for (CFilterSlider* slider : maskSliders_) {
    if (slider) slider->Enable(maskOn);
  }
  // The matte buttons refresh so their images follow the matte flags.
  for (CGenericButton* matte : {whiteMatteButton_, blackMatteButton_}) {
    if (matte) matte->Refresh();
  }
  // With the mask on and auto-expand set, the sample group and its mask image follow the colour
  // mode. Without auto-expand, the sample group is only ever opened here, never closed.
  if (maskOn) {
    const bool active = IsColourModeActive();
    if (colourSampleGroup_) {
      if (AutoExpandPreview()) {
        if (colourSampleGroup_->IsExpanded() != active) {
          SetGroupExpanded(colourSampleGroup_, active);
          ShowMaskViewImage(active);
        }
      } else if (!colourSampleGroup_->IsExpanded()) {
        SetGroupExpanded(colourSampleGroup_, true);
        ShowMaskViewImage(true);
      }
    }
    SetGroupExpanded(colourValuesGroup_, active);
  } else {
    // Turning the mask off cancels both picking modes.
    pickColorMode_ = expandColorMode_ = 0;
    for (CGenericButton* picker : {pickButton_, expandButton_}) {
      if (picker) picker->Refresh();
    }
    ArrangeColourGroupsIdle();
  }
  // Runs after the modes may have been cleared, so the viewer never keeps a picker the panel no
  // longer shows.
  ApplyViewerPickingMode();
  const bool enhancementsOn = GetValueCopy(ParameterCode::kEnhancementsOn).GetValue() == 1;
  if (enhancementsGroup_) {
    // The caption bar (with the on/off box) stays usable.
    for (int index = 0; index < enhancementsGroup_->GetChildCount(); ++index) {
      CGenericControl* child = enhancementsGroup_->GetChildAt(index);
      if (child && child != enhancementsGroup_->GetCaption()) child->Enable(enhancementsOn);
    }
  }
  if (enhancementDropDown_) enhancementDropDown_->Enable(enhancementsOn);
  // The skin mask can go to a transparency only where there is one: on a new layer, or in a layer that has one.
  const bool maskOutput = maskOn && (GetValueCopy(ParameterCode::kOutput).GetValue() == 1 || DestinationHasAlpha());
  for (CGenericControl* control : {outputMaskButton_, outputMaskLabel_}) {
    if (control) control->Enable(maskOutput);
  }
  // GetMatteValue gives 0 whenever the mask is off, so the stored matte follows the mask switch.
  SetCommonValue(ParameterCode::kMatte, GetMatteValue());
  // When the shown skin colour values differ from the function's automatic ones, or there is no
  // function, the new-mask mode becomes 2.
  if (ApplyAutoMaskValues()) SetCommonValue(ParameterCode::kNewMask, 2);
  // Runs after the matte and skin values are written, so the preset comparison sees them.
  SyncPresetSelection();
  if (refreshControls) RefreshPanelControls();
  if (undoRedoDropDown_) undoRedoDropDown_->UpdateButtonStates();
  if (presetDropDown_) presetDropDown_->Fill();
  ShowPageButtons();
}

// False without a host.
bool CVelouretteFilterMob::HasOutputOptions() const { return host_ && host_->HasOutputOptions(); }

// A destination with four channels counts as having a transparency; with no function or no
// destination this gives false.
bool CVelouretteFilterMob::DestinationHasAlpha() {
  const VLAPIEX::CImage* destination = function_ ? function_->GetDestinationImage() : nullptr;
  return destination && destination->GetChannelCount() == 4;
}

// Every panel control re-reads its value and repaints. The named mask buttons are only repainted.
void CVelouretteFilterMob::RefreshPanelControls() {
  for (CGenericControl* control : panelControls_) {
    control->Refresh();
    control->Invalidate(false, false);
  }
  for (CGenericControl* control : std::initializer_list<CGenericControl*>{
           autoMaskCheckBox_, whiteMatteButton_, blackMatteButton_, pickButton_, expandButton_}) {
    if (control) control->Invalidate(false, false);
  }
}

// Pick mode takes precedence: 1 for pick, 2 for expand, 0 for neither. The commands clear one flag
// when they set the other.
void CVelouretteFilterMob::ApplyViewerPickingMode() {
  if (previewPane_.viewer) previewPane_.viewer->SetPickerMode(pickColorMode_ == 1 ? 1 : expandColorMode_ == 1 ? 2 : 0);
}

// Needs the sample group, the mask view and the values group; without any one of them nothing
// changes.
void CVelouretteFilterMob::UpdateColourModeGroups() {
  if (!colourSampleGroup_ || !maskView_ || !colourValuesGroup_) return;
  const bool active = IsColourModeActive();
  // Under auto-expand the sample group and its mask image follow the colour mode, and the mask
  // view's values are cleared on entering it. Otherwise the group is opened once with a cleared
  // view and is never closed here.
  if (AutoExpandPreview()) {
    SetGroupExpanded(colourSampleGroup_, active);
    ShowMaskViewImage(active);
    if (active) ResetMaskView();
  } else if (!colourSampleGroup_->IsExpanded()) {
    SetGroupExpanded(colourSampleGroup_, true);
    ShowMaskViewImage(true);
    ResetMaskView();
  }
  SetGroupExpanded(colourValuesGroup_, active);
  // The whole window is invalidated because the groups' heights may have changed.
  Invalidate(true, true);
}

// --- Commands ---

void CVelouretteFilterMob::ApplyPickingTail(int32_t mode) {
  FocusPreview();
  // UpdateControlStates passes the new flags to the viewer before the groups are arranged.
  UpdateControlStates(true);
  RedrawPreview();
  if (!colourSampleGroup_) return;
  if (AutoExpandPreview()) {
    SetGroupExpanded(colourSampleGroup_, mode == 1);
    ShowMaskViewImage(mode == 1);
    if (mode == 1) ResetMaskView();
  } else {
    if (!colourSampleGroup_->IsExpanded()) {
      SetGroupExpanded(colourSampleGroup_, true);
      ShowMaskViewImage(true);
    }
    SetGroupExpanded(colourValuesGroup_, mode == 1);
  }
}

// A button whose matte is off gets image id 0 for both its normal and disabled images.
void CVelouretteFilterMob::SetMatteButtonImages() {
  if (whiteMatteButton_) {
    whiteMatteButton_->SetImageId(matteWhite_ == 1 ? kImageWhiteMatte : 0);
    whiteMatteButton_->SetDisabledImageId(matteWhite_ == 1 ? kImageMatteDisabled : 0);
  }
  if (blackMatteButton_) {
    blackMatteButton_->SetImageId(matteBlack_ == 1 ? kImageBlackMatte : 0);
    blackMatteButton_->SetDisabledImageId(matteBlack_ == 1 ? kImageMatteDisabled : 0);
  }
}

// Exactly one of the three flags ends up 1: which is 0 for none, 1 for white and 2 for black. The
// immediate change refills the undo list at once.
void CVelouretteFilterMob::SetMatte(int which) {
  matteNone_ = which == 0 ? 1 : 0;
  matteWhite_ = which == 1 ? 1 : 0;
  matteBlack_ = which == 2 ? 1 : 0;
  SetMatteButtonImages();
  OnValuesChanged(0, true, true);
}

// Every command, including those the base handles, ends by giving the viewer the picking mode and
// writing the matte value, and returns true.
bool CVelouretteFilterMob::OnCommand(CGenericControl* sender, intptr_t parameter, int commandId) {
  switch (commandId) {
    case kCommandPickMenu:
    case kCommandPick:
      // Only the menu command toggles the flag; kCommandPick uses it as it stands. Either path
      // clears expand mode, so the two modes stay exclusive.
      if (commandId == kCommandPickMenu) pickColorMode_ = pickColorMode_ == 1 ? 0 : 1;
      expandColorMode_ = 0;
      ApplyPickingTail(pickColorMode_);
      break;
    case kCommandExpandMenu:
    case kCommandExpand:
      if (commandId == kCommandExpandMenu) expandColorMode_ = expandColorMode_ == 1 ? 0 : 1;
      pickColorMode_ = 0;
      ApplyPickingTail(expandColorMode_);
      break;
    case kCommandUndo:
      if (CanUndo()) {
        Undo();
        FocusPreview();
      }
      break;
    case kCommandRedo:
      if (CanRedo()) {
        Redo();
        FocusPreview();
      }
      break;
    case kCommandMatteNone:
      SetMatte(0);
      break;
    case kCommandMatteWhiteMenu:
    case kCommandMatteWhite:
      // The button has toggled its bound int already; the menu and the key toggle it here.
      if (commandId == kCommandMatteWhiteMenu) matteWhite_ = matteWhite_ == 1 ? 0 : 1;
      // For example, with white on, the black menu sets matteBlack_ to 1 and SetMatte(2) clears
      // white. Turning white off leaves no matte.
      SetMatte(matteWhite_ == 1 ? 1 : 0);
      break;
    case kCommandMatteBlackMenu:
    case kCommandMatteBlack:
      if (commandId == kCommandMatteBlackMenu) matteBlack_ = matteBlack_ == 1 ? 0 : 1;
      SetMatte(matteBlack_ == 1 ? 2 : 0);
      break;
    case kCommandImageClicked:
    case kCommandImagesChanged:
      OnImageCommand(commandId);
      break;
    case kCommandNewMask:
      ApplyNewMaskMode();
      RefreshPanelControls();
      OnValuesChanged(0, true, true);
      break;
    case kCommandSaveSettings:
      SaveSettings();
      break;
    case kCommandPreviousPage:
    case kCommandNextPage:
      // Without a strip only the page buttons are refreshed.
      if (hasStrip_) host_->PageStrip(commandId == kCommandNextPage);
      UpdatePageButtons();
      break;
    default:
      CGenericFilterMob::OnCommand(sender, parameter, commandId);
      break;
  }
  ApplyViewerPickingMode();
  SetCommonValue(ParameterCode::kMatte, GetMatteValue());
  return true;
}

// A click on another strip image switches to it and reloads the images. Then both commands put the
// panel back on common values, reapply the mask mode, fit the zoom, rebuild the mask view and
// reset the engines' layers.
void CVelouretteFilterMob::OnImageCommand(int commandId) {
  if (commandId == kCommandImageClicked) {
    // Only the standalone program has a strip of images to switch between.
    if (!hasStrip_) return;
    const int32_t selected = host_->GetStripSelection();
    // Clicking the image already current skips the reload but still runs the resets below.
    if (selected != host_->GetCurrentImageIndex()) {
      // A photo that cannot be opened leaves the window on the one being edited, as it was.
      if (!host_->SelectImage(selected)) return;
      ReloadImages(true);
      OnValuesChanged(0, true, true);
    }
  }
  for (CGenericControl* control : panelControls_) {
    // Controls return to the common index, so they show common values and not one image's values.
    if (auto* holder = dynamic_cast<CValueHolder*>(control)) holder->SetIndex(CSDKValueData::kCommonIndex);
  }
  ApplyNewMaskMode();
  RefreshPanelControls();
  auto* viewer = previewPane_.viewer;
  if (viewer) viewer->SetZoomPercent(static_cast<int>(viewer->GetBestFitZoom()), nullptr, false);
  if (maskView_) {
    maskView_->SetValueIndex(CSDKValueData::kCommonIndex);
    BuildMaskViewImage(-1);
    maskView_->ClearValues(true);
  }
  if (viewer) {
    viewer->maskLayerId = -1;
    // Resets the layer of each engine the viewer has at levels 0 to 2 to -1, as maskLayerId just
    // was.
    for (int level = 0; level < 3; ++level) {
      if (VLAPIEX::CImageVLFilterMob* engine = viewer->GetEngine(level)) engine->SetCurrentLayer(-1);
    }
    viewer->RerunMattePreview();
  }
}

bool CVelouretteFilterMob::OnKeyDown(bool ctrl, bool shift, bool alt, uint32_t key) {
  if (CGenericFilterMob::OnKeyDown(ctrl, shift, alt, key)) return true;
  // Base keys take priority; the matte keys need Ctrl and Shift without Alt.
  if (!ctrl || !shift || alt) return false;
  // Upper-case letter codes only, as in the base: the lower-case codes belong to function and numpad keys.
  switch (key) {
    case 'N':
      // N sets no matte; W and B go through the menu ids, so each press toggles that matte as the
      // menu does.
      OnCommand(nullptr, 0, kCommandMatteNone);
      return true;
    case 'W':
      OnCommand(nullptr, 0, kCommandMatteWhiteMenu);
      return true;
    case 'B':
      OnCommand(nullptr, 0, kCommandMatteBlackMenu);
      return true;
    default:
      return false;
  }
}

bool CVelouretteFilterMob::IsCommandEnabled(int commandId) {
  auto* viewer = previewPane_.viewer;
  // Zooming in or out is enabled only with a viewer and within the zoom limits; every other
  // command is enabled.
  if (commandId == kCommandZoomIn) return viewer && viewer->GetZoomPercent() < kZoomMaximum;
  if (commandId == kCommandZoomOut) return viewer && viewer->GetZoomPercent() > kZoomMinimum;
  return true;
}

bool CVelouretteFilterMob::IsCommandChecked(int commandId) {
  switch (commandId) {
    case kCommandPickMenu:
      return pickColorMode_ == 1;
    case kCommandExpandMenu:
      return expandColorMode_ == 1;
    case kCommandFullWindow:
    case kCommandSplitHorizontally:
    case kCommandSplitVertically:
      // The check reads the split mode as the command's offset from kCommandFullWindow, so the
      // three ids must stay consecutive in the order of modes 0, 1 and 2.
      return GetSplitMode() == commandId - kCommandFullWindow;
    case kCommandMatteNone:
      return matteNone_ == 1;
    case kCommandMatteWhiteMenu:
      return matteWhite_ == 1;
    case kCommandMatteBlackMenu:
      return matteBlack_ == 1;
    default:
      return false;
  }
}

// With the mask off there is no matte. White is checked first, so it wins if both flags were ever
// set.
int CVelouretteFilterMob::GetMatteValue() {
  if (GetValueCopy(ParameterCode::kMaskOn).GetValue() == 0) return 0;
  if (matteWhite_ == 1) return 1;
  if (matteBlack_ == 1) return 2;
  return 0;
}

void CVelouretteFilterMob::SetSplitMode(int mode) {
  CGenericFilterMob::SetSplitMode(mode);
  previewPane_.layoutMode = mode;
  // The viewer's handler for the mode: full window for 0 and any other value.
  if (previewPane_.viewer) previewPane_.viewer->SetSplitMode(mode == 1 || mode == 2 ? mode : 0);
}

// --- Opening, closing, images ---

void CVelouretteFilterMob::OnInitDialog() {
  // The page buttons start hidden; ShowPageButtons shows them only when there is a strip.
  for (CGenericControl* button : {previousButton_, nextButton_}) {
    if (button) button->SetVisible(false);
  }
  // The base's opening ends with the snapshot and the history's base taken from the values as the window shows
  // them, after the panel's own adjustments (matte, mask mode, preset selection).
  CGenericFilterMob::OnInitDialog();
  // The viewer has its size now: the picture at its best fit (the mask view keeps its start state).
  CImageVLView* viewer = previewPane_.viewer;
  if (viewer && viewer->GetBeforeView()) {
    viewer->suppressNotices = false;
    viewer->SetZoomPercent(static_cast<int>(viewer->GetBestFitZoom()), nullptr, false);
    viewer->SetShowingImages(true);
    viewer->Refresh();
  }
}

bool CVelouretteFilterMob::OnOk() {
  // New Layer leaves the result to an automation module of the host, which makes the layer from what the run
  // records: without one, OK would close the window and leave the picture as it is.
  if (HasOutputOptions() && CommonValue(ParameterCode::kOutput) != 0 && !host_->MakesNewOutputs()) {
    vl::ui::MessageBox(GetDialogHwnd(), kNoNewOutputsText, T7[Text7::kProductName],
                       vl::ui::MB_OK | vl::ui::MB_ICONWARNING);
    // Returns false without calling the base and without sending the close report.
    return false;
  }
  // The report goes out before the base ends the window.
  SendCloseReports(u"ok");
  return CGenericFilterMob::OnOk();
}

bool CVelouretteFilterMob::OnCancel(bool forced) {
  // A forced close reports "close"; the user's cancel reports "cancel".
  SendCloseReports(forced ? u"close" : u"cancel");
  return CGenericFilterMob::OnCancel(forced);
}

void CVelouretteFilterMob::ReloadImages(bool resetView) {
  auto* function = function_;
  auto* viewer = previewPane_.viewer;
  if (!function || !function->GetSourceImage() || !function->GetDestinationImage()) {
    // A photo the function could not take (one too small to retouch) leaves it without images, and it has freed
    // those of the photo before: the viewer must not go on drawing from them. It shows the photo as it is, from
    // the host's picture of it, whose smaller minimum such a photo meets; only the retouch is refused.
    std::unique_ptr<VLAPIEX::CImage> asItIs(
        host_ != nullptr ? GetApplication()->GetPreviewImage(host_->GetCurrentImageIndex()) : nullptr);
    // The copy holds the photo's pixels.
    if (asItIs) asItIs->SetTilesValid(true);
    if (viewer) viewer->SetImages(asItIs.get(), nullptr);
    // Kept so the copy outlives this call while the viewer may draw from it. It is freed once the
    // function has images again.
    photoAsItIs_ = std::move(asItIs);
    if (resetView && photoAsItIs_) FitAndRefreshView();
    return;
  }
  if (viewer) viewer->SetImages(function->GetSourceImage(), function->GetDestinationImage());
  // The viewer is switched to the function's images before the copy it drew from is freed.
  photoAsItIs_.reset();
  BuildMaskViewImage(-1);
  if (resetView) {
    if (viewer) viewer->suppressNotices = false;
    FitAndRefreshView();
  }
}

void CVelouretteFilterMob::FitAndRefreshView() {
  if (auto* viewer = previewPane_.viewer) {
    viewer->SetZoomPercent(static_cast<int>(viewer->GetBestFitZoom()), nullptr, false);
    viewer->SetShowingImages(true);
    viewer->Refresh();
  }
  if (maskView_) {
    maskView_->SetMaskShown(true);
    maskView_->Invalidate(true, false);
  }
  UpdateStatusTexts(nullptr);
}

// previewIndex is not used; every caller passes -1.
void CVelouretteFilterMob::BuildMaskViewImage(int previewIndex) {
  (void)previewIndex;
  if (!previewPane_.viewer || !maskView_) return;
  auto* function = function_;
  VLAPIEX::CImage* source = function ? function->GetSourceImage() : nullptr;
  if (!source) return;
  // The view's own size: while the panel is built it has no rectangle yet.
  const int32_t side = std::max(maskView_->GetWidth(), maskView_->GetHeight()) - 2 * maskView_->GetBorder();
  const ImageRect whole{0, 0, source->GetWidth(), source->GetHeight()};
  // The host's own view of its image when it has one, else one made from the working image.
  std::unique_ptr<VLAPIEX::CImage> view(GetApplication()->MakeViewImage(source, whole, side));
  if (!view) view.reset(VLAPIEX::MakeViewImage(source, whole, side));
  // The view copies what it shows.
  if (view) maskView_->SetSourceImage(view.get());
}

// Gives the newly received images their data providers before the strip recounts them, so they are
// counted. The value is ignored, and without a host nothing happens.
void CVelouretteFilterMob::OnUserMessage(int32_t value) {
  (void)value;
  if (!host_) return;
  host_->AddDataProviders();
  if (hasStrip_) host_->UpdateStrip(true);
  UpdateControlStates(false);
  BringToForeground();
}

void CVelouretteFilterMob::ShowPageButtons() {
  if (!hasStrip_) return;
  // Both stay in their frames, greyed while there is nothing to page to that way: hidden, they left two empty
  // boxes above and below the strip.
  const int32_t count = host_->GetImageCount();
  if (previousButton_) {
    previousButton_->SetVisible(true);
    previousButton_->Enable(count > 0 && !host_->IsStripIndexVisible(0));
  }
  if (nextButton_) {
    nextButton_->SetVisible(true);
    nextButton_->Enable(count > 0 && !host_->IsStripIndexVisible(count - 1));
  }
}

void CVelouretteFilterMob::UpdatePageButtons() {
  ShowPageButtons();
  for (CGenericControl* button : {previousButton_, nextButton_}) {
    if (button) button->Invalidate(false, false);
  }
  // Only redraws the strip; there is no recount.
  if (hasStrip_) host_->UpdateStrip(false);
}

// Prefills the save dialog with the selected preset's name. Group and notes are taken only from a
// preset that is not built in.
void CVelouretteFilterMob::SaveSettings() {
  CApplication* application = GetApplication();
  if (!presetDropDown_ || !application) return;
  // The drop-down's tree selects the row of the preset in use.
  std::u16string name, group, notes;
  if (const CPreset* selected = application->FindPresetById(CommonValue(ParameterCode::kFilterSettings))) {
    name = selected->GetName();
    if (!selected->IsBuiltIn()) {
      group = selected->GetGroup();
      notes = selected->GetDescription();
    }
  }
  bool accepted = false;
  {
    CSaveParameterDialog dialog(application, name, group, notes);
    accepted = dialog.DoModal(this, T7[Text7::kSaveSettings], true);
  }
  // After a cancel nothing is refreshed; the usage report is sent either way.
  if (accepted) {
    // The saved preset became the selection without a change of values: the next step is not named after it.
    FollowInSnapshot(ParameterCode::kFilterSettings);
    presetDropDown_->Fill();
  }
  const int usageGroup = application->GetUsageGroup();
  // Only usage groups 2 to 5 report, as for the preset manager button.
  if (usageGroup >= 2 && usageGroup <= 5) {
    application->SendUsageEvent(u"vl_pr_sv", UsageEventParams{{u"dlg", accepted ? u"ok" : u"cncl"}});
  }
  FocusPreview();
}

// --- Panel fitting ---

void CVelouretteFilterMob::FitGroupsToPanel() {
  // Acts only when the settings group is expanded and has children but its height is 0 or less.
  if (!settingsGroup_ || !settingsGroup_->IsExpanded() || settingsGroup_->GetHeight() > 0 ||
      settingsGroup_->GetChildCount() == 0) {
    return;
  }
  CGenericControl* last = settingsGroup_->GetChildAt(settingsGroup_->GetChildCount() - 1);
  const int lastBottom = last ? last->GetRect().bottom : 0;
  const int previewBottom = previewGroup_ ? previewGroup_->GetRect().bottom : GetClientRect().bottom;
  // For example, with the preview ending at 600, a last child ending at 595 passes 590 and closes
  // the other groups. A bottom of 0 never triggers this.
  if (lastBottom != 0 && lastBottom > previewBottom - 10) settingsGroup_->CollapseOthers(true);
  Relayout();
}

// The expanded group and every group enclosing it are held open while the panel is fitted, so
// CollapseOthers cannot close the chain that holds it. Afterwards each of them takes the expanded
// group's earlier kept-open flag.
void CVelouretteFilterMob::OnGroupExpanded(CFilterParamGroup* group) {
  if (!group) return;
  const bool kept = group->IsKeptOpen();
  std::vector<CFilterParamGroup*> chain;
  for (CGenericControl* control = group; control; control = control->GetParent()) {
    if (auto* enclosing = dynamic_cast<CFilterParamGroup*>(control)) chain.push_back(enclosing);
  }
  for (CFilterParamGroup* enclosing : chain) enclosing->SetKeptOpen(true);
  FitGroupsToPanel();
  for (CFilterParamGroup* enclosing : chain) enclosing->SetKeptOpen(kept);
}

CGenericContainer* CVelouretteFilterMob::GetButtonContainer() {
  // The panel's button bar holds the buttons when there is one; otherwise the base's container
  // does.
  if (CFilterParamGroup* bar = GetButtonBar()) return bar;
  return CGenericFilterMob::GetButtonContainer();
}

void CVelouretteFilterMob::Relayout() {
  CFilterParamGroup* root = GetRootGroup();
  if (!root) return;
  // The root group spans the whole client area before the body is laid out in it.
  root->SetRect(GetClientRect());
  // With the panel's bar the buttons fill the bar's own rectangle.
  static constexpr RECT kNoInset{0, 0, 0, 0};
  LayoutBody(kLayoutOverlay, 0, GetButtonBar() ? &kNoInset : nullptr, false);
  Invalidate(true, true);
}

// --- New mask and presets ---

void CVelouretteFilterMob::ApplyNewMaskMode() {
  // In new-mask mode 1, the skin colour values come from the function's automatic ones. Otherwise
  // the session's stored values are restored, but only when every skin code is stored; a partial
  // set leaves the values as they are.
  auto* function = function_;
  if (CommonValue(ParameterCode::kNewMask) == 1 && function) {
    const AutomaticSkinColour automatic = AutomaticSkinValues(*function);
    for (size_t index = 0; index < kAutomaticSkinColourCodes.size(); ++index)
      SetCommonValue(kAutomaticSkinColourCodes[index], automatic[index]);
    return;
  }
  CApplication* application = GetApplication();
  if (!application) return;
  const CSDKValueDataList& stored = *application->GetSession()->GetStoredValues();
  if (!std::all_of(kAutomaticSkinColourCodes.begin(), kAutomaticSkinColourCodes.end(),
                   [&](FourCharCode code) { return stored.FindByKey(code) != nullptr; })) {
    return;
  }
  for (FourCharCode code : kAutomaticSkinColourCodes) SetCommonValue(code, stored.FindByKey(code)->GetCommonValue());
}

// Returns false when the shown skin values equal the automatic ones. Otherwise, and also without a
// function, it returns true after making the common values equal to the shown ones.
bool CVelouretteFilterMob::ApplyAutoMaskValues() {
  AutomaticSkinColour shown{};
  for (size_t index = 0; index < kAutomaticSkinColourCodes.size(); ++index) {
    shown[index] = GetValueCopy(kAutomaticSkinColourCodes[index]).GetValue();
  }
  auto* function = function_;
  if (!function) return true;
  if (shown == AutomaticSkinValues(*function)) return false;
  for (size_t index = 0; index < kAutomaticSkinColourCodes.size(); ++index) {
    const FourCharCode code = kAutomaticSkinColourCodes[index];
    // Only values that differ are written, so unchanged parameters see no change.
    if (CommonValue(code) != shown[index]) SetCommonValue(code, shown[index]);
  }
  return true;
}

// Only the seven built-in codes can match. Smoothing presets are compared on the smoothing codes
// and enhancement presets on the enhancement codes. A code the preset lacks counts as a mismatch.
bool CVelouretteFilterMob::MatchesBuiltInPreset(FourCharCode presetCode) {
  const bool smoothing = Contains(kSmoothingPresets, presetCode);
  if (!smoothing && !Contains(kEnhancementPresets, presetCode)) return false;
  CApplication* application = GetApplication();
  const CPreset* preset = application ? application->FindPresetById(presetCode) : nullptr;
  if (!preset) return false;
  auto matches = [&](FourCharCode code) {
    const CSDKValueData* entry = preset->FindByKey(code);
    return entry && entry->GetValue() == GetValueCopy(code).GetValue();
  };
  return smoothing ? std::all_of(kSmoothingPresetCodes.begin(), kSmoothingPresetCodes.end(), matches)
                   : std::all_of(kEnhancementPresetCodes.begin(), kEnhancementPresetCodes.end(), matches);
}

// Unlike MatchesBuiltInPreset, a code the preset lacks counts as a match. Skin codes are compared
// only with the mask on, and enhancement codes only with enhancements on.
bool CVelouretteFilterMob::MatchesSelectedPreset() {
  CApplication* application = GetApplication();
  const CPreset* preset =
      application ? application->FindPresetById(CommonValue(ParameterCode::kFilterSettings)) : nullptr;
  if (!preset) return false;
  // A code the preset does not hold is not compared.
  auto matches = [&](FourCharCode code) {
    const CSDKValueData* entry = preset->FindByKey(code);
    return !entry || entry->GetValue() == GetValueCopy(code).GetValue();
  };
  if (!std::all_of(kSmoothingPresetCodes.begin(), kSmoothingPresetCodes.end(), matches)) return false;
  if (!matches(ParameterCode::kMaskOn)) return false;
  if (GetValueCopy(ParameterCode::kMaskOn).GetValue() != 0 &&
      !std::all_of(kAutomaticSkinColourCodes.begin(), kAutomaticSkinColourCodes.end(), matches)) {
    return false;
  }
  if (!matches(ParameterCode::kEnhancementsOn)) return false;
  return GetValueCopy(ParameterCode::kEnhancementsOn).GetValue() == 0 ||
         std::all_of(kEnhancementPresetCodes.begin(), kEnhancementPresetCodes.end(), matches);
}

// Records the first matching smoothing and enhancement built-ins. Unless a preset is being
// applied, the values still match the selected preset or the selection is Default, the selection
// switches: to the smoothing match, else the enhancement match, else Custom. For example, moving
// one slider off Glamour selects Custom.
void CVelouretteFilterMob::SyncPresetSelection() {
  smoothingPresetCode_ = 0;
  for (FourCharCode code : kSmoothingPresets) {
    if (MatchesBuiltInPreset(code)) {
      smoothingPresetCode_ = static_cast<int32_t>(code);
      break;
    }
  }
  enhancementPresetCode_ = 0;
  for (FourCharCode code : kEnhancementPresets) {
    if (MatchesBuiltInPreset(code)) {
      enhancementPresetCode_ = static_cast<int32_t>(code);
      break;
    }
  }
  if (applyingPreset_ || MatchesSelectedPreset()) return;
  if (CommonValue(ParameterCode::kFilterSettings) == PresetCode::kDefault) return;
  const int32_t selected = smoothingPresetCode_ != 0     ? smoothingPresetCode_
                           : enhancementPresetCode_ != 0 ? enhancementPresetCode_
                                                         : static_cast<int32_t>(PresetCode::kCustom);
  SetCommonValue(ParameterCode::kFilterSettings, selected);
  // Renaming the selection applies no preset: the undo step is named by the values whose change led here.
  FollowInSnapshot(ParameterCode::kFilterSettings);
}

void CVelouretteFilterMob::OnPresetApplied() {
  // The flag keeps the selection the user chose while the preset's values settle.
  // NotifyValuesChanged runs only after the flag is cleared.
  applyingPreset_ = 1;
  SyncPresetSelection();
  OnValuesChanged(0, true, true);
  applyingPreset_ = 0;
  NotifyValuesChanged();
}
