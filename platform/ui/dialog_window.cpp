// Dialog windows from templates, the dialog class's default handling and the dialog-message keys.
#include "platform/ui/dialog_window.h"

#include <cstring>

#include "platform/ui/input.h"
#include "platform/ui/monitor.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"

namespace vl::ui {
namespace {

// Builds a little-endian byte stream. U32 writes its low half first, Text writes UTF-16 units with
// no terminator, and Align pads with zeros to a multiple of four bytes.
class Writer {
 public:
  void U16(uint16_t value) {
    bytes_.push_back(static_cast<uint8_t>(value));
    bytes_.push_back(static_cast<uint8_t>(value >> 8));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
  }
  void Text(const std::u16string& text) {
    for (char16_t unit : text) U16(unit);
  }
  void Align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads the same layout back. Each read checks the remaining length and returns false instead of
// reading past the end. Align skips (4 - offset % 4) % 4 bytes: 2 at offset 6, and 0 at offset 8.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U16(uint16_t& value) {
    if (offset_ + 2 > bytes_.size()) return false;
    value = static_cast<uint16_t>(bytes_[offset_] | bytes_[offset_ + 1] << 8);
    offset_ += 2;
    return true;
  }
  bool I16(int16_t& value) {
    uint16_t raw;
    if (!U16(raw)) return false;
    value = static_cast<int16_t>(raw);
    return true;
  }
  bool U32(uint32_t& value) {
    uint16_t low, high;
    if (!U16(low) || !U16(high)) return false;
    value = low | static_cast<uint32_t>(high) << 16;
    return true;
  }
  bool Text(size_t length, std::u16string& text) {
    text.clear();
    for (size_t i = 0; i < length; ++i) {
      uint16_t unit;
      if (!U16(unit)) return false;
      text.push_back(static_cast<char16_t>(unit));
    }
    return true;
  }
  bool Skip(size_t count) {
    if (offset_ + count > bytes_.size()) return false;
    offset_ += count;
    return true;
  }
  bool Align() { return Skip((4 - offset_ % 4) % 4); }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

// The procedure stored in DWLP_DLGPROC sees each message first. A nonzero answer means it handled
// the message; a zero answer, or no procedure, falls to the defaults below.
intptr_t DialogClassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  detail::WindowRecord* record = detail::Find(window);
  if (!record) return 0;
  const auto proc = reinterpret_cast<DialogProc>(record->dialogWords[DWLP_DLGPROC]);
  if (proc) {
    // This is cleared before the call, so only a DWLP_MSGRESULT set during this message replaces
    // the answer.
    record->messageResultSet = false;
    const intptr_t answer = proc(window, message, wParam, lParam);
    if (answer != 0) {
      // The window is looked up again because the procedure may have destroyed it. If it is gone,
      // the procedure's answer is returned.
      record = detail::Find(window);
      return record && record->messageResultSet ? record->dialogWords[DWLP_MSGRESULT] : answer;
    }
  }
  switch (message) {
    // The dialog procedure decides whether a dialog closes; the default does nothing.
    case WM_CLOSE: return 0;
    case WM_ERASEBKGND: return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}


// The item's own styles decide: during WM_INITDIALOG the dialog itself is not shown yet.
bool IsTabItem(WindowHandle window) {
  const uint32_t style = GetWindowStyle(window);
  return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Returns the tab item after or before the item that is or contains `from`, wrapping round. When
// no item matches, the search starts at the first item, or at the last when going backwards.
WindowHandle NextTabItem(WindowHandle dialog, WindowHandle from, bool backwards) {
  // Children are kept top of the z-order first, which for dialog items is their creation order.
  const std::vector<WindowHandle> items = GetChildren(dialog);
  if (items.empty()) return WindowHandle::None;
  const int count = static_cast<int>(items.size());
  int start = -1;
  for (int i = 0; i < count; ++i) {
    if (items[i] == from || IsChild(items[i], from)) start = i;
  }
  for (int step = 1; step <= count; ++step) {
    const int index = start < 0 ? (backwards ? count - step : step - 1)
                                : ((start + (backwards ? -step : step)) % count + count) % count;
    if (IsTabItem(items[index])) return items[index];
  }
  return WindowHandle::None;
}

}  // namespace

namespace detail {

void RegisterDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    Registry::Get().AddClass(std::make_shared<ClassRecord>(ClassRecord{kDialogClassName, &DialogClassProc, 0, 0}));
  });
}

}  // namespace detail

