// A top-level window of its own class holding the layer's progress bar; Escape and WM_CLOSE set the cancel.
#include "host/progress_window.h"

#include <algorithm>

#include "platform/ui/loop/message_queue.h"
#include "platform/ui/progress_control.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"

namespace vl::host {

namespace {

constexpr char16_t kClassName[] = u"VlHostProgress";
constexpr int kWidth = 360;
constexpr int kHeight = 48;
constexpr int kMargin = 12;
// The bar runs from 0 to 1000, so each report maps done/total onto a thousand steps.
constexpr int kRange = 1000;

}  // namespace

ProgressWindow::ProgressWindow(std::u16string title) : title_(std::move(title)) {}

// Destroying the object removes any window still shown.
ProgressWindow::~ProgressWindow() { End(); }

// The window is destroyed only if it still exists. The handles and the cancel are always reset, so
// the next run of the same object starts clean.
void ProgressWindow::End() {
  if (vl::ui::IsWindow(window_)) {
    vl::ui::DestroyWindow(window_);
  }
  window_ = bar_ = vl::ui::WindowHandle::None;
  cancelled_ = false;
}

std::intptr_t ProgressWindow::Procedure(vl::ui::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                        std::intptr_t lParam) {
  // The object pointer is stored only after CreateWindowEx returns. Messages that arrive earlier
  // find it null and get the default handling.
  auto* self = reinterpret_cast<ProgressWindow*>(vl::ui::GetWindowUserData(window));
  if (self != nullptr) {
    // Escape and close only raise the flag and return 0, skipping the default handling. The window
    // stays until End.
    if ((message == vl::ui::WM_KEYDOWN && wParam == vl::ui::VK_ESCAPE) || message == vl::ui::WM_CLOSE) {
      self->cancelled_ = true;
      return 0;
    }
  }
  return vl::ui::DefWindowProc(window, message, wParam, lParam);
}

void ProgressWindow::Create() {
  // The function-local static registers the class once per process, however many objects or runs
  // there are.
  static const bool registered = vl::ui::RegisterWindowClass(vl::ui::WindowClass{kClassName, Procedure, 0});
  (void)registered;
  window_ = vl::ui::CreateWindowEx(0, kClassName, title_ + u" \u2013 Escape cancels", vl::ui::WS_POPUP | vl::ui::WS_CAPTION,
                                   200, 200, kWidth, kHeight, vl::ui::WindowHandle::None, 0, nullptr);
  if (vl::ui::IsNone(window_)) {
    return;
  }
  vl::ui::SetWindowUserData(window_, reinterpret_cast<std::intptr_t>(this));
  bar_ = vl::ui::CreateWindowEx(0, vl::ui::kProgressClassName, u"", vl::ui::WS_CHILD | vl::ui::WS_VISIBLE, kMargin,
                                kMargin, kWidth - 2 * kMargin, kHeight - 2 * kMargin, window_, 1, nullptr);
  // The upper bound goes in the high 16 bits and the lower bound of 0 in the low bits.
  vl::ui::SendMessage(bar_, vl::ui::PBM_SETRANGE, 0, static_cast<std::intptr_t>(kRange) << 16);
  vl::ui::ShowWindow(window_, vl::ui::SW_SHOW);
  vl::ui::SetActiveWindow(window_);
  vl::ui::SetFocus(window_);
}

bool ProgressWindow::Update(std::int32_t done, std::int32_t total) {
  // The window appears with the first report of work done, not for a run that ends before any.
  if (vl::ui::IsNone(window_) && done > 0 && total > 0) {
    Create();
  }
  if (!vl::ui::IsNone(window_) && done >= 0 && total > 0) {
    // The product is taken in 64 bits so that done * 1000 cannot overflow, then clamped to
    // 0..1000. For example, 5 of 10 gives position 500.
    const auto position = static_cast<std::uintptr_t>(std::clamp<std::int64_t>(std::int64_t{done} * kRange / total, 0, kRange));
    vl::ui::SendMessage(bar_, vl::ui::PBM_SETPOS, position, 0);
  }
  if (!vl::ui::IsNone(window_)) {
    vl::ui::Message message;
    // All pending messages are pumped here, so an Escape reaches Procedure before cancelled_ is
    // returned. An abort test (done < 0) pumps too.
    while (vl::ui::PeekMessage(message, true)) {
      vl::ui::TranslateMessage(message);
      vl::ui::DispatchMessage(message);
    }
  }
  return cancelled_;
}

}  // namespace vl::host
