// The product filter window's panel: the Settings column with the preset row and the smoothing, skin-mask and
// enhancement sections, the preview area with the viewer, its layout buttons, the history control, the logo, OK,
// Cancel and About, and the column of open images. One fixed tree of groups and controls, built once while the
// window initialises.

#include <tuple>

#include "app/application.h"
#include "app/preset_codes.h"
#include "controls/base/text_tables.h"
#include "controls/blank_control.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/filter_track_bar.h"
#include "controls/push_button.h"
#include "controls/shared_fonts.h"
#include "controls/static_box.h"
#include "filterui/controls/context_menu_providers.h"
#include "filterui/controls/filter_enh_preset_drop_down.h"
#include "filterui/controls/filter_gradient_slider.h"
#include "filterui/controls/filter_slider_with_text.h"
#include "filterui/controls/image_checkbox.h"
#include "filterui/controls/skin_color_sample_box.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/presets/undo_redo_drop_down.h"
#include "filterui/viewer/image_viewer_zoom.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/filter_window_host.h"
#include "filterui/window/manage_presets_button.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/text/ascii.h"
#include "retouch/maskview/image_mask_view.h"
#include "retouch/table/filter_parameter_rows.h"
#include "retouch/table/parameter_codes.h"

namespace {

// The C1237, C1239 and C1240 menus are the sliders' menus with zero and steps of 10 %, with zero and plain steps,
// and with plain steps only.
void AttachMenu(CGenericControl* control, SliderMenu menu) {
  // Null-safe, so callers can pass a slider whose creation failed. A menu value outside the three
  // cases leaves the control's provider as it was.
  if (!control) return;
  switch (menu) {
    case SliderMenu::kZeroAndPercentSteps:
      control->SetContextMenuProvider(AcquireC1237ContextMenuProvider(kC1237ContextMenuProvider));
      break;
    case SliderMenu::kZeroAndSteps:
      control->SetContextMenuProvider(AcquireC1239ContextMenuProvider(kC1239ContextMenuProvider));
      break;
    case SliderMenu::kSteps:
      control->SetContextMenuProvider(AcquireC1240ContextMenuProvider(kC1240ContextMenuProvider));
      break;
  }
}

// A group's look in one call: plain or framed, caption style, direction, alignments, margin and frame inset. A
// group given no caption style keeps the plain look 0: look 4 would paint it as a grey band with etched edges.
struct GroupLook {
  bool framed = false;
  int captionStyle = 0;
  // Defaults to kLayoutDown, so a group stacks its children vertically unless a look says
  // otherwise.
  int direction = kLayoutDown;
  int hAlign = kAlignFill;
  int vAlign = kAlignFill;
  int margin = 0;
  int frameInset = 0;
  // Passed to SetCaptionRule. The default true keeps the caption rule; row and pane groups turn it
  // off.
  bool separator = true;
};

// Adds the child through parent->AddGroup, then applies every field of the look in one pass.
// Returns null when the parent is null or AddGroup fails, so nested calls such as
// AddStyledGroup(AddStyledGroup(...)) pass the null along instead of dereferencing it.
CFilterParamGroup* AddStyledGroup(CFilterParamGroup* parent, const char16_t* caption, const GroupLook& look) {
  if (!parent) return nullptr;
  CFilterParamGroup* group = parent->AddGroup(caption);
  if (!group) return nullptr;
  group->SetFramed(look.framed);
  group->SetLook(look.captionStyle);
  group->SetDirection(look.direction);
  group->SetHAlign(look.hAlign);
  group->SetVAlign(look.vAlign);
  group->SetMargin(look.margin);
  group->SetFrameInset(look.frameInset);
  group->SetCaptionRule(look.separator);
  return group;
}

// Used for the Smoothing, Skin Mask and Enhancements sections. Each is framed, caption style 5,
// frame inset 10 and collapsible; the other fields keep the GroupLook defaults (down, fill, margin
// 0, caption rule on).
CFilterParamGroup* AddSection(CFilterParamGroup* parent, const char16_t* caption) {
  const GroupLook look{.framed = true, .captionStyle = 5, .frameInset = 10};
  CFilterParamGroup* section = AddStyledGroup(parent, caption, look);
  if (section) section->SetCollapsible(true);
  return section;
}

// Frame style 3, margin 0, image inset 3.
void SetImageButtonLook(CGenericButton* button) {
  // Null-safe, like SizeTo, so it can be applied straight to the result of an Add call.
  if (!button) return;
  button->SetFrameKind(3);
  button->SetMargin(0);
  button->SetPadding(3);
}

// Does nothing for a null control; otherwise sets width, then height.
void SizeTo(CGenericControl* control, int width, int height) {
  if (!control) return;
  control->SetWidth(width);
  control->SetHeight(height);
}

// The About button: the product's image, 38 x 38, with its tooltip.
void AddAboutButton(CFilterParamGroup* group, int commandId) {
  // The group is not checked for null. Both callers pass a group they have already checked: the
  // caption's About group and the output row.
  CPushButton* about = group->AddPushButton(u"");
  if (!about) return;
  SetImageButtonLook(about);
  about->SetHAlign(kAlignCentre);
  about->SetVAlign(kAlignCentre);
  SizeTo(about, 38, 38);
  about->SetCommandId(commandId);
  about->SetDrawMode(2);
  about->SetImageId(10003);
  about->SetTooltip(T8[Text8::kAbout]);
}

// Hands a newly allocated control to the parent's AddChild and casts what it returns back to the
// control's own type. With no parent, the control is deleted and null is returned, so each `new`
// passed in has an owner or is freed.
template <typename Control>
Control* Added(CGenericContainer* parent, Control* control) {
  return parent ? static_cast<Control*>(parent->AddChild(control)) : (delete control, nullptr);
}

}  // namespace

