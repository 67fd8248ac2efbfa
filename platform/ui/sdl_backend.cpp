// The SDL backend: windows, events, displays, cursors, clipboard and message boxes through SDL2, with the
// X server's DPI setting and colour profiles read through Xlib.
#include "platform/ui/sdl_backend.h"

#include <SDL2/SDL.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx/display.h"
#include "platform/os/termination_signals.h"
#include "platform/text/utf.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/input.h"
#include "platform/ui/message_box_window.h"
#include "platform/ui/message_text.h"
#include "platform/ui/sdl_keys.h"
#include "platform/ui/sdl_message_box_watch.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/window_paint.h"
#include "platform/ui/x11_desktop.h"

namespace vl::ui {
namespace {

// Converts UTF-16 text to the UTF-8 that SDL's titles, hints and message boxes take.
std::string Utf8(const std::u16string& text) { return vl::text::Utf16ToUtf8(text); }

// Characters in a line of a message box: a path still fits on a line of its own.
constexpr size_t kMessageColumns = 90;

// The desktop clipboard through SDL.
class SdlClipboard final : public Clipboard {
 public:
  // SDL_SetClipboardText returns 0 on success, so any nonzero result reports false to the caller.
  bool SetText(std::u16string_view text) override {
    return SDL_SetClipboardText(vl::text::Utf16ToUtf8(text).c_str()) == 0;
  }
  // Returns nullopt both when SDL says the clipboard holds no text and when it cannot hand the
  // text over; otherwise the UTF-8 copy SDL allocated is converted to UTF-16 and released with
  // SDL_free.
  std::optional<std::u16string> GetText() override {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::u16string result = vl::text::Utf8ToUtf16(text);
    SDL_free(text);
    return result;
  }
};

// One clipboard object for the process: Create makes it the current clipboard and the destructor
// sets the current clipboard back to null.
SdlClipboard desktopClipboard;

// Maps the layer's cursor shapes onto SDL's; the return after the switch catches a value outside
// the enumerators and gives the arrow.
SDL_SystemCursor SdlShape(SystemCursor shape) {
  switch (shape) {
    case SystemCursor::kArrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::kIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::kSizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::kSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::kSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::kHand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::kCrosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::kNo: return SDL_SYSTEM_CURSOR_NO;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

}  // namespace

// The hints are set before video starts: a click that focuses a window also reaches it, closing
// the last window queues no SDL_QUIT, and windows do not ask to bypass the compositor.
std::unique_ptr<SdlBackend> SdlBackend::Create() {
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Windows are painted on the processor and shown through the display's own framebuffer (shared memory on X11),
  // never through a GL texture: a GL driver would load a whole GL stack that outlives a plug-in module which
  // carries this backend, and calls into the unloaded module when the process ends.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without video there is no backend: null comes back before any signal watching, event watch or
  // clipboard is set up.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  EndProcessWhenDisplayLost();
  // Over SDL's handlers, which turn the signals into its quit event: a message box must hear of them too.
  vl::os::StartWatchingTerminationSignals();
  // Starts with no signal remembered, the same reset DestroyTopLevel makes once the last window is
  // gone.
  vl::os::ForgetTerminationSignal();
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  // The inbox and the waiter share this one registered type, and the inbox keeps events of its own
  // wake type as concerning everyone, so a wake-up always lands in this backend's inbox.
  const uint32_t wakeEventType = SDL_RegisterEvents(1);
  backend->inbox_ = std::make_unique<SdlEventInbox>(wakeEventType);
  backend->wait_ = std::make_unique<SdlEventWait>(wakeEventType);
  // Text input stays on for the backend's whole life, so typed characters arrive as SDL_TEXTINPUT
  // for Translate.
  SDL_StartTextInput();
  // No window exists yet, so each display's profile here comes from ReadX11IccProfile.
  backend->ReportDisplays();
  SetCurrentClipboard(&desktopClipboard);
  return backend;
}

// A null driver name means no video driver is running, which counts as not on screen.
bool SdlBackend::ShowsOnScreen() const {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

SdlBackend::~SdlBackend() {
  // The inbox goes first, so its event watch is removed before the windows are destroyed and SDL
  // is shut down.
  inbox_.reset();
  SetCurrentClipboard(nullptr);
  // Windows still open are destroyed directly, without DestroyTopLevel's bookkeeping, since the
  // maps end with the object.
  for (auto& entry : windows_) SDL_DestroyWindow(entry.second);
  // SDL puts the signals' default handling back only where it still finds its own handlers.
  vl::os::StopWatchingTerminationSignals();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
  StopEndingProcessWhenDisplayLost();
}

// Windows are keyed by the handle's integer value; a handle never passed to CreateTopLevel, such
// as a child window's, gives null.
SDL_Window* SdlBackend::SdlWindow(WindowHandle window) const {
  const auto found = windows_.find(static_cast<uintptr_t>(window));
  return found == windows_.end() ? nullptr : found->second;
}

// The reverse of windows_, keyed by SDL's window id; ids of other backends' windows give
// WindowHandle::None, so their events are ignored.
WindowHandle SdlBackend::WindowOfSdlId(uint32_t sdlWindowId) const {
  const auto found = bySdlId_.find(sdlWindowId);
  return found == bySdlId_.end() ? WindowHandle::None : found->second;
}

// SDL reports pointer positions relative to the client area, while the layer's input functions
// take screen coordinates.
Point SdlBackend::ScreenPointOf(WindowHandle window, int x, int y) const {
  return ClientToScreen(window, Point{x, y});
}

bool SdlBackend::SaveScreenshot(WindowHandle window, const std::string& path) const {
  // Painted windows are presented first, so the window surface holds everything painted up to now.
  PresentPaintedWindows();
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow) return false;
  SDL_Surface* shown = SDL_GetWindowSurface(sdlWindow);
  if (!shown) return false;
  // The copy is always ARGB8888, whatever format the window surface has; SDL_ConvertPixels does
  // the conversion row by row using each side's own stride.
  vl::gfx::Surface copy(shown->w, shown->h, vl::gfx::PixelFormat::kArgb32);
  if (!copy.IsValid()) return false;
  if (SDL_ConvertPixels(shown->w, shown->h, shown->format->format, shown->pixels, shown->pitch,
                        SDL_PIXELFORMAT_ARGB8888, copy.Data(), copy.Stride()) != 0) {
    return false;
  }
  // The window surface of an X11 window has no alpha: what it shows is opaque.
  for (int y = 0; y < copy.Height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(copy.Data() + static_cast<size_t>(y) * copy.Stride());
    // Sets every alpha byte: an opaque pixel read back as 0x00336699 is written as 0xFF336699, not
    // as a fully transparent one.
    for (int x = 0; x < copy.Width(); ++x) row[x] |= 0xFF000000u;
  }
  copy.MarkDirty();
  return copy.WritePng(path);
}

std::vector<uint8_t> SdlBackend::WindowIccProfile(WindowHandle window) const {
  std::vector<uint8_t> profile;
  // The profile is looked up for the window's top-level, so a child window gets the profile of the
  // SDL window it is drawn in.
  SDL_Window* sdlWindow = SdlWindow(GetTopLevel(window));
  if (!sdlWindow) return profile;
  size_t size = 0;
  // SDL returns its own allocated copy, taken into the vector and freed; when SDL has none the
  // vector stays empty.
  if (void* data = SDL_GetWindowICCProfile(sdlWindow, &size)) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    profile.assign(bytes, bytes + size);
    SDL_free(data);
  }
  return profile;
}

void SdlBackend::Pump(MessageQueue& /*queue*/) {
  // Pumping fills every backend's inbox and empties SDL's queue; only this backend's own events
  // are translated below.
  inbox_->Pump();
  SDL_Event event;
  while (inbox_->Take(event)) Translate(event);
  // A loop that never runs out of work still shows what it painted, about once a frame.
  const uint64_t now = SDL_GetTicks64();
  // Presents about 60 times a second at most: with lastPresent_ at 90, a pump at 100 presents
  // nothing and one at 106 presents. Wait also resets lastPresent_.
  if (now - lastPresent_ >= 16) {
    lastPresent_ = now;
    PresentPaintedWindows();
  }
}

bool SdlBackend::Wait(MessageQueue& queue, std::optional<int64_t> deadline) {
  // Going idle is the moment painted windows reach the screen.
  PresentPaintedWindows();
  lastPresent_ = SDL_GetTicks64();
  // Events that came while another backend's loop ran wait here already.
  if (inbox_->HasEvents()) return true;
  // -1 waits without limit. Otherwise the time left is clamped to 0..INT_MAX in the units of
  // queue.Now(): a deadline of 1050 with Now at 1000 gives 50, and a deadline already past gives
  // 0.
  int timeout = -1;
  if (deadline) {
    const int64_t remaining = std::max<int64_t>(0, *deadline - queue.Now());
    timeout = static_cast<int>(std::min<int64_t>(remaining, INT_MAX));
  }
  wait_->Wait(windows_.empty() ? nullptr : windows_.begin()->second, timeout);
  // Always true; whether anything arrived is found by the next Pump.
  return true;
}

void SdlBackend::Wake() { wait_->Wake(); }

void SdlBackend::Translate(const SDL_Event& event) {
  // Events for windows not in bySdlId_ fall through without input, and pointer positions become
  // screen coordinates.
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      const WindowHandle window = WindowOfSdlId(event.motion.windowID);
      if (!IsNone(window)) InjectMouseMove(ScreenPointOf(window, event.motion.x, event.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const WindowHandle window = WindowOfSdlId(event.button.windowID);
      if (IsNone(window)) break;
      MouseButton button;
      // Only left, right and middle are mapped; any other button ends translation of the event
      // with nothing injected.
      switch (event.button.button) {
        case SDL_BUTTON_LEFT: button = MouseButton::kLeft; break;
        case SDL_BUTTON_RIGHT: button = MouseButton::kRight; break;
        case SDL_BUTTON_MIDDLE: button = MouseButton::kMiddle; break;
        default: return;
      }
      InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN,
                        ScreenPointOf(window, event.button.x, event.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      const WindowHandle window = WindowOfSdlId(event.wheel.windowID);
      if (IsNone(window)) break;
      // preciseY carries fractions of a notch, and a flipped wheel is negated so the sign means
      // the same either way. Half a notch gives half of WHEEL_DELTA; a movement that rounds to 0
      // sends nothing.
      float notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      const int delta = static_cast<int>(std::lround(notches * WHEEL_DELTA));
      if (delta != 0) InjectMouseWheel(delta, ScreenPointOf(window, event.wheel.mouseX, event.wheel.mouseY));
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint32_t key = VirtualKeyFromSdlKeycode(event.key.keysym.sym);
      const bool down = event.type == SDL_KEYDOWN;
      // Keys with no virtual key are dropped, and the held-key filter decides by scancode whether
      // a press or release goes through; SDL's repeat flag marks auto-repeat.
      if (key != 0 && heldKeys_.Passes(event.key.keysym.scancode, down)) InjectKey(key, down, event.key.repeat != 0);
      break;
    }
    case SDL_TEXTINPUT:
      InjectText(vl::text::Utf8ToUtf16(event.text.text));
      break;
    case SDL_WINDOWEVENT: {
      const WindowHandle window = WindowOfSdlId(event.window.windowID);
      if (IsNone(window)) break;
      SDL_Window* sdlWindow = SdlWindow(window);
      // Every event of a window, whatever its kind, first lets FollowWindowManager see maximising
      // or framing by the window manager.
      FollowWindowManager(window, sdlWindow);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          // The frame's close button posts WM_CLOSE instead of destroying the window, so the
          // window's own handling decides.
          PostMessage(window, WM_CLOSE, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: {
          int count = 0;
          const uint8_t* state = SDL_GetKeyboardState(&count);
          // The filter gets the whole keyboard state at the moment focus returns; a negative count
          // is clamped to 0 before becoming the span's size.
          heldKeys_.FocusGained(std::span<const uint8_t>(state, static_cast<size_t>(std::max(0, count))));
          if (IsWindowEnabled(window)) {
            // Activates only when the window is not active already.
            if (GetActiveWindow() != window) detail::ActivateFromBackend(window);
          } else if (!IsNone(GetActiveWindow())) {
            // The window is disabled under a modal window: keep the modal one in front.
            RaiseTopLevel(GetActiveWindow());
          }
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Focus lost by a window that is not the active one changes nothing.
          if (GetActiveWindow() == window) detail::ActivateFromBackend(WindowHandle::None);
          break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          // Moves and resizes both read position and size from SDL, giving right and bottom as
          // exclusive edges: x 100 with width 300 gives left 100 and right 400.
          int x, y, width, height;
          SDL_GetWindowPosition(sdlWindow, &x, &y);
          SDL_GetWindowSize(sdlWindow, &width, &height);
          detail::TopLevelChangedByBackend(window, Rect{x, y, x + width, y + height});
          detail::RepresentTopLevel(window);
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
          detail::RepresentTopLevel(window);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          detail::TopLevelMinimizedByBackend(window, true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        // Maximising also takes a window out of the minimised state.
        case SDL_WINDOWEVENT_MAXIMIZED:
          detail::TopLevelMinimizedByBackend(window, false);
          break;
        case SDL_WINDOWEVENT_LEAVE:
          InjectMouseExit();
          break;
        case SDL_WINDOWEVENT_ICCPROF_CHANGED:
        // The window may now be on another display or under another profile, so every display is
        // reported again.
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
          ReportDisplays();
          break;
        default:
          break;
      }
      break;
    }
    case SDL_DISPLAYEVENT:
      ReportDisplays();
      break;
    case SDL_QUIT:
      // SIGINT and SIGTERM arrive here (SDL's own handlers turn them into this event).
      quitRequested_ = true;
      // quitRequested_ stays set until the last window is destroyed, so windows shown later are
      // closed too.
      CloseTopLevelWindows();
      break;
    default:
      break;
  }
}

bool SdlBackend::CreateTopLevel(WindowHandle window) {
  // Creates the SDL window hidden from the window's Win32-style styles; ShowTopLevel shows it
  // later.
  const uint32_t style = GetWindowStyle(window);
  const uint32_t exStyle = GetWindowExStyle(window);
  Rect rect;
  GetWindowRect(window, rect);
  uint32_t flags = SDL_WINDOW_HIDDEN;
  // WS_CAPTION spans two bits and both must be set; without them the window gets no frame and no
  // taskbar entry.
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_SKIP_TASKBAR;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  // Pop-ups that never take the activation: tooltips let the pointer through, menus take it.
  if ((exStyle & WS_EX_TOOLWINDOW) && (exStyle & WS_EX_NOACTIVATE)) {
    flags |= (exStyle & WS_EX_TRANSPARENT) ? SDL_WINDOW_TOOLTIP : SDL_WINDOW_POPUP_MENU;
  }
  const std::string title = Utf8(GetWindowText(window));
  // SDL takes only positive sizes, so an empty or inverted rectangle still makes a 1×1 window.
  SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), rect.left, rect.top, std::max(1, rect.Width()),
                                           std::max(1, rect.Height()), flags);
  if (!sdlWindow) {
    // SDL's error text is kept for LastErrorText.
    lastError_ = vl::text::Utf8ToUtf16(SDL_GetError());
    return false;
  }
  // The two maps and the inbox's ownership are registered together; DestroyTopLevel removes all
  // three.
  windows_[static_cast<uintptr_t>(window)] = sdlWindow;
  bySdlId_[SDL_GetWindowID(sdlWindow)] = window;
  inbox_->Own(SDL_GetWindowID(sdlWindow));
  // When the parent is one of this backend's top-levels, the new window is made modal for it.
  if (SDL_Window* owner = SdlWindow(GetParent(window))) SDL_SetWindowModalFor(sdlWindow, owner);
  if ((style & WS_CAPTION) == WS_CAPTION) KeepClientAreaWhereMapped(sdlWindow);
  SetX11WindowTitle(sdlWindow, title);
  return true;
}

void SdlBackend::DestroyTopLevel(WindowHandle window) {
  const auto found = windows_.find(static_cast<uintptr_t>(window));
  if (found == windows_.end()) return;
  // The SDL id is read while the window still exists, since it is needed to clear both the map and
  // the inbox.
  bySdlId_.erase(SDL_GetWindowID(found->second));
  inbox_->Disown(SDL_GetWindowID(found->second));
  unframed_.erase(found->first);
  maximizedByManager_.erase(found->first);
  SDL_DestroyWindow(found->second);
  windows_.erase(found);
  // The last window gone, the request has been carried out.
  if (windows_.empty()) {
    quitRequested_ = false;
    vl::os::ForgetTerminationSignal();
  }
}

void SdlBackend::ShowTopLevel(WindowHandle window, bool visible) {
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow) return;
  if (visible) {
    // A captioned window shown after SIGINT or SIGTERM is told to close at once; uncaptioned
    // pop-ups are not.
    if (quitRequested_ && (GetWindowStyle(window) & WS_CAPTION) == WS_CAPTION) PostMessage(window, WM_CLOSE, 0, 0);
    // Each showing of a captioned window marks it as not yet framed, for FollowWindowManager.
    if ((GetWindowStyle(window) & WS_CAPTION) == WS_CAPTION) unframed_.insert(static_cast<uintptr_t>(window));
    SDL_ShowWindow(sdlWindow);
  } else {
    SDL_HideWindow(sdlWindow);
  }
}

void SdlBackend::MoveTopLevel(WindowHandle window, const Rect& screenRect) {
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow) return;
  // Places the client area, not the frame, at the rectangle's corner; the size is clamped to at
  // least 1×1.
  MoveClientArea(sdlWindow, Point{screenRect.left, screenRect.top});
  SDL_SetWindowSize(sdlWindow, std::max(1, screenRect.Width()), std::max(1, screenRect.Height()));
}

void SdlBackend::SetTopLevelTitle(WindowHandle window, const std::u16string& title) {
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow) return;
  const std::string utf8Title = Utf8(title);
  SDL_SetWindowTitle(sdlWindow, utf8Title.c_str());
  // The title goes both through SDL and to SetX11WindowTitle.
  SetX11WindowTitle(sdlWindow, utf8Title);
}

