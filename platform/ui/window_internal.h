// Inside the window layer: the record of each window and the process-wide registry that finds it by handle.
// Records are created, changed and destroyed on their window's thread; other threads only look up the queue of a
// window (to post to it) under the registry's lock.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/surface.h"
#include "platform/ui/loop/message_queue.h"
#include "platform/ui/window.h"

namespace vl::ui::detail {

struct ClassRecord {
  std::u16string name;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  // Extended styles every window of the class gets.
  uint32_t exStyle = 0;
};

struct WindowRecord {
  WindowHandle handle = WindowHandle::None;
  std::shared_ptr<MessageQueue> queue;
  std::shared_ptr<ClassRecord> windowClass;
  WindowProc proc = nullptr;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  WindowHandle parent = WindowHandle::None;  // child windows
  WindowHandle owner = WindowHandle::None;   // top-level windows
  std::vector<WindowHandle> children;        // top of the z-order first
  Rect rect;  // child: parent's client coordinates; top-level: screen
  std::u16string text;
  intptr_t userData = 0;
  intptr_t id = 0;
  intptr_t font = 0;
  // Dialog words: message result, dialog procedure, dialog's own value (see dialog_window.h).
  std::array<intptr_t, 3> dialogWords{};
  bool messageResultSet = false;
  bool dialogEnded = false;
  intptr_t dialogResult = 0;
  Rect update;  // client coordinates
  bool erasePending = false;
  bool maximized = false;
  // The normal (neither maximised nor minimised) rectangle while the window is maximised or minimised.
  Rect restoredRect;
  // Minimised: the client area is empty; restoring returns to the rectangle held before, maximised or not.
  bool minimized = false;
  Rect beforeMinimizedRect;
  bool destroying = false;
  // Top-level windows only.
  std::unique_ptr<vl::gfx::Surface> surface;
  Rect dirty;  // surface pixels painted since the last present
  WindowHandle savedFocus = WindowHandle::None;
};

// Handles start above the small values that name z-order places.
inline constexpr uintptr_t kFirstHandle = 0x100;

class Registry {
 public:
  static Registry& Get();

  // Owner-thread lookups: the record stays valid while the window lives.
  WindowRecord* Find(WindowHandle window);
  std::shared_ptr<MessageQueue> QueueOf(WindowHandle window);
  WindowRecord& Add(std::unique_ptr<WindowRecord> record);
  void Remove(WindowHandle window);
  WindowHandle NextHandle();

  std::shared_ptr<ClassRecord> FindClass(std::u16string_view name);
  bool AddClass(std::shared_ptr<ClassRecord> windowClass);

  // Top-level windows of every thread, front first.
  std::vector<WindowHandle>& TopLevels() { return topLevels_; }

 private:
  std::mutex mutex_;
  std::unordered_map<uintptr_t, std::unique_ptr<WindowRecord>> windows_;
  std::vector<std::shared_ptr<ClassRecord>> classes_;
  std::vector<WindowHandle> topLevels_;
  uintptr_t next_ = kFirstHandle;
};

inline WindowRecord* Find(WindowHandle window) { return Registry::Get().Find(window); }
// Records the error of the current call for LastError().
void SetLastError(int error);
// The window's client area in its top-level window's surface pixels, and the part of it that is visible
// (inside every ancestor and shown).
Point SurfaceOrigin(const WindowRecord& record);
Rect VisibleSurfaceRect(const WindowRecord& record);
WindowRecord* TopLevelRecord(WindowRecord& record);
void ResizeSurface(WindowRecord& record);
// Hooks between the parts of the layer.
void ForgetWindowInFocusState(WindowHandle window);
void ForgetWindowInInputState(WindowHandle window);
void EnsureLayerInstalled();
void RegisterTooltipClass();
void RegisterDialogClass();
// The native control classes: the edit box, the progress bar and the read-only rich text.
void RegisterEditClass();
void RegisterProgressClass();
void RegisterRichTextClass();
// The pointer is now over `window` (None: over no window of the program).
void PointerOver(WindowHandle window);
// The backend's window system moved or sized a top-level window by itself (the user dragged its frame).
void TopLevelChangedByBackend(WindowHandle window, const Rect& screenRect);
// The backend's window system minimised a top-level window, or restored it from its minimised state; the window
// keeps its rectangle there, so only the state (and the rectangle to restore) changes.
void TopLevelMinimizedByBackend(WindowHandle window, bool minimized);
// The backend's window manager maximised a top-level window or took it back to its own size. Called before the
// new rectangle is reported, so that the rectangle the window had is the one it is restored to.
void TopLevelMaximizedByBackend(WindowHandle window, bool maximized);
// The backend lost what a top-level window showed: present all of it again.
void RepresentTopLevel(WindowHandle window);
// The backend's window system activated a window (or none) by itself.
void ActivateFromBackend(WindowHandle window);
// Makes the queue ask the layer for paint messages (once per thread).
void InstallPaintSource(MessageQueue& queue);

}  // namespace vl::ui::detail
