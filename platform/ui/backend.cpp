// Choosing the backend: forced in code or by VL_UI_BACKEND, else SDL when a display is present.
#include "platform/ui/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/ui/headless_backend.h"
#include "platform/ui/sdl_backend.h"

namespace vl::ui {
namespace {

std::atomic<Backend*> installed{nullptr};
// The automatic choice when it is SDL's.
SdlBackend* automaticSdl = nullptr;

Backend& AutomaticBackend() {
  static std::unique_ptr<Backend> backend;
  static std::once_flag once;
  std::call_once(once, [] {
    if (DefaultBackendName() == "sdl") {
      std::unique_ptr<SdlBackend> sdl = SdlBackend::Create();
      automaticSdl = sdl.get();
      backend = std::move(sdl);
    }
    if (!backend) backend = std::make_unique<HeadlessBackend>(HeadlessBackend::Options{.virtualTime = false});
  });
  return *backend;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

const char* ForcedBackendName() {
  const char* forced = std::getenv("VL_UI_BACKEND");
  if (forced && (std::strcmp(forced, "headless") == 0 || std::strcmp(forced, "sdl") == 0)) return forced;
  return nullptr;
}

}  // namespace

std::string DefaultBackendName() {
  if (const char* forced = ForcedBackendName()) return forced;
  return HasDisplay() ? "sdl" : "headless";
}

bool CanShowWindows() {
  if (installed.load(std::memory_order_acquire) != nullptr || ForcedBackendName() != nullptr) return true;
  if (!HasDisplay()) return false;
  // A display named but not reached (its server gone, no right to it) leaves SDL off-screen, or the automatic choice
  // headless: a window would wait there unseen, as without a display.
  AutomaticBackend();
  return automaticSdl != nullptr && automaticSdl->ShowsOnScreen();
}

Backend& CurrentBackend() {
  Backend* backend = installed.load(std::memory_order_acquire);
  return backend ? *backend : AutomaticBackend();
}

void SetBackend(Backend* backend) { installed.store(backend, std::memory_order_release); }

void AttachBackendToThisThread() {
  MessageQueue& queue = MessageQueue::Current();
  if (!queue.GetEventSource()) queue.SetEventSource(&CurrentBackend());
}

}  // namespace vl::ui
