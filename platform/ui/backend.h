// The window system under the layer. The layer keeps windows, focus, painting and input routing itself; a backend
// shows the top-level windows, feeds input in (as the thread queue's event source), and answers for displays,
// cursors, the clipboard and message boxes. Two backends exist: headless (off-screen, scripted input, virtual
// time; what tests use) and SDL (real windows). Without a choice made in code, the environment variable
// VL_UI_BACKEND ("headless" or "sdl") decides, else SDL is used when a display is present and headless otherwise.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/ui/cursor.h"
#include "platform/ui/message_box.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/monitor.h"

namespace vl::ui {

class Backend : public EventSource {
 public:
  virtual const char* Name() const = 0;

  // Top-level windows, on their thread. A failed creation makes CreateWindowEx fail (the backend sets its
  // error text first).
  virtual bool CreateTopLevel(WindowHandle window) = 0;
  virtual void DestroyTopLevel(WindowHandle window) = 0;
  virtual void ShowTopLevel(WindowHandle window, bool visible) = 0;
  virtual void MoveTopLevel(WindowHandle window, const Rect& screenRect) = 0;
  virtual void SetTopLevelTitle(WindowHandle window, const std::u16string& title) = 0;
  virtual void SetTopLevelIcon(WindowHandle window, IconHandle icon) = 0;
  // Asks the window system to maximise or restore the window. True: it does so itself and reports the new
  // rectangle as it would a move by the user (a window manager fits its frame into the work area); false: the
  // layer sizes the window to the work area itself.
  virtual bool MaximizeTopLevel(WindowHandle window, bool maximized) {
    (void)window, (void)maximized;
    return false;
  }
  // The smallest size the user may drag the window to (0: no limit).
  virtual void SetTopLevelMinimumSize(WindowHandle window, int width, int height) = 0;
  // The layer activated the window: raise it and give it the keyboard.
  virtual void RaiseTopLevel(WindowHandle window) = 0;
  virtual void SetMouseCaptured(bool captured) = 0;
  // Shows the surface's `dirty` area (surface pixels) on the window.
  virtual void Present(WindowHandle window, const vl::gfx::Surface& surface, const Rect& dirty) = 0;
  // A text for the last failure of the backend.
  virtual std::u16string LastErrorText() const { return {}; }

  // Displays. The backend also reports the desktop's DPI setting and each display's colour profile to the
  // drawing layer (vl::gfx::SetDesktopDpi, vl::gfx::SetDisplayProfile with DisplayIdOf(monitor)).
  virtual std::vector<MonitorInfo> Monitors() = 0;

  virtual void ShowCursor(CursorHandle cursor) = 0;
  virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
};

// The process's backend, chosen on first use (see above).
Backend& CurrentBackend();
// Installs a backend (not owned) for the process; null returns to the automatic choice. Windows that exist stay
// with the backend that made them: switch only while there are none.
void SetBackend(Backend* backend);
// The automatic choice, made once: "headless" or "sdl".
std::string DefaultBackendName();
// Whether a window can be seen: the backend was installed in code or chosen by VL_UI_BACKEND on purpose, or a display
// is named and the automatic choice reached it (made now, if it was not made before). Otherwise the automatic choice
// is headless, for want of a display or of a way to it.
bool CanShowWindows();

// Makes the calling thread's queue read input from the current backend, unless another event source is set.
void AttachBackendToThisThread();

}  // namespace vl::ui
