// Windows: the registry, classes, creation and destruction, the procedure chain, properties and geometry.
#include "platform/ui/window.h"

#include <algorithm>

#include "platform/ui/backend.h"
#include "platform/ui/input.h"
#include "platform/ui/monitor.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace detail {

// A process-wide singleton holding windows by handle value, the classes and the top-level z-order
// list; it is a function-local static built on first use.
Registry& Registry::Get() {
  static Registry registry;
  return registry;
}

// Returns null for an unknown or removed handle. Unlike FindOwned below, it does not check the
// calling thread.
WindowRecord* Registry::Find(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(static_cast<uintptr_t>(window));
  return found == windows_.end() ? nullptr : found->second.get();
}

// The shared_ptr keeps the queue alive for the caller even if the window is removed meanwhile,
// which PostMessage relies on from other threads.
std::shared_ptr<MessageQueue> Registry::QueueOf(WindowHandle window) {
  std::lock_guard lock(mutex_);
  const auto found = windows_.find(static_cast<uintptr_t>(window));
  return found == windows_.end() ? nullptr : found->second->queue;
}

// The reference is taken before the move empties `record`. The map stores records by unique_ptr,
// so the address stays fixed as the map grows.
WindowRecord& Registry::Add(std::unique_ptr<WindowRecord> record) {
  std::lock_guard lock(mutex_);
  WindowRecord& added = *record;
  windows_.emplace(static_cast<uintptr_t>(record->handle), std::move(record));
  return added;
}

// The record is moved out under the lock and destroyed only when `removed` leaves scope, after the
// lock is released.
void Registry::Remove(WindowHandle window) {
  std::unique_ptr<WindowRecord> removed;
  {
    std::lock_guard lock(mutex_);
    const auto found = windows_.find(static_cast<uintptr_t>(window));
    if (found == windows_.end()) return;
    removed = std::move(found->second);
    windows_.erase(found);
  }
}

// Handles come from an increasing counter, so a removed window's handle is not handed out again.
WindowHandle Registry::NextHandle() {
  std::lock_guard lock(mutex_);
  return WindowHandle{next_++};
}

std::shared_ptr<ClassRecord> Registry::FindClass(std::u16string_view name) {
  std::lock_guard lock(mutex_);
  for (const auto& windowClass : classes_) {
    if (windowClass->name == name) return windowClass;
  }
  return nullptr;
}

// Class names are unique: a second class with a taken name is refused, returning false, and the
// first class stays.
bool Registry::AddClass(std::shared_ptr<ClassRecord> windowClass) {
  std::lock_guard lock(mutex_);
  for (const auto& existing : classes_) {
    if (existing->name == windowClass->name) return false;
  }
  classes_.push_back(std::move(windowClass));
  return true;
}

namespace {
// Per thread, like the window calls that set it.
thread_local int lastError = kErrorNone;
}  // namespace

void SetLastError(int error) { lastError = error; }

// Climbs parent links while the window is a child; returns null if a link leads to an unknown
// handle.
WindowRecord* TopLevelRecord(WindowRecord& record) {
  WindowRecord* current = &record;
  while (current && (current->style & WS_CHILD)) current = Find(current->parent);
  return current;
}

// The window's offset inside its top-level window's surface: the sum of the `rect` origins of the
// window and each child ancestor. The top-level window's own position is left out because the
// surface belongs to it. A child at (10,10) inside a child at (5,5) of a top-level window gives
// (15,15).
Point SurfaceOrigin(const WindowRecord& record) {
  Point origin{0, 0};
  const WindowRecord* current = &record;
  while (current && (current->style & WS_CHILD)) {
    origin.x += current->rect.left;
    origin.y += current->rect.top;
    current = Find(current->parent);
  }
  return origin;
}

// The part of the window that every ancestor leaves showing, in surface coordinates. It is empty
// when the window or any ancestor is hidden, or a parent is missing. Each step clips to the
// parent's full rect at its surface origin, ending with the top-level window's size.
Rect VisibleSurfaceRect(const WindowRecord& record) {
  const Point origin = SurfaceOrigin(record);
  Rect visible{origin.x, origin.y, origin.x + record.rect.Width(), origin.y + record.rect.Height()};
  const WindowRecord* current = &record;
  for (;;) {
    if (!(current->style & WS_VISIBLE)) return Rect{};
    if (!(current->style & WS_CHILD)) {
      return visible.Intersect(Rect{0, 0, current->rect.Width(), current->rect.Height()});
    }
    const WindowRecord* parent = Find(current->parent);
    if (!parent) return Rect{};
    const Point parentOrigin = SurfaceOrigin(*parent);
    visible = visible.Intersect(Rect{parentOrigin.x, parentOrigin.y, parentOrigin.x + parent->rect.Width(),
                                     parentOrigin.y + parent->rect.Height()});
    current = parent;
  }
}

