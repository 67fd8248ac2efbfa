// Dialogs: their life (the list of open dialogs, windows, modal and modeless runs, closing), their controls and
// focus order, user messages from other threads, sizes and places on the monitors. The modal loop, the size grip,
// the window template and the button bar have files of their own (generic_dialog_*.cpp).
#include "controls/generic_dialog.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/application.h"
#include "controls/control_paint.h"
#include "controls/dpi_units.h"
#include "controls/native_window.h"
#include "controls/process_module.h"
#include "controls/tooltip_renderer.h"
#include "platform/gfx/display.h"
#include "platform/text/utf.h"
#include "platform/ui/dialog_window.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/monitor.h"
#include "platform/ui/shell_open.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window_focus.h"

namespace {

using namespace std::chrono_literals;

// The registry of every constructed dialog. The constructor adds to it and the destructor removes
// from it, and IsOpenDialog searches it. As a function-local static, it is built on first use, so
// a dialog constructed at any time finds it ready.
std::vector<CGenericDialog*>& OpenDialogs() {
  static std::vector<CGenericDialog*> dialogs;
  return dialogs;
}

// The work area of the monitor a dialog was on when it last accepted OK or Cancel, in device pixels.
RECT lastWorkArea{};
// Set by AcceptOkOrCancel and never cleared. Once set, SetClientSize fits the main dialog, or any
// dialog when there is no main dialog, to the remembered work area instead of the current
// monitor's.
bool lastWorkAreaKnown = false;

// Gives an empty rectangle when the monitor query fails. SetClientSize then clamps to zero and
// falls back to the minimum size, so a minimum width of 400 gives a width of 400 placed at the
// left edge of 0.
RECT WorkAreaNear(HWND window) {
  vl::ui::MonitorInfo monitor;
  if (vl::ui::GetMonitorInfo(vl::ui::MonitorFromWindow(window), monitor)) return monitor.workArea;
  return RECT{};
}

}  // namespace

// Appends in registration order. OnSetCursor, HitTest, GetFocusedControl and MoveFocus all walk
// the controls in this order.
void CDialogControlCollection::Add(CGenericControl* control) {
  if (count_ >= kCapacity) return;
  controls_[static_cast<size_t>(count_++)] = control;
}

// Shifts the tail down one slot and nulls the slot it vacated, so At beyond Count reads null.
// Example: with 4 controls, removing index 1 moves entries 2 and 3 to 1 and 2, nulls slot 3, and
// leaves a count of 3.
void CDialogControlCollection::Remove(CGenericControl* control) {
  const int index = IndexOf(control);
  if (index < 0) return;
  std::copy(controls_.begin() + index + 1, controls_.begin() + count_, controls_.begin() + index);
  controls_[static_cast<size_t>(--count_)] = nullptr;
}

// Linear search for the first match; gives -1 when the control is absent, and MoveFocus treats -1
// as "nothing focused".
int CDialogControlCollection::IndexOf(CGenericControl* control) const {
  for (int i = 0; i < count_; ++i) {
    if (controls_[static_cast<size_t>(i)] == control) return i;
  }
  return -1;
}

// Updates with apply set, so the new monitor is remembered and the control redrawn, then stops the
// timer. Only a later OnMove or OnSize starts it again.
void CDialogMoveTimer::OnTimer() {
  if (dialog_) dialog_->UpdateControlMonitors(true);
  Stop();
}

// The timer is given this dialog before registration, and the dialog joins the list of open
// dialogs only after its members are built.
CGenericDialog::CGenericDialog(CApplication* application)
    : CGenericContainer(nullptr, nullptr),
      moveTimer_(std::make_unique<CDialogMoveTimer>(this)),
      application_(application) {
  OpenDialogs().push_back(this);
}

// The timer is stopped and freed first, so no tick reaches UpdateControlMonitors while the dialog
// is torn down. Leaving the list next makes IsOpenDialog answer false from here on.
CGenericDialog::~CGenericDialog() {
  moveTimer_->Stop();
  moveTimer_.reset();
  auto& dialogs = OpenDialogs();
  const auto found = std::find(dialogs.begin(), dialogs.end(), this);
  if (found != dialogs.end()) dialogs.erase(found);
  pending_.clear();
  buttons_.clear();
  controls_ = CDialogControlCollection();
  // The window must not reach this object through its user data while the object is taken apart.
  if (vl::ui::IsWindow(dialogWindow_)) vl::ui::SetWindowUserData(dialogWindow_, 0);
  DestroyNativeWindow();
}

