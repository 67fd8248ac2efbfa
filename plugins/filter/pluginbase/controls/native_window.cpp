// Creating, subclassing and destroying the native child windows of controls.
#include "controls/native_window.h"

#include <map>
#include <vector>

#include "controls/control_paint.h"
#include "controls/dpi_units.h"
#include "controls/generic_dialog.h"
#include "platform/gfx/image_decode.h"
#include "platform/ui/input.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"
#include "resources/resource_table.h"

namespace {

constexpr uint32_t CB_SETITEMHEIGHT = 0x0153;

// Whether the focus stays inside the dialog's open pop-up (the window that gets it lies in the pop-up).
bool FocusStaysInPopup(CGenericDialog* dialog, HWND gaining) {
  // Walks up the parent chain from the window gaining focus and stops at whichever dialog it
  // reaches first. If it reaches neither, or no window gains focus, the focus counts as leaving.
  CGenericDialog* popup = dialog->GetOpenPopup();
  if (!popup) return false;
  for (HWND window = gaining; !vl::ui::IsNone(window); window = vl::ui::GetParent(window)) {
    if (window == popup->GetDialogHwnd()) return true;
    if (window == dialog->GetDialogHwnd()) return false;
  }
  return false;
}

}  // namespace

void CGenericControl::CreateNativeWindow() {
  // Returns without a window when none is wanted, one already exists, there is no class, or the
  // control is not in a dialog.
  if (!WantsNativeWindow() || HasNativeWindow()) return;
  const NativeClass* nativeClass = GetNativeClass();
  if (!nativeClass) return;
  CGenericDialog* dialog = GetDialog();
  if (!dialog) return;
  HWND window = HWND::None;
  if (controlId_ != 0) {
    // With a nonzero id, the window already in the dialog under that id is adopted. The style,
    // font and item-height setup below is skipped for it.
    window = vl::ui::GetDlgItem(dialog->GetDialogHwnd(), controlId_);
  } else {
    // Created in logical units; the next SetRect moves it to its place at the current DPI.
    RECT place = rect_;
    CGenericControl* nativeParent = GetNativeParent();
    if (nativeParent && nativeParent != dialog) {
      // Child windows are placed relative to their native parent. For example, a rect left of 50
      // inside a parent whose left is 30 gives 20.
      place = place.Offset(-nativeParent->GetRect().left, -nativeParent->GetRect().top);
    }
    // DestroyNativeWindow does not reset controlId_, so a later CreateNativeWindow takes the
    // GetDlgItem branch instead.
    controlId_ = dialog->TakeNativeControlId();
    uint32_t style = vl::ui::WS_CHILD | vl::ui::WS_CLIPSIBLINGS | vl::ui::WS_CLIPCHILDREN | nativeClass->style;
    if (visible_) style |= vl::ui::WS_VISIBLE;
    // Only alignment values 1 and 2 are added to the style, as raw style bits; any other value
    // adds nothing.
    if (alignmentStyle_ == 1 || alignmentStyle_ == 2) style |= static_cast<uint32_t>(alignmentStyle_);
    const HWND parentWindow = nativeParent ? nativeParent->GetHwnd() : dialog->GetDialogHwnd();
    window = vl::ui::CreateWindowEx(nativeClass->exStyle, nativeClass->className, text_, style, place.left,
                                    place.top, place.Width(), place.Height(), parentWindow, controlId_, this);
    if (!vl::ui::IsNone(window)) {
      SetSharedFont(window, fontKind_, !IsSelfPainted());
      if (std::u16string_view(nativeClass->className) == u"COMBOBOX") {
        const bool small = fontKind_ == 7 || fontKind_ == 9;
        // Font kinds 7 and 9 get a height of 12 and every other kind gets 16. The item index is
        // passed as -1.
        vl::ui::SendMessage(window, CB_SETITEMHEIGHT, static_cast<uintptr_t>(-1), small ? 12 : 16);
      }
    }
  }
  if (vl::ui::IsNone(window)) return;
  nativeWindow_ = window;
  // ControlSubclassProc finds the control for each message through this stored pointer.
  vl::ui::SetWindowUserData(window, reinterpret_cast<intptr_t>(this));
  const HWND tooltipWindow = dialog->GetTooltipHwnd();
  if (!tooltip_.empty() && !SuppressesTooltip() && vl::ui::IsWindow(tooltipWindow)) {
    vl::ui::ToolInfo tool;
    // The window itself serves as the tool's id, and the tooltip text is supplied through the
    // callback. The 72-byte record is tried first.
    tool.size = 72;
    tool.flags = vl::ui::TTF_IDISHWND | vl::ui::TTF_SUBCLASS;
    tool.owner = dialog->GetDialogHwnd();
    tool.id = static_cast<uintptr_t>(window);
    tool.text = vl::ui::LPSTR_TEXTCALLBACKW;
    if (!vl::ui::SendMessage(tooltipWindow, vl::ui::TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&tool))) {
      tool.size = 56;  // the older record layout
      vl::ui::SendMessage(tooltipWindow, vl::ui::TTM_ADDTOOLW, 0, reinterpret_cast<intptr_t>(&tool));
    }
    vl::ui::SendMessage(tooltipWindow, vl::ui::TTM_ACTIVATE, 1, 0);
  }
  // The subclass is installed after the user data is set, so the first message that reaches
  // ControlSubclassProc already finds its control. The previous procedure is kept so every message
  // can be passed on.
  previousWindowProc_ = vl::ui::SetWindowProc(window, &ControlSubclassProc);
  // The window is disabled last, after it has been subclassed.
  if (!enabled_) vl::ui::EnableWindow(window, false);
}