// Chooses the widget by row.panel.widget. Every widget except kSliderWithText goes through the
// section's AddFilterSlider, with the percent flag true only for kPercentSlider. kSliderWithText
// builds a CFilterSliderWithText from the session parameter instead: a minimum of -100 gives
// kStyleSigned, a minimum of 0 gives kStylePlain.
CFilterSlider* CVelouretteFilterMob::AddOrdinarySlider(CFilterParamGroup* section, const FilterParameterRow& row,
                                                      CSDKValueList* values) {
  const FourCharCode code = row.definition.code;
  if (row.panel.widget != PanelWidget::kSliderWithText) {
    return section->AddFilterSlider(nullptr, nullptr, code, row.panel.widget == PanelWidget::kPercentSlider, values);
  }
  CSDKValue* parameter = FindParameter(code);
  // A missing parameter returns null; AddPanelSlider and AttachMenu then both skip it.
  if (!parameter) return nullptr;
  return Added(section, new CFilterSliderWithText(section, parameter->GetName().c_str(), parameter,
                                                  parameter->GetMin() < 0 ? kStyleSigned : kStylePlain));
}

// A parameter slider is listed with its code among the panel's controls (its notices carry the code 0).
void CVelouretteFilterMob::AddPanelSlider(CFilterSlider* slider) {
  // A slider without a definition is still listed among the panel's controls but adds no code.
  if (!slider) return;
  panelControls_.push_back(slider);
  if (CSDKValue* definition = slider->GetDefinition()) panelCodes_.insert(definition->GetCode());
}

void CVelouretteFilterMob::BuildContent() {
  // Builds nothing when either the application or the session parameters are missing. An existing
  // root group is reused; otherwise one is created.
  CApplication* application = GetApplication();
  CSDKValueList* values = SessionParameters();
  if (!application || !values) return;
  CFilterParamGroup* root = GetRootGroup();
  if (!root) root = CreateRootGroup();
  if (!root) return;

  // 1. The matte shown in the preview starts from the stored value.
  const int32_t matte = GetValueCopy(ParameterCode::kMatte).GetValue();
  // Exactly one flag is 1 for a stored matte of 0, 1 or 2. Any other value leaves all three at 0;
  // for example, 3 gives none 0, white 0, black 0. matteBlack_ and matteWhite_ are the bound
  // values of the matte buttons built in BuildMaskViewRow.
  matteNone_ = matte == 0 ? 1 : 0;
  matteWhite_ = matte == 1 ? 1 : 0;
  matteBlack_ = matte == 2 ? 1 : 0;

  // 2. The panel: three columns laid over each other, each aligned to its side.
  const GroupLook panelLook{.framed = true,
                            .captionStyle = 4,
                            .direction = kLayoutOverlay,
                            .hAlign = kAlignFillOffsets,
                            .vAlign = kAlignFillOffsets};
  // In the overlay layout each child places itself by its own alignment and offsets. The settings
  // column sits at left 10 with width 290. The preview starts at left 310 and stops 116 or 0 from
  // the right. The image column is far-aligned and 116 wide.
  CFilterParamGroup* panel = AddStyledGroup(root, u"", panelLook);
  if (!panel) return;
  panel->SetStyleValue(1);

  // The settings column must be built first. BuildPreviewArea ends by setting up
  // colourSampleGroup_, maskView_ and colourValuesGroup_, which only BuildColourSample in this
  // column creates.
  BuildSettingsColumn(panel);
  BuildPreviewArea(panel);
  // A host that writes into its own layer has no open images to show: its output options go under the preview.
  if (!HasOutputOptions()) BuildImageColumn(panel);
  // Runs last, once the matte buttons exist.
  SetMatteButtonImages();
}

