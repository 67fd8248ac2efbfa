// CVelouretteFilterMob: the product's filter window. The filter window base with the product's panel and the
// behaviour that ties the panel to the values, the preview and the host: which controls are enabled, the skin
// colour picking modes and the mask matte, the history list refreshed 50 ms after a burst of changes, the preset
// selection kept in step with the values, the colour readout of a sampled pixel, picking the mask colour from
// the preview, the save-settings and preset-manager dialogs, and the usage reports sent when the window closes.
//
// Every control the window refers to may be absent (a host may leave some out, and tests build none); each use
// tests for it. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/values/four_char_code.h"
#include "controls/base/timer.h"
#include "filterui/generic_filter_mob.h"
#include "filterui/viewer/image_vl_view_owner.h"

class CFilterLabel;
class CFilterPresetDropDown;
class CFilterSlider;
struct FilterParameterRow;
class CFilterWindowHost;
class CGenericButton;
class CImageMaskView;
class CImageVLView;
class CSkinColorSampleBox;
class CUndoRedoDropDown;
class CVelouretteFilterMob;

namespace VLAPIEX {
class CImage;
class CVLFunction;
}  // namespace VLAPIEX

// Refreshes the history drop-down once per burst of value changes.
class CVelouretteFilterMobPostUpdateTimer : public CTimer {
 public:
  explicit CVelouretteFilterMobPostUpdateTimer(CVelouretteFilterMob* window) : window_(window) {}
  void OnTimer() override;

 private:
  CVelouretteFilterMob* window_;
};

class CVelouretteFilterMob : public CGenericFilterMob, public CImageVLViewOwner {
 public:
  // Command ids of this window (one id space with the base's).
  static constexpr int kCommandPickMenu = 102;
  static constexpr int kCommandExpandMenu = 103;
  static constexpr int kCommandMatteNone = 131;
  static constexpr int kCommandMatteWhiteMenu = 132;
  static constexpr int kCommandMatteBlackMenu = 133;
  static constexpr int kCommandMatteWhite = 232;
  static constexpr int kCommandMatteBlack = 233;
  static constexpr int kCommandImagesChanged = 1480;
  static constexpr int kCommandImageClicked = 1481;
  static constexpr int kCommandPick = 2101;
  static constexpr int kCommandExpand = 2102;
  static constexpr int kCommandNewMask = 2110;
  static constexpr int kCommandPreviousPage = 40103;
  static constexpr int kCommandNextPage = 40104;
  // Images of the matte buttons while their matte is on.
  static constexpr int kImageWhiteMatte = 31004;
  static constexpr int kImageBlackMatte = 30004;
  static constexpr int kImageMatteDisabled = 20004;
  static constexpr int kPostUpdateMilliseconds = 50;
  // The row of output options under the preview.
  static constexpr int kOutputRowHeight = 48;

  // The controls of the preview pane.
  struct PreviewPaneControls {
    CImageVLView* viewer = nullptr;
    CGenericControl* zoomBar = nullptr;
    std::array<CGenericButton*, 3> layoutButtons{};
    // 0 full window, 1 split horizontally, 2 split vertically; the layout buttons are bound to it.
    int32_t layoutMode = 0;
  };

  // The function (null: none) is the one whose images the window shows and whose faces and skin tone it uses.
  CVelouretteFilterMob(CApplication* application, VLAPIEX::CVLFunction* function);
  ~CVelouretteFilterMob() override;

  // The program's side (not owned; may stay null).
  void SetHost(CFilterWindowHost* host) { host_ = host; }
  CFilterWindowHost* GetHost() const { return host_; }