void SdlBackend::SetTopLevelMinimumSize(WindowHandle window, int width, int height) {
  // Negative minimum sizes are clamped to 0.
  if (SDL_Window* sdlWindow = SdlWindow(window)) SDL_SetWindowMinimumSize(sdlWindow, std::max(0, width), std::max(0, height));
}

void SdlBackend::SetTopLevelIcon(WindowHandle window, IconHandle icon) {
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow || !icon) return;
  // The surface wraps the icon's pixels without copying them (stride width × 4) and is freed as
  // soon as the icon is set.
  SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon->pixels.data()), icon->width,
                                                          icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!image) return;
  SDL_SetWindowIcon(sdlWindow, image);
  SDL_FreeSurface(image);
}

void SdlBackend::RaiseTopLevel(WindowHandle window) {
  if (SDL_Window* sdlWindow = SdlWindow(window)) SDL_RaiseWindow(sdlWindow);
}

void SdlBackend::SetMouseCaptured(bool captured) { SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE); }

void SdlBackend::Present(WindowHandle window, const vl::gfx::Surface& surface, const Rect& dirty) {
  SDL_Window* sdlWindow = SdlWindow(window);
  if (!sdlWindow || !surface.IsValid()) return;
  SDL_Surface* shown = SDL_GetWindowSurface(sdlWindow);
  if (!shown) return;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(surface.Data()), surface.Width(),
                                                           surface.Height(), 32, surface.Stride(),
                                                           SDL_PIXELFORMAT_ARGB8888);
  if (!source) return;
  // Blending off copies the pixels, alpha included, instead of mixing them with what the window
  // showed.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  // Layer surface and window share coordinates, so source and target are the same rectangle: dirty
  // {10,20,110,70} becomes x 10, y 20, w 100, h 50, and only that area is updated on screen.
  SDL_Rect area{dirty.left, dirty.top, dirty.Width(), dirty.Height()};
  SDL_Rect target = area;
  SDL_BlitSurface(source, &area, shown, &target);
  SDL_FreeSurface(source);
  SDL_UpdateWindowSurfaceRects(sdlWindow, &area, 1);
}