void CVelouretteFilterMob::BuildSettingsColumn(CFilterParamGroup* panel) {
  // Only called from BuildContent, which has already returned when this list is null.
  CSDKValueList* values = SessionParameters();
  // 3. Settings.
  const GroupLook settingsLook{.captionStyle = 4, .hAlign = kAlignNear, .vAlign = kAlignFillOffsets};
  // Near-aligned and 290 wide from left 10, so it ends at 300. The preview group's left of 310
  // leaves a 10-pixel gap.
  settingsGroup_ = AddStyledGroup(panel, T7[Text7::kSettings], settingsLook);
  if (!settingsGroup_) return;
  settingsGroup_->SetWidth(290);
  settingsGroup_->SetLeft(10);

  // 4. The preset row.
  const GroupLook rowLook{.framed = true, .captionStyle = 4, .direction = kLayoutRight, .separator = false};
  // Laid out left to right, 46 high: spacer, preset drop-down, Save, Manage.
  CFilterParamGroup* presetRow = AddStyledGroup(settingsGroup_, u"", rowLook);
  if (presetRow) {
    presetRow->SetHeight(46);
    presetRow->AddSpacer(1);
    // Only with a preset selector in the session; the rest of the row follows either way.
    if (CSDKValue* selector = FindParameter(ParameterCode::kFilterSettings)) {
      // The caption is the upper-cased Preset text.
      const std::u16string caption = vl::text::AsciiUpper(T7[Text7::kPreset]);
      presetDropDown_ = Added(presetRow, new CFilterPresetDropDown(presetRow, caption.c_str(), selector, this));
      if (presetDropDown_) {
        presetDropDown_->SetPictureSource(function_);
        presetDropDown_->SetLabelWidth(40);
        presetDropDown_->SetInnerButtonKind(4);
        presetDropDown_->SetHeight(32);
        presetDropDown_->SetPadding(3);
        presetDropDown_->SetMargin(0);
        presetDropDown_->SetHAlign(kAlignNear);
        presetDropDown_->SetVAlign(kAlignCentre);
        presetDropDown_->SetStyleValue(0);
        presetDropDown_->SetFontKind(kFontRegular11);
        presetDropDown_->SetPopupWidth(300);
        if (CSelectionButton* selection = presetDropDown_->GetSelectionButton())
          selection->SetDefaultText(T8[Text8::kCustom]);
        presetDropDown_->SetLeft(20);
        presetDropDown_->SetWidth(215);
        // Listed among the panel's controls but, unlike the sliders, adds no code to panelCodes_.
        panelControls_.push_back(presetDropDown_);
      }
    }
    // Save sends kCommandSaveSettings, shown as a 32 x 32 image button with image 10018.
    if (CPushButton* save = presetRow->AddPushButton(u"")) {
      save->SetTooltip(T7[Text7::kSaveSettings]);
      SetImageButtonLook(save);
      SizeTo(save, 32, 32);
      save->SetFontKind(kFontRegular11);
      save->SetHAlign(kAlignNear);
      save->SetVAlign(kAlignCentre);
      save->SetImageId(10018);
      save->SetDrawMode(0);
      save->SetCommandId(kCommandSaveSettings);
    }
    // Built as its own class through Added rather than AddPushButton. It is far-aligned, so it
    // sits at the row's right end.
    auto* manage = Added(presetRow, new CManagePresetsButton(presetRow, u""));
    if (manage) {
      manage->SetTooltip(T8[Text8::kManagePresets]);
      SetImageButtonLook(manage);
      SizeTo(manage, 32, 32);
      manage->SetImageId(10020);
      manage->SetDrawMode(3);
      manage->SetFontKind(kFontRegular11);
      manage->SetHAlign(kAlignFar);
      manage->SetVAlign(kAlignCentre);
    }
  }

  // 5. Smoothing.
  settingsGroup_->AddSpacer(3);
  if (CFilterParamGroup* smoothing = AddSection(settingsGroup_, T7[Text7::kSmoothing])) {
    smoothing->SetFarInset(5);
    if (CFilterParamGroup* strip = smoothing->AddCaptionStrip()) {
      static constexpr struct {
        int text;
        FourCharCode preset;
      } kPresetButtons[] = {{Text7::kSmoothingNormal, PresetCode::kSmoothingNormal},
                            {Text7::kSmoothingMedium, PresetCode::kSmoothingMedium},
                            {Text7::kSmoothingStrong, PresetCode::kSmoothingHigh}};
      // Three radio buttons, all bound to smoothingPresetCode_, each with its preset code as the
      // checked value. The button whose code equals the bound value shows checked. Note that the
      // Strong text carries PresetCode::kSmoothingHigh. A failed button leaves its
      // smoothingPresetButtons_ slot unset, and the loop goes on with the next index.
      for (size_t index = 0; index < std::size(kPresetButtons); ++index) {
        auto* button =
            Added(strip, new CFilterPresetButton(strip, T7[kPresetButtons[index].text], &smoothingPresetCode_));
        if (!button) continue;
        button->SetCheckedValue(static_cast<int32_t>(kPresetButtons[index].preset));
        button->SetRadio(true);
        button->SetFrameKind(4);
        button->SetMargin(0);
        button->SetPadding(3);
        SizeTo(button, 62, 32);
        button->SetFontKind(kFontRegular11);
        smoothingPresetButtons_[index] = button;
        panelControls_.push_back(button);
        // Each button records the kFilterSettings code, so the code is inserted once per button
        // built.
        panelCodes_.insert(ParameterCode::kFilterSettings);
      }
    }
    smoothing->AddSpacer(3);
    // One slider per table row, listed with its code and given the row's menu kind. A failed
    // slider is skipped by both helpers.
    for (const FilterParameterRow* row : kSmoothingSliders) {
      CFilterSlider* slider = AddOrdinarySlider(smoothing, *row, values);
      AddPanelSlider(slider);
      AttachMenu(slider, row->panel.menu);
    }
  }

  // 6. Skin Mask.
  if (CFilterParamGroup* mask = AddSection(settingsGroup_, T8[Text8::kSkinMask])) {
    if (CFilterParamGroup* strip = mask->AddCaptionStrip()) {
      // The auto-mask checkbox exists only when the session has kNewMask. It is checked at value
      // 1, sends kCommandNewMask and records kNewMask among the panel's codes.
      if (CSDKValue* newMask = FindParameter(ParameterCode::kNewMask)) {
        auto* autoMask = Added(strip, new CAutoMaskCheckBox(strip, T7[Text7::kAutoMaskOn], newMask));
        if (autoMask) {
          autoMask->SetCheckedValue(1);
          autoMask->SetFrameKind(4);
          autoMask->SetMargin(0);
          autoMask->SetStyleValue(1);
          autoMask->SetPadding(3);
          SizeTo(autoMask, 90, 32);
          autoMask->SetFontKind(kFontRegular11);
          autoMask->SetTooltip(T8[Text8::kMask]);
          autoMask->SetCommandId(kCommandNewMask);
          autoMaskCheckBox_ = autoMask;
          panelControls_.push_back(autoMask);
          panelCodes_.insert(ParameterCode::kNewMask);
        }
      }
      strip->AddSpacer(5);
      // The On checkbox is bound to kMaskOn through AddOnOffCheckBox and styled as a 38 x 38
      // frame-3 button.
      if (COnOffCheckBox* onOff = AddOnOffCheckBox(strip, T8[Text8::kOn], ParameterCode::kMaskOn, values)) {
        SizeTo(onOff, 38, 38);
        onOff->SetFontKind(kFontRegular11);
        onOff->SetFrameKind(3);
        onOff->SetStyleValue(1);
        onOff->SetMargin(0);
        onOff->SetPadding(3);
      }
    }
    mask->AddSpacer(3);
    // The table rows take maskSliders_ slots from 0 upward; BuildColourSliders fills slots 3 to 6.
    for (size_t index = 0; index < kMaskSliders.size(); ++index) {
      CFilterSlider* slider = AddOrdinarySlider(mask, *kMaskSliders[index], values);
      AddMaskSlider(slider, index);
      AttachMenu(slider, kMaskSliders[index]->panel.menu);
    }
    // Below the sliders come the matte and picker row, the colour sample, then the hue,
    // saturation, luminance and latitude sliders, each separated by a 3-pixel spacer.
    mask->AddSpacer(3);
    BuildMaskViewRow(mask);
    mask->AddSpacer(3);
    BuildColourSample(mask);
    mask->AddSpacer(3);
    BuildColourSliders(mask);
  }

  // 7. Enhancements.
  enhancementsGroup_ = AddSection(settingsGroup_, T8[Text8::kEnhancements]);
  if (enhancementsGroup_) {
    if (CFilterParamGroup* strip = enhancementsGroup_->AddCaptionStrip()) {
      // Bound to enhancementPresetCode_, 90 wide with no label.
      auto* dropDown = Added(strip, new CFilterEnhPresetDropDown(strip, u"", &enhancementPresetCode_));
      if (dropDown) {
        dropDown->SetFrameKind(4);
        dropDown->SetHeight(32);
        dropDown->SetPadding(3);
        dropDown->SetMargin(0);
        dropDown->SetHAlign(kAlignNear);
        dropDown->SetVAlign(kAlignCentre);
        dropDown->SetStyleValue(1);
        dropDown->SetLabelWidth(0);
        dropDown->SetWidth(90);
        dropDown->SetFontKind(kFontRegular11);
        static constexpr struct {
          int text;
          FourCharCode preset;
        } kItems[] = {{Text7::kGlamour, PresetCode::kGlamour},
                      {Text7::kTones, PresetCode::kTones},
                      {Text7::kHighKey, PresetCode::kHighKey},
                      {Text7::kLowKey, PresetCode::kLowKey}};
        // Each preset item carries its preset code as its value, with true as the third argument.
        for (const auto& item : kItems) dropDown->AddValueItem(T7[item.text], static_cast<int>(item.preset), true);
        // Custom is added last with value 0 and false; it is the item SetValue(0) below selects.
        dropDown->AddValueItem(T8[Text8::kCustom], 0, false);
        // Nothing matches until the window first works out the matching presets.
        dropDown->SetValue(0);
        enhancementDropDown_ = dropDown;
        panelControls_.push_back(dropDown);
      }
      strip->AddSpacer(5);
      // The enhancements' On checkbox is bound to kEnhancementsOn and has the same look as the
      // mask's.
      if (COnOffCheckBox* onOff = AddOnOffCheckBox(strip, T8[Text8::kOn], ParameterCode::kEnhancementsOn, values)) {
        onOff->SetMargin(0);
        onOff->SetPadding(3);
        SizeTo(onOff, 38, 38);
        onOff->SetFontKind(kFontRegular11);
        onOff->SetFrameKind(3);
        onOff->SetStyleValue(1);
      }
    }
    enhancementsGroup_->AddSpacer(3);
    // The enhancement table's sliders are added like the smoothing ones: listed with their codes,
    // each with its row's menu.
    for (const FilterParameterRow* row : kEnhancementSliders) {
      CFilterSlider* slider = AddOrdinarySlider(enhancementsGroup_, *row, values);
      AddPanelSlider(slider);
      AttachMenu(slider, row->panel.menu);
    }
  }
}

