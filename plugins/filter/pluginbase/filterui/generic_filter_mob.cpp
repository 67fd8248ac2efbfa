/*
 * Runs the filter dialog over the session's parameters and history: on opening it reads size
 * limits and the saved place and size from the preferences, builds the content, creates, sizes and
 * places the window, and finally records the session values as the history's base. Each value
 * notice compares the session values with valueSnapshot_, pushes a history step for changed values
 * in the undo group, hands the values to the preview when needed and then replaces the snapshot.
 * Undo, redo and history jumps move the history, refresh the controls and reload the snapshot
 * before notifying, so their notice pushes no new step. Commands and key accelerators become
 * split-mode changes, slider steps and zoom calls on the viewer, which may be null. OK and Cancel
 * write the window state back to the preferences; Cancel in reset mode instead restores the stored
 * values and keeps the window open.
 */
#include "filterui/generic_filter_mob.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/history.h"
#include "app/history_entry.h"
#include "app/preference_codes.h"
#include "controls/base/text_tables.h"
#include "controls/dpi_scale.h"
#include "controls/dpi_units.h"
#include "controls/filter_param_group.h"
#include "controls/filter_track_bar.h"
#include "controls/native_window.h"
#include "filterui/filter_preview_viewer.h"
#include "platform/text/decimal.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"

namespace {

// Letters are compared with their upper-case key codes only: the lower-case character codes are those of the
// function and numpad keys (F11 is 'z', F4 is 's'), which must not undo or save.
constexpr uint32_t Letter(char letter) { return static_cast<uint32_t>(letter); }

// Each of the four bytes, high byte first, becomes one char16_t, so the text is always four
// characters long, zero bytes included.
std::u16string CodeText(FourCharCode code) {
  std::u16string text;
  for (int shift = 24; shift >= 0; shift -= 8) text.push_back(static_cast<char16_t>((code >> shift) & 0xFF));
  return text;
}

// Rounds half up for non-negative values: 333 at scale 1.5 is 499.5, plus 0.5 gives 500.
int ScaledLimit(int value, float scale) {
  return static_cast<int>(static_cast<float>(value) * scale + 0.5f);
}

// A change is a difference in the values or their entry lists; a moved current index alone is none.
bool SameValues(const CSDKValueData& a, const CSDKValueData& b) {
  return a.GetValueMap() == b.GetValueMap() && a.GetEntryMap() == b.GetEntryMap();
}

void WritePreference(CPreferences& preferences, FourCharCode code, int32_t value) {
  // An absent preference is not written back.
  if (CSDKValue* preference = preferences.FindByKey(code)) preference->SetValue(value);
}

}  // namespace

CGenericFilterMob::CGenericFilterMob(CApplication* application) : CGenericDialog(application) {}

CGenericFilterMob::~CGenericFilterMob() { valueSnapshot_.Clear(); }

// Null without an application; the callers below check it, and Undo and Redo reach it only after
// CanUndo or CanRedo found a history.
CHistory* CGenericFilterMob::History() {
  CApplication* application = GetApplication();
  return application ? application->GetSession()->GetHistory() : nullptr;
}

CSDKValueList* CGenericFilterMob::SessionParameters() {
  CApplication* application = GetApplication();
  return application ? application->GetSession()->GetParameters() : nullptr;
}

void CGenericFilterMob::CopySessionValues(CSDKValueDataList& out) {
  CSDKValueList* parameters = SessionParameters();
  out.Clear();
  if (parameters) out.AssignFromValues(*parameters);
}

// opensMaximized_ is kept in step so OnInitDialog can maximise the window after it is created.
void CGenericFilterMob::SetMaximized(bool maximized) {
  opensMaximized_ = maximized;
  CGenericDialog::SetMaximized(maximized);
}

// The observer is kept as well as passed on, so a viewer set later through SetViewer gets it too;
// either order of the two calls works.
void CGenericFilterMob::SetFinishedPaintObserver(std::function<void()> observer) {
  finishedPaintObserver_ = std::move(observer);
  if (viewer_) viewer_->SetFinishedPaintObserver(finishedPaintObserver_);
}

void CGenericFilterMob::SetViewer(CFilterPreviewViewer* viewer) {
  viewer_ = viewer;
  if (viewer_) viewer_->SetFinishedPaintObserver(finishedPaintObserver_);
}