// Places the window's top left corner at x, y without resizing, reordering or activating it.
void CGenericDialog::OffsetBy(int x, int y) {
  vl::ui::SetWindowPos(dialogWindow_, vl::ui::HWND_TOP, x, y, 0, 0,
                       vl::ui::SWP_NOSIZE | vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE);
}

HWND CGenericDialog::GetDialogHwnd() { return dialogWindow_; }
HWND CGenericDialog::GetOuterHwnd() { return outerWindow_; }
CGenericDialog* CGenericDialog::GetDialog() { return this; }
CApplication* CGenericDialog::GetApplication() { return application_; }

// Converts the device-pixel client rectangle to logical units with the scale measured at DoModal
// or Show. Gives an empty rectangle when the window query fails.
RECT CGenericDialog::GetClientRect() {
  RECT client;
  if (!vl::ui::GetClientRect(dialogWindow_, client)) return RECT{};
  return RectToLogical(client, dpiScale_);
}

RECT CGenericDialog::GetWindowRect() {
  RECT window;
  if (!vl::ui::GetWindowRect(dialogWindow_, window)) return RECT{};
  return RectToLogical(window, dpiScale_);
}

// The tooltip window is made only once, owned by the dialog window and kept topmost. Tips wrap at
// 400 pixels, and both the initial and the reshow delays are 1000 ms. The base class then creates
// the child windows.
void CGenericDialog::CreateWindows(bool visible) {
  InstallTooltipRenderer();
  if (!vl::ui::IsWindow(tooltipWindow_)) {
    tooltipWindow_ = vl::ui::CreateWindowEx(0, vl::ui::kTooltipClassName, u"",
                                            vl::ui::WS_POPUP | vl::ui::TTS_NOPREFIX | vl::ui::TTS_ALWAYSTIP, 0, 0, 0,
                                            0, dialogWindow_, 0, nullptr);
    if (vl::ui::IsWindow(tooltipWindow_)) {
      vl::ui::SetWindowPos(tooltipWindow_, vl::ui::HWND_TOPMOST, 0, 0, 0, 0,
                           vl::ui::SWP_NOMOVE | vl::ui::SWP_NOSIZE | vl::ui::SWP_NOACTIVATE);
      vl::ui::SendMessage(tooltipWindow_, vl::ui::TTM_SETMAXTIPWIDTH, 0, 400);
      vl::ui::SendMessage(tooltipWindow_, vl::ui::TTM_SETDELAYTIME, vl::ui::TTDT_INITIAL, 1000);
      vl::ui::SendMessage(tooltipWindow_, vl::ui::TTM_SETDELAYTIME, vl::ui::TTDT_RESHOW, 1000);
    }
  }
  CGenericContainer::CreateWindows(visible);
}

// Destroys the tooltip before the dialog window and resets every handle, so a second call does
// nothing.
void CGenericDialog::DestroyNativeWindow() {
  if (vl::ui::IsWindow(tooltipWindow_)) vl::ui::DestroyWindow(tooltipWindow_);
  tooltipWindow_ = HWND::None;
  if (vl::ui::IsWindow(dialogWindow_)) vl::ui::DestroyWindow(dialogWindow_);
  dialogWindow_ = HWND::None;
  nativeWindow_ = HWND::None;
}

COLORREF CGenericDialog::GetBackgroundColor(ControlDraw& draw) { return DialogBackgroundColor(draw); }

// Gives the cursor to the first registered control with a native window that is hit-testable,
// enabled and under the point. Because containers are registered after their descendants, the
// innermost control wins. With none, the arrow is shown and false is returned.
bool CGenericDialog::OnSetCursor(POINT point) {
  for (int i = 0; i < controls_.Count(); ++i) {
    CGenericControl* control = controls_.At(i);
    if (control->HasNativeWindow() && control->IsHitTestable() && control->IsEnabled() &&
        control->ContainsPoint(point)) {
      return control->OnSetCursor(point);
    }
  }
  SetCursorArrow();
  return false;
}

