// The message box window: its buttons by the box's type, its layout in logical units, its painting in the
// interface's font, its keys and clicks, and the nested loop that waits for the answer.
#include "platform/ui/message_box_window.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/display.h"
#include "platform/gfx/font.h"
#include "platform/ui/input.h"
#include "platform/ui/interface_font.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/message_text.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {
// Named apart: the layer's sources are compiled together, and other windows have helpers of the same names.
namespace box_window {

// Registered once by EnsureBoxClass and used again by CreateWindowEx.
constexpr char16_t kClassName[] = u"VLMessageBox";
// Characters in a line: a path still fits on a line of its own, and a message naming two stays on the screen.
constexpr size_t kMessageColumns = 90;

// Layout in logical units (96-DPI pixels); the window is that times the DPI factor.
constexpr int kMargin = 18;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kButtonWidth = 86;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 8;
// The band is 24 units taller than a button, which leaves 12 above and 12 below once LayOut
// centres the buttons.
constexpr int kBandHeight = kButtonHeight + 24;
constexpr int kMinimumTextWidth = 160;

constexpr vl::gfx::Color kBody = 0x00FFFFFF;
constexpr vl::gfx::Color kBand = 0x00F0F0F0;
constexpr vl::gfx::Color kBandLine = 0x00DFDFDF;
constexpr vl::gfx::Color kText = 0x00000000;
constexpr vl::gfx::Color kButtonFace = 0x00E1E1E1;
constexpr vl::gfx::Color kButtonHot = 0x00FBF1E5;
constexpr vl::gfx::Color kButtonPressed = 0x00F7E4CC;
constexpr vl::gfx::Color kButtonFrame = 0x00ADADAD;
constexpr vl::gfx::Color kButtonFocus = 0x00D77800;

// The answer returned when this button is chosen, and its caption.
struct Button {
  int answer;
  const char16_t* label;
};

// State of one open box, living on Run's stack; the window reaches it through its user data.
// focused indexes buttons, hot and pressed use -1 for none, and setting answer ends Run's loop.
struct Box {
  std::vector<Button> buttons;
  // Given by Escape, by closing, or when Run's loop ends with no answer.
  int closingAnswer = IDOK;
  uint32_t icon = 0;
  std::u16string text;
  float scale = 1.0f;
  int width = 0;
  int height = 0;
  vl::gfx::Rect textRect;
  vl::gfx::Rect iconRect;
  std::vector<vl::gfx::Rect> buttonRects;
  int focused = 0;
  int hot = -1;
  int pressed = -1;
  std::optional<int> answer;
};

const vl::gfx::Font& GlyphFont() {
  static const vl::gfx::Font font("Trebuchet MS", -22, 700);
  return font;
}

// The low nibble picks the buttons, and any value without a matching case, MB_OK included, gives a
// single OK. Each case leaves at least one button, which OnKey's modulo and indexing rely on. The
// closing answer is Cancel where that button exists, otherwise No for Yes/No, otherwise OK.
void ChooseButtons(Box& box, uint32_t type) {
  switch (type & 0x0F) {
    case MB_OKCANCEL:
      box.buttons = {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
      box.closingAnswer = IDCANCEL;
      break;
    case MB_YESNO:
      box.buttons = {{IDYES, u"Yes"}, {IDNO, u"No"}};
      box.closingAnswer = IDNO;
      break;
    case MB_YESNOCANCEL:
      box.buttons = {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
      box.closingAnswer = IDCANCEL;
      break;
    default:
      box.buttons = {{IDOK, u"OK"}};
      box.closingAnswer = IDOK;
      break;
  }
}

// Measured on a 1x1 scratch surface with kTextCalcRect, in the interface font that Paint uses.
// Empty text stays 0 by 0.
vl::gfx::Rect MeasureText(std::u16string_view text) {
  vl::gfx::Surface scratch(1, 1);
  vl::gfx::DeviceContext context(&scratch);
  context.SelectFont(&InterfaceFont());
  vl::gfx::Rect measured{0, 0, 0, 0};
  if (!text.empty()) context.DrawText(text, measured, vl::gfx::kTextCalcRect);
  return measured;
}

// Worked in logical units. With an icon, one button and text measuring 200 by 40: width =
// max(18+46+200+18, 18+86+18) = 282 and height = 18+40+18+50 = 126. The button is right-aligned at
// left 178, top 126-50+12 = 88.
void LayOut(Box& box) {
  const vl::gfx::Rect measured = MeasureText(box.text);
  const int textWidth = std::max(kMinimumTextWidth, measured.Width());
  const int iconSpace = box.icon != 0 ? kIconSize + kIconGap : 0;
  const int count = static_cast<int>(box.buttons.size());
  const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  box.width = std::max(kMargin + iconSpace + textWidth + kMargin, kMargin + buttonsWidth + kMargin);
  const int contentHeight = std::max(box.icon != 0 ? kIconSize : 0, measured.Height());
  box.height = kMargin + contentHeight + kMargin + kBandHeight;
  box.iconRect = vl::gfx::Rect{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
  // A text shorter than the icon stands level with the icon's middle.
  const int textTop = kMargin + std::max(0, (contentHeight - measured.Height()) / 2);
  box.textRect = vl::gfx::Rect{kMargin + iconSpace, textTop, box.width - kMargin, textTop + measured.Height()};
  box.buttonRects.clear();
  const int buttonTop = box.height - kBandHeight + (kBandHeight - kButtonHeight) / 2;
  int left = box.width - kMargin - buttonsWidth;
  for (int i = 0; i < count; ++i, left += kButtonWidth + kButtonGap) {
    box.buttonRects.push_back(vl::gfx::Rect{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight});
  }
}

// Rounds halves up; for example, 282 × 1.25 = 352.5 gives 353.
int ToDevice(int logical, float scale) { return static_cast<int>(std::floor(logical * scale + 0.5f)); }

// The icon kind comes from the high nibble. Warning draws a triangle with a dark glyph moved 4
// units down. Error, question and any other value draw a filled circle with a white glyph.
void PaintIcon(vl::gfx::DeviceContext& context, const Box& box) {
  const uint32_t icon = box.icon & 0xF0;
  const vl::gfx::Rect& rect = box.iconRect;
  const vl::gfx::Color white = 0x00FFFFFF;
  vl::gfx::Color glyphColour = white;
  const char16_t* glyph = u"i";
  if (icon == MB_ICONWARNING) {
    const vl::gfx::Color amber = vl::gfx::MakeRgb(0xF2, 0xB7, 0x05);
    const vl::gfx::Point triangle[] = {
        {(rect.left + rect.right) / 2, rect.top + 1}, {rect.right, rect.bottom - 2}, {rect.left, rect.bottom - 2}};
    context.Polygon(triangle, nullptr, &amber);
    glyph = u"!";
    glyphColour = kText;
  } else {
    const vl::gfx::Color fill =
        icon == MB_ICONERROR ? vl::gfx::MakeRgb(0xD9, 0x30, 0x25) : vl::gfx::MakeRgb(0x1E, 0x6F, 0xC8);
    context.Ellipse(rect, nullptr, &fill);
    glyph = icon == MB_ICONERROR ? u"\u00D7" : icon == MB_ICONQUESTION ? u"?" : u"i";
  }
  context.SelectFont(&GlyphFont());
  context.SetTextColor(glyphColour);
  vl::gfx::Rect glyphRect = rect;
  if (icon == MB_ICONWARNING) glyphRect.top += 4;
  context.DrawText(glyph, glyphRect, vl::gfx::kTextCenter | vl::gfx::kTextVCenter | vl::gfx::kTextSingleLine);
}

// Drawn in logical units, with the world scale mapping them to device pixels. A button shows
// pressed only while the pointer is still over it, and the focused button gets a second, inner
// frame.
void Paint(WindowHandle window, const Box& box) {
  PaintStruct paint;
  PaintTarget* target = BeginPaint(window, paint);
  if (target && target->surface) {
    vl::gfx::DeviceContext context(target->surface, target->origin, target->clip);
    context.SetWorldScale(box.scale, box.scale);
    const int bandTop = box.height - kBandHeight;
    context.FillRect(vl::gfx::Rect{0, 0, box.width, bandTop}, kBody);
    context.FillRect(vl::gfx::Rect{0, bandTop, box.width, box.height}, kBand);
    context.FillRect(vl::gfx::Rect{0, bandTop, box.width, bandTop + 1}, kBandLine);
    if (box.icon != 0) PaintIcon(context, box);
    context.SelectFont(&InterfaceFont());
    context.SetTextColor(kText);
    vl::gfx::Rect textRect = box.textRect;
    context.DrawText(box.text, textRect, vl::gfx::kTextLeft);
    for (size_t i = 0; i < box.buttons.size(); ++i) {
      const auto index = static_cast<int>(i);
      const vl::gfx::Rect& rect = box.buttonRects[i];
      const bool down = box.pressed == index && box.hot == index;
      context.FillRect(rect, down ? kButtonPressed : box.hot == index ? kButtonHot : kButtonFace);
      context.FrameRect(rect, box.focused == index ? kButtonFocus : kButtonFrame);
      if (box.focused == index) {
        context.FrameRect(vl::gfx::Rect{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1}, kButtonFocus);
      }
      vl::gfx::Rect labelRect = rect;
      context.DrawText(box.buttons[i].label, labelRect,
                       vl::gfx::kTextCenter | vl::gfx::kTextVCenter | vl::gfx::kTextSingleLine);
    }
  }
  // Called even when BeginPaint gave no target, so each BeginPaint is paired.
  EndPaint(window, paint);
}

// Null until Run attaches the box and again after Run detaches it; BoxWindowProc then falls back
// to DefWindowProc.
Box* BoxOf(WindowHandle window) { return reinterpret_cast<Box*>(GetWindowUserData(window)); }

// Divides device coordinates by the scale to get logical ones and tests half-open rectangles;
// returns -1 when the point is over no button.
int ButtonAt(const Box& box, intptr_t pointParam) {
  const int x = static_cast<int>(std::floor(PointParamX(pointParam) / box.scale));
  const int y = static_cast<int>(std::floor(PointParamY(pointParam) / box.scale));
  for (size_t i = 0; i < box.buttonRects.size(); ++i) {
    const vl::gfx::Rect& rect = box.buttonRects[i];
    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Return and Space choose the focused button, and Escape gives the closing answer. Tab, Shift+Tab
// and the arrow keys move focus in a cycle. Only focus moves repaint, and other keys are ignored.
void OnKey(WindowHandle window, Box& box, uint32_t key) {
  const int count = static_cast<int>(box.buttons.size());
  switch (key) {
    case VK_RETURN:
    case VK_SPACE: box.answer = box.buttons[static_cast<size_t>(box.focused)].answer; return;
    case VK_ESCAPE: box.answer = box.closingAnswer; return;
    case VK_TAB: {
      const bool back = GetKeyState(VK_SHIFT) < 0;
      // For example, with three buttons and focus on 0, Shift+Tab gives (0 + 2) % 3 = 2.
      box.focused = (box.focused + (back ? count - 1 : 1)) % count;
      break;
    }
    case VK_LEFT:
    case VK_UP: box.focused = (box.focused + count - 1) % count; break;
    case VK_RIGHT:
    case VK_DOWN: box.focused = (box.focused + 1) % count; break;
    default: return;
  }
  InvalidateRect(window, nullptr, false);
}

intptr_t BoxWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Box* box = BoxOf(window);
  if (!box) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: Paint(window, *box); return 0;
    // Returns 1 because Paint fills the whole box itself.
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN: OnKey(window, *box, static_cast<uint32_t>(wParam)); return 0;
    case WM_MOUSEMOVE: {
      const int hot = ButtonAt(*box, lParam);
      if (hot != box->hot) {
        box->hot = hot;
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      box->pressed = ButtonAt(*box, lParam);
      if (box->pressed >= 0) {
        box->focused = box->pressed;
        // Capture makes the button-up reach this window even if the pointer has left it.
        SetCapture(window);
        InvalidateRect(window, nullptr, false);
      }
      return 0;
    case WM_LBUTTONUP: {
      const int released = ButtonAt(*box, lParam);
      if (GetCapture() == window) ReleaseCapture();
      // A click counts only when it is released over the same button it was pressed on.
      if (box->pressed >= 0 && released == box->pressed) {
        box->answer = box->buttons[static_cast<size_t>(released)].answer;
      }
      box->pressed = -1;
      InvalidateRect(window, nullptr, false);
      return 0;
    }
    // Closing does not destroy the window here; it sets the answer, and Run destroys the window.
    case WM_CLOSE: box->answer = box->closingAnswer; return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

void EnsureBoxClass() {
  static std::once_flag once;
  // Registered the first time any thread shows a box.
  std::call_once(once, [] { RegisterWindowClass(WindowClass{kClassName, &BoxWindowProc, 0}); });
}

// Centred on the owner's window, else on the primary display's work area, and kept inside that display.
Rect PlaceBox(WindowHandle owner, int width, int height) {
  Rect around{0, 0, width, height};
  MonitorInfo monitor;
  bool onMonitor = false;
  if (!IsNone(owner) && GetWindowRect(owner, around)) {
    onMonitor = GetMonitorInfo(MonitorFromWindow(owner), monitor);
  } else {
    // The first display is taken and then replaced by a primary one.
    for (const MonitorInfo& each : GetMonitors()) {
      if (each.primary || !onMonitor) {
        monitor = each;
        onMonitor = true;
      }
    }
    // With no display at all, around stays at the origin and no clamping happens.
    if (onMonitor) around = monitor.workArea;
  }
  int x = (around.left + around.right - width) / 2;
  int y = (around.top + around.bottom - height) / 2;
  if (onMonitor) {
    const Rect& area = monitor.workArea;
    // The far edge is clamped before the near one, so a box larger than the work area sticks to
    // its left or top edge.
    x = std::max(area.left, std::min(x, area.right - width));
    y = std::max(area.top, std::min(y, area.bottom - height));
  }
  return Rect{x, y, x + width, y + height};
}

// Returns nullopt only when the window cannot be created. A quit seen by the nested loop is
// re-posted, so the loop that called MessageBox also ends.
std::optional<int> Run(const MessageBoxRequest& request) {
  EnsureBoxClass();
  Box box;
  ChooseButtons(box, request.type);
  box.icon = request.type & 0xF0;
  box.text = WrapMessageLines(request.text, kMessageColumns);
  // For example, 120 DPI gives a scale of 1.25.
  box.scale = static_cast<float>(vl::gfx::LogicalDpi()) / 96.0f;
  LayOut(box);
  // Using the top-level window means the whole top-level window is disabled and used for centring,
  // not just a child control.
  const WindowHandle owner = IsNone(request.owner) ? WindowHandle::None : GetTopLevel(request.owner);
  const Rect place = PlaceBox(owner, ToDevice(box.width, box.scale), ToDevice(box.height, box.scale));
  const WindowHandle window = CreateWindowEx(0, kClassName, request.title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                             place.left, place.top, place.Width(), place.Height(), owner, 0, nullptr);
  if (IsNone(window)) return std::nullopt;
  SetWindowUserData(window, reinterpret_cast<intptr_t>(&box));
  // An owner that was already disabled is left alone, so the box never enables a window that
  // something else had disabled.
  const bool disableOwner = !IsNone(owner) && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, false);
  ShowWindow(window, SW_SHOW);
  SetActiveWindow(window);
  SetFocus(window);
  std::optional<int> quitCode;
  while (!box.answer && IsWindow(window)) {
    Message message;
    const int got = GetMessage(message);
    if (got <= 0) {
      // 0 means quit, with the code in wParam. -1 means a stall and carries no code.
      if (got == 0) quitCode = static_cast<int>(message.wParam);
      break;
    }
    TranslateMessage(message);
    DispatchMessage(message);
  }
  // The owner is re-enabled and activated before the box is destroyed, so activation can return to
  // the owner.
  if (disableOwner && IsWindow(owner)) {
    EnableWindow(owner, true);
    SetActiveWindow(owner);
  }
  if (IsWindow(window)) {
    // Detached first, so messages sent while the window is destroyed fall to DefWindowProc and
    // never reach the Box on this stack.
    SetWindowUserData(window, 0);
    DestroyWindow(window);
  }
  if (quitCode) PostQuitMessage(*quitCode);
  // Quit, a stall or a window destroyed elsewhere leaves no answer, and the closing answer is
  // returned in its place.
  return box.answer.value_or(box.closingAnswer);
}

}  // namespace box_window
}  // namespace

std::optional<int> RunMessageBoxWindow(const MessageBoxRequest& request) { return box_window::Run(request); }

}  // namespace vl::ui