// Writes a header, then the title: style, extended style, item count, position and size, two zero
// words that ParseDialogTemplate requires, the title length and twelve zero bytes. Each item
// follows at a four-byte boundary, with its lengths before its class name and text.
std::vector<uint8_t> BuildDialogTemplate(const DialogTemplate& dialog) {
  Writer writer;
  writer.U32(dialog.style);
  writer.U32(dialog.exStyle);
  writer.U16(static_cast<uint16_t>(dialog.items.size()));
  // A negative coordinate is written as its two's complement, so -5 becomes 0xFFFB, and I16 reads
  // it back as -5.
  writer.U16(static_cast<uint16_t>(dialog.x));
  writer.U16(static_cast<uint16_t>(dialog.y));
  writer.U16(static_cast<uint16_t>(dialog.width));
  writer.U16(static_cast<uint16_t>(dialog.height));
  writer.U16(0);
  writer.U16(0);
  writer.U16(static_cast<uint16_t>(dialog.title.size()));
  for (int i = 0; i < 6; ++i) writer.U16(0);
  writer.Text(dialog.title);
  writer.Align();
  for (const DialogItemTemplate& item : dialog.items) {
    writer.U32(item.style);
    writer.U32(item.exStyle);
    writer.U16(static_cast<uint16_t>(item.x));
    writer.U16(static_cast<uint16_t>(item.y));
    writer.U16(static_cast<uint16_t>(item.width));
    writer.U16(static_cast<uint16_t>(item.height));
    writer.U16(item.id);
    writer.U16(static_cast<uint16_t>(item.className.size()));
    writer.U16(static_cast<uint16_t>(item.text.size()));
    writer.U16(0);
    writer.Text(item.className);
    writer.Text(item.text);
    writer.Align();
  }
  return writer.Take();
}

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const uint8_t> bytes) {
  if (bytes.size() < kDialogTemplateHeaderSize) return std::nullopt;
  Reader reader(bytes);
  DialogTemplate dialog;
  uint16_t itemCount, menu, windowClass, titleLength;
  if (!reader.U32(dialog.style) || !reader.U32(dialog.exStyle) || !reader.U16(itemCount) ||
      !reader.I16(dialog.x) || !reader.I16(dialog.y) || !reader.I16(dialog.width) || !reader.I16(dialog.height) ||
      !reader.U16(menu) || !reader.U16(windowClass) || !reader.U16(titleLength) || !reader.Skip(12)) {
    return std::nullopt;
  }
  // Templates that name a menu or a window class are refused.
  if (menu != 0 || windowClass != 0) return std::nullopt;
  if (!reader.Text(titleLength, dialog.title)) return std::nullopt;
  for (uint16_t i = 0; i < itemCount; ++i) {
    DialogItemTemplate item;
    uint16_t classLength, textLength, reserved;
    // Alignment is counted from the start of the bytes and comes before each item, so padding
    // after the last item is optional.
    if (!reader.Align() || !reader.U32(item.style) || !reader.U32(item.exStyle) || !reader.I16(item.x) ||
        !reader.I16(item.y) || !reader.I16(item.width) || !reader.I16(item.height) || !reader.U16(item.id) ||
        !reader.U16(classLength) || !reader.U16(textLength) || !reader.U16(reserved) ||
        !reader.Text(classLength, item.className) || !reader.Text(textLength, item.text)) {
      return std::nullopt;
    }
    dialog.items.push_back(std::move(item));
  }
  return dialog;
}

