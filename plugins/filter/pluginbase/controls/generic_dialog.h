// CGenericDialog: the top-level window of the toolkit and the base of every dialog. It is a container that owns a
// real dialog window made from a small in-memory template with the shared window procedure. It runs either
// modally, with its own message loop that routes mouse and keyboard input to its controls, or modeless, with the
// window procedure routing the input. It keeps the list of its controls for hit testing and focus order, the OK
// and Cancel buttons and the button bar, the user messages posted before its window was ready, and a timer that
// re-checks the monitor under colour-managed controls after the window moves.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "app/application_dialog.h"
#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "controls/base/timer.h"
#include "controls/generic_container.h"
#include "controls/generic_control_owner.h"

class CGenericDialog;
class CFilterParamGroup;
class CPushButton;

// Every control of a dialog, registered when its windows are created; containers come after their descendants.
class CDialogControlCollection {
 public:
  static constexpr int kCapacity = 512;
  virtual ~CDialogControlCollection() { count_ = 0; }

  int Count() const { return count_; }
  CGenericControl* At(int index) const { return controls_[static_cast<size_t>(index)]; }
  // Further registrations beyond the capacity are ignored.
  void Add(CGenericControl* control);
  // Removes the first occurrence, closing the gap.
  void Remove(CGenericControl* control);
  int IndexOf(CGenericControl* control) const;

 private:
  std::array<CGenericControl*, kCapacity> controls_{};
  int count_ = 0;
};

// Re-checks the monitors under colour-managed controls 500 ms after the first move of a burst.
class CDialogMoveTimer : public CTimer {
 public:
  explicit CDialogMoveTimer(CGenericDialog* dialog) : dialog_(dialog) {}
  void OnTimer() override;
  CGenericDialog* GetDialog() const { return dialog_; }
  void SetDialog(CGenericDialog* dialog) { dialog_ = dialog; }

 private:
  CGenericDialog* dialog_;
};

class CGenericDialog : public CGenericContainer, public CApplicationDialog, public CGenericControlOwner {
 public:
  // The menu commands that undo and redo the dialog's changes (a slider's context menu offers them too).
  static constexpr int kCommandUndo = 104;
  static constexpr int kCommandRedo = 105;

  // An empty container without parent or text; creates the dialog mutex and joins the list of open dialogs.
  explicit CGenericDialog(CApplication* application = nullptr);
  ~CGenericDialog() override;

  // Container operations the dialog overrides.
  void OffsetBy(int x, int y) override;
  HWND GetDialogHwnd() override;
  HWND GetOuterHwnd() override;
  CGenericDialog* GetDialog() override;
  CGenericControlOwner* GetControlOwner() override { return this; }
  CApplication* GetApplication() override;
  RECT GetClientRect() override;
  RECT GetWindowRect() override;
  void CreateWindows(bool visible) override;
  void DestroyNativeWindow() override;
  COLORREF GetBackgroundColor(ControlDraw& draw) override;
  bool OnSetCursor(POINT point) override;
  void EnableChildren(bool enabled) override;