void CVelouretteFilterMob::AddMaskSlider(CFilterSlider* slider, size_t index) {
  // A null slider is neither listed nor stored.
  if (!slider) return;
  AddPanelSlider(slider);
  // Mask changes show in the preview at once instead of after the history's 50 ms.
  slider->SetImmediate(true);
  // An index past maskSliders_ still lists the slider and makes it immediate, but stores it
  // nowhere.
  if (index < maskSliders_.size()) maskSliders_[index] = slider;
}

void CVelouretteFilterMob::BuildMaskViewRow(CFilterParamGroup* mask) {
  // If the outer group fails, AddStyledGroup returns null for the row too, and nothing more is
  // built.
  const GroupLook outerLook{.direction = kLayoutOverlay, .separator = false};
  CFilterParamGroup* outer = AddStyledGroup(mask, u"", outerLook);
  const GroupLook rowLook{.captionStyle = 3,
                          .direction = kLayoutRight,
                          .hAlign = kAlignNear,
                          .vAlign = kAlignFillOffsets,
                          .separator = false};
  CFilterParamGroup* row = AddStyledGroup(outer, u"", rowLook);
  if (!row) return;
  // The row reads left to right: spacer, the 70-wide Show Mask label without wrapping, black
  // matte, white matte, pick, expand, spacer.
  row->AddSpacer(0);
  showMaskLabel_ = row->AddFilterLabel(T7[Text7::kShowMask]);
  if (showMaskLabel_) {
    showMaskLabel_->SetHAlign(kAlignNear);
    showMaskLabel_->SetStyleValue(0);
    showMaskLabel_->SetWidth(70);
    showMaskLabel_->SetWordWrap(false);
  }
  // Each matte button is an image checkbox bound to a matte flag. Its text colour is the given
  // fill: 0x000000 for black, 0xFFFFFF for white. It returns null when AddImageCheckbox fails.
  auto matteButton = [&](int32_t* bound, int command, COLORREF fill, const char16_t* tooltip) {
    CImageCheckbox* button = AddImageCheckbox(row, u"", bound);
    if (!button) return button;
    SizeTo(button, 38, 38);
    SetImageButtonLook(button);
    button->SetCommandId(static_cast<unsigned>(command));
    button->SetTextColor(fill);
    button->SetDrawMode(2);
    button->SetTooltip(tooltip);
    return button;
  };
  blackMatteButton_ = matteButton(&matteBlack_, kCommandMatteBlack, 0x000000, u"Show Black Matte");
  whiteMatteButton_ = matteButton(&matteWhite_, kCommandMatteWhite, 0xFFFFFF, T7[Text7::kShowWhiteMatte]);
  // Each picker is bound to a mode field (pickColorMode_ or expandColorMode_) and has both an
  // enabled and a disabled image id.
  auto picker = [&](int32_t* bound, int image, int disabledImage, int command, const char16_t* tooltip) {
    CPickerButton* button = AddPickerButton(row, u"", bound);
    if (!button) return button;
    SizeTo(button, 38, 38);
    SetImageButtonLook(button);
    button->SetImageId(image);
    button->SetDisabledImageId(disabledImage);
    button->SetCommandId(static_cast<unsigned>(command));
    button->SetTooltip(tooltip);
    button->SetDrawMode(0);
    return button;
  };
  pickButton_ = picker(&pickColorMode_, 10008, 20008, kCommandPick, T7[Text7::kPickMaskColor]);
  expandButton_ = picker(&expandColorMode_, 10009, 20009, kCommandExpand, T7[Text7::kExpandMaskColor]);
  row->AddSpacer(0);
}