bool CGenericFilterMob::HandleAction(CGenericControl* sender, intptr_t parameter, int kind) {
  return OnCommand(sender, parameter, kind);
}

bool CGenericFilterMob::HandleAccelerator(bool ctrl, bool shift, bool alt, uint32_t key) {
  return OnKeyDown(ctrl, shift, alt, key);
}

// Width and height are ignored; the layout is redone as a whole.
void CGenericFilterMob::RelayoutContent(int width, int height) {
  (void)width, (void)height;
  Relayout();
}

// --- Opening and window state ---

void CGenericFilterMob::OnInitDialog() {
  // Limits stay 0 when a preference is missing; initialWidth_ and initialHeight_ take the
  // preference defaults here, but RestoreWindowState, called next, overwrites them with the saved
  // values.
  int minimumWidth = 0, maximumWidth = 0, minimumHeight = 0, maximumHeight = 0;
  if (CApplication* application = GetApplication()) {
    CPreferences* preferences = application->GetPreferences();
    if (const CSDKValue* width = preferences->FindByKey(PreferenceCode::kWindowWidth)) {
      minimumWidth = width->GetMin();
      maximumWidth = width->GetMax();
      initialWidth_ = width->GetDefault();
    }
    if (const CSDKValue* height = preferences->FindByKey(PreferenceCode::kWindowHeight)) {
      minimumHeight = height->GetMin();
      maximumHeight = height->GetMax();
      initialHeight_ = height->GetDefault();
    }
  }
  // State is read before BuildContent, and the panel is marked ready only after it, so notices
  // sent while building are dropped by OnValuesChanged.
  RestoreWindowState();
  BuildContent();
  // The panel is complete: value notices count from here on.
  MarkReadyAndReplayPending();
  // The toolkit tracks only the minimum; the maximum of the preferences (3000) is above any display here.
  (void)maximumWidth, (void)maximumHeight;
  const DpiScale scale = GetDpiScale();
  // Minimums go to device pixels: 600 at 150 % becomes 900.
  SetSizeLimits(ScaledLimit(minimumWidth, scale.x), ScaledLimit(minimumHeight, scale.y));
  // The windows must exist before sizing, moving or maximising, which all act on them.
  CreateWindows(true);
  // A maximised window gets its saved place too: it is where the window goes back to when restored.
  SetClientSize(initialWidth_, initialHeight_, true);
  // A saved y of -1 means no saved place; only y is tested.
  if (savedY_ != -1) MoveToSavedPosition();
  if (opensMaximized_ && !IsMaximized()) Maximize();
  Relayout();
  FitGroupsToPanel();
  // The first notice meets an empty snapshot, so it pushes no step and hands the values to the
  // preview.
  OnValuesChanged(notifyCode_, false, true);
  FocusPreview();
  // The base values are taken last, so the history starts from the values as they stand after
  // opening.
  if (CHistory* history = History()) CopySessionValues(history->GetBaseValues());
}

void CGenericFilterMob::MoveToSavedPosition() {
  // The saved corner alone is not enough: a place saved on a larger or another display can put most of the window,
  // its zoom bar and its buttons below or beside the screen it opens on now. The whole window is fitted into the
  // work area of the display that holds the corner (or the nearest one), as far as it fits.
  const vl::ui::Point saved = PointToDevice(vl::ui::Point{savedX_, savedY_}, GetDpiScale());
  vl::ui::Rect window;
  // Without the window rectangle the window stays where it was created.
  if (!vl::ui::GetWindowRect(GetDialogHwnd(), window)) return;
  const int width = window.Width();
  const int height = window.Height();
  // A window whose four corners all lie in work areas is shown where it was, across displays too.
  const std::vector<vl::ui::MonitorInfo> monitors = vl::ui::GetMonitors();
  auto onSomeWorkArea = [&](vl::ui::Point corner) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const vl::ui::MonitorInfo& monitor) {
      const vl::ui::Rect& area = monitor.workArea;
      return corner.x >= area.left && corner.x <= area.right && corner.y >= area.top && corner.y <= area.bottom;
    });
  };
  // The corner tests include the work area's right and bottom edges.
  if (onSomeWorkArea(saved) && onSomeWorkArea({saved.x + width, saved.y}) &&
      onSomeWorkArea({saved.x, saved.y + height}) && onSomeWorkArea({saved.x + width, saved.y + height})) {
    MoveIfOnScreen(saved.x, saved.y);
    return;
  }
  vl::ui::MonitorInfo monitor;
  // If no display information is found the window stays where it was created.
  if (!vl::ui::GetMonitorInfo(vl::ui::MonitorFromPoint(saved), monitor)) return;
  const vl::ui::Rect& area = monitor.workArea;
  // With a work area 0..1920 and a width of 1000, a saved x of 1500 becomes 920; a window wider
  // than the area keeps its left edge at area.left through the max.
  const int x = std::clamp(saved.x, area.left, std::max(area.left, area.right - width));
  const int y = std::clamp(saved.y, area.top, std::max(area.top, area.bottom - height));
  MoveIfOnScreen(x, y);
}

