// CGenericFilterMob: the base of the filter's main window. A modal dialog that ties the panel of parameter
// controls to the session's values: every change of those values becomes an undo step in the session's history,
// commands from buttons, menus and keyboard accelerators become actions, the window's size, position and preview
// layout are kept in the preferences, and the Cancel button reads "Reset" while Alt is held. The product window
// derives from it, builds the panel and fills the hooks left empty here. User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/generic_dialog.h"

class CApplication;
class CFilterParamGroup;
class CFilterPreviewViewer;
class CHistory;

class CGenericFilterMob : public CGenericDialog {
 public:
  // Command ids handled here (one id space with the product window's commands).
  static constexpr int kCommandFullWindow = 111;
  static constexpr int kCommandSplitHorizontally = 112;
  static constexpr int kCommandSplitVertically = 113;
  static constexpr int kCommandAbout = 7140;
  static constexpr int kCommandZoom25 = 40032;
  static constexpr int kCommandZoom400 = 40036;
  static constexpr int kCommandZoomIn = 40038;
  static constexpr int kCommandZoomOut = 40039;
  static constexpr int kCommandBestFit = 40090;
  static constexpr int kCommandZoom10 = 40091;
  static constexpr int kCommandSetToZero = 40080;
  static constexpr int kCommandIncrease = 40081;
  static constexpr int kCommandDecrease = 40082;
  static constexpr int kCommandSaveSettings = 40001;
  static constexpr int kZoomMinimum = 10;
  static constexpr int kZoomMaximum = 400;

  explicit CGenericFilterMob(CApplication* application);
  ~CGenericFilterMob() override;

  // 1. The action entry of the toolkit: every command that reaches the window. True (consumed).
  virtual bool OnCommand(CGenericControl* sender, intptr_t parameter, int commandId);
  // 2.
  virtual void EnableButtons(bool enable);
  // Enabling every control (as the window's activation does) leaves those that the values keep disabled so.
  void EnableChildren(bool enabled) override;
  // 3. History steps; nothing (and no usage event) when the step cannot be taken.
  void Undo() override;
  void Redo() override;
  virtual void GoToHistoryState(int index);
  // 5, 6.
  virtual void UpdateControlStates(bool refreshControls) { (void)refreshControls; }
  virtual void FitGroupsToPanel() {}
  virtual void OnGroupExpanded(CFilterParamGroup* group) { (void)group; }
  virtual void Relayout() {}
  // 7. Run while the native window initialises.
  void OnInitDialog() override;
  // 8, 9.
  void StopPreview() override {}
  virtual void OnPresetApplied() { NotifyValuesChanged(); }
  // 10. Every control, command and history step that changes values ends here.
  void OnValuesChanged(int notifyCode, bool immediate, bool updateControls) override;
  // 11, 12.
  virtual void FitAndRefreshView() {}
  virtual bool OnOk();
  // forced: from the window's close box, which always closes.
  virtual bool OnCancel(bool forced);
  // 13, 14.
  virtual void OnAbout();
  virtual void OnHelp();
  // 15, 16.
  virtual void ApplyValueList(const CSDKValueDataList& values) { (void)values; }
  virtual void UpdateColourModeGroups() {}
  virtual void FocusPreview() {}
  // 17.
  bool CanUndo() override;
  bool CanRedo() override;
  // 18. The accelerators; true when the key press was consumed. The control's one-key form stays visible beside it.
  virtual bool OnKeyDown(bool ctrl, bool shift, bool alt, uint32_t key);
  using CGenericDialog::OnKeyDown;
  // 19.
  virtual void ShowResetCaption();
  virtual void ShowCancelCaption();
  // 20.
  virtual CFilterParamGroup* GetButtonBar() { return buttonBar_; }
  // 22. A copy of the session parameter with the code; an empty value for an unknown code.
  virtual CSDKValue GetValueCopy(FourCharCode code) { return GetParameterCopy(code); }
  // 23 to 25.
  virtual void PassValuesToPreview(const CSDKValueDataList& values) = 0;
  virtual CFilterPreviewViewer* GetViewer() { return viewer_; }
  virtual void RedrawPreview() {}
  virtual bool IsNoColourModeActive() { return false; }
  virtual bool IsColourModeActive() { return false; }
  // 26.
  virtual void RestoreWindowState();
  virtual void SaveWindowState();
  // 27, 28.
  virtual bool IsCommandEnabled(int commandId) = 0;
  virtual bool IsCommandChecked(int commandId) = 0;
  virtual int GetMatteValue() { return 0; }
  // 29.
  virtual void SetSplitMode(int mode) { splitMode_ = mode; }
  virtual int GetSplitMode() { return splitMode_; }

