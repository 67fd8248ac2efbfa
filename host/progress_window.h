// The host's progress window during a filter run: a bar that follows the filter's progress reports, shown from
// the first report of actual work until the run ends, and a cancel by the user's Escape (or by closing the window).
// The window's messages are handled at every report and abort test, on the host's thread, so the filter never waits
// for it. One object serves every run of the host (a console plays the filter again and again).
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/loop/message.h"

namespace vl::host {

class ProgressWindow {
 public:
  explicit ProgressWindow(std::u16string title);
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  // A progress report (done < 0: only an abort test). True once the user asked to cancel.
  bool Update(std::int32_t done, std::int32_t total);
  bool Cancelled() const { return cancelled_; }
  // The run ended: the window goes, and the next run starts without a cancel.
  void End();
  vl::ui::WindowHandle Window() const { return window_; }

 private:
  static std::intptr_t Procedure(vl::ui::WindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam);
  void Create();

  std::u16string title_;
  vl::ui::WindowHandle window_ = vl::ui::WindowHandle::None;
  vl::ui::WindowHandle bar_ = vl::ui::WindowHandle::None;
  bool cancelled_ = false;
};

}  // namespace vl::host