// A surface is at least 1 by 1, even for an empty window. A new surface is made only when the size
// changed, and it is marked wholly dirty because its pixels are new.
void ResizeSurface(WindowRecord& record) {
  const int width = std::max(1, record.rect.Width());
  const int height = std::max(1, record.rect.Height());
  if (record.surface && record.surface->Width() == width && record.surface->Height() == height) return;
  record.surface = std::make_unique<vl::gfx::Surface>(width, height, vl::gfx::PixelFormat::kArgb32);
  record.dirty = Rect{0, 0, width, height};
}

}  // namespace detail

using detail::Find;
using detail::WindowRecord;

namespace {

// A window belongs to the thread whose queue it got at creation.
bool OnOwnerThread(const WindowRecord& record) {
  return record.queue->OwnerThread() == std::this_thread::get_id();
}

// The lookup for calls that change a window or dispatch to it: an unknown handle and another
// thread's handle both fail with kErrorInvalidWindow.
WindowRecord* FindOwned(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record || !OnOwnerThread(*record)) {
    detail::SetLastError(kErrorInvalidWindow);
    return nullptr;
  }
  return record;
}

intptr_t ButtonClassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

intptr_t StaticClassProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// Removes the window from its parent's or the top-level list.
void Unlink(WindowRecord& record) {
  auto unlinkFrom = [&](std::vector<WindowHandle>& list) {
    list.erase(std::remove(list.begin(), list.end(), record.handle), list.end());
  };
  if (record.style & WS_CHILD) {
    if (WindowRecord* parent = Find(record.parent)) unlinkFrom(parent->children);
  } else {
    unlinkFrom(detail::Registry::Get().TopLevels());
  }
}

// The area a window covers in its parent's client area, to repaint when it moves or disappears.
void InvalidateUnderneath(WindowRecord& record, const Rect& rectInParent) {
  // Only a child has a parent client area to repaint.
  if (!(record.style & WS_CHILD)) return;
  if (Find(record.parent)) InvalidateRect(record.parent, &rectInParent, true);
}

// WM_SIZE carries the size kind and the rect's size. WM_MOVE is sent only if the window survived
// WM_SIZE, and it reads the rect afresh in case the procedure moved it.
void SendSizeAndMove(WindowRecord& record, bool sized, bool moved) {
  const WindowHandle window = record.handle;
  if (sized) {
    const uintptr_t kind = record.minimized ? SIZE_MINIMIZED : record.maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessage(window, WM_SIZE, kind, MakePointParam(record.rect.Width(), record.rect.Height()));
  }
  if (moved) {
    if (WindowRecord* current = Find(window)) {
      SendMessage(window, WM_MOVE, 0, MakePointParam(current->rect.left, current->rect.top));
    }
  }
}

}  // namespace

