// The shared dialog procedure.
#include "controls/hushweave_proc.h"

#include <algorithm>

#include "controls/control_paint.h"
#include "controls/generic_dialog.h"
#include "controls/native_window.h"
#include "platform/ui/dialog_window.h"
#include "platform/ui/input.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace {

using namespace vl::ui;

// These are the dialog-procedure answers: kTrue marks a message as handled and kFalse leaves it
// unhandled.
constexpr intptr_t kTrue = 1;
constexpr intptr_t kFalse = 0;

// A control is registered with the dialog when its window is the given one.
CGenericControl* ControlOfWindow(CGenericDialog* dialog, HWND window) {
  // The scan is linear over the registered controls, and the first control whose window matches
  // wins.
  CDialogControlCollection& controls = dialog->Controls();
  for (int i = 0; i < controls.Count(); ++i) {
    if (controls.At(i)->GetHwnd() == window) return controls.At(i);
  }
  return nullptr;
}

// The tip of the tree that sent the request, cut so that it fits the request's buffer with its terminator.
intptr_t AnswerInfoTip(CGenericDialog* dialog, InfoTipRequest* request) {
  CGenericControl* control = ControlOfWindow(dialog, request->header.from);
  // A request from an unregistered window, or one without a buffer or without room even for the
  // terminator, is left unanswered.
  if (!control || !request->text || request->textMax < 1) return kFalse;
  // The tip is asked for at the cursor in the control's own coordinates, so a control can answer
  // per point.
  const std::u16string& text = control->GetTooltip(ControlPointFromScreen(control, GetCursorPos()));
  // One slot is kept for the terminator. With textMax 4 and the tip "Glamour", count is min(7, 3)
  // = 3, giving "Gla". With textMax 1, only the terminator is written.
  const size_t count = std::min(text.size(), static_cast<size_t>(request->textMax - 1));
  std::copy_n(text.data(), count, request->text);
  request->text[count] = u'\0';
  return kFalse;
}

// The height of an owner-drawn item: small fonts take 12 pixels, every other 16.
void MeasureItem(CGenericDialog* dialog, MeasureItemInfo* item) {
  CDialogControlCollection& controls = dialog->Controls();
  for (int i = 0; i < controls.Count(); ++i) {
    CGenericControl* control = controls.At(i);
    // The control is found by id, not by window. The first match sets the height, and an id that
    // matches no control leaves itemHeight as it came.
    if (control->GetControlId() != static_cast<int>(item->controlId)) continue;
    const int fontKind = control->GetFontKind();
    item->itemHeight = (fontKind == 7 || fontKind == 9) ? 12 : 16;
    return;
  }
}

intptr_t AnswerTooltipText(CGenericDialog* dialog, TooltipTextRequest* request) {
  const auto tool = static_cast<HWND>(request->header.idFrom);
  CGenericControl* control = ControlOfWindow(dialog, tool);
  if (!control) return kFalse;
  RECT screen;
  if (!GetWindowRect(tool, screen)) return kFalse;
  const POINT cursor = GetCursorPos();
  // The bounds are inclusive on all four edges. A cursor outside the tool's window rectangle
  // leaves the request's text as it came.
  if (cursor.x < screen.left || cursor.x > screen.right || cursor.y < screen.top || cursor.y > screen.bottom) {
    return kFalse;
  }
  const std::u16string& text = control->GetTooltip(ControlPointFromScreen(control, cursor));
  // The request is pointed at the control's string, not given a copy; an empty tip leaves the
  // request untouched.
  if (!text.empty()) request->text = text.c_str();
  return kFalse;
}

void ReleaseCaptureOf(CGenericDialog* dialog, HWND window) {
  // The system capture is released only when this window holds it, but the dialog's captured
  // control is cleared in every case.
  if (GetCapture() == window) ReleaseCapture();
  dialog->SetCapturedControl(nullptr);
}

