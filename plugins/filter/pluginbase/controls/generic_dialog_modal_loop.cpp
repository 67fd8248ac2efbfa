// The modal loop of a dialog: while it runs, every message of the thread passes here. Mouse and keyboard input
// goes to the toolkit's own controls of the dialog the message belongs to (a modeless pop-up over it included);
// what no control takes goes on to the dialog manager and the window procedure.
#include "controls/generic_dialog.h"

#include <string_view>

#include "controls/native_window.h"
#include "platform/ui/dialog_window.h"
#include "platform/ui/input.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

CGenericDialog* CGenericDialog::TargetOf(HWND window) {
  HWND top = window;
  while (!vl::ui::IsNone(top) && (vl::ui::GetWindowStyle(top) & vl::ui::WS_CHILD)) top = vl::ui::GetParent(top);
  if (vl::ui::IsNone(top)) return this;
  auto* candidate = reinterpret_cast<CGenericDialog*>(vl::ui::GetWindowUserData(top));
  if (candidate == this || (candidate && IsOpenDialog(candidate))) return candidate;
  return this;
}

// What the loop knows of one message, and what is left to do with it once the controls have had it.
struct CGenericDialog::ModalLoopStep {
  CGenericDialog* target;       // the dialog the message belongs to
  HWND targetWindow;
  POINT cursor;                 // the pointer on the screen as of the message
  CGenericControl* focused;
  CGenericControl* pointed;     // the control holding the capture, else the one under the pointer
  POINT point;                  // the pointer in the pointed control's coordinates
  bool translate = true;        // key presses still become characters
  bool handleByDefault = true;  // the dialog manager and the window procedure still get the message
  bool testEnd = true;          // the loop may end after this message
};