namespace detail {

// Classes, the dispatcher and the retrieval hook are installed once per process. The calls after
// the once block run on every call: RegisterTooltipClass guards itself with its own once flag, and
// the paint source is installed for whichever thread's queue is current.
void EnsureLayerInstalled() {
  static std::once_flag once;
  std::call_once(once, [] {
    Registry& registry = Registry::Get();
    registry.AddClass(std::make_shared<ClassRecord>(ClassRecord{u"BUTTON", &ButtonClassProc, CS_DBLCLKS, 0}));
    // Statics report double clicks too: a group toggles on a double click on its caption.
    registry.AddClass(std::make_shared<ClassRecord>(ClassRecord{u"STATIC", &StaticClassProc, CS_DBLCLKS, 0}));
    // DispatchMessage ends here: a message for a destroyed window returns 0, and others go through
    // SendMessage to the window's current procedure.
    SetWindowDispatcher([](const Message& message) -> intptr_t {
      if (!IsWindow(message.window)) return 0;
      const intptr_t result = SendMessage(message.window, message.message, message.wParam, message.lParam);
      // A procedure that did not paint must not get the same WM_PAINT forever.
      if (message.message == WM_PAINT) ValidateRect(message.window, nullptr);
      return result;
    });
    SetMessageRetrievedHook(&OnMessageRetrieved);
  });
  RegisterDialogClass();
  RegisterTooltipClass();
  RegisterEditClass();
  RegisterProgressClass();
  RegisterRichTextClass();
  InstallPaintSource(MessageQueue::Current());
}

// Applies a rect reported by the backend to a top-level record. Children, unknown handles and
// unchanged rects are ignored. A new size gets a new surface and a full repaint, and WM_SIZE and
// WM_MOVE follow only for what changed.
void TopLevelChangedByBackend(WindowHandle window, const Rect& screenRect) {
  WindowRecord* record = FindOwned(window);
  if (!record || (record->style & WS_CHILD) || record->rect == screenRect) return;
  const Rect old = record->rect;
  record->rect = screenRect;
  const bool sized = old.Width() != screenRect.Width() || old.Height() != screenRect.Height();
  if (sized) {
    ResizeSurface(*record);
    InvalidateRect(window, nullptr, true);
  }
  SendSizeAndMove(*record, sized, old.left != screenRect.left || old.top != screenRect.top);
}

// Saves the rects to return to. restoredRect is saved only when the window is not maximised, so a
// maximised window keeps its pre-maximise rect; beforeMinimizedRect is always saved.
void TopLevelMinimizedByBackend(WindowHandle window, bool minimized) {
  WindowRecord* record = FindOwned(window);
  if (!record || (record->style & WS_CHILD) || record->minimized == minimized) return;
  if (minimized) {
    if (!record->maximized) record->restoredRect = record->rect;
    record->beforeMinimizedRect = record->rect;
  }
  record->minimized = minimized;
}

// WS_MAXIMIZE follows the flag. restoredRect is saved only when maximising from a normal state,
// because a minimised window saved it on minimising.
void TopLevelMaximizedByBackend(WindowHandle window, bool maximized) {
  WindowRecord* record = FindOwned(window);
  if (!record || (record->style & WS_CHILD) || record->maximized == maximized) return;
  if (maximized && !record->minimized) record->restoredRect = record->rect;
  record->maximized = maximized;
  if (maximized) {
    record->style |= WS_MAXIMIZE;
  } else {
    record->style &= ~WS_MAXIMIZE;
  }
}

// Marks the whole surface dirty so it is presented again in full.
void RepresentTopLevel(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (record && record->surface) record->dirty = Rect{0, 0, record->surface->Width(), record->surface->Height()};
}

}  // namespace detail

// Installs the layer first, so the built-in class names are registered before any user class could
// take them. Fails on a null procedure, an empty name or a name already registered.
bool RegisterWindowClass(const WindowClass& windowClass) {
  detail::EnsureLayerInstalled();
  if (!windowClass.proc || windowClass.name.empty()) return false;
  return detail::Registry::Get().AddClass(std::make_shared<detail::ClassRecord>(
      detail::ClassRecord{windowClass.name, windowClass.proc, windowClass.style, 0}));
}

uint32_t GetClassStyle(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->windowClass->style : 0;
}

// Changes the class record shared by every window of that class, not just this window.
void SetClassStyle(WindowHandle window, uint32_t style) {
  if (WindowRecord* record = Find(window)) record->windowClass->style = style;
}

std::u16string GetClassName(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->windowClass->name : std::u16string();
}