// Besides the toolkit children, toggles the native dialog items with ids 1, 2, 6 and 7, wherever
// they exist.
void CGenericDialog::EnableChildren(bool enabled) {
  CGenericContainer::EnableChildren(enabled);
  for (int id : {1, 2, 6, 7}) {
    const HWND item = vl::ui::GetDlgItem(dialogWindow_, id);
    if (!vl::ui::IsNone(item)) vl::ui::EnableWindow(item, enabled);
  }
}

void CGenericDialog::AddControl(CGenericControl* control) { controls_.Add(control); }
void CGenericDialog::RemoveControl(CGenericControl* control) { controls_.Remove(control); }

// Every move starts the 500 ms timer, so the monitor check runs after the move instead of on each
// step.
void CGenericDialog::OnMove() { moveTimer_->Start(500); }

// Lays the content out for the new size first, then starts the monitor timer, and only then
// redraws when redrawOnResize_ asks for it.
void CGenericDialog::OnSize(int width, int height) {
  RelayoutContent(width, height);
  moveTimer_->Start(500);
  if (redrawOnResize_) OnResizeRedraw();
}

bool CGenericDialog::IsMaximized() { return vl::ui::IsZoomed(dialogWindow_); }
void CGenericDialog::Maximize() { vl::ui::ShowWindow(dialogWindow_, vl::ui::SW_SHOWMAXIMIZED); }

// Width and height are logical and are converted to device pixels. Without fit, the window itself
// takes that size. With fit, they are the client size: the frame is added, the total is clamped to
// the work area and raised to the minimum, and the window is centred. Example: a 600 logical width
// at scale 1.5 gives 900; a 16-pixel frame makes 916; on a work area from 0 to 1920 the left edge
// is (1920-916)/2 = 502. A 2100 minimum would give -90, which is raised to 0.
void CGenericDialog::SetClientSize(int width, int height, bool fit) {
  const int cx = LogicalToDevice(width, dpiScale_.x);
  const int cy = LogicalToDevice(height, dpiScale_.y);
  constexpr uint32_t kSizeOnly = vl::ui::SWP_NOMOVE | vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE;
  if (!fit) {
    vl::ui::SetWindowPos(dialogWindow_, vl::ui::HWND_TOP, 0, 0, cx, cy, kSizeOnly);
    return;
  }
  RECT window, client;
  vl::ui::GetWindowRect(dialogWindow_, window);
  vl::ui::GetClientRect(dialogWindow_, client);
  const int totalWidth = cx + (window.Width() - client.Width());
  const int totalHeight = cy + (window.Height() - client.Height());
  CGenericDialog* mainDialog =
      application_ ? dynamic_cast<CGenericDialog*>(application_->GetWindow()) : nullptr;
  RECT work;
  // The main dialog, or any dialog when the application has no main dialog, uses the remembered
  // work area. Other dialogs open on the monitor of the main dialog.
  if (IsMainDialog() || !mainDialog) {
    work = lastWorkAreaKnown ? lastWorkArea : WorkAreaNear(dialogWindow_);
  } else {
    work = WorkAreaNear(mainDialog->GetDialogHwnd());
  }
  const int fittedWidth = std::max(std::min(totalWidth, work.Width()), minimumWidth_);
  const int fittedHeight = std::max(std::min(totalHeight, work.Height()), minimumHeight_);
  // Centred; a window larger than the work area keeps its top left corner (the title bar) on it.
  vl::ui::SetWindowPos(dialogWindow_, vl::ui::HWND_TOP, std::max(work.left, (work.left + work.right - fittedWidth) / 2),
                       std::max(work.top, (work.top + work.bottom - fittedHeight) / 2), 0, 0,
                       vl::ui::SWP_NOSIZE | vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE);
  vl::ui::SetWindowPos(dialogWindow_, vl::ui::HWND_TOP, 0, 0, fittedWidth, fittedHeight, kSizeOnly);
}