std::vector<MonitorInfo> SdlBackend::Monitors() {
  std::vector<MonitorInfo> monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds, usable;
    // Displays whose bounds SDL cannot give are skipped; a missing work area falls back to the
    // full bounds.
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
    // Handles start at 1 (index 0 gives handle 1), the numbering ReportDisplays also uses; display
    // 0 is marked primary.
    monitors.push_back(MonitorInfo{static_cast<MonitorHandle>(i + 1),
                                   Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h},
                                   Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h}, i == 0});
  }
  return monitors;
}

void SdlBackend::ReportDisplays() {
  // The DPI is read again from the X server at every report.
  vl::gfx::SetDesktopDpi(ReadXftDpi());
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    std::vector<uint8_t> profile;
    // A profile from SDL for the first window found on display i is preferred; when none gives
    // one, the X server's profile for that display is read.
    for (const auto& entry : windows_) {
      if (SDL_GetWindowDisplayIndex(entry.second) == i) {
        profile = WindowIccProfile(static_cast<WindowHandle>(entry.first));
        break;
      }
    }
    if (profile.empty()) profile = ReadX11IccProfile(i);
    const char* name = SDL_GetDisplayName(i);
    // Uses the same index + 1 handle as Monitors, so profiles match the monitors reported there.
    vl::gfx::SetDisplayProfile(DisplayIdOf(static_cast<MonitorHandle>(i + 1)),
                               vl::gfx::DisplayProfile{name ? name : "", std::move(profile)});
  }
}