// Steps run in order: find the class, check that a child's parent belongs to this thread, add the
// record hidden at the front of its list, create the backend window for a top-level window, send
// WM_CREATE, then WM_SIZE and WM_MOVE, then show if asked. A procedure may destroy the window
// along the way, so the handle is rechecked and None returned once it is gone.
WindowHandle CreateWindowEx(uint32_t exStyle, std::u16string_view className, std::u16string_view text,
                            uint32_t style, int x, int y, int width, int height, WindowHandle parent, intptr_t id,
                            void* createParam) {
  detail::EnsureLayerInstalled();
  detail::Registry& registry = detail::Registry::Get();
  std::shared_ptr<detail::ClassRecord> windowClass = registry.FindClass(className);
  if (!windowClass) {
    detail::SetLastError(kErrorClassNotFound);
    return WindowHandle::None;
  }
  const bool child = (style & WS_CHILD) != 0;
  WindowRecord* parentRecord = nullptr;
  if (child) {
    parentRecord = FindOwned(parent);
    if (!parentRecord) return WindowHandle::None;
  }

  auto record = std::make_unique<WindowRecord>();
  record->handle = registry.NextHandle();
  record->queue = MessageQueue::CurrentShared();
  record->windowClass = windowClass;
  record->proc = windowClass->proc;
  // WS_VISIBLE is stripped so the window becomes visible only through ShowWindow at the end, with
  // its WM_SHOWWINDOW and backend show.
  record->style = style & ~WS_VISIBLE;
  // The class's extended styles are always added, so a tooltip window is WS_EX_TRANSPARENT
  // whatever the caller passed.
  record->exStyle = exStyle | windowClass->exStyle;
  // Negative sizes clamp to 0: a width of -5 at x 10 gives left and right both 10.
  record->rect = Rect{x, y, x + std::max(0, width), y + std::max(0, height)};
  record->text = std::u16string(text);
  // Only children keep an id, which GetDlgItem searches by.
  record->id = child ? id : 0;
  const WindowHandle window = record->handle;
  if (child) {
    record->parent = parent;
  } else if (!IsNone(parent) && IsWindow(parent)) {
    record->owner = GetTopLevel(parent);
  }
  WindowRecord& added = registry.Add(std::move(record));
  if (child) {
    // New windows go to the front of their list, the top of the z-order, so ChildAt and
    // WindowFromPoint find them first.
    parentRecord->children.insert(parentRecord->children.begin(), window);
  } else {
    registry.TopLevels().insert(registry.TopLevels().begin(), window);
    detail::ResizeSurface(added);
    AttachBackendToThisThread();
    // When the backend refuses, the record is unlinked and removed without WM_CREATE or WM_DESTROY
    // being sent.
    if (!CurrentBackend().CreateTopLevel(window)) {
      Unlink(added);
      registry.Remove(window);
      detail::SetLastError(kErrorBackend);
      return WindowHandle::None;
    }
  }

  // The CreateStruct gets the size as passed, not clamped as in the record.
  CreateStruct create{createParam, id, style, exStyle, Rect{x, y, x + width, y + height}, parent};
  // -1 from WM_CREATE refuses creation; the window is then destroyed, so it still receives
  // WM_DESTROY.
  if (SendMessage(window, WM_CREATE, 0, reinterpret_cast<intptr_t>(&create)) == -1) {
    DestroyWindow(window);
    detail::SetLastError(kErrorWindowRefused);
    return WindowHandle::None;
  }
  if (!IsWindow(window)) return WindowHandle::None;
  SendSizeAndMove(added, true, true);
  // With WS_VISIBLE the window shows maximised in one step. Without it, SW_HIDE leaves the window
  // hidden, and `maximized` stays false.
  if (style & WS_MAXIMIZE) ShowWindow(window, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_HIDE);
  if ((style & WS_VISIBLE) && !(style & WS_MAXIMIZE)) ShowWindow(window, SW_SHOW);
  return IsWindow(window) ? window : WindowHandle::None;
}

// Reentry is refused through `destroying`, so a second destroy from a handler or an owned window
// returns false. The order is: owned top-level windows, hiding, forgetting focus, WM_DESTROY,
// children, input state, unlinking, the backend window, then the record. The record is looked up
// again after steps that run procedures, since they may already have removed it.
bool DestroyWindow(WindowHandle window) {
  WindowRecord* record = FindOwned(window);
  if (!record || record->destroying) return false;
  record->destroying = true;

  for (WindowHandle owned : GetOwnedWindows(window)) DestroyWindow(owned);
  if (record->style & WS_VISIBLE) {
    if (record->style & WS_CHILD) {
      InvalidateUnderneath(*record, record->rect);
    } else {
      CurrentBackend().ShowTopLevel(window, false);
    }
  }
  detail::ForgetWindowInFocusState(window);
  SendMessage(window, WM_DESTROY, 0, 0);
  if ((record = Find(window)) == nullptr) return true;
  // A copy, because each child's destruction unlinks it from `children` while the loop runs.
  const std::vector<WindowHandle> children = record->children;
  for (WindowHandle child : children) DestroyWindow(child);
  if ((record = Find(window)) == nullptr) return true;
  detail::ForgetWindowInInputState(window);
  Unlink(*record);
  if (!(record->style & WS_CHILD)) CurrentBackend().DestroyTopLevel(window);
  detail::Registry::Get().Remove(window);
  return true;
}

// True for any live window, whichever thread owns it.
bool IsWindow(WindowHandle window) {
  if (IsNone(window)) return false;
  WindowRecord* record = Find(window);
  return record != nullptr;
}

// Calls the procedure directly on the owner thread. From another thread, or for a window that is
// gone, it returns 0 without calling anything.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowRecord* record = FindOwned(window);
  if (!record || !record->proc) return 0;
  return record->proc(window, message, wParam, lParam);
}

// Unlike SendMessage, this works from any thread by queuing on the window's own queue.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::shared_ptr<MessageQueue> queue = detail::Registry::Get().QueueOf(window);
  if (!queue) return false;
  return queue->Post(window, message, wParam, lParam);
}

intptr_t CallWindowProc(WindowProc proc, WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
  return proc ? proc(window, message, wParam, lParam) : 0;
}