void CGenericFilterMob::RestoreWindowState() {
  CApplication* application = GetApplication();
  if (!application) return;
  const CPreferences& preferences = *application->GetPreferences();
  // Opens maximised only when the preference is exactly 1.
  opensMaximized_ = preferences.GetPreference(PreferenceCode::kWindowMaximized) == 1;
  CGenericDialog::SetMaximized(opensMaximized_);
  initialWidth_ = preferences.GetPreference(PreferenceCode::kWindowWidth);
  initialHeight_ = preferences.GetPreference(PreferenceCode::kWindowHeight);
  savedX_ = preferences.GetPreference(PreferenceCode::kWindowX);
  savedY_ = preferences.GetPreference(PreferenceCode::kWindowY);
  previewMode_ = preferences.GetPreference(PreferenceCode::kPreviewMode);
  SetSplitMode(preferences.GetPreference(PreferenceCode::kPreviewSplitView));
}

void CGenericFilterMob::SaveWindowState() {
  CApplication* application = GetApplication();
  if (!application) return;
  CPreferences& preferences = *application->GetPreferences();
  const HWND window = GetDialogHwnd();
  // The restored rectangle: a maximised window's own rectangle is the work area, a minimised one's is empty.
  vl::ui::Rect restored;
  if (!vl::ui::GetRestoredWindowRect(window, restored)) return;
  vl::ui::Rect frame, client;
  int frameWidth = 0, frameHeight = 0;
  // When minimised, or when either rectangle can't be read, the frame is taken as 0 and the outer
  // restored size is saved as the client size.
  if (!vl::ui::IsIconic(window) && vl::ui::GetWindowRect(window, frame) && vl::ui::GetClientRect(window, client)) {
    frameWidth = frame.Width() - client.Width();
    frameHeight = frame.Height() - client.Height();
  }
  const bool maximized = IsMaximized();
  WritePreference(preferences, PreferenceCode::kWindowMaximized, maximized ? 1 : 0);
  const DpiScale scale = GetDpiScale();
  // A maximised window keeps the last normal size in the preferences; only its restored corner is
  // written.
  if (!maximized) {
    WritePreference(preferences, PreferenceCode::kWindowWidth, DeviceToLogical(restored.Width() - frameWidth, scale.x));
    WritePreference(preferences, PreferenceCode::kWindowHeight,
                    DeviceToLogical(restored.Height() - frameHeight, scale.y));
  }
  // The corner is saved in logical units, which MoveToSavedPosition turns back into device pixels
  // with PointToDevice.
  WritePreference(preferences, PreferenceCode::kWindowX, DeviceToLogical(restored.left, scale.x));
  WritePreference(preferences, PreferenceCode::kWindowY, DeviceToLogical(restored.top, scale.y));
  WritePreference(preferences, PreferenceCode::kPreviewMode, previewMode_);
  WritePreference(preferences, PreferenceCode::kPreviewSplitView, GetSplitMode());
}

// --- Value changes and the history ---