void SdlBackend::ShowCursor(CursorHandle cursor) {
  if (!cursor) return;
  // The SDL cursor is made on first showing and kept in cursor->backendCursor; when it cannot be
  // made, the field stays null, the current cursor stays, and the next call tries again.
  if (!cursor->backendCursor) {
    if (cursor->isSystem) {
      cursor->backendCursor = SDL_CreateSystemCursor(SdlShape(cursor->shape));
    } else {
      SDL_Surface* image = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(cursor->pixels.data()),
                                                              cursor->width, cursor->height, 32, cursor->width * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
      if (image) {
        cursor->backendCursor = SDL_CreateColorCursor(image, cursor->hotX, cursor->hotY);
        SDL_FreeSurface(image);
      }
    }
  }
  if (cursor->backendCursor) SDL_SetCursor(static_cast<SDL_Cursor*>(cursor->backendCursor));
}

int SdlBackend::ShowMessageBox(const MessageBoxRequest& request) {
  // Our own box, drawn in the interface's typeface; SDL's X11 box, whose core fonts draw thin text, only when no
  // window of ours can be made.
  if (!quitRequested_ && !vl::os::TerminationSignalled()) {
    if (const std::optional<int> answer = RunMessageBoxWindow(request)) return *answer;
  }
  std::vector<SDL_MessageBoxButtonData> buttons;
  // The low four bits choose the buttons; MB_OK and any unknown set get a single OK that answers
  // both Return and Escape.
  const uint32_t kind = request.type & 0x0F;
  const uint32_t kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  const uint32_t kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // The answer for a box dismissed without a button or not shown: IDCANCEL where Cancel exists,
  // IDNO for yes/no, IDOK for OK alone.
  int closed = IDCANCEL;
  switch (kind) {
    case MB_OKCANCEL:
      buttons = {{kReturn, IDOK, "OK"}, {kEscape, IDCANCEL, "Cancel"}};
      break;
    case MB_YESNO:
      buttons = {{kReturn, IDYES, "Yes"}, {kEscape, IDNO, "No"}};
      closed = IDNO;
      break;
    case MB_YESNOCANCEL:
      buttons = {{kReturn, IDYES, "Yes"}, {0, IDNO, "No"}, {kEscape, IDCANCEL, "Cancel"}};
      break;
    default:
      buttons = {{kReturn | kEscape, IDOK, "OK"}};
      closed = IDOK;
      break;
  }
  uint32_t flags = SDL_MESSAGEBOX_INFORMATION;
  const uint32_t icon = request.type & 0xF0;
  // Icons other than error and warning show as information.
  if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
  const std::string title = Utf8(request.title);
  // The X11 message box breaks lines only where the text does.
  const std::string text = Utf8(WrapMessageLines(request.text, kMessageColumns));
  SDL_MessageBoxData data{};
  data.flags = flags;
  // The box is attached to the owner's top-level, or to no window when there is none.
  data.window = SdlWindow(GetTopLevel(request.owner));
  data.title = title.c_str();
  data.message = text.c_str();
  data.numbuttons = static_cast<int>(buttons.size());
  data.buttons = buttons.data();
  // Asked to end: the box would be closed at once.
  if (quitRequested_ || vl::os::TerminationSignalled()) return closed;
  int chosen = -1;
  {
    // The watch lives only while SDL's box is open.
    const SdlMessageBoxWatch watch;
    // A failing box or one closed without a button (chosen below 0) gives the closed answer.
    if (SDL_ShowMessageBox(&data, &chosen) != 0 || chosen < 0) return closed;
  }
  return chosen;
}

}  // namespace vl::ui