// Messages not listed here return 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowRecord* record = FindOwned(window);
  if (!record) return 0;
  switch (message) {
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      record->text = text ? std::u16string(text) : std::u16string();
      if (!(record->style & WS_CHILD)) CurrentBackend().SetTopLevelTitle(window, record->text);
      return 1;
    }
    case WM_PAINT: {
      PaintStruct paint;
      BeginPaint(window, paint);
      EndPaint(window, paint);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SETCURSOR:
      // WM_SETCURSOR is offered to the parent first, which claims it by returning nonzero.
      // Otherwise only the window named in wParam sets the arrow, so an ancestor asked on a
      // child's behalf leaves the cursor alone.
      if ((record->style & WS_CHILD) && SendMessage(record->parent, WM_SETCURSOR, wParam, lParam)) return 1;
      if (static_cast<WindowHandle>(wParam) == window) SetCursor(LoadSystemCursor(SystemCursor::kArrow));
      return 0;
    case WM_MOUSEWHEEL:
      // Wheel messages bubble up until a procedure handles them, and stop at the top-level window
      // with 0.
      if (record->style & WS_CHILD) return SendMessage(record->parent, message, wParam, lParam);
      return 0;
    case WM_ACTIVATE:
      if (LowWord(wParam) != WA_INACTIVE) {
        const WindowHandle focus = GetFocus();
        // Focus moves to the activated window only when it is not already inside it, so a focused
        // child keeps the focus across reactivation.
        if (focus != window && !IsChild(window, focus)) SetFocus(window);
      }
      return 0;
    case WM_NCACTIVATE:
      return 1;
    case WM_SETFONT:
      record->font = static_cast<intptr_t>(wParam);
      return 0;
    case WM_SETICON:
      if (!(record->style & WS_CHILD) && lParam) {
        CurrentBackend().SetTopLevelIcon(window, reinterpret_cast<IconHandle>(lParam));
      }
      return 0;
    default:
      return 0;
  }
}

// Returns the previous procedure, which a replacement can pass unhandled messages on to through
// CallWindowProc.
WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
  WindowRecord* record = FindOwned(window);
  if (!record) return nullptr;
  const WindowProc previous = record->proc;
  record->proc = proc;
  return previous;
}

WindowProc GetWindowProc(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->proc : nullptr;
}

// Returns true for key-down messages and does nothing else.
bool TranslateMessage(const Message& message) {
  return message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
}

intptr_t GetWindowUserData(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->userData : 0;
}

intptr_t SetWindowUserData(WindowHandle window, intptr_t value) {
  WindowRecord* record = FindOwned(window);
  if (!record) return 0;
  const intptr_t previous = record->userData;
  record->userData = value;
  return previous;
}

intptr_t GetWindowId(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->id : 0;
}

uint32_t GetWindowStyle(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->style : 0;
}

// Returns the previous style. Passing 0 to a visible child keeps WS_VISIBLE and WS_CHILD and
// clears every other bit.
uint32_t SetWindowStyle(WindowHandle window, uint32_t style) {
  WindowRecord* record = FindOwned(window);
  if (!record) return 0;
  const uint32_t previous = record->style;
  // Visibility, enabling and the child bit change only through their own calls.
  constexpr uint32_t kKept = WS_VISIBLE | WS_DISABLED | WS_CHILD;
  record->style = (style & ~kKept) | (previous & kKept);
  return previous;
}

uint32_t GetWindowExStyle(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->exStyle : 0;
}

std::u16string GetWindowText(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->text : std::u16string();
}

bool SetWindowText(WindowHandle window, std::u16string_view text) {
  if (!FindOwned(window)) return false;
  const std::u16string terminated(text);
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<intptr_t>(terminated.c_str())) != 0;
}

// A child's parent, or a top-level window's owner (None when it has none).
WindowHandle GetParent(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record) return WindowHandle::None;
  return (record->style & WS_CHILD) ? record->parent : record->owner;
}

WindowHandle GetTopLevel(WindowHandle window) {
  WindowRecord* record = Find(window);
  if (!record) return WindowHandle::None;
  WindowRecord* top = detail::TopLevelRecord(*record);
  return top ? top->handle : WindowHandle::None;
}

// Follows parent links only through children, so an owned top-level window is never a child of its
// owner, and no window is its own child.
bool IsChild(WindowHandle ancestor, WindowHandle window) {
  if (IsNone(ancestor) || IsNone(window)) return false;
  WindowRecord* record = Find(window);
  while (record && (record->style & WS_CHILD)) {
    if (record->parent == ancestor) return true;
    record = Find(record->parent);
  }
  return false;
}

std::vector<WindowHandle> GetChildren(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record ? record->children : std::vector<WindowHandle>();
}