void CVelouretteFilterMob::BuildColourSample(CFilterParamGroup* mask) {
  // The nesting is: framed section, then the collapsible colourSampleGroup_, then a row holding
  // the 150 x 150 mask view and the collapsible colourValuesGroup_.
  const GroupLook sectionLook{.framed = true, .captionStyle = 4};
  CFilterParamGroup* section = AddStyledGroup(mask, u"", sectionLook);
  const GroupLook sampleLook{.framed = true, .captionStyle = 5};
  colourSampleGroup_ = AddStyledGroup(section, u"", sampleLook);
  if (!colourSampleGroup_) return;
  colourSampleGroup_->SetCollapsible(true);
  const GroupLook rowLook{.direction = kLayoutRight};
  CFilterParamGroup* row = AddStyledGroup(colourSampleGroup_, u"", rowLook);
  if (!row) return;
  maskView_ = Added(row, new CImageMaskView(row, u""));
  if (maskView_) {
    maskView_->SetApplication(GetApplication());
    // The mask view is centred. Its offsets are 0 on three sides and 50 at the bottom.
    SizeTo(maskView_, 150, 150);
    maskView_->SetHAlign(kAlignCentre);
    maskView_->SetVAlign(kAlignCentre);
    maskView_->SetTop(0);
    maskView_->SetBottom(50);
    maskView_->SetLeft(0);
    maskView_->SetRight(0);
  }
  const GroupLook valuesLook{.margin = 2};
  colourValuesGroup_ = AddStyledGroup(row, u"", valuesLook);
  if (!colourValuesGroup_) return;
  colourValuesGroup_->SetCollapsible(true);
  colourValuesGroup_->SetLeft(15);
  colourValuesGroup_->SetWidth(120);
  // Each value block is near-aligned at left 15. Its lead offset is 2 for the first two blocks
  // (the sample box and H, S, L) and 0 for R, G, B.
  auto subGroup = [&](int extraHeight) {
    const GroupLook look{.hAlign = kAlignNear};
    CFilterParamGroup* group = AddStyledGroup(colourValuesGroup_, u"", look);
    if (group) {
      group->SetLeft(15);
      group->SetLeadOffset(extraHeight);
    }
    return group;
  };
  if (CFilterParamGroup* boxGroup = subGroup(2)) {
    sampleBox_ = Added(boxGroup, new CSkinColorSampleBox(boxGroup, u""));
    // SizeTo is null-safe, so this holds even when Added returned null.
    SizeTo(sampleBox_, 40, 40);
    // Shown by the first readout.
    if (sampleBox_) sampleBox_->SetVisible(false);
  }
  colourValuesGroup_->AddSpacer(3);
  // The captions and widths are parallel tables of six. The loop indexes both by each valueLabels_
  // index, so valueLabels_ must have no more than six entries.
  static constexpr const char16_t* kCaptions[] = {u"H:", u"S:", u"L:", u"R:", u"G:", u"B:"};
  static constexpr int kValueWidths[] = {85, 50, 50, 25, 25, 25};
  CFilterParamGroup* rows = nullptr;
  for (size_t index = 0; index < valueLabels_.size(); ++index) {
    // Every third index starts a block: index 0 opens the H, S, L block, and index 3 adds a
    // spacer, then opens the R, G, B block.
    if (index % 3 == 0) {
      if (index != 0) colourValuesGroup_->AddSpacer(3);
      rows = subGroup(index == 0 ? 2 : 0);
    }
    const GroupLook lineLook{.direction = kLayoutRight};
    CFilterParamGroup* line = AddStyledGroup(rows, u"", lineLook);
    // When the block failed, rows is null, so the line is null too and that value label stays
    // unset.
    if (!line) continue;
    line->SetLeft(0);
    if (CFilterLabel* caption = line->AddFilterLabel(kCaptions[index])) {
      SizeTo(caption, 10, 12);
      caption->SetFontKind(kFontRegular11);
    }
    valueLabels_[index] = line->AddFilterLabel(u"");
    if (valueLabels_[index]) {
      // The value widths come from the table; for example, H's value is 85 wide and R's is 25,
      // each 12 high.
      SizeTo(valueLabels_[index], kValueWidths[index], 12);
      valueLabels_[index]->SetFontKind(kFontRegular11);
    }
  }
}