  // Overrides of the base, in the base's order.
  bool OnCommand(CGenericControl* sender, intptr_t parameter, int commandId) override;
  void BuildContent() override;
  void UpdateControlStates(bool refreshControls) override;
  void FitGroupsToPanel() override;
  void OnGroupExpanded(CFilterParamGroup* group) override;
  void Relayout() override;
  void OnInitDialog() override;
  void StopPreview() override;
  void OnPresetApplied() override;
  void OnValuesChanged(int notifyCode, bool immediate, bool updateControls) override;
  void FitAndRefreshView() override;
  bool OnOk() override;
  bool OnCancel(bool forced) override;
  void ApplyValueList(const CSDKValueDataList& values) override;
  void UpdateColourModeGroups() override;
  void FocusPreview() override;
  bool OnKeyDown(bool ctrl, bool shift, bool alt, uint32_t key) override;
  void OnUserMessage(int32_t value) override;
  void OnLeftButtonReleased() override;
  CSDKValue GetValueCopy(FourCharCode code) override;
  void PassValuesToPreview(const CSDKValueDataList& values) override;
  void RedrawPreview() override;
  bool IsNoColourModeActive() override { return pickColorMode_ != 1 && expandColorMode_ != 1; }
  bool IsColourModeActive() override { return pickColorMode_ == 1 || expandColorMode_ == 1; }
  bool IsCommandEnabled(int commandId) override;
  bool IsCommandChecked(int commandId) override;
  int GetMatteValue() override;
  void SetSplitMode(int mode) override;
  int GetSplitMode() override { return previewPane_.layoutMode; }
  // OK and Cancel live in the panel's button bar, laid out there.
  CGenericContainer* GetButtonContainer() override;

  // Builds the viewer area into the parent group: the viewer, the bar below it and the layout buttons (into
  // their own group when none is given).
  void BuildPreviewPane(PreviewPaneControls& pane, CFilterParamGroup* buttonGroup, CFilterParamGroup* parent,
                        bool withZoomBar);
  void ReloadImages(bool resetView);
  void UpdatePageButtons();
  void ApplyNewMaskMode();
  bool ApplyAutoMaskValues();
  bool MatchesBuiltInPreset(FourCharCode presetCode);
  bool MatchesSelectedPreset();
  void SyncPresetSelection();

  // CImageVLViewOwner. Colours are packed with red in the lowest byte.
  bool IsSkinHue(int32_t colour) override;
  // The colour readout of a sampled pixel; null clears it.
  void UpdateStatusTexts(const int32_t* pixel) override;
  // Sets the mask colour values from a picked pixel: mode 2 widens the current colour range to include it, any
  // other mode replaces the colour. Into the list when one is given (codes it lacks are left out).
  void PickMaskColour(int32_t colour, int mode, CSDKValueDataList* values) override;
  void SwitchPickToExpand() override;
  CImageMaskView* GetMaskPreviewBox() override { return maskView_; }
  // Gives the mask view a reduced copy of the source image; every caller passes -1 (the whole image).
  void BuildMaskViewImage(int previewIndex);

  // The close-time usage reports.
  void LogFilterValues();
  void LogWindowLayout();
  void LogImageInfo();
  void LogOsInfo();
  void LogHardwareInfo();
  // All reports of the usage group; "je" is "ok", "close" or "cancel".
  void SendCloseReports(const char16_t* ending);

  // The post-update timer's tick: the history drop-down rebuilt and its step buttons updated.
  virtual void OnPostUpdateTimer();
  CVelouretteFilterMobPostUpdateTimer* GetPostUpdateTimer() const { return postUpdateTimer_.get(); }

  CFilterPresetDropDown* GetPresetDropDown() const { return presetDropDown_; }
  // Save Settings (Ctrl+S): the save dialog prefilled from the selected preset; the preset list read again after
  // OK.
  void SaveSettings();

  // State (tests read it).
  int32_t GetPickColorMode() const { return pickColorMode_; }
  int32_t GetExpandColorMode() const { return expandColorMode_; }
  int32_t GetMatteNone() const { return matteNone_; }
  int32_t GetMatteWhite() const { return matteWhite_; }
  int32_t GetMatteBlack() const { return matteBlack_; }
  int32_t GetSmoothingPresetCode() const { return smoothingPresetCode_; }
  int32_t GetEnhancementPresetCode() const { return enhancementPresetCode_; }
  const std::vector<CGenericControl*>& GetPanelControls() const { return panelControls_; }
  const std::set<FourCharCode>& GetPanelCodes() const { return panelCodes_; }
  const std::array<std::u16string, 6>& GetReadoutTexts() const { return readoutTexts_; }
  // The last expand computation's current and picked hue, saturation and lightness (8-bit).
  const std::array<uint8_t, 6>& GetExpandSamples() const { return expandSamples_; }