// Modeless dialogs: the input that reaches the dialog window itself.
intptr_t RouteModelessInput(CGenericDialog* dialog, HWND window, uint32_t message, uintptr_t wParam,
                            CGenericControl* pointed, POINT point) {
  CGenericControl* focused = dialog->GetFocusedControl();
  // Key presses go to the focused control first and reach the dialog only when the control did not
  // consume them; Tab is taken before any control sees it.
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const auto key = static_cast<uint32_t>(wParam);
      if (key == VK_TAB) {
        dialog->MoveFocus(IsShiftDown());
        return kTrue;
      }
      bool consumed = focused && focused->OnKeyDown(key);
      if (!consumed) consumed = dialog->OnKeyDown(key);
      return consumed ? kTrue : kFalse;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const auto key = static_cast<uint32_t>(wParam);
      bool consumed = focused && focused->OnKeyUp(key);
      if (!consumed) consumed = dialog->OnKeyUp(key);
      return consumed ? kTrue : kFalse;
    }
    case WM_LBUTTONUP:
      // Capture ends before the release is delivered, but the receiver was chosen earlier. A
      // captured control therefore still gets its button-up after the cursor has left it.
      ReleaseCaptureOf(dialog, window);
      if (pointed) pointed->OnLButtonUp(point);
      return kTrue;
    case WM_LBUTTONDBLCLK:
      if (pointed) {
        // The captured control is preferred over the hit test in HushweaveProc, so the moves and
        // the release that follow address this control.
        dialog->SetCapturedControl(pointed);
        pointed->OnDoubleClick(point);
        SetCapture(window);
      }
      return kTrue;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // Either right-button message ends any capture. The press opens the pointed control's
      // context menu, and the release calls OnRButtonUp.
      ReleaseCaptureOf(dialog, window);
      if (pointed) {
        if (message == WM_RBUTTONDOWN) {
          pointed->ShowContextMenu(point);
        } else {
          pointed->OnRButtonUp(point);
        }
      }
      return kTrue;
    case WM_MOUSEWHEEL: {
      CGenericControl* receiver = nullptr;
      // The wheel goes to the pointed control unless it is value-bound; then only a focused
      // value-bound control gets it. Example: wheeling over a value-bound control with nothing
      // focused reaches no control, yet still answers handled.
      if (pointed && !pointed->IsValueBound()) {
        receiver = pointed;
      } else if (focused && focused->IsValueBound()) {
        receiver = focused;
      }
      if (receiver) receiver->OnMouseWheel(point, WheelDeltaParam(wParam));
      return kTrue;
    }
    default:
      return kFalse;
  }
}

intptr_t InitDialog(HWND window, CGenericDialog* dialog) {
  // The window is attached and, for the main dialog, the shared fonts are made before OnInitDialog
  // runs.
  dialog->AttachWindow(window);
  if (dialog->IsMainDialog()) CreateSharedFontsOnce(window, dialog->GetDpiScale().y);
  dialog->OnInitDialog();
  dialog->MarkReadyAndReplayPending();
  // The user data is set only after OnInitDialog and the replay, so messages arriving during those
  // calls find no dialog and are answered with zero.
  SetWindowUserData(window, reinterpret_cast<intptr_t>(dialog));
  // CS_DBLCLKS lets double clicks arrive as WM_LBUTTONDBLCLK, which the modeless routing turns
  // into OnDoubleClick.
  SetClassStyle(window, GetClassStyle(window) | CS_DBLCLKS);
  // Only non-resizable dialogs put the focus on OK here.
  if (!dialog->IsResizable()) SetFocus(GetDlgItem(window, IDOK));
  return kFalse;
}

}  // namespace