void CVelouretteFilterMob::BuildColourSliders(CFilterParamGroup* mask) {
  // Any of these may be null. Each gradient slider is built only when its own parameter exists.
  CSDKValue* hue = FindParameter(ParameterCode::kMaskHue);
  CSDKValue* saturation = FindParameter(ParameterCode::kMaskSaturation);
  CSDKValue* luminance = FindParameter(ParameterCode::kMaskLuminance);
  CSDKValue* latitude = FindParameter(ParameterCode::kMaskLatitude);
  // Every gradient slider receives the hue, saturation and luminance values. Only the hue slider
  // also gets latitude. Each is stored at its slot, made immediate and given the zero-and-steps
  // menu.
  auto gradient = [&](CFilterGradientSlider* slider, size_t index, bool withLatitude) {
    if (!slider) return;
    slider->SetHueValue(hue);
    slider->SetSaturationValue(saturation);
    slider->SetLuminanceValue(luminance);
    if (withLatitude) slider->SetLatitudeValue(latitude);
    AddMaskSlider(slider, index);
    AttachMenu(slider, SliderMenu::kZeroAndSteps);
  };
  // The style is signed when the parameter's minimum is below zero, as in AddOrdinarySlider.
  auto style = [](const CSDKValue* value) { return value->GetMin() < 0 ? kStyleSigned : kStylePlain; };
  if (hue) gradient(Added(mask, new CFilterHueSlider(mask, hue->GetName().c_str(), hue, style(hue))), 3, true);
  if (saturation) {
    gradient(
        Added(mask, new CFilterSaturationSlider(mask, saturation->GetName().c_str(), saturation, style(saturation))), 4,
        false);
  }
  if (luminance) {
    gradient(Added(mask, new CFilterLuminanceSlider(mask, luminance->GetName().c_str(), luminance, style(luminance))),
             5, false);
  }
  // The latitude slider goes through AddFilterSlider without a prior FindParameter check and takes
  // slot 6.
  CFilterSlider* slider =
      mask->AddFilterSlider(nullptr, nullptr, ParameterCode::kMaskLatitude, false, SessionParameters());
  AddMaskSlider(slider, 6);
  AttachMenu(slider, SliderMenu::kZeroAndSteps);
}

void CVelouretteFilterMob::BuildPreviewArea(CFilterParamGroup* panel) {
  // 8. The preview group; its caption bar holds the history control, the logo, OK and Cancel, and About.
  const GroupLook previewLook{.framed = true,
                              .captionStyle = 5,
                              .direction = kLayoutOverlay,
                              .hAlign = kAlignFillOffsets,
                              .vAlign = kAlignFillOffsets,
                              .separator = false};
  previewGroup_ = AddStyledGroup(panel, T8[Text8::kPreview], previewLook);
  if (!previewGroup_) return;
  // A right offset of 116 leaves room for the image column, which is 116 wide. It is 0 when the
  // output options replace that column. The condition matches the one BuildContent uses.
  previewGroup_->SetLeft(310);
  previewGroup_->SetRight(HasOutputOptions() ? 0 : 116);
  if (CFilterParamGroupCaption* caption = previewGroup_->GetCaption()) {
    caption->SetLook(2);
    // Each part of the bar sits by its own alignment: history left, logo centred, buttons and About right.
    caption->SetCaptionDirection(kLayoutOverlay);
    // Each caption part is created with the caption as its parent and handed to AddCaptionChild.
    // It returns null when AddCaptionChild refuses it.
    auto captionGroup = [&](int direction, int hAlign, int width) {
      auto* group = new CFilterParamGroup(caption, u"");
      if (!previewGroup_->AddCaptionChild(group)) return static_cast<CFilterParamGroup*>(nullptr);
      group->SetFramed(false);
      group->SetLook(4);
      group->SetDirection(direction);
      group->SetHAlign(hAlign);
      group->SetVAlign(kAlignFillOffsets);
      group->SetMargin(2);
      group->SetWidth(width);
      return group;
    };
    // The history part spans 100 to 350 along the bar and holds the 100 x 34 undo/redo drop-down.
    if (CFilterParamGroup* history = captionGroup(kLayoutRight, kAlignNear, 250)) {
      history->SetLeft(100);
      undoRedoDropDown_ = AddUndoRedoDropDown(history, u"");
      if (undoRedoDropDown_) {
        undoRedoDropDown_->SetPictureSource(function_);
        undoRedoDropDown_->SetButtonsFrameKind(4);
        undoRedoDropDown_->SetMargin(5);
        undoRedoDropDown_->SetPadding(3);
        SizeTo(undoRedoDropDown_, 100, 34);
        undoRedoDropDown_->SetButtonsDrawMode(0);
      }
    }
    // At the window's smallest width the bar leaves 178 pixels between the history control and OK: the logo and
    // the button bar are sized to stay within them (a 220-wide logo group and a 200-wide bar covered the logo's end).
    if (CFilterParamGroup* logoGroup = captionGroup(kLayoutLeft, kAlignCentre, 160)) {
      if (CStaticBox* logo = logoGroup->AddStaticBox(u"")) {
        logo->SetImageKey(10001);
        SizeTo(logo, 154, 38);
        logo->SetMargin(2);
        logo->SetTooltip(T7[Text7::kCopyright]);
      }
    }
    // The right offset of 48 matches the About group's width, so the bar sits just left of About.
    // OK and Cancel, each 88 x 40, take 176 of its 186 pixels.
    if (CFilterParamGroup* bar = captionGroup(kLayoutLeft, kAlignFar, 186)) {
      bar->SetRight(48);
      // Registered before AddOkButton and AddCancelButton are called.
      SetButtonBar(bar);
      if (CGenericButton* ok = AddOkButton()) {
        SizeTo(ok, 88, 40);
        ok->SetHAlign(kAlignFill);
        ok->SetFrameKind(4);
        ok->SetFontKind(kFontBold16);
        ok->SetPadding(3);
        ok->SetTextColor(0xFFFFFF);
      }
      if (CGenericButton* cancel = AddCancelButton()) {
        SizeTo(cancel, 88, 40);
        cancel->SetHAlign(kAlignFill);
        cancel->SetFrameKind(4);
        cancel->SetFontKind(kFontBold16);
        cancel->SetText(T7[Text7::kCancel]);
        cancel->SetPadding(3);
      }
    }
    // About goes in the caption only when there are no output options; otherwise BuildOutputRow
    // puts it at the start of the output row.
    CFilterParamGroup* aboutGroup = HasOutputOptions() ? nullptr : captionGroup(kLayoutLeft, kAlignFar, 48);
    if (aboutGroup) AddAboutButton(aboutGroup, kCommandAbout);
  }
  const GroupLook paneLook{
      .direction = kLayoutOverlay, .hAlign = kAlignFillOffsets, .vAlign = kAlignFillOffsets, .separator = false};
  CFilterParamGroup* pane = AddStyledGroup(previewGroup_, u"", paneLook);
  if (pane) {
    SizeTo(pane, 500, 500);
    // With output options, the bottom offset of kOutputRowHeight keeps the pane clear of the
    // output row, which has that same height.
    if (HasOutputOptions()) pane->SetBottom(kOutputRowHeight);
    // Passes no button group, so the pane builds its own far-aligned layout buttons beside the
    // zoom bar.
    BuildPreviewPane(previewPane_, nullptr, pane, true);
  }
  if (HasOutputOptions()) BuildOutputRow(previewGroup_);
  // Registration with the window happens only when a viewer was built. Any layout button that
  // failed is passed on as null.
  if (previewPane_.viewer) {
    SetViewer(previewPane_.viewer);
    SetLayoutButtons({previewPane_.layoutButtons[0], previewPane_.layoutButtons[1], previewPane_.layoutButtons[2]});
    previewPane_.viewer->SetFilterWindow(this, this, function_);
    previewPane_.viewer->SetContextMenuProvider(AcquireC1259ContextMenuProvider(kC1259ContextMenuProvider));
  }

  // 9. The images, then the colour-sample groups as prMe asks, set without animation or stored bits.
  ReloadImages(false);
  // With auto-expand, the colour sample group starts collapsed and the mask is hidden. Without it,
  // the sample group is expanded and the mask shown, while colourValuesGroup_ is collapsed.
  const bool autoExpand = AutoExpandPreview();
  if (colourSampleGroup_) colourSampleGroup_->SetExpandedFlag(!autoExpand);
  if (maskView_) maskView_->SetMaskShown(!autoExpand);
  if (!autoExpand && colourValuesGroup_) colourValuesGroup_->SetExpandedFlag(false);
}