void CGenericControl::DestroyNativeWindow() {
  if (!HasNativeWindow()) return;
  // Only the control's own tooltip window is destroyed. The tool added to the dialog's tooltip is
  // left alone, and controlId_ and previousWindowProc_ are kept.
  if (vl::ui::IsWindow(tooltipWindow_)) vl::ui::DestroyWindow(tooltipWindow_);
  tooltipWindow_ = HWND::None;
  const HWND window = nativeWindow_;
  vl::ui::DestroyWindow(window);
  nativeWindow_ = HWND::None;
}

POINT ControlPointFromScreen(CGenericControl* control, POINT screenPoint) {
  // A control without a window measures from the dialog's client area.
  const HWND window = control->HasNativeWindow() ? control->GetHwnd() : control->GetDialogHwnd();
  return PointToLogical(vl::ui::ScreenToClient(window, screenPoint), control->GetDpiScale());
}

intptr_t ControlSubclassProc(HWND window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // A message for a window that no longer exists returns 0 without being passed on.
  if (!vl::ui::IsWindow(window)) return 0;
  auto* control = reinterpret_cast<CGenericControl*>(vl::ui::GetWindowUserData(window));
  // A window with no control attached goes to the default procedure, not to an earlier subclass.
  if (!control) return vl::ui::DefWindowProc(window, message, wParam, lParam);
  const vl::ui::WindowProc previous = control->GetPreviousWindowProc();
  CGenericDialog* dialog = control->GetDialog();
  CGenericControl* pointed = nullptr;
  POINT point{0, 0};
  if (dialog) {
    const POINT cursor = vl::ui::GetCursorPos();
    // The control holding capture takes pointer messages, and otherwise the control under the
    // cursor does. The point is in that control's logical coordinates, and that control may not be
    // the one whose window received the message.
    pointed = dialog->GetCapturedControl();
    if (!pointed) pointed = dialog->HitTest(cursor);
    if (pointed) point = ControlPointFromScreen(pointed, cursor);
  }
  switch (message) {
    case vl::ui::WM_SETFOCUS:
      control->OnFocusChanged(true);
      break;
    case vl::ui::WM_KILLFOCUS:
      // Losing focus to a window inside the dialog's open pop-up does not count as losing focus,
      // so the control keeps its focused state while the pop-up is in use.
      if (!dialog || !FocusStaysInPopup(dialog, static_cast<HWND>(wParam))) control->OnFocusChanged(false);
      break;
    case vl::ui::WM_PAINT:
      if (control->IsSelfPainted()) {
        PaintControlWindow(control, window);
        // A self-painted control paints or erases its window itself and returns without calling
        // the previous procedure.
        return 0;
      }
      break;
    case vl::ui::WM_ERASEBKGND:
      if (control->IsSelfPainted()) {
        EraseControlWindow(control, *reinterpret_cast<const vl::ui::PaintTarget*>(wParam));
        return 1;
      }
      break;
    case vl::ui::WM_SETCURSOR:
      // Returns 1 when the pointed control set a cursor. With nothing pointed at, the message goes
      // on to the previous procedure.
      if (pointed) return pointed->OnSetCursor(point) ? 1 : 0;
      break;
    case vl::ui::WM_MOUSEMOVE:
      // Hot tracking runs only while no window holds capture, so a drag does not change the hot
      // state. TrackMouseLeave is re-armed on every move so that a leave message follows.
      if (vl::ui::IsNone(vl::ui::GetCapture())) {
        if (!control->GetHot()) {
          control->SetHot(true);
          control->OnMouseEnter();
        }
        vl::ui::TrackMouseLeave(window);
      }
      // Here the cursor is refreshed on every move, and the result is ignored.
      if (pointed) pointed->OnSetCursor(point);
      break;
    case vl::ui::WM_MOUSELEAVE:
      if (vl::ui::IsNone(vl::ui::GetCapture()) && control->GetHot()) {
        control->SetHot(false);
        control->OnMouseLeave();
      }
      break;
    default:
      break;
  }
  // Every message not returned above reaches the previous procedure, including the ones handled
  // here.
  return vl::ui::CallWindowProc(previous, window, message, wParam, lParam);
}

