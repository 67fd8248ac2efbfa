// The SDL backend: every top-level window is a real SDL window (pop-ups without a caption are borderless, the
// tooltip window is a tooltip window), its surface is copied to the window when the program goes idle, and SDL's
// events become the layer's input. Displays and work areas, the clipboard and cursors are SDL's;
// the desktop clipboard becomes the process's clipboard while the backend lives; the logical DPI and the monitors'
// colour profiles come from the X server's settings (Xft.dpi, _ICC_PROFILE).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/ui/backend.h"
#include "platform/ui/held_keys.h"
#include "platform/ui/sdl_event_inbox.h"
#include "platform/ui/sdl_event_wait.h"

struct SDL_Window;
union SDL_Event;

namespace vl::ui {

// Moves a top-level SDL window so that its client area's corner is at `place`, framed or not.
void MoveClientArea(SDL_Window* sdlWindow, Point place);

class SdlBackend final : public Backend {
 public:
  // Null when SDL's video cannot start (no display).
  static std::unique_ptr<SdlBackend> Create();
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  // The SDL window of a top-level window, for tests that drive SDL directly; null for others.
  SDL_Window* SdlWindow(WindowHandle window) const;
  // Writes what the SDL window shows (its window surface, with everything painted so far) as a PNG file.
  bool SaveScreenshot(WindowHandle window, const std::string& path) const;
  // The window's colour profile as SDL reports it for the display it is on; empty without one.
  std::vector<uint8_t> WindowIccProfile(WindowHandle window) const;

  const char* Name() const override { return "sdl"; }
  // Whether its windows reach a screen: not through SDL's off-screen or dummy driver, which SDL falls back to when
  // the display named does not answer.
  bool ShowsOnScreen() const;
  void Pump(MessageQueue& queue) override;
  bool Wait(MessageQueue& queue, std::optional<int64_t> deadline) override;
  void Wake() override;
  bool CreateTopLevel(WindowHandle window) override;
  void DestroyTopLevel(WindowHandle window) override;
  void ShowTopLevel(WindowHandle window, bool visible) override;
  void MoveTopLevel(WindowHandle window, const Rect& screenRect) override;
  void SetTopLevelTitle(WindowHandle window, const std::u16string& title) override;
  bool MaximizeTopLevel(WindowHandle window, bool maximized) override;
  void SetTopLevelMinimumSize(WindowHandle window, int width, int height) override;
  void SetTopLevelIcon(WindowHandle window, IconHandle icon) override;
  void RaiseTopLevel(WindowHandle window) override;
  void SetMouseCaptured(bool captured) override;
  void Present(WindowHandle window, const vl::gfx::Surface& surface, const Rect& dirty) override;
  std::u16string LastErrorText() const override { return lastError_; }
  std::vector<MonitorInfo> Monitors() override;
  void ShowCursor(CursorHandle cursor) override;
  int ShowMessageBox(const MessageBoxRequest& request) override;

 private:
  SdlBackend() = default;
  void Translate(const SDL_Event& event);
  WindowHandle WindowOfSdlId(uint32_t sdlWindowId) const;
  Point ScreenPointOf(WindowHandle window, int x, int y) const;
  // Tells the drawing layer the desktop's DPI and every display's colour profile.
  void ReportDisplays();
  // A window manager's doings, seen at each of a window's events: it maximised or restored the window, or it
  // framed a window just shown, whose frame is then kept on the work area.
  void FollowWindowManager(WindowHandle window, SDL_Window* sdlWindow);
  void FitFrameOntoWorkArea(WindowHandle window, SDL_Window* sdlWindow);

  HeldKeyFilter heldKeys_;
  // Captioned windows shown and not framed yet.
  std::unordered_set<uintptr_t> unframed_;
  // Windows the window manager holds maximised, as last reported.
  std::unordered_set<uintptr_t> maximizedByManager_;

  std::unordered_map<uintptr_t, SDL_Window*> windows_;
  std::unordered_map<uint32_t, WindowHandle> bySdlId_;
  std::unique_ptr<SdlEventInbox> inbox_;
  std::unique_ptr<SdlEventWait> wait_;
  uint64_t lastPresent_ = 0;
  std::u16string lastError_;
  // SIGINT or SIGTERM came: a window shown from now on (the program was still opening) closes at once, until no
  // window is left.
  bool quitRequested_ = false;
};

}  // namespace vl::ui