  // The toolkit's dialog hooks, routed to the operations above.
  bool HandleAction(CGenericControl* sender, intptr_t parameter, int kind) override;
  bool HandleAccelerator(bool ctrl, bool shift, bool alt, uint32_t key) override;
  void OnAltDown() override { ShowResetCaption(); }
  void OnAltUp() override { ShowCancelCaption(); }
  void GoToHistoryEntry(int index) override { GoToHistoryState(index); }
  bool CanAcceptOk() override { return OnOk(); }
  bool CanAcceptCancel(bool fromCloseBox) override { return OnCancel(fromCloseBox); }
  void OnCommandId3() override { OnHelp(); }
  void OnCommandId4() override { OnAbout(); }
  void RelayoutContent(int width, int height) override;
  void OnGroupToggled(CFilterParamGroup* group) override { OnGroupExpanded(group); }
  void OnPreferencesChanged() override { UpdateColourModeGroups(); }
  bool IsMainDialog() override { return true; }
  void SetMaximized(bool maximized) override;
  void SetFinishedPaintObserver(std::function<void()> observer) override;

  bool IsResetMode() const { return resetMode_ != 0; }
  int GetPreviewMode() const { return previewMode_; }
  int GetNotifyCode() const { return notifyCode_; }
  const CSDKValueDataList& GetValueSnapshot() const { return valueSnapshot_; }
  int GetInitialWidth() const { return initialWidth_; }
  int GetInitialHeight() const { return initialHeight_; }
  int GetSavedX() const { return savedX_; }
  int GetSavedY() const { return savedY_; }
  bool GetOpensMaximized() const { return opensMaximized_; }

 protected:
  // Filled by the panel build.
  // The viewer is told of the observer the window holds.
  void SetViewer(CFilterPreviewViewer* viewer);
  void SetButtonBar(CFilterParamGroup* bar) { buttonBar_ = bar; }
  void SetLayoutButtons(const std::array<CGenericControl*, 3>& buttons) { layoutButtons_ = buttons; }
  CHistory* History();
  CSDKValueList* SessionParameters();
  // Sends the usage event with its "btn" parameter, only in the usage groups 3 to 5.
  void SendUsageEventInGroups(const char16_t* name, const char16_t* button);
  // For a value that follows the others rather than the user (the preset selection): the window's copy takes its
  // current value, so that the next undo step is named by the change that moved it, or by nothing when it moved
  // alone. Nothing before the first value notice.
  void FollowInSnapshot(FourCharCode code);

 private:
  void ApplySplitModeCommand(int mode);
  void StepSenderSlider(CGenericControl* sender, int commandId);
  // Moves the window to its saved place, or onto the nearest display when that place is on none.
  void MoveToSavedPosition();
  void CopySessionValues(CSDKValueDataList& out);

  uint8_t resetMode_ = 0;
  int previewMode_ = 1;
  CFilterPreviewViewer* viewer_ = nullptr;
  // Kept for a viewer built after it was set (the panel is built when the window opens).
  std::function<void()> finishedPaintObserver_;
  CSDKValueDataList valueSnapshot_;
  CFilterParamGroup* buttonBar_ = nullptr;
  std::array<CGenericControl*, 3> layoutButtons_{};
  int splitMode_ = 0;
  // Window state as restored, in device-independent units; -1 position: none saved.
  int initialWidth_ = 0;
  int initialHeight_ = 0;
  int savedX_ = -1;
  int savedY_ = -1;
  bool opensMaximized_ = false;
  int notifyCode_ = 0;
};