 protected:
  // Values of the session by code at the common index (0 for a missing code).
  int32_t CommonValue(FourCharCode code);
  void SetCommonValue(FourCharCode code, int32_t value);
  bool AutoExpandPreview();
  // Expands or collapses a group without animation and without touching the stored collapsed bits.
  static void SetGroupExpanded(CFilterParamGroup* group, bool expanded);
  void ShowMaskViewImage(bool show);
  void ResetMaskView();
  // The colour-sample and colour-values groups while no picking mode is active.
  void ArrangeColourGroupsIdle();
  // The panel's parts, in the order the panel is built.
  void BuildSettingsColumn(CFilterParamGroup* panel);
  void BuildMaskViewRow(CFilterParamGroup* mask);
  void BuildColourSample(CFilterParamGroup* mask);
  void BuildColourSliders(CFilterParamGroup* mask);
  void BuildPreviewArea(CFilterParamGroup* panel);
  void BuildImageColumn(CFilterParamGroup* panel);
  void BuildOutputRow(CFilterParamGroup* previewGroup);
  // The host writes into its own layer and offers the output options in the place of the strip of images.
  bool HasOutputOptions() const;
  // The working image the filter writes has an alpha channel (the host's layer has a transparency).
  bool DestinationHasAlpha();
  // A row's ordinary slider in a panel section, as the row asks for it; null when it cannot be made.
  CFilterSlider* AddOrdinarySlider(CFilterParamGroup* section, const FilterParameterRow& row, CSDKValueList* values);
  void AddPanelSlider(CFilterSlider* slider);
  void AddMaskSlider(CFilterSlider* slider, size_t index);
  // Previous and Next shown while the strip hides the first or the last image.
  void ShowPageButtons();
  // Image switching (1481) and the common part after it (1480).
  void OnImageCommand(int commandId);
  void ApplyPickingTail(int32_t mode);
  void SetMatteButtonImages();
  void ApplyViewerPickingMode();
  void RefreshPanelControls();
  void SetMatte(int which);

  // The panel's references (all owned by their containers).
  PreviewPaneControls previewPane_;
  CFilterParamGroup* settingsGroup_ = nullptr;
  CFilterParamGroup* previewGroup_ = nullptr;
  CFilterParamGroup* colourSampleGroup_ = nullptr;
  CFilterParamGroup* colourValuesGroup_ = nullptr;
  CFilterParamGroup* enhancementsGroup_ = nullptr;
  CFilterPresetDropDown* presetDropDown_ = nullptr;
  CUndoRedoDropDown* undoRedoDropDown_ = nullptr;
  CGenericControl* enhancementDropDown_ = nullptr;
  CGenericControl* autoMaskCheckBox_ = nullptr;
  CFilterLabel* showMaskLabel_ = nullptr;
  CGenericButton* whiteMatteButton_ = nullptr;
  CGenericButton* blackMatteButton_ = nullptr;
  CGenericButton* pickButton_ = nullptr;
  CGenericButton* expandButton_ = nullptr;
  std::array<CFilterSlider*, 7> maskSliders_{};
  CImageMaskView* maskView_ = nullptr;
  CSkinColorSampleBox* sampleBox_ = nullptr;
  std::array<CFilterLabel*, 6> valueLabels_{};
  std::array<CGenericControl*, 3> smoothingPresetButtons_{};
  // The host made its strip of open images into the panel.
  bool hasStrip_ = false;
  CGenericControl* outputMaskButton_ = nullptr;
  CGenericControl* outputMaskLabel_ = nullptr;
  CGenericControl* previousButton_ = nullptr;
  CGenericControl* nextButton_ = nullptr;

  std::vector<CGenericControl*> panelControls_;
  std::set<FourCharCode> panelCodes_;
  int32_t smoothingPresetCode_ = 0;
  int32_t enhancementPresetCode_ = 0;
  int32_t matteNone_ = 1;
  int32_t matteWhite_ = 0;
  int32_t matteBlack_ = 0;
  int32_t pickColorMode_ = 0;
  int32_t expandColorMode_ = 0;
  uint8_t applyingPreset_ = 0;

 private:
  std::unique_ptr<CVelouretteFilterMobPostUpdateTimer> postUpdateTimer_;
  // The picture the preview shows of a photo the function could not take; null otherwise.
  std::unique_ptr<VLAPIEX::CImage> photoAsItIs_;
  VLAPIEX::CVLFunction* function_ = nullptr;
  CFilterWindowHost* host_ = nullptr;
  std::array<std::u16string, 6> readoutTexts_;
  std::array<uint8_t, 6> expandSamples_{};
};