void CGenericFilterMob::OnValuesChanged(int notifyCode, bool immediate, bool updateControls) {
  // Notices before the panel is ready are dropped, and notifyCode_ is left unchanged.
  if (!IsReady()) return;
  notifyCode_ = notifyCode;
  if (updateControls) UpdateControlStates(true);
  CSDKValueList* parameters = SessionParameters();
  CHistory* history = History();
  if (!parameters || !history) return;
  for (const CSDKValue& parameter : *parameters) {
    // Every notice marks each value of that group to be kept in all history states, before any
    // comparing.
    if (parameter.IsInGroups(kExcludeKeepInAllStates)) history->AddValueToAllStates(parameter.GetCode());
  }
  // The redraw comes before the new values are passed to the preview below.
  if (immediate) RedrawPreview();

  CSDKValueDataList current;
  CopySessionValues(current);
  CHistoryEntry step;
  // Values outside the refresh group (the output options) do not change the preview.
  bool previewValueChanged = false;
  bool otherValueChanged = false;
  // Only codes held in the snapshot are compared, and codes missing from the current values are
  // skipped, so a notice with an empty snapshot finds nothing changed.
  for (const CSDKValueData& before : valueSnapshot_) {
    const CSDKValueData* after = current.FindByKey(before.GetCode());
    if (!after || SameValues(*after, before)) continue;
    const CSDKValue* parameter = parameters->FindByKey(before.GetCode());
    if (parameter && parameter->IsInGroups(kGroupRefresh)) {
      previewValueChanged = true;
    } else {
      otherValueChanged = true;
    }
    // The undo group is checked apart from the refresh group: a value can change the preview
    // without making a history step, and the reverse.
    if (parameter && parameter->IsInGroups(kGroupUndo)) {
      const CSDKValue* group = parameters->FindByKey(parameter->GetParentGroup());
      // Keeps the new data, the old value, the value's name and its parent group's name, empty
      // when no group is found.
      step.changedValues.emplace_back(*after, before.GetValue(), parameter->GetName(),
                                      group ? group->GetName() : std::u16string());
    }
  }
  if (!step.changedValues.empty()) {
    step.values = current;
    history->Push(step);
    // Sent only in usage group 5, one entry per changed value, keyed by its code text, with the
    // value as a decimal.
    if (CApplication* application = GetApplication(); application && application->GetUsageGroup() == 5) {
      UsageEventParams params;
      for (const CHistoryValueData& value : step.changedValues) {
        params[CodeText(value.GetCode())] = vl::text::FormatInteger(value.GetValue());
      }
      application->SendUsageEvent(u"vl_hst", params);
    }
  }
  // The preview takes the values unless only values it does not show changed. A notice that finds nothing changed
  // still hands them over: a history step writes the values and the snapshot alike before its notice, and the
  // first notice has no snapshot to compare with.
  if (previewValueChanged || !otherValueChanged) PassValuesToPreview(current);
  valueSnapshot_ = current;
}

// Makes one code's snapshot copy equal the live parameter, so the next notice sees no change for
// it and records no step.
void CGenericFilterMob::FollowInSnapshot(FourCharCode code) {
  CSDKValueList* parameters = SessionParameters();
  const CSDKValue* parameter = parameters ? parameters->FindByKey(code) : nullptr;
  CSDKValueData* copy = valueSnapshot_.FindByKey(code);
  if (parameter && copy) copy->CSDKValueData::Assign(*parameter);
}

void CGenericFilterMob::SendUsageEventInGroups(const char16_t* name, const char16_t* button) {
  CApplication* application = GetApplication();
  if (!application) return;
  const int group = application->GetUsageGroup();
  // Only usage groups 3 to 5 send these events.
  if (group < 3 || group > 5) return;
  application->SendUsageEvent(name, UsageEventParams{{u"btn", button}});
}

bool CGenericFilterMob::CanUndo() {
  CHistory* history = History();
  return history && history->CanUndo();
}

bool CGenericFilterMob::CanRedo() {
  CHistory* history = History();
  return history && history->CanRedo();
}

// The snapshot is reloaded from the session before the notice, so the notice finds no change and
// pushes no step; immediate is true to redraw, and updateControls is false because the controls
// were just updated.
void CGenericFilterMob::Undo() {
  if (!CanUndo()) return;
  SendUsageEventInGroups(u"vl_un_re", u"undo");
  if (!History()->StepBack(1)) return;
  UpdateControlStates(true);
  CopySessionValues(valueSnapshot_);
  OnValuesChanged(notifyCode_, true, false);
}

void CGenericFilterMob::Redo() {
  if (!CanRedo()) return;
  SendUsageEventInGroups(u"vl_un_re", u"redo");
  if (!History()->Step(1)) return;
  UpdateControlStates(true);
  CopySessionValues(valueSnapshot_);
  OnValuesChanged(notifyCode_, true, false);
}