bool IsShiftDown() { return IsKeyDown(vl::ui::VK_SHIFT); }
bool IsCtrlDown() { return IsKeyDown(vl::ui::VK_CONTROL); }
bool IsAltDown() { return IsKeyDown(vl::ui::VK_MENU); }
// A key counts as down when its state value is negative, which means its high bit is set.
bool IsKeyDown(uint32_t virtualKey) { return vl::ui::GetKeyState(virtualKey) < 0; }
bool IsLeftButtonDown() { return IsKeyDown(vl::ui::VK_LBUTTON); }

namespace {

// A resource image as straight (not premultiplied) 0xAARRGGBB pixels, row by row; empty when it cannot be read.
std::vector<uint32_t> ResourcePixels(const vl::resources::Resource& resource, int& width, int& height) {
  // Alpha comes from the top byte of the raw pixel and the colour channels from ColorAt. Width and
  // height are written only when decoding succeeds.
  std::vector<uint32_t> pixels;
  const vl::gfx::Surface image = vl::gfx::DecodePng(resource.bytes);
  if (!image.IsValid()) return pixels;
  width = image.Width();
  height = image.Height();
  pixels.reserve(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const vl::gfx::Color color = image.ColorAt(x, y);
      const uint32_t alpha = image.PixelAt(x, y) >> 24;
      pixels.push_back(alpha << 24 | vl::gfx::RedOf(color) << 16 | vl::gfx::GreenOf(color) << 8 |
                       vl::gfx::BlueOf(color));
    }
  }
  return pixels;
}

}  // namespace

vl::ui::CursorHandle LoadResourceCursor(int id) {
  // Results are cached per id, fallbacks included, and the handles are kept for the life of the
  // process.
  static std::map<int, vl::ui::CursorHandle> loaded;
  const auto known = loaded.find(id);
  if (known != loaded.end()) return known->second;
  vl::ui::CursorHandle cursor = nullptr;
  if (const vl::resources::Resource* resource = vl::resources::FindResource("CURSOR", id)) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ResourcePixels(*resource, width, height);
    if (!pixels.empty()) {
      cursor = vl::ui::CreateCursorFromPixels(std::move(pixels), width, height, resource->hotspotX,
                                              resource->hotspotY);
    }
  }
  // Without its image the cursor falls back to the nearest system shape.
  if (!cursor) {
    using vl::ui::SystemCursor;
    SystemCursor shape = SystemCursor::kArrow;
    switch (id) {
      // Ids 128 to 130 fall back to a hand, 137 and 138 to horizontal and vertical sizing, and any
      // other id to a crosshair.
      case 128: case 129: case 130: shape = SystemCursor::kHand; break;
      case 137: shape = SystemCursor::kSizeWE; break;
      case 138: shape = SystemCursor::kSizeNS; break;
      default: shape = SystemCursor::kCrosshair; break;
    }
    cursor = vl::ui::LoadSystemCursor(shape);
  }
  // A fallback system cursor is cached too, so each id's resource is looked up only once.
  loaded.emplace(id, cursor);
  return cursor;
}

vl::ui::IconHandle LoadResourceIcon(int id) {
  static std::map<int, vl::ui::IconHandle> loaded;
  const auto known = loaded.find(id);
  if (known != loaded.end()) return known->second;
  vl::ui::IconHandle icon = nullptr;
  if (const vl::resources::Resource* resource = vl::resources::FindResource("ICON", id)) {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = ResourcePixels(*resource, width, height);
    if (!pixels.empty()) icon = vl::ui::CreateIconFromPixels(std::move(pixels), width, height);
  }
  // A null icon is cached as well, so a missing resource is not looked up again.
  loaded.emplace(id, icon);
  return icon;
}