void CGenericDialog::RunModalLoop() {
  using namespace vl::ui;
  bool destroySeen = false;
  Message message;
  while (GetMessage(message) > 0) {
    CGenericDialog* target = TargetOf(message.window);
    const POINT cursor = GetCursorPos();
    CGenericControl* pointed = target->GetCapturedControl();
    if (!pointed) pointed = target->HitTest(cursor);
    ModalLoopStep step{target,  target->GetDialogHwnd(), cursor, target->GetFocusedControl(),
                       pointed, pointed ? ControlPointFromScreen(pointed, cursor) : POINT{0, 0}};
    switch (message.message) {
      case WM_MOUSEMOVE:
      case WM_LBUTTONDOWN:
      case WM_LBUTTONUP:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_MOUSEWHEEL:
        RoutePointer(step, message);
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        RouteKeyDown(step, message);
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        RouteKeyUp(step, message);
        break;
      case WM_USER:
        // Delivered to the dialog the message was posted to: a value posted to the filter window while a
        // nested dialog runs its loop must reach the filter window.
        target->OnUserMessage(static_cast<int32_t>(message.wParam));
        break;
      case WM_DESTROY:
        destroySeen = true;
        break;
      default:
        break;
    }
    if (step.handleByDefault) {
      const bool escape = (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
                          message.wParam == VK_ESCAPE;
      if (!target->IsModeless() && escape) {
        target->EndWithCancel();
      } else if (!IsDialogMessage(step.targetWindow, message)) {
        if (step.translate) TranslateMessage(message);
        DispatchMessage(message);
      }
    }
    if (step.testEnd && target == this && (!IsWindow(dialogWindow_) || destroySeen)) break;
  }
  if (!IsWindow(dialogWindow_)) {
    dialogWindow_ = HWND::None;
    nativeWindow_ = HWND::None;
  }
}

void CGenericDialog::RoutePointer(ModalLoopStep& step, const vl::ui::Message& message) {
  using namespace vl::ui;
  CGenericDialog* target = step.target;
  CGenericControl* pointed = step.pointed;
  const POINT point = step.point;
  auto releaseCapture = [&] {
    if (target->GetCapturedControl()) {
      if (GetCapture() == step.targetWindow) ReleaseCapture();
      target->SetCapturedControl(nullptr);
    }
  };
  switch (message.message) {
    case WM_MOUSEMOVE:
      if (TrackSizeGrip(message)) {
        step.handleByDefault = false;
      } else if (pointed) {
        if (pointed == target->GetCapturedControl()) {
          pointed->OnMouseDrag(point);
        } else {
          pointed->OnMouseMove(point);
        }
        pointed->OnSetCursor(point);
        step.translate = false;
      }
      break;
    case WM_LBUTTONDOWN:
      if (BeginSizeGrip(step.cursor)) {
        step.handleByDefault = false;
        break;
      }
      SendMessage(target->GetTooltipHwnd(), TTM_ACTIVATE, 0, 0);
      if (pointed) {
        target->SetCapturedControl(pointed);
        pointed->OnLButtonDown(point);
        SetCapture(step.targetWindow);
        step.translate = false;
      }
      SendMessage(target->GetTooltipHwnd(), TTM_ACTIVATE, 1, 0);
      if (pointed) pointed->OnSetCursor(point);
      break;
    case WM_LBUTTONUP:
      if (EndSizeGrip()) {
        step.handleByDefault = false;
        break;
      }
      releaseCapture();
      target->OnLeftButtonReleased();
      if (pointed) {
        pointed->OnLButtonUp(point);
        if (pointed->HasFocus() && !pointed->IsTabStop()) SetFocus();
        pointed->OnSetCursor(point);
        step.translate = false;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (pointed) {
        target->SetCapturedControl(pointed);
        pointed->OnDoubleClick(point);
        SetCapture(step.targetWindow);
        step.translate = false;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      releaseCapture();
      if (pointed) {
        if (message.message == WM_RBUTTONDOWN) {
          pointed->ShowContextMenu(point);
        } else {
          pointed->OnRButtonUp(point);
        }
        step.translate = false;
      }
      break;
    case WM_MOUSEWHEEL: {
      const int delta = WheelDeltaParam(message.wParam);
      CGenericControl* receiver = nullptr;
      if (pointed && !pointed->IsValueBound()) {
        receiver = pointed;
      } else if (step.focused && step.focused->IsValueBound()) {
        receiver = step.focused;
      }
      if (receiver) {
        receiver->OnMouseWheel(point, delta);
        step.translate = false;
      }
      break;
    }
    default:
      break;
  }
}

void CGenericDialog::RouteKeyDown(ModalLoopStep& step, const vl::ui::Message& message) {
  using namespace vl::ui;
  CGenericControl* focused = step.focused;
  const auto key = static_cast<uint32_t>(message.wParam);
  if (message.message == WM_SYSKEYDOWN && key == VK_MENU) OnAltDown();
  if (key == VK_TAB) {
    // The window the key came from keeps it: a modeless pop-up moves its own focus.
    step.target->MoveFocus(IsShiftDown());
    step.handleByDefault = false;
    return;
  }
  if ((key == VK_SPACE || key == VK_CONTROL || key == VK_MENU) && step.pointed) step.pointed->OnSetCursor(step.point);
  bool consumed = focused && focused->OnKeyDown(key);
  if (!consumed) consumed = step.target->OnKeyDown(key);
  if (consumed) {
    step.handleByDefault = false;
    step.testEnd = false;
    return;
  }
  if ((key == VK_RETURN || key == VK_ESCAPE) && step.target->IsModeless()) {
    // Offered to the controls, then dropped; a multi-line edit box still takes its Enter.
    const NativeClass* editClass = focused ? focused->GetNativeClass() : nullptr;
    const bool multiLineEdit = key == VK_RETURN && editClass &&
                               std::u16string_view(editClass->className) == u"EDIT" &&
                               (editClass->style & (ES_MULTILINE | ES_WANTRETURN));
    if (!multiLineEdit) {
      step.handleByDefault = false;
      return;
    }
  }
  if (HandleAccelerator(IsCtrlDown(), IsShiftDown(), IsAltDown(), key)) step.handleByDefault = false;
}

void CGenericDialog::RouteKeyUp(ModalLoopStep& step, const vl::ui::Message& message) {
  using namespace vl::ui;
  const auto key = static_cast<uint32_t>(message.wParam);
  if (message.message == WM_SYSKEYUP && key == VK_MENU) OnAltUp();
  if ((key == VK_SPACE || key == VK_CONTROL || key == VK_MENU) && step.pointed) step.pointed->OnSetCursor(step.point);
  bool consumed = step.focused && step.focused->OnKeyUp(key);
  if (!consumed) consumed = step.target->OnKeyUp(key);
  if (consumed) {
    step.handleByDefault = false;
    step.testEnd = false;
  }
}