// Only the windows directly owned by `owner`, in z-order.
std::vector<WindowHandle> GetOwnedWindows(WindowHandle owner) {
  std::vector<WindowHandle> owned;
  if (IsNone(owner)) return owned;
  for (WindowHandle top : detail::Registry::Get().TopLevels()) {
    WindowRecord* record = Find(top);
    if (record && record->owner == owner) owned.push_back(top);
  }
  return owned;
}

// Only the calling thread's windows, front to back.
std::vector<WindowHandle> GetTopLevelWindows() {
  std::vector<WindowHandle> windows;
  for (WindowHandle top : detail::Registry::Get().TopLevels()) {
    WindowRecord* record = Find(top);
    if (record && OnOwnerThread(*record)) windows.push_back(top);
  }
  return windows;
}

// WM_CLOSE is posted rather than sent, so each close runs later from the queue; only windows with
// the whole WS_CAPTION set are asked.
void CloseTopLevelWindows() {
  for (WindowHandle top : GetTopLevelWindows()) {
    if ((GetWindowStyle(top) & WS_CAPTION) == WS_CAPTION) PostMessage(top, WM_CLOSE, 0, 0);
  }
}

// Searches direct children only, in z-order; the first child with a matching id wins.
WindowHandle GetDlgItem(WindowHandle parent, intptr_t id) {
  WindowRecord* record = Find(parent);
  if (!record) return WindowHandle::None;
  for (WindowHandle child : record->children) {
    if (GetWindowId(child) == id) return child;
  }
  return WindowHandle::None;
}

// The screen rect starts at the client origin. The layer keeps no frame, so the window and client
// areas have the same size.
bool GetWindowRect(WindowHandle window, Rect& screenRect) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  const Point origin = ClientToScreen(window, Point{0, 0});
  screenRect = Rect{origin.x, origin.y, origin.x + record->rect.Width(), origin.y + record->rect.Height()};
  return true;
}

bool GetClientRect(WindowHandle window, Rect& clientRect) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  clientRect = Rect{0, 0, record->rect.Width(), record->rect.Height()};
  return true;
}

// Adds each rect origin up to and including the first top-level window, whose rect is in screen
// coordinates. A child at (10,10) of a top-level window at (100,200) maps client (5,5) to
// (115,215).
Point ClientToScreen(WindowHandle window, Point point) {
  WindowRecord* record = Find(window);
  while (record) {
    point.x += record->rect.left;
    point.y += record->rect.top;
    if (!(record->style & WS_CHILD)) break;
    record = Find(record->parent);
  }
  return point;
}

Point ScreenToClient(WindowHandle window, Point point) {
  const Point origin = ClientToScreen(window, Point{0, 0});
  return Point{point.x - origin.x, point.y - origin.y};
}

