// For tests under a real display: mouse input pushed into SDL's queue, as a person's hand would give it.
#pragma once

#include <SDL2/SDL.h>

namespace vl::ui::testing {

inline void PushMouse(SDL_Window* window, Uint32 type, int x, int y) {
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  if (type == SDL_MOUSEMOTION) {
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.x = x;
    event.motion.y = y;
  } else {
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  SDL_PushEvent(&event);
}

// Moves to the point, presses and releases the left button there.
inline void PushClick(SDL_Window* window, int x, int y) {
  PushMouse(window, SDL_MOUSEMOTION, x, y);
  PushMouse(window, SDL_MOUSEBUTTONDOWN, x, y);
  PushMouse(window, SDL_MOUSEBUTTONUP, x, y);
}

}  // namespace vl::ui::testing