// Unlike Undo and Redo, the usage event is sent only after GoTo succeeded.
void CGenericFilterMob::GoToHistoryState(int index) {
  CHistory* history = History();
  if (!history || !history->GoTo(index)) return;
  SendUsageEventInGroups(u"vl_un_re", u"goto");
  UpdateControlStates(true);
  CopySessionValues(valueSnapshot_);
  OnValuesChanged(notifyCode_, true, false);
}

// --- Commands and accelerators ---

void CGenericFilterMob::ApplySplitModeCommand(int mode) {
  // The mode is the offset from kCommandFullWindow, so the three commands must be consecutive:
  // full window 0, horizontal 1, vertical 2, the values SetSplitMode takes.
  SetSplitMode(mode);
  for (CGenericControl* button : layoutButtons_) {
    if (!button) continue;
    button->Refresh();
    button->Invalidate(true, false);
  }
  if (viewer_) {
    viewer_->SetSplitMode(mode);
    viewer_->Refresh();
  }
}

// Only track bars are stepped; any other sender is ignored. Increase and decrease move by 10.
void CGenericFilterMob::StepSenderSlider(CGenericControl* sender, int commandId) {
  auto* slider = dynamic_cast<CFilterTrackBar*>(sender);
  if (!slider) return;
  FocusPreview();
  if (commandId == kCommandSetToZero) {
    slider->ResetValue();
  } else {
    slider->StepValue(commandId == kCommandIncrease ? 10 : -10);
  }
  slider->Invalidate(true, false);
  slider->SetFocus();
  // Controls carry no notify code of their own here, so every step reports the window's.
  OnValuesChanged(notifyCode_, false, true);
}

// Every command is reported as handled, whether or not a case acted on it.
bool CGenericFilterMob::OnCommand(CGenericControl* sender, intptr_t parameter, int commandId) {
  switch (commandId) {
    case kCommandFullWindow:
    case kCommandSplitHorizontally:
    case kCommandSplitVertically:
      ApplySplitModeCommand(commandId - kCommandFullWindow);
      break;
    case kCommandAbout:
      SendUsageEventInGroups(u"vl_abt", u"info");
      OnAbout();
      break;
    case kCommandSetToZero:
    case kCommandIncrease:
    case kCommandDecrease:
      StepSenderSlider(sender, commandId);
      break;
    case kCommandZoomIn:
      if (viewer_ && viewer_->GetZoomPercent() < kZoomMaximum) viewer_->ZoomStepUp(parameter);
      break;
    case kCommandZoomOut:
      if (viewer_ && viewer_->GetZoomPercent() > kZoomMinimum) viewer_->ZoomStepDown(parameter);
      break;
    case kCommandBestFit:
      // The best fit is truncated: 66.7 gives 66.
      if (viewer_) viewer_->SetZoomPercent(static_cast<int>(viewer_->GetBestFitZoomPercent()), parameter);
      break;
    case kCommandZoom10:
      if (viewer_) viewer_->SetZoomPercent(10, parameter);
      break;
    default:
      // The ids from kCommandZoom25 to kCommandZoom400 must be consecutive in the table's order:
      // kCommandZoom25 + 2 gives 100.
      if (commandId >= kCommandZoom25 && commandId <= kCommandZoom400 && viewer_) {
        static constexpr int kZooms[] = {25, 50, 100, 200, 400};
        viewer_->SetZoomPercent(kZooms[commandId - kCommandZoom25], parameter);
      }
      break;
  }
  return true;
}

