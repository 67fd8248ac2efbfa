// The SDL backend under a window manager. Our rectangles are client areas, and a window manager frames each
// window: windows are mapped with static gravity, so that it puts the client area where it was asked to (and
// restores a window shown maximised there), and the backend follows when it maximises or restores a window.
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/ui/sdl_backend.h"
#include "platform/ui/window.h"
#include "platform/ui/window_internal.h"
#include "platform/ui/x11_desktop.h"

namespace vl::ui {

void MoveClientArea(SDL_Window* sdlWindow, Point place) {
  // SDL takes a place for the frame's corner once it knows the frame; with static gravity the window manager
  // takes the client area's.
  int top = 0, left = 0;
  if (SDL_GetWindowBordersSize(sdlWindow, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_SetWindowPosition(sdlWindow, place.x + left, place.y + top);
}

bool SdlBackend::MaximizeTopLevel(WindowHandle window, bool maximized) {
  SDL_Window* sdlWindow = SdlWindow(window);
  // Without a window manager nobody would carry the request out: the layer sizes the window itself.
  if (!sdlWindow || !HasX11WindowManager()) return false;
  if (maximized) {
    SDL_MaximizeWindow(sdlWindow);
  } else {
    SDL_RestoreWindow(sdlWindow);
  }
  return true;
}

void SdlBackend::FollowWindowManager(WindowHandle window, SDL_Window* sdlWindow) {
  if (!sdlWindow) return;
  const auto key = static_cast<uintptr_t>(window);
  // SDL's state has taken in every event pumped so far, so a window the manager maximised is known as such before
  // its new size is reported, and the size it had stays the one to restore.
  const bool maximized = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_MAXIMIZED) != 0;
  if (maximized != maximizedByManager_.contains(key)) {
    if (maximized) {
      maximizedByManager_.insert(key);
    } else {
      maximizedByManager_.erase(key);
    }
    detail::TopLevelMaximizedByBackend(window, maximized);
  }
  if (unframed_.contains(key)) FitFrameOntoWorkArea(window, sdlWindow);
}

void SdlBackend::FitFrameOntoWorkArea(WindowHandle window, SDL_Window* sdlWindow) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(sdlWindow, &top, &left, &bottom, &right) != 0) return;
  if (top == 0 && left == 0 && bottom == 0 && right == 0) return;
  unframed_.erase(static_cast<uintptr_t>(window));
  if (IsZoomed(window)) return;
  // A place fitted onto the work area by the client area alone can leave the title bar above it: the frame, title
  // bar first, goes onto the work area as far as it fits there.
  SDL_Rect area;
  const int display = SDL_GetWindowDisplayIndex(sdlWindow);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &area) != 0) return;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(sdlWindow, &x, &y);
  SDL_GetWindowSize(sdlWindow, &width, &height);
  const int fittedX = std::max(std::min(x, area.x + area.w - right - width), area.x + left);
  const int fittedY = std::max(std::min(y, area.y + area.h - bottom - height), area.y + top);
  if (fittedX == x && fittedY == y) return;
  MoveClientArea(sdlWindow, Point{fittedX, fittedY});
  SDL_GetWindowPosition(sdlWindow, &x, &y);
  detail::TopLevelChangedByBackend(window, Rect{x, y, x + width, y + height});
}

}  // namespace vl::ui