void CVelouretteFilterMob::BuildPreviewPane(PreviewPaneControls& pane, CFilterParamGroup* buttonGroup,
                                            CFilterParamGroup* parent, bool withZoomBar) {
  // The viewer fills the inner group except for 50 pixels at the bottom. There the 48-high
  // far-aligned bar lies.
  const GroupLook innerLook{.framed = true,
                            .captionStyle = 4,
                            .direction = kLayoutOverlay,
                            .hAlign = kAlignFillOffsets,
                            .vAlign = kAlignFillOffsets,
                            .separator = false};
  CFilterParamGroup* inner = AddStyledGroup(parent, u"", innerLook);
  if (!inner) return;
  pane.viewer = Added(inner, new CImageVLView(inner, u""));
  if (pane.viewer) {
    SizeTo(pane.viewer, 500, 400);
    pane.viewer->SetHAlign(kAlignFillOffsets);
    pane.viewer->SetVAlign(kAlignFillOffsets);
    pane.viewer->SetTop(0);
    pane.viewer->SetBottom(50);
    pane.viewer->SetLeft(0);
    pane.viewer->SetRight(0);
    // The zoom bar is cleared first. The viewer keeps none unless a zoom bar is built and attached
    // below.
    pane.viewer->SetZoomBar(nullptr);
  }
  const GroupLook barLook{.framed = true,
                          .captionStyle = 4,
                          .direction = kLayoutOverlay,
                          .hAlign = kAlignFillOffsets,
                          .vAlign = kAlignFar,
                          .margin = 1,
                          .separator = false};
  CFilterParamGroup* bar = AddStyledGroup(inner, u"", barLook);
  if (!bar) return;
  bar->SetHeight(48);
  if (withZoomBar && pane.viewer) {
    auto* zoomBar = Added(bar, new CImageViewerZoom(bar, u""));
    if (zoomBar) {
      zoomBar->AttachViewer(pane.viewer);
      zoomBar->SetHAlign(kAlignCentre);
      zoomBar->SetVAlign(kAlignCentre);
      zoomBar->SetBottom(0);
      pane.viewer->SetZoomBar(zoomBar);
      pane.zoomBar = zoomBar;
    }
  }
  // A caller may pass its own button group. Otherwise one is made in the bar: far-aligned, laid
  // out leftward, 150 wide.
  if (!buttonGroup) {
    const GroupLook groupLook{.captionStyle = 4,
                              .direction = kLayoutLeft,
                              .hAlign = kAlignFar,
                              .vAlign = kAlignFillOffsets,
                              .separator = false};
    buttonGroup = AddStyledGroup(bar, u"", groupLook);
    if (buttonGroup) buttonGroup->SetWidth(150);
  }
  if (!buttonGroup) return;
  static constexpr struct {
    const char16_t* tooltip;
    int image;
  } kLayouts[] = {{u"Full Window Preview", 10010},
                  {u"Split Preview Window Horizontally", 10012},
                  {u"Split Preview Window Vertically", 10011}};
  // Three radio checkboxes bound to pane.layoutMode with checked values 0, 1 and 2; the one equal
  // to layoutMode shows checked. The command id is -1 cast to unsigned, which has all bits set.
  // pane.layoutButtons needs at least three slots.
  for (size_t mode = 0; mode < std::size(kLayouts); ++mode) {
    CImageCheckbox* button = AddImageCheckbox(buttonGroup, u"", &pane.layoutMode);
    if (!button) continue;
    button->SetCheckedValue(static_cast<int32_t>(mode));
    button->SetRadio(true);
    SizeTo(button, 38, 38);
    button->SetCommandId(static_cast<unsigned>(-1));
    button->SetFrameKind(3);
    button->SetFontKind(kFontRegular11);
    button->SetStyleValue(1);
    button->SetDrawMode(2);
    button->SetMargin(2);
    button->SetPadding(3);
    button->SetImageId(kLayouts[mode].image);
    button->SetTooltip(kLayouts[mode].tooltip);
    pane.layoutButtons[mode] = button;
  }
  buttonGroup->AddSpacer(1);
  // The handlers are in mode order (f, h, v), matching buttons 0, 1 and 2. Each handler is pointed
  // at this viewer and attached to the button of the same mode.
  if (pane.viewer) {
    CControlActionHandler* handlers[] = {&pane.viewer->fModeHandler, &pane.viewer->hModeHandler,
                                         &pane.viewer->vModeHandler};
    for (size_t mode = 0; mode < pane.layoutButtons.size(); ++mode) {
      pane.viewer->fModeHandler.viewer = pane.viewer;
      pane.viewer->hModeHandler.viewer = pane.viewer;
      pane.viewer->vModeHandler.viewer = pane.viewer;
      if (pane.layoutButtons[mode]) pane.layoutButtons[mode]->SetActionHandler(handlers[mode]);
    }
    // The qualified call runs CImageViewer's SetSplitMode without virtual dispatch. It starts the
    // viewer in the mode whose button shows checked.
    pane.viewer->CImageViewer::SetSplitMode(pane.layoutMode);
  }
}