bool CGenericFilterMob::OnKeyDown(bool ctrl, bool shift, bool alt, uint32_t key) {
  using namespace vl::ui;
  // ctrlOnly excludes Shift and Alt, so Ctrl+Shift+Z is not undo.
  const bool ctrlOnly = ctrl && !shift && !alt;
  const bool ctrlAlt = ctrl && alt && !shift;
  if (ctrlOnly && key == Letter('Z')) {
    Undo();
    return true;
  }
  if (ctrlOnly && key == Letter('Y')) {
    Redo();
    return true;
  }
  if (ctrlOnly && key == Letter('S')) return OnCommand(nullptr, 0, kCommandSaveSettings);
  if (ctrlAlt && (key == Letter('F') || key == Letter('H') || key == Letter('V'))) {
    const int command = key == Letter('F') ? kCommandFullWindow
                        : key == Letter('H') ? kCommandSplitHorizontally
                                             : kCommandSplitVertically;
    return OnCommand(nullptr, 0, command);
  }
  // The zoom keys take Shift too: "+" is Shift+= on many keyboards, and the menus call the key Ctrl+Plus.
  const bool ctrlWithoutAlt = ctrl && !alt;
  if (ctrlWithoutAlt && (key == VK_OEM_PLUS || key == VK_ADD)) {
    if (viewer_) viewer_->ZoomStepUp(0);
    return true;
  }
  if (ctrlWithoutAlt && (key == VK_OEM_MINUS || key == VK_SUBTRACT)) {
    if (viewer_) viewer_->ZoomStepDown(0);
    return true;
  }
  // Ctrl+0 is best fit and Ctrl+Alt+0 is 100 %, from the main row and from the numpad.
  if (ctrlOnly && (key == Letter('0') || key == VK_NUMPAD0)) return OnCommand(nullptr, 0, kCommandBestFit);
  if (ctrlAlt && (key == Letter('0') || key == VK_NUMPAD0)) {
    if (viewer_) viewer_->SetZoomPercent(100, 0);
    return true;
  }
  // Alt with comma, period or either bracket key is reported as handled without doing anything.
  if (alt && !ctrl && !shift &&
      (key == VK_OEM_COMMA || key == VK_OEM_PERIOD || key == VK_OEM_4 || key == VK_OEM_6)) {
    return true;
  }
  // False lets the key go on to its other handlers.
  return false;
}

// --- OK, Cancel and Reset ---

bool CGenericFilterMob::OnOk() {
  // The state is saved before the base decides whether OK is accepted.
  SaveWindowState();
  return CGenericDialog::CanAcceptOk();
}

bool CGenericFilterMob::OnCancel(bool forced) {
  // A forced cancel, or one outside reset mode, saves the state and closes; in reset mode the
  // stored values are copied into the session, notified with code 0, and false keeps the window
  // open.
  if (forced || !resetMode_) {
    SaveWindowState();
    return CGenericDialog::CanAcceptCancel(forced);
  }
  CApplication* application = GetApplication();
  if (CSDKValueList* parameters = SessionParameters(); parameters && application) {
    const CSDKValueDataList& stored = *application->GetSession()->GetStoredValues();
    for (CSDKValue& parameter : *parameters) {
      if (const CSDKValueData* value = stored.FindByKey(parameter.GetCode())) parameter.CSDKValueData::Assign(*value);
    }
  }
  OnValuesChanged(0, false, true);
  FocusPreview();
  // The caption goes back to Cancel unless Alt is held.
  if (!IsAltDown()) ShowCancelCaption();
  return false;
}

void CGenericFilterMob::ShowResetCaption() {
  // The guard keeps repeated calls from redrawing the button.
  if (resetMode_) return;
  resetMode_ = 1;
  if (CGenericControl* cancel = GetCancelButton()) cancel->SetTextAndRedraw(T7[Text7::kReset]);
}

void CGenericFilterMob::ShowCancelCaption() {
  if (!resetMode_) return;
  resetMode_ = 0;
  if (CGenericControl* cancel = GetCancelButton()) cancel->SetTextAndRedraw(T7[Text7::kCancel]);
}

// --- About, help, buttons ---

void CGenericFilterMob::EnableChildren(bool enabled) {
  // Control states are recomputed after the base call, and only when enabling.
  CGenericDialog::EnableChildren(enabled);
  if (enabled) UpdateControlStates(true);
}

void CGenericFilterMob::OnAbout() {
  if (CApplication* application = GetApplication()) application->ShowFunctionAbout();
  FocusPreview();
}

void CGenericFilterMob::OnHelp() {
  if (CApplication* application = GetApplication()) application->OpenHelp();
  FocusPreview();
}

void CGenericFilterMob::EnableButtons(bool enable) {
  EnableChildren(enable);
  Invalidate(true, true);
  // Focus goes to the viewer once the buttons change, when there is one.
  if (viewer_) viewer_->TakeFocus();
}
