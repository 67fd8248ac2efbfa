#include "standalone/start_stamps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/application_dialog.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window_paint.h"

namespace {

void AppendStamp(const char* what) {
  const char* path = std::getenv("VL_MEASURE_STAMPS");
  if (path == nullptr || path[0] == '\0') return;
  const auto now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  if (FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%s %.6f\n", what, now);
    std::fclose(file);
  }
}

}  // namespace

void WatchForFirstFinishedPreview(CApplicationDialog& window) {
  const char* path = std::getenv("VL_MEASURE_STAMPS");
  if (path == nullptr || path[0] == '\0') return;
  // Shared by the copies the window hands to its viewers: one stamp, whichever viewer paints first.
  window.SetFinishedPaintObserver([posted = std::make_shared<bool>(false)] {
    if (*posted) return;
    *posted = true;
    // The paint is still under way: once it has ended, what it drew goes to the screen and the time is taken.
    vl::ui::MessageQueue::Current().PostCall([] {
      vl::ui::PresentPaintedWindows();
      AppendStamp("first-frame");
    });
  });
}

void StampWindowClosed() { AppendStamp("window-closed"); }