void CVelouretteFilterMob::BuildOutputRow(CFilterParamGroup* previewGroup) {
  // 10. About, then the output options: Same Layer and New Layer choose pdOu, Output Mask switches vlMt.
  const GroupLook rowLook{
      .direction = kLayoutRight, .hAlign = kAlignFillOffsets, .vAlign = kAlignFar, .margin = 2, .separator = false};
  // The row is laid out left to right along the preview's bottom: About, a 10-pixel spacer, then
  // each option's button, label and a 6-pixel spacer.
  CFilterParamGroup* row = AddStyledGroup(previewGroup, u"", rowLook);
  if (!row) return;
  row->SetHeight(kOutputRowHeight);
  AddAboutButton(row, kCommandAbout);
  row->AddSpacer(10);
  CSDKValueList* values = SessionParameters();
  // Each option is a 34 x 34 image check button bound to its code in the session values and listed
  // among the panel's controls. Its 50-wide label is given twice its current height; for example,
  // 12 becomes 24.
  const auto addOption = [&](FourCharCode code, bool radio, int32_t checkedValue, int labelText) {
    CImageCheckbox* button = AddImageCheckButton(row, nullptr, code, values);
    if (!button) return std::pair<CImageCheckbox*, CFilterLabel*>{nullptr, nullptr};
    button->SetRadio(radio);
    button->SetCheckedValue(checkedValue);
    SizeTo(button, 34, 34);
    button->SetFrameKind(4);
    button->SetHAlign(kAlignCentre);
    button->SetVAlign(kAlignCentre);
    button->SetMargin(0);
    button->SetPadding(3);
    button->SetDrawMode(0);
    button->SetImageId(10004);
    button->SetDisabledImageId(20004);
    panelControls_.push_back(button);
    CFilterLabel* label = row->AddFilterLabel(T7[labelText]);
    if (label) {
      label->SetWidth(50);
      label->SetHeight(2 * label->GetHeight());
      label->SetVAlign(kAlignCentre);
    }
    row->AddSpacer(6);
    return std::pair<CImageCheckbox*, CFilterLabel*>{button, label};
  };
  // Same Layer and New Layer are radios on one code, checked at 0 and 1. Only the Output Mask pair
  // is kept.
  addOption(ParameterCode::kOutput, true, 0, Text7::kSameLayer);
  addOption(ParameterCode::kOutput, true, 1, Text7::kNewLayer);
  // If the Output Mask button fails, both members become null, because addOption returns a pair of
  // nulls.
  std::tie(outputMaskButton_, outputMaskLabel_) =
      addOption(ParameterCode::kMaskToTransparency, false, 1, Text7::kOutputMask);
}

void CVelouretteFilterMob::BuildImageColumn(CFilterParamGroup* panel) {
  // 10. Previous, the strip of open images, Next.
  const GroupLook columnLook{.framed = true,
                             .captionStyle = 4,
                             .direction = kLayoutOverlay,
                             .hAlign = kAlignFar,
                             .vAlign = kAlignFillOffsets,
                             .separator = false};
  // The column is far-aligned and 116 wide: a 48-high top part, a middle part inset 48 at top and
  // bottom, and a 48-high bottom part.
  CFilterParamGroup* column = AddStyledGroup(panel, u"", columnLook);
  if (!column) return;
  column->SetWidth(116);
  auto part = [&](int vAlign) {
    const GroupLook look{.framed = true,
                         .captionStyle = 4,
                         .direction = kLayoutOverlay,
                         .hAlign = kAlignFillOffsets,
                         .vAlign = vAlign,
                         .margin = 2};
    return AddStyledGroup(column, u"", look);
  };
  // Returns null when the group is null or the button fails. Previous and Next each have an
  // enabled and a disabled image.
  auto pageButton = [&](CFilterParamGroup* group, int command, int image, int disabledImage,
                        int tooltip) -> CGenericControl* {
    CPushButton* button = group ? group->AddPushButton(u"") : nullptr;
    if (!button) return nullptr;
    SetImageButtonLook(button);
    button->SetHAlign(kAlignCentre);
    button->SetVAlign(kAlignCentre);
    SizeTo(button, 38, 38);
    button->SetCommandId(static_cast<unsigned>(command));
    button->SetDrawMode(2);
    button->SetImageId(image);
    button->SetDisabledImageId(disabledImage);
    button->SetTooltip(T7[tooltip]);
    return button;
  };
  if (CFilterParamGroup* top = part(kAlignNear)) {
    top->SetHeight(48);
    previousButton_ = pageButton(top, kCommandPreviousPage, 11024, 20024, Text7::kPrevious);
  }
  if (CFilterParamGroup* middle = part(kAlignFillOffsets)) {
    middle->SetTop(48);
    middle->SetBottom(48);
    middle->SetCaptionRule(false);
    // hasStrip_ is true only when there is a host and its AddImageStrip reports success.
    hasStrip_ = host_ && host_->AddImageStrip(middle);
  }
  if (CFilterParamGroup* bottom = part(kAlignFar)) {
    bottom->SetHeight(48);
    nextButton_ = pageButton(bottom, kCommandNextPage, 11025, 20025, Text7::kNext);
  }
}