  // Window hooks: empty here; the filter window fills them.
  virtual void Undo() {}
  virtual void Redo() {}
  virtual void GoToHistoryEntry(int index) { (void)index; }
  // What its controls ask of it.
  CGenericControl* GetOwnerControl() override { return this; }
  void AddControl(CGenericControl* control) override;
  CGenericControl* GetCapturedControl() override { return CGenericContainer::GetCapturedControl(); }
  void SetCapturedControl(CGenericControl* control) override { CGenericContainer::SetCapturedControl(control); }
  // Measured from the screen when the dialog is shown, modal or not; 1 before.
  DpiScale GetDpiScale() override { return dpiScale_; }
  virtual void RemoveControl(CGenericControl* control);
  // Derived dialogs build their controls here.
  virtual void BuildContent() = 0;
  virtual void OnMove();
  virtual void OnSize(int width, int height);
  virtual void OnResizeRedraw() {}
  virtual void OnGroupToggled(CFilterParamGroup* group) { (void)group; }
  virtual bool IsMaximized();
  virtual void Maximize();
  virtual void RelayoutContent(int width, int height) { (void)width, (void)height; }
  virtual void SetClientSize(int width, int height, bool fit);
  virtual void MoveIfOnScreen(int x, int y);
  virtual void SetSizeLimits(int minimumWidth, int minimumHeight);
  virtual void Close(int result);
  virtual void OnInitDialog();
  // Runs the dialog in its own message loop; true only when it ended with OK (result 1).
  virtual bool DoModal(CGenericDialog* owner, const char16_t* title, bool resizable);
  // Creates the window modeless (not shown; the caller shows it); true when the window exists.
  virtual bool Show(CGenericDialog* owner, const char16_t* title, bool resizable);
  virtual void ActivateOuterWindow();
  virtual void BringToForeground();
  virtual void NotifyValuesChanged();
  virtual void OnValuesChanged(int source, bool immediate, bool flag) { (void)source, (void)immediate, (void)flag; }
  virtual void OnEndOk() {}
  virtual void OnEndCancel() {}
  // The preferences dialog closed with OK over this window: nothing here; the filter window re-applies the
  // preferences its panel depends on.
  virtual void OnPreferencesChanged() {}
  // True for the filter window: its initialisation and destruction set up and release the shared resources.
  virtual bool IsMainDialog() { return false; }
  // False in every dialog: closing destroys the window.
  virtual bool UsesEndDialog() { return false; }
  virtual void OnCreated() {}
  virtual bool CanAcceptOk();
  // fromCloseBox: true from the window's close box, false from Escape and the Cancel button.
  virtual bool CanAcceptCancel(bool fromCloseBox);
  virtual void OnCommandId4() {}
  virtual void OnCommandId3() {}
  virtual void OnCommandId5() {}
  virtual void OnCommandId6() {}
  virtual void OnCommandId7() {}
  // Opens a web address with the desktop's browser; true when it was started.
  virtual bool OpenUrl(const char* url);
  // Opens a document that lies next to the program (or one folder up); true when it was started.
  virtual bool OpenDocument(const char16_t* fileName);
  virtual void OnActivate(bool active);
  virtual bool CanUndo() { return true; }
  virtual bool CanRedo() { return true; }
  // True when the key was consumed as an accelerator.
  virtual bool HandleAccelerator(bool ctrl, bool shift, bool alt, uint32_t key);
  virtual CGenericControl* GetFocusedControl();
  // The first registered control that is hit-testable, visible and enabled and whose window rectangle holds the
  // screen point, edges included.
  virtual CGenericControl* HitTest(POINT screenPoint);
  virtual CFilterParamGroup* CreateRootGroup();
  // A new group in the root group (made when missing) for a dialog's body: the full width with a margin of 5, from
  // the top to 50 pixels above the bottom, where the button bar lies. Null when either cannot be made.
  CFilterParamGroup* AddBodyGroup();
  virtual void OnAltDown() {}
  virtual void OnAltUp() {}
  virtual CGenericContainer* GetButtonContainer();
  virtual void LayoutButtonBar(const RECT* rect, bool vertical);
  virtual COKButton* AddOkButton();
  virtual CCancelButton* AddCancelButton();
  virtual void LayoutBody(int direction, int spacing, const RECT* inset, bool vertical);
  virtual bool OkButtonOutermost() { return false; }
  virtual bool PaintsBackground() { return true; }
  virtual void OnUserMessage(int32_t value) { (void)value; }
  // The left button went up over one of the dialog's windows, before any control handles it: what waits for the
  // end of a drag may start without waiting for the control's own handling and the paint after it.
  virtual void OnLeftButtonReleased() {}
  virtual CFilterParamGroup* GetRootGroup() { return rootGroup_; }
  virtual void SetRootGroup(CFilterParamGroup* group) { rootGroup_ = group; }
  virtual bool GetRedrawOnResize() { return redrawOnResize_; }
  virtual void SetRedrawOnResize(bool redraw) { redrawOnResize_ = redraw; }
  virtual void SetApplication(CApplication* application) { application_ = application; }
  // A copy of the application's parameter with the code; an empty value when there is none.
  virtual CSDKValue GetParameterCopy(FourCharCode code);
  virtual CSDKValue* FindParameter(FourCharCode code);

  // CApplicationDialog: the run sequence shows the filter window through these.
  bool DoModal(CApplicationDialog* owner, const std::u16string& title, bool resizable) override;
  void SetMaximized(bool maximized) override { maximize_ = maximized; }

  // Any thread: delivers OnUserMessage(value) through the window once it is ready; values posted before are kept
  // (each distinct value once) and delivered in ascending order during the initialisation; values posted after
  // OK or Cancel are never delivered.
  void PostUserMessage(int32_t value);
  // Close with 1 or 2 when CanAcceptOk or CanAcceptCancel(false) agrees.
  void EndWithOk();
  void EndWithCancel();
  // The default acceptance: takes the dialog mutex, clears the ready flag, remembers the work area; true.
  bool AcceptOkOrCancel();
  // Gives the focus to the next (or previous) tab stop that is visible and enabled, with wrap-around.
  void MoveFocus(bool backwards);
  // Loads the colour profile of the monitor now under every colour-managed control; with apply, remembers the
  // monitor and redraws the control (the move timer), without it only loads the profile (paint time).
  void UpdateControlMonitors(bool apply);
  // Whether the pointer still names a dialog that has not been destroyed.
  static bool IsOpenDialog(CGenericDialog* dialog);