WindowHandle CreateDialogIndirectParam(std::span<const uint8_t> dialogTemplate, WindowHandle owner,
                                       DialogProc proc, intptr_t initParam) {
  detail::EnsureLayerInstalled();
  const std::optional<DialogTemplate> parsed = ParseDialogTemplate(dialogTemplate);
  if (!parsed) {
    detail::SetLastError(kErrorInvalidTemplate);
    return WindowHandle::None;
  }
  Rect rect{parsed->x, parsed->y, parsed->x + parsed->width, parsed->y + parsed->height};
  if (parsed->style & DS_CENTER) {
    Rect area;
    // Centres on the owner's top-level window when the owner is visible. Otherwise it uses the
    // work area of the owner's monitor, or of the primary monitor when the owner is no window.
    if (!IsWindowVisible(owner) || !GetWindowRect(GetTopLevel(owner), area)) {
      MonitorInfo monitor;
      if (GetMonitorInfo(IsWindow(owner) ? MonitorFromWindow(owner) : PrimaryMonitor(), monitor)) {
        area = monitor.workArea;
      }
    }
    // An empty area keeps the template position. Otherwise, for example, a 1920 x 1040 work area
    // at the origin and a 400 x 300 dialog give left 760 and top 370.
    if (!area.IsEmpty()) {
      rect = Rect{area.left + (area.Width() - parsed->width) / 2, area.top + (area.Height() - parsed->height) / 2,
                  0, 0};
      rect.right = rect.left + parsed->width;
      rect.bottom = rect.top + parsed->height;
    }
  }
  // The dialog is made hidden and top-level whatever the template says, so the items and
  // WM_INITDIALOG are done before anything is shown.
  const WindowHandle dialog =
      CreateWindowEx(parsed->exStyle, kDialogClassName, parsed->title, parsed->style & ~WS_VISIBLE & ~WS_CHILD,
                     rect.left, rect.top, rect.Width(), rect.Height(), owner, 0, nullptr);
  if (IsNone(dialog)) return WindowHandle::None;
  SetDialogWord(dialog, DWLP_DLGPROC, reinterpret_cast<intptr_t>(proc));
  for (const DialogItemTemplate& item : parsed->items) {
    const WindowHandle created = CreateWindowEx(item.exStyle, item.className, item.text, item.style | WS_CHILD,
                                                item.x, item.y, item.width, item.height, dialog, item.id, nullptr);
    if (IsNone(created)) {
      // The error is saved before DestroyWindow, which may overwrite it, and is restored for the
      // caller.
      const int error = LastError();
      DestroyWindow(dialog);
      detail::SetLastError(error);
      return WindowHandle::None;
    }
    // Items keep their template order from the top of the z-order down, which is also the tab order.
    SetWindowPos(created, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const WindowHandle firstItem = NextTabItem(dialog, WindowHandle::None, false);
  // wParam carries the first tab item. A nonzero answer asks for that item to get the focus.
  const intptr_t wantsFocus =
      SendMessage(dialog, WM_INITDIALOG, static_cast<uintptr_t>(firstItem), initParam);
  // The dialog procedure may destroy the dialog while initialising, which counts as a refusal.
  if (!IsWindow(dialog)) {
    detail::SetLastError(kErrorWindowRefused);
    return WindowHandle::None;
  }
  if (wantsFocus && IsWindow(firstItem)) SetFocus(firstItem);
  if (parsed->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

intptr_t GetDialogWord(WindowHandle dialog, int index) {
  detail::WindowRecord* record = detail::Find(dialog);
  // An unknown window, or an index outside the dialog words, gives 0, the same as a stored zero.
  if (!record || index < 0 || index >= static_cast<int>(record->dialogWords.size())) return 0;
  return record->dialogWords[static_cast<size_t>(index)];
}

intptr_t SetDialogWord(WindowHandle dialog, int index, intptr_t value) {
  detail::WindowRecord* record = detail::Find(dialog);
  if (!record || index < 0 || index >= static_cast<int>(record->dialogWords.size())) return 0;
  const intptr_t previous = record->dialogWords[static_cast<size_t>(index)];
  record->dialogWords[static_cast<size_t>(index)] = value;
  // Marks that the procedure set a result; DialogClassProc then returns that result instead of the
  // procedure's answer.
  if (index == DWLP_MSGRESULT) record->messageResultSet = true;
  return previous;
}

bool EndDialog(WindowHandle dialog, intptr_t result) {
  detail::WindowRecord* record = detail::Find(dialog);
  if (!record) return false;
  // The result is recorded before hiding. The window is looked up again afterwards because it may
  // be gone after ShowWindow. Waking its queue lets a waiting loop notice the end through
  // IsDialogEnded.
  record->dialogEnded = true;
  record->dialogResult = result;
  ShowWindow(dialog, SW_HIDE);
  if ((record = detail::Find(dialog))) record->queue->Wake();
  return true;
}

bool IsDialogEnded(WindowHandle dialog, intptr_t* result) {
  detail::WindowRecord* record = detail::Find(dialog);
  // The result is written only when the dialog has ended; an unknown window reads as not ended.
  if (!record || !record->dialogEnded) return false;
  if (result) *result = record->dialogResult;
  return true;
}

bool IsDialogMessage(WindowHandle dialog, const Message& message) {
  // Returns false only for messages not meant for the dialog or one of its descendants. Every
  // other message is handled here, either by a key below or by translating and dispatching it.
  if (!IsWindow(dialog) || (message.window != dialog && !IsChild(dialog, message.window))) return false;
  if (message.message == WM_KEYDOWN) {
    // The target control is asked which keys it wants, with the message itself passed in lParam.
    // DLGC_WANTALLKEYS leaves Tab, Return and Escape to the control.
    const intptr_t code = SendMessage(message.window, WM_GETDLGCODE, message.wParam,
                                      reinterpret_cast<intptr_t>(&message));
    const bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
    switch (message.wParam) {
      case VK_TAB:
        if (!wantsAll && !(code & DLGC_WANTTAB)) {
          // Tab moves the focus only among the items of the window that has it.
          const WindowHandle focus = GetFocus();
          if (focus != dialog && !IsChild(dialog, focus)) return true;
          // A negative key state means Shift is down, so the focus moves backwards.
          const WindowHandle next = NextTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0);
          if (!IsNone(next)) SetFocus(next);
          return true;
        }
        break;
      case VK_RETURN:
        if (!wantsAll) {
          // Return and Escape press IDOK and IDCANCEL through WM_COMMAND, with the item of that id
          // passed as lParam.
          SendMessage(dialog, WM_COMMAND, MakeWParam(IDOK, 0), static_cast<intptr_t>(GetDlgItem(dialog, IDOK)));
          return true;
        }
        break;
      case VK_ESCAPE:
        if (!wantsAll) {
          SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, 0),
                      static_cast<intptr_t>(GetDlgItem(dialog, IDCANCEL)));
          return true;
        }
        break;
      default: break;
    }
  }
  TranslateMessage(message);
  DispatchMessage(message);
  return true;
}

}  // namespace vl::ui