// Moves the window to x, y only when that point lies on some monitor, edges included; otherwise
// the window stays where it is.
void CGenericDialog::MoveIfOnScreen(int x, int y) {
  for (const vl::ui::MonitorInfo& monitor : vl::ui::GetMonitors()) {
    const RECT& bounds = monitor.bounds;
    if (x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom) {
      vl::ui::SetWindowPos(dialogWindow_, vl::ui::HWND_TOP, x, y, 0, 0,
                           vl::ui::SWP_NOSIZE | vl::ui::SWP_NOZORDER | vl::ui::SWP_NOACTIVATE);
    }
  }
}

void CGenericDialog::SetSizeLimits(int minimumWidth, int minimumHeight) {
  minimumWidth_ = minimumWidth;
  minimumHeight_ = minimumHeight;
}

// result_ is stored first, so DoModal reads it once the loop ends.
void CGenericDialog::Close(int result) {
  result_ = result;
  if (UsesEndDialog()) {
    vl::ui::EndDialog(dialogWindow_, result);
  } else {
    const HWND parent = vl::ui::GetParent(dialogWindow_);
    // The parent is re-enabled and activated before the window is destroyed, so activation can
    // pass back to it.
    if (!IsMainDialog() && vl::ui::IsWindow(parent)) {
      vl::ui::EnableWindow(parent, true);
      vl::ui::SetActiveWindow(parent);
    }
    vl::ui::DestroyWindow(dialogWindow_);
  }
  // Wakes the loop of this dialog so that it ends at once, even when Close ran outside it (a timer, another
  // dialog's message).
  vl::ui::MessageQueue::Current().Post(HWND::None, vl::ui::WM_NULL, 0, 0);
}

// Clears the root group before the derived dialog builds its content. The windows are then created
// visible.
void CGenericDialog::OnInitDialog() {
  rootGroup_ = nullptr;
  BuildContent();
  CreateWindows(true);
}

// result_ is reset to 0, so a run that ends without Close(1) counts as Cancel. In this order,
// OnCreated already sees the window stored in dialogWindow_ and nativeWindow_.
bool CGenericDialog::DoModal(CGenericDialog* owner, const char16_t* title, bool resizable) {
  dpiScale_ = ScreenDpiScale();
  resizable_ = resizable;
  result_ = 0;
  const HWND window = CreateDialogWindow(owner, vl::ui::SW_SHOW, this, title, true, resizable, true, maximize_,
                                         IsMainDialog());
  if (vl::ui::IsNone(window)) return false;
  vl::ui::SetWindowUserData(window, reinterpret_cast<intptr_t>(this));
  dialogWindow_ = window;
  nativeWindow_ = window;
  OnCreated();
  const HWND ownerWindow = owner ? owner->GetDialogHwnd() : HWND::None;
  // The owner is disabled for the length of the loop, which makes the dialog modal. The main
  // dialog never disables its owner.
  if (!IsMainDialog() && owner) vl::ui::EnableWindow(ownerWindow, false);
  RunModalLoop();
  if (result_ == 1) {
    OnEndOk();
  } else {
    OnEndCancel();
  }
  if (!IsMainDialog() && owner) {
    vl::ui::EnableWindow(ownerWindow, true);
    vl::ui::SetActiveWindow(ownerWindow);
  }
  // Runs for the main dialog as well: an owner's children always come back enabled.
  if (owner) owner->EnableChildren(true);
  return result_ == 1;
}

// When the owner is not a CGenericDialog, the cast yields null and the dialog runs without an
// owner.
bool CGenericDialog::DoModal(CApplicationDialog* owner, const std::u16string& title, bool resizable) {
  return DoModal(dynamic_cast<CGenericDialog*>(owner), title.c_str(), resizable);
}

bool CGenericDialog::Show(CGenericDialog* owner, const char16_t* title, bool resizable) {
  dpiScale_ = ScreenDpiScale();
  resizable_ = resizable;
  const HWND window =
      CreateDialogWindow(owner, vl::ui::SW_SHOW, this, title, false, resizable, false, maximize_, false);
  if (vl::ui::IsNone(window)) return false;
  vl::ui::SetWindowUserData(window, reinterpret_cast<intptr_t>(this));
  OnCreated();
  dialogWindow_ = window;
  nativeWindow_ = window;
  // Marks the run as modeless; the window procedure, not RunModalLoop, then routes its input.
  modeless_ = true;
  return true;
}