  CDialogControlCollection& Controls() { return controls_; }
  const std::vector<CGenericControl*>& GetButtons() const { return buttons_; }
  // Records a button made elsewhere as one of the button bar's, laid out with OK and Cancel.
  void AddBarButton(CGenericControl* button) { buttons_.push_back(button); }
  CGenericControl* GetOkButton() const { return okButton_; }
  CGenericControl* GetCancelButton() const { return cancelButton_; }
  int GetResult() const { return result_; }
  bool IsReady() const { return ready_.load(); }
  bool IsModeless() const { return modeless_; }
  bool IsResizable() const { return resizable_; }
  int GetMinimumWidth() const { return minimumWidth_; }
  int GetMinimumHeight() const { return minimumHeight_; }
  void SetOuterHwnd(HWND window) { outerWindow_ = window; }
  bool GetMaximizeFlag() const { return maximize_; }
  CGenericDialog* GetOpenPopup() const { return openPopup_; }
  void SetOpenPopup(CGenericDialog* popup) { openPopup_ = popup; }
  bool GetPopupKeepActive() const { return popupKeepActive_; }
  void SetPopupKeepActive(bool keep) { popupKeepActive_ = keep; }
  bool GetPopupOpened() const { return popupOpened_; }
  void SetPopupOpened(bool opened) { popupOpened_ = opened; }
  bool GetFilterWindowFlag() const { return filterWindowFlag_; }
  void SetFilterWindowFlag(bool flag) { filterWindowFlag_ = flag; }
  // The next native control id of the dialog's child windows (from 1000, never reused).
  int TakeNativeControlId() { return nextNativeControlId_++; }
  // The number of collapse bits the dialog's collapsible groups have taken so far. Kept per dialog, so that two
  // groups of one dialog never share a stored bit when another group is destroyed in between.
  int& CollapseBitCounterRef() { return collapseBitCounter_; }
  // The shared window procedure's part of the initialisation: ready flag, then the pending values in order.
  void MarkReadyAndReplayPending();
  // Stores the window as the dialog window and as the control's native window.
  void AttachWindow(HWND window) {
    dialogWindow_ = window;
    nativeWindow_ = window;
  }

  // The window and the message loop.
  static HWND CreateDialogWindow(CGenericDialog* owner, int showCommand, CGenericDialog* dialog,
                                 const char16_t* title, bool caption, bool resizable, bool show, bool maximize,
                                 bool icon);
  // The 36-byte template of a dialog window.
  static std::vector<uint8_t> BuildTemplate(bool caption, bool hasTitle, bool resizable, bool maximize);
  // The size grip of a resizable dialog: true when it took the mouse move.
  bool TrackSizeGrip(const vl::ui::Message& message);

 private:
  struct ModalLoopStep;

  // The dialog mutex, taken in 200 waits of 50 ms at most; false when it could not be had.
  bool LockDialogMutex();
  // The modal loop and its routing of input to the controls of the dialog a message belongs to.
  void RunModalLoop();
  CGenericDialog* TargetOf(HWND window);
  void RoutePointer(ModalLoopStep& step, const vl::ui::Message& message);
  void RouteKeyDown(ModalLoopStep& step, const vl::ui::Message& message);
  void RouteKeyUp(ModalLoopStep& step, const vl::ui::Message& message);
  // The size grip: a press in its zone starts a size drag and a release ends it; each true when it took the button.
  bool InSizeGripZone(POINT screenPoint);
  bool BeginSizeGrip(POINT cursor);
  bool EndSizeGrip();
  // Where the bar's buttons go, and what every bar button gets.
  CGenericContainer* ButtonParent();
  void JoinButtonBar(CPushButton* button);

  std::mutex mutex_;
  std::atomic<bool> ready_{false};
  CDialogControlCollection controls_;
  std::vector<CGenericControl*> buttons_;
  CGenericControl* okButton_ = nullptr;
  CGenericControl* cancelButton_ = nullptr;
  std::unique_ptr<CDialogMoveTimer> moveTimer_;
  int minimumWidth_ = 0;
  int minimumHeight_ = 0;
  bool maximize_ = false;
  int result_ = 0;
  HWND dialogWindow_ = HWND::None;
  HWND outerWindow_ = HWND::None;
  bool modeless_ = false;
  DpiScale dpiScale_;
  bool resizable_ = false;
  CGenericDialog* openPopup_ = nullptr;
  bool popupKeepActive_ = false;
  bool popupOpened_ = false;
  bool filterWindowFlag_ = false;
  std::set<int32_t> pending_;
  int nextNativeControlId_ = 1000;
  int collapseBitCounter_ = 0;
  CFilterParamGroup* rootGroup_ = nullptr;
  bool redrawOnResize_ = false;
  CApplication* application_ = nullptr;
  // Size drag of the grip: running, and the cursor at the last step.
  bool sizing_ = false;
  POINT sizingCursor_{0, 0};
};