// SWP_NOMOVE keeps the position and SWP_NOSIZE the size, and negative sizes clamp to 0. A z-order
// change invalidates a visible window. A geometry change repaints the old area under a child and
// then the window (unless SWP_NOREDRAW), and sends WM_SIZE and WM_MOVE for what changed.
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width, int height,
                  uint32_t flags) {
  WindowRecord* record = FindOwned(window);
  if (!record) return false;
  const Rect old = record->rect;
  Rect moved = old;
  if (!(flags & SWP_NOMOVE)) moved = Rect{x, y, x + old.Width(), y + old.Height()};
  if (!(flags & SWP_NOSIZE)) moved.right = moved.left + std::max(0, width), moved.bottom = moved.top + std::max(0, height);
  const bool sized = moved.Width() != old.Width() || moved.Height() != old.Height();
  const bool movedPlace = moved.left != old.left || moved.top != old.top;

  if (!(flags & SWP_NOZORDER)) {
    std::vector<WindowHandle>& list =
        (record->style & WS_CHILD) ? Find(record->parent)->children : detail::Registry::Get().TopLevels();
    // HWND_TOPMOST and HWND_NOTOPMOST set or clear the flag and both move the window to the front;
    // an insertAfter not found in the list puts the window at the back.
    if (insertAfter == HWND_TOPMOST) record->exStyle |= WS_EX_TOPMOST;
    if (insertAfter == HWND_NOTOPMOST) record->exStyle &= ~WS_EX_TOPMOST;
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    if (insertAfter == HWND_BOTTOM) {
      list.push_back(window);
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      list.insert(list.begin(), window);
    } else {
      auto after = std::find(list.begin(), list.end(), insertAfter);
      list.insert(after == list.end() ? list.end() : after + 1, window);
    }
    if (record->style & WS_VISIBLE) InvalidateRect(window, nullptr, true);
  }

  if (sized || movedPlace) {
    const bool visible = (record->style & WS_VISIBLE) != 0;
    if (visible && !(flags & SWP_NOREDRAW)) InvalidateUnderneath(*record, old);
    record->rect = moved;
    // Top-level rects are in screen coordinates and go to the backend; a child changes only its
    // record.
    if (!(record->style & WS_CHILD)) {
      if (sized) detail::ResizeSurface(*record);
      CurrentBackend().MoveTopLevel(window, moved);
    }
    if (visible && !(flags & SWP_NOREDRAW)) InvalidateRect(window, nullptr, true);
    SendSizeAndMove(*record, sized, movedPlace);
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  return true;
}

// Never changes the z-order: HWND_TOP is ignored under SWP_NOZORDER.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
  return SetWindowPos(window, HWND_TOP, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// Returns whether the window was visible before. Minimise, restore and maximise come first, then
// visibility with WM_SHOWWINDOW, then activation. Each step that sends messages may destroy the
// window, so the record is looked up again, and the old visibility is returned once the window is
// gone.
bool ShowWindow(WindowHandle window, int command) {
  WindowRecord* record = FindOwned(window);
  if (!record) return false;
  const bool wasVisible = (record->style & WS_VISIBLE) != 0;
  const bool show = command != SW_HIDE;
  const bool topLevel = !(record->style & WS_CHILD);

  // Minimising keeps the rect and only stores the saved rects and sets the flag; restoredRect is
  // saved only when the window is not maximised.
  if (topLevel && (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED) && !record->minimized) {
    if (!record->maximized) record->restoredRect = record->rect;
    record->beforeMinimizedRect = record->rect;
    record->minimized = true;
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(record = Find(window))) return wasVisible;
  } else if (topLevel && command == SW_RESTORE && record->minimized) {
    record->minimized = false;
    const Rect before = record->beforeMinimizedRect;
    SetWindowPos(window, HWND_TOP, before.left, before.top, before.Width(), before.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(record = Find(window))) return wasVisible;
  } else if (topLevel && command == SW_SHOWMAXIMIZED && !record->maximized) {
    MonitorInfo monitor;
    if (GetMonitorInfo(MonitorFromWindow(window), monitor)) {
      record->restoredRect = record->rect;
      record->maximized = true;
      record->style |= WS_MAXIMIZE;
      // A window manager maximises the window with its frame; the new size arrives from the backend.
      if (!CurrentBackend().MaximizeTopLevel(window, true)) {
        // Never below the size the window's layout needs, on a work area smaller than that too.
        MinMaxInfo limits;
        // When the backend does not maximise, the layer sizes the window to the work area, but
        // never below the minimum track size: a 1200x700 work area with a 1280 minimum width gives
        // 1280x700.
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits));
        if (!(record = Find(window))) return wasVisible;
        const Rect area = monitor.workArea;
        SetWindowPos(window, HWND_TOP, area.left, area.top, std::max(area.Width(), limits.minTrackWidth),
                     std::max(area.Height(), limits.minTrackHeight), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      if (!(record = Find(window))) return wasVisible;
    }
  } else if (topLevel && command == SW_RESTORE && record->maximized) {
    record->maximized = false;
    record->style &= ~WS_MAXIMIZE;
    CurrentBackend().MaximizeTopLevel(window, false);
    const Rect restored = record->restoredRect;
    SetWindowPos(window, HWND_TOP, restored.left, restored.top, restored.Width(), restored.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(record = Find(window))) return wasVisible;
  }

  if (show != wasVisible) {
    SendMessage(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (!(record = Find(window))) return wasVisible;
    if (show) {
      record->style |= WS_VISIBLE;
      InvalidateRect(window, nullptr, true);
    } else {
      if (!topLevel) InvalidateUnderneath(*record, record->rect);
      record->style &= ~WS_VISIBLE;
      const WindowHandle focus = GetFocus();
      if (focus == window || IsChild(window, focus)) {
        // A hidden top-level window leaves no focus; a hidden child passes focus to its top-level
        // window.
        SetFocus(topLevel ? WindowHandle::None : GetTopLevel(window));
      }
      if (GetCapture() == window || IsChild(window, GetCapture())) ReleaseCapture();
    }
    if (topLevel) {
      if (show) {
        MinMaxInfo limits;
        SendMessage(window, WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&limits));
        CurrentBackend().SetTopLevelMinimumSize(window, limits.minTrackWidth, limits.minTrackHeight);
      }
      CurrentBackend().ShowTopLevel(window, show);
    }
  }
  if (topLevel) {
    // Every show activates unless SW_SHOWNOACTIVATE or WS_EX_NOACTIVATE applies. Hiding the active
    // window hands activation to its owner when the owner is visible and enabled, and to none
    // otherwise.
    const bool activate = show && command != SW_SHOWNOACTIVATE && !(record->exStyle & WS_EX_NOACTIVATE);
    if (activate) {
      SetActiveWindow(window);
    } else if (!show && GetActiveWindow() == window) {
      const WindowHandle owner = record->owner;
      SetActiveWindow(IsWindowVisible(owner) && IsWindowEnabled(owner) ? owner : WindowHandle::None);
    }
  }
  return wasVisible;
}

// Visible only when the window and every ancestor up to its top-level window have WS_VISIBLE.
bool IsWindowVisible(WindowHandle window) {
  WindowRecord* record = Find(window);
  while (record) {
    if (!(record->style & WS_VISIBLE)) return false;
    if (!(record->style & WS_CHILD)) return true;
    record = Find(record->parent);
  }
  return false;
}

// Returns whether the window was disabled before. When nothing changes, nothing is sent. Disabling
// takes focus and capture from the window and its descendants before WM_ENABLE.
bool EnableWindow(WindowHandle window, bool enable) {
  WindowRecord* record = FindOwned(window);
  if (!record) return false;
  const bool wasDisabled = (record->style & WS_DISABLED) != 0;
  if (wasDisabled == !enable) return wasDisabled;
  if (enable) {
    record->style &= ~WS_DISABLED;
  } else {
    record->style |= WS_DISABLED;
    const WindowHandle focus = GetFocus();
    if (focus == window || IsChild(window, focus)) SetFocus(WindowHandle::None);
    const WindowHandle capture = GetCapture();
    if (capture == window || IsChild(window, capture)) ReleaseCapture();
  }
  SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsWindowEnabled(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record && !(record->style & WS_DISABLED);
}

bool IsZoomed(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record && record->maximized;
}

bool IsIconic(WindowHandle window) {
  WindowRecord* record = Find(window);
  return record && record->minimized;
}

// For a maximised or minimised top-level window, the rect it returns to; otherwise the current
// screen rect.
bool GetRestoredWindowRect(WindowHandle window, Rect& screenRect) {
  WindowRecord* record = Find(window);
  if (!record) return false;
  if (!(record->style & WS_CHILD) && (record->maximized || record->minimized)) {
    screenRect = record->restoredRect;
    return true;
  }
  return GetWindowRect(window, screenRect);
}

namespace {

// The deepest visible child of `record` at a point in its client coordinates, or the record itself.
WindowHandle ChildAt(WindowRecord& record, Point point) {
  // Children are tried front to back, skipping hidden and WS_EX_TRANSPARENT ones. A disabled child
  // stops the search at its parent, so the parent gets the input.
  for (WindowHandle childHandle : record.children) {
    WindowRecord* child = Find(childHandle);
    if (!child || !(child->style & WS_VISIBLE) || (child->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!child->rect.Contains(point)) continue;
    if (child->style & WS_DISABLED) return record.handle;
    return ChildAt(*child, Point{point.x - child->rect.left, point.y - child->rect.top});
  }
  return record.handle;
}

}  // namespace

// Goes front to back over this thread's top-level windows. The first visible, non-transparent one
// holding the point decides, and a disabled one yields None rather than passing the point to
// windows behind it.
WindowHandle WindowFromPoint(Point screenPoint) {
  for (WindowHandle top : GetTopLevelWindows()) {
    WindowRecord* record = Find(top);
    if (!record || !(record->style & WS_VISIBLE) || (record->exStyle & WS_EX_TRANSPARENT)) continue;
    if (!record->rect.Contains(screenPoint)) continue;
    if (record->style & WS_DISABLED) return WindowHandle::None;
    return ChildAt(*record, Point{screenPoint.x - record->rect.left, screenPoint.y - record->rect.top});
  }
  return WindowHandle::None;
}

int LastError() { return detail::lastError; }

// kErrorBackend uses the backend's own description when it has one.
std::u16string ErrorText(int error) {
  switch (error) {
    case kErrorNone: return u"The operation completed successfully.";
    case kErrorInvalidWindow: return u"Invalid window handle.";
    case kErrorClassNotFound: return u"Cannot find window class.";
    case kErrorInvalidTemplate: return u"The dialog template is not valid.";
    case kErrorWindowRefused: return u"The window refused to be created.";
    case kErrorBackend: {
      std::u16string text = CurrentBackend().LastErrorText();
      return text.empty() ? u"The window system could not create the window." : text;
    }
    default: return u"Unknown error.";
  }
}

}  // namespace vl::ui