void CGenericDialog::ActivateOuterWindow() { vl::ui::SetActiveWindow(outerWindow_); }

void CGenericDialog::BringToForeground() { vl::ui::SetForegroundWindow(dialogWindow_); }

void CGenericDialog::NotifyValuesChanged() { OnValuesChanged(0, false, true); }

// Both always agree. As side effects, they clear the ready flag and remember the work area.
bool CGenericDialog::CanAcceptOk() { return AcceptOkOrCancel(); }
bool CGenericDialog::CanAcceptCancel(bool) { return AcceptOkOrCancel(); }

// A null address returns false without asking the platform.
bool CGenericDialog::OpenUrl(const char* url) { return url && vl::ui::OpenUrl(url); }

// Example: a module in dir/bin and the name help.pdf try dir/bin/help.pdf. When that does not
// exist, or the check fails (the error code keeps it from throwing), dir/help.pdf is opened
// without a further check.
bool CGenericDialog::OpenDocument(const char16_t* fileName) {
  if (!fileName || !*fileName) return false;
  namespace fs = std::filesystem;
  const fs::path name(vl::text::Utf16ToUtf8(fileName));
  fs::path directory = fs::path(vl::text::Utf16ToUtf8(GetModuleFilePath())).parent_path();
  std::error_code error;
  if (!fs::exists(directory / name, error)) directory = directory.parent_path();
  return vl::ui::OpenDocument((directory / name).string());
}

// Both activation and deactivation end any Alt state through OnAltUp.
void CGenericDialog::OnActivate(bool) { OnAltUp(); }

bool CGenericDialog::HandleAccelerator(bool, bool, bool, uint32_t) { return false; }

// Gives the first control in registration order that has the focus and is visible and enabled, or
// null.
CGenericControl* CGenericDialog::GetFocusedControl() {
  for (int i = 0; i < controls_.Count(); ++i) {
    CGenericControl* control = controls_.At(i);
    if (control->HasFocus() && control->IsVisible() && control->IsEnabled()) return control;
  }
  return nullptr;
}

CGenericControl* CGenericDialog::HitTest(POINT screenPoint) {
  for (int i = 0; i < controls_.Count(); ++i) {
    CGenericControl* control = controls_.At(i);
    if (!control->IsHitTestable() || !control->IsVisible() || !control->IsEnabled()) continue;
    const RECT window = control->GetWindowRect();
    if (screenPoint.x >= window.left && screenPoint.x <= window.right && screenPoint.y >= window.top &&
        screenPoint.y <= window.bottom) {
      return control;
    }
  }
  return nullptr;
}

// With no application, gives an empty value. FindParameter gives null in the same case.
CSDKValue CGenericDialog::GetParameterCopy(FourCharCode code) {
  return application_ ? application_->GetParameterCopy(code) : CSDKValue();
}

CSDKValue* CGenericDialog::FindParameter(FourCharCode code) {
  return application_ ? application_->FindParameter(code) : nullptr;
}

