// SDL shows a message box from a process of its own and waits for it, deaf to SIGINT and SIGTERM all that time: the
// program could not be ended short of killing it. While a watch lives (around SDL_ShowMessageBox, on the thread that
// calls it), such a signal ends the box's process, and the box answers as its close button would; SDL's own quit
// event then closes the windows as usual.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vl::ui {

class SdlMessageBoxWatch {
 public:
  SdlMessageBoxWatch();
  ~SdlMessageBoxWatch();
  SdlMessageBoxWatch(const SdlMessageBoxWatch&) = delete;
  SdlMessageBoxWatch& operator=(const SdlMessageBoxWatch&) = delete;

 private:
  void Watch();

  const pid_t showingThread_;
  // Children of that thread from before the box: not the box's.
  const std::vector<pid_t> earlierChildren_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread watcher_;
};

}  // namespace vl::ui