intptr_t HushweaveProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // WM_INITDIALOG carries the dialog pointer in lParam; without one, the window stays unbound.
  if (message == WM_INITDIALOG) return lParam ? InitDialog(window, reinterpret_cast<CGenericDialog*>(lParam)) : kFalse;
  auto* dialog = reinterpret_cast<CGenericDialog*>(GetWindowUserData(window));
  if (!dialog) return kFalse;

  const POINT cursor = GetCursorPos();
  // A captured control wins over the hit test. The point is in that control's coordinates, or {0,
  // 0} when no control is found.
  CGenericControl* pointed = dialog->GetCapturedControl();
  if (!pointed) pointed = dialog->HitTest(cursor);
  const POINT point = pointed ? ControlPointFromScreen(pointed, cursor) : POINT{0, 0};

  switch (message) {
    case WM_DESTROY:
      // The fonts are released only with the main dialog, which made them in InitDialog.
      if (dialog->IsMainDialog()) ReleaseSharedFonts();
      return kFalse;
    case WM_MOVE:
      if (CGenericDialog* popup = dialog->GetOpenPopup()) popup->OnActivate(false);
      dialog->OnMove();
      return kTrue;
    case WM_SIZE:
      dialog->OnSize(PointParamX(lParam), PointParamY(lParam));
      return kFalse;
    case WM_ACTIVATE: {
      const bool activated = LowWord(wParam) != WA_INACTIVE;
      // Activation re-enables the children before OnActivate is called; deactivation leaves them
      // as they are.
      if (activated) dialog->EnableChildren(true);
      dialog->OnActivate(activated);
      return kFalse;
    }
    case WM_CLOSE:
      // CanAcceptCancel may veto the close. Otherwise a dialog run through EndDialog ends with 2,
      // the Cancel result, and any other dialog's window is destroyed.
      if (dialog->CanAcceptCancel(true)) {
        if (dialog->UsesEndDialog()) {
          EndDialog(window, 2);
        } else {
          DestroyWindow(window);
        }
      }
      return kFalse;
    case WM_ERASEBKGND:
      dialog->UpdateControlMonitors(false);
      // Control monitors are updated before painting, wParam carries the paint target, and the
      // answer is always handled.
      if (dialog->PaintsBackground()) EraseDialogBackground(dialog, *reinterpret_cast<const PaintTarget*>(wParam));
      return kTrue;
    case WM_SETCURSOR:
      return pointed && pointed->OnSetCursor(point) ? kTrue : kFalse;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MinMaxInfo*>(lParam);
      RECT windowRect, client;
      GetWindowRect(window, windowRect);
      GetClientRect(window, client);
      // The limit is the minimum client size plus the frame. Example: a window 466 wide with a
      // client 450 wide has a 16-pixel frame, so a minimum width of 300 tracks at 316.
      limits->minTrackWidth = dialog->GetMinimumWidth() + (windowRect.Width() - client.Width());
      limits->minTrackHeight = dialog->GetMinimumHeight() + (windowRect.Height() - client.Height());
      return kFalse;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NotifyHeader*>(lParam);
      // Only tooltip text and tree info tips are answered, and the header is checked for null
      // before its code is read.
      if (header && header->code == TTN_NEEDTEXTW) {
        return AnswerTooltipText(dialog, reinterpret_cast<TooltipTextRequest*>(lParam));
      }
      if (header && header->code == TVN_GETINFOTIPW) {
        return AnswerInfoTip(dialog, reinterpret_cast<InfoTipRequest*>(lParam));
      }
      return kFalse;
    }
    case WM_DRAWITEM: {
      // Registered controls paint in their own WM_PAINT: the item counts as drawn.
      const auto* item = reinterpret_cast<const DrawItemInfo*>(lParam);
      CGenericControl* control = item ? ControlOfWindow(dialog, item->item) : nullptr;
      return control && control->IsVisible() ? kTrue : kFalse;
    }
    case WM_MEASUREITEM:
      if (lParam) MeasureItem(dialog, reinterpret_cast<MeasureItemInfo*>(lParam));
      return kFalse;
    case WM_NCACTIVATE: {
      CGenericDialog* popup = dialog->GetOpenPopup();
      // The title bar stays active while the open popup is the foreground window or the
      // keep-active flag is set.
      if (popup && popup->GetDialogHwnd() == GetForegroundWindow()) return kTrue;
      if (dialog->GetPopupKeepActive()) return kTrue;
      if (dialog->GetPopupOpened()) {
        // Once a popup has opened, the default handling runs as if activating, and its result is
        // stored as the message result.
        SetDialogWord(window, DWLP_MSGRESULT, DefWindowProc(window, WM_NCACTIVATE, 1, 0));
        return kTrue;
      }
      return kFalse;
    }
    case WM_COMMAND: {
      // A command with a non-zero high word is answered as handled, without any action.
      if (HighWord(wParam) != 0) return kTrue;
      const uint32_t id = LowWord(wParam);
      if (id == IDOK || id == IDCANCEL) {
        // OK and Cancel each pass their own veto. A vetoed command is still answered as handled.
        const bool accepted = id == IDOK ? dialog->CanAcceptOk() : dialog->CanAcceptCancel(false);
        if (accepted) {
          dialog->Close(static_cast<int>(id));
        }
        return kTrue;
      }
      switch (id) {
        // Ids 3 to 7 are forwarded and answered with zero; every other id is answered as handled.
        case 3: dialog->OnCommandId3(); return kFalse;
        case 4: dialog->OnCommandId4(); return kFalse;
        case 5: dialog->OnCommandId5(); return kFalse;
        case 6: dialog->OnCommandId6(); return kFalse;
        case 7: dialog->OnCommandId7(); return kFalse;
        default: return kTrue;
      }
    }
    case WM_MOUSEMOVE:
      return pointed && pointed->OnSetCursor(point) ? kTrue : kFalse;
    case WM_LBUTTONDOWN:
      // A click on the dialog itself notifies the focused control and is not routed further, even
      // for a modeless dialog.
      if (CGenericControl* focused = dialog->GetFocusedControl()) focused->OnDialogClick();
      return kFalse;
    default:
      break;
  }
  // Messages not handled above go through the modeless routing only; a modal dialog answers them
  // with zero.
  if (!dialog->IsModeless()) return kFalse;
  return RouteModelessInput(dialog, window, message, wParam, pointed, point);
}
