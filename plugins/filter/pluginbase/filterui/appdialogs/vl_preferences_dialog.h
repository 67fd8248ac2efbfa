// The "Preferences" dialog: the user's preferences on tabs for the mask defaults, the interface colours, the
// performance and (in the standalone program) the batch settings. Every control is bound to the live preference, so
// that the window behind redraws at once; OK writes the preferences file and estimates the skin tone again with
// the face-detection preferences, Cancel puts back every preference as it was when the dialog opened, Reset gives a
// fixed list of preferences their defaults.
#pragma once

#include <vector>

#include "app/preference_codes.h"
#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_drop_down.h"
#include "controls/filter_label.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "controls/tab_bar.h"
#include "filterui/controls/image_checkbox.h"

class CFilterParamGroup;

// A preference check shown as a rounded button with a check image while the value is 1; a click flips it
// between 0 and 1.
class CPrefCheckButton : public CImageCheckButton {
 public:
  CPrefCheckButton(CGenericContainer* parent, CSDKValue* preference);

  bool IsChecked() override { return GetValue() == 1; }
};

// The same, shown checked while the value is not 1; a click still flips the value.
class CPrefRevCheckButton : public CPrefCheckButton {
 public:
  using CPrefCheckButton::CPrefCheckButton;
  bool IsChecked() override { return GetValue() != 1; }
};

// "Reset": the dialog's preferences back to their defaults.
class CResetDefaultPushButton : public CPushButton {
 public:
  using CPushButton::CPushButton;
  void OnClick(POINT point) override;
};

// A drop-down bound to the value of that code in the list, labelled with the text (the value's name when null),
// appended to the container; null when the list has no such value.
CFilterDropDown* AddValueDropDown(CGenericContainer& container, const char16_t* label, FourCharCode code,
                                  CSDKValueList& values);
// A Reset button with the text appended to the container; null when refused.
CResetDefaultPushButton* AddResetDefaultButton(CGenericContainer& container, const char16_t* text);

class CVLPreferencesDialog : public CGenericDialog {
 public:
  // The preferences Reset restores, in this order (some are not shown here).
  static constexpr FourCharCode kResetCodes[] = {PreferenceCode::kColourTheme,
                                                 PreferenceCode::kBrightness,
                                                 PreferenceCode::kMainPreviewBackground,
                                                 PreferenceCode::kThumbnailBackground,
                                                 PreferenceCode::kThreadCount,
                                                 PreferenceCode::kMatchBackgroundWithMaskColour,
                                                 PreferenceCode::kDefaultLatitude,
                                                 PreferenceCode::kAutoSwitchToExpandMaskColour,
                                                 PreferenceCode::kCentreWeightedAutoMask,
                                                 PreferenceCode::kFaceDetection,
                                                 PreferenceCode::kMaximumCached,
                                                 PreferenceCode::kThumbnailCacheSize,
                                                 PreferenceCode::kMaximumThumbnailSize,
                                                 PreferenceCode::kUseLastParameters,
                                                 PreferenceCode::kShowFileNames,
                                                 PreferenceCode::kPrepareOnStartup,
                                                 PreferenceCode::kLanguage,
                                                 PreferenceCode::kAutoExpandPreview};

  // withBatchTab: the standalone program's fourth tab.
  CVLPreferencesDialog(CApplication* application, bool withBatchTab);

  // The name of a main-preview background of that grey percentage.
  static const char16_t* BackgroundColourName(int32_t percent);

  void BuildContent() override;
  virtual void BuildBody(CGenericContainer& container, CFilterParamGroup& body);
  // After the windows: the client size, centred, the first tab and the layout.
  void CreateWindows(bool visible) override;
  // The brightness slider follows the theme, the colour name the background; the dialog and the window behind it
  // redraw.
  void OnValuesChanged(int source, bool immediate, bool refresh) override;
  // Always accepted: the preferences file is written and the skin tone estimated again.
  bool CanAcceptOk() override;
  // Always accepted: every preference as it was when the dialog opened; nothing is written.
  bool CanAcceptCancel(bool fromCloseBox) override;
  // The window behind re-applies the preferences its panel depends on.
  void OnEndOk() override;
  // Reset (the Reset button): the listed preferences to their defaults; nothing is written.
  void ResetToDefaults();

  CTabBar* GetTabBar() const { return tabBar_; }
  CFilterSlider* GetBrightnessSlider() const { return brightnessSlider_; }
  CFilterLabel* GetBackgroundColourLabel() const { return backgroundColourName_; }
  const std::vector<CSDKValue>& GetSnapshot() const { return snapshot_; }

 private:
  // The application's preference with the code; null when there is none.
  CSDKValue* Preference(FourCharCode code);
  // The main window behind the dialog, or null.
  CGenericDialog* MainWindow();

  CTabBar* tabBar_ = nullptr;
  std::vector<CSDKValue> snapshot_;
  CFilterSlider* brightnessSlider_ = nullptr;
  CFilterLabel* backgroundColourName_ = nullptr;
  bool withBatchTab_;
};