bool CGenericDialog::LockDialogMutex() {
  // 200 waits of 50 ms at most (10 s), then the caller goes on without it.
  for (int attempt = 0; attempt < 200; ++attempt) {
    // try_lock returns at once, so each failed attempt costs only the 50 ms sleep and the loop can
    // end.
    if (mutex_.try_lock()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

void CGenericDialog::PostUserMessage(int32_t value) {
  // The mutex orders this against the initialisation (which sets the ready flag and replays the pending values)
  // and against OK or Cancel (which clear it). It is released only when it was obtained.
  const bool locked = LockDialogMutex();
  // Once ready, the value travels as the WM_USER message parameter. Before that it goes into the
  // set, so duplicates collapse. Example: posting 3, 1, 3 early leaves {1, 3}, which is replayed
  // as 1 then 3.
  if (ready_.load()) {
    vl::ui::PostMessage(dialogWindow_, vl::ui::WM_USER, static_cast<uint32_t>(value), 0);
  } else {
    pending_.insert(value);
  }
  if (locked) mutex_.unlock();
}

void CGenericDialog::MarkReadyAndReplayPending() {
  const bool locked = LockDialogMutex();
  ready_.store(true);
  if (locked) mutex_.unlock();
  // No other thread adds to the set once the ready flag is set.
  const std::set<int32_t> values = std::move(pending_);
  // A moved-from std::set is valid but of unspecified content; clearing it makes it empty.
  pending_.clear();
  // Replayed directly on the calling thread, in ascending order, not posted through the window.
  for (int32_t value : values) OnUserMessage(value);
}

// Close(1) is the only result DoModal reports as OK; EndWithCancel closes with 2.
void CGenericDialog::EndWithOk() {
  if (CanAcceptOk()) Close(1);
}

void CGenericDialog::EndWithCancel() {
  if (CanAcceptCancel(false)) Close(2);
}

// After the ready flag is cleared, PostUserMessage stores values in the pending set, and they are
// not delivered unless MarkReadyAndReplayPending runs again.
bool CGenericDialog::AcceptOkOrCancel() {
  const bool locked = LockDialogMutex();
  ready_.store(false);
  if (locked) mutex_.unlock();
  lastWorkArea = WorkAreaNear(dialogWindow_);
  lastWorkAreaKnown = true;
  return true;
}

// Example with 5 controls, the focus at index 1, going backwards: step 1 gives ((1-1)%5+5)%5 = 0
// and step 2 gives ((1-2)%5+5)%5 = 4. The second modulo is needed because C++ keeps the sign of a
// negative remainder. Steps stop before count, so the focused control is never picked again.
void CGenericDialog::MoveFocus(bool backwards) {
  const int count = controls_.Count();
  auto eligible = [](CGenericControl* control) {
    return control->IsTabStop() && control->IsVisible() && control->IsEnabled();
  };
  CGenericControl* found = nullptr;
  CGenericControl* focused = GetFocusedControl();
  const int start = focused ? controls_.IndexOf(focused) : -1;
  // With nothing focused, the search takes the first eligible control whatever the direction.
  if (start < 0) {
    for (int i = 0; i < count && !found; ++i) {
      if (eligible(controls_.At(i))) found = controls_.At(i);
    }
  } else {
    for (int step = 1; step < count; ++step) {
      const int index = ((start + (backwards ? -step : step)) % count + count) % count;
      if (eligible(controls_.At(index))) {
        found = controls_.At(index);
        break;
      }
    }
  }
  // When no other control qualifies, the focus stays where it is.
  if (!found) return;
  found->SetFocus();
  found->Invalidate(true, false);
}

// Each colour-managed control is probed at its top left and top right corners only.
void CGenericDialog::UpdateControlMonitors(bool apply) {
  for (int i = 0; i < controls_.Count(); ++i) {
    CGenericControl* control = controls_.At(i);
    if (!control->IsColorManaged() || !control->HasNativeWindow()) continue;
    const RECT screen = control->GetScreenRect();
    const vl::gfx::MonitorId left = control->MonitorFromPoint(POINT{screen.left, screen.top});
    const vl::gfx::MonitorId right = control->MonitorFromPoint(POINT{screen.right, screen.top});
    // A control straddling two monitors, or one already set to that monitor, is skipped.
    if (left != right || left == control->GetColorMonitor()) continue;
    const vl::gfx::MonitorId remembered = control->GetColorMonitor();
    control->SetColorMonitor(left);
    LoadControlMonitorProfiles(control);
    if (apply) {
      control->OnColorProfileChanged();
      control->Invalidate(false, false);
    } else {
      // Paint time: the profile is ready, but the next tick of the move timer must still see the change.
      control->SetColorMonitor(remembered);
    }
  }
}

// Compares pointer values without dereferencing them, so a pointer to a destroyed dialog gives
// false.
bool CGenericDialog::IsOpenDialog(CGenericDialog* dialog) {
  const auto& dialogs = OpenDialogs();
  return std::find(dialogs.begin(), dialogs.end(), dialog) != dialogs.end();
}

