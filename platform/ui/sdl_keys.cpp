// The key table of the SDL backend.
#include "platform/ui/sdl_keys.h"

#include <SDL2/SDL_keycode.h>

#include "platform/ui/virtual_keys.h"

namespace vl::ui {

// Contiguous runs of SDL codes are mapped by arithmetic before the table is searched, and any code
// matched by neither gives 0, for example SDLK_VOLUMEUP.
uint32_t VirtualKeyFromSdlKeycode(int32_t keycode) {
  // Letters keep their layout letter as the upper-case code: SDLK_c is 'c', 'c' - 'a' = 2, and 'A'
  // + 2 gives 'C'.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<uint32_t>('A' + (keycode - SDLK_a));
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<uint32_t>('0' + (keycode - SDLK_0));
  // The offset from F1 carries over, so F5 gives VK_F1 + 4.
  if (keycode >= SDLK_F1 && keycode <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(keycode - SDLK_F1);
  // F13 to F24 form a separate run in SDL's numbering and continue after F12: F15 gives VK_F1 + 12
  // + 2.
  if (keycode >= SDLK_F13 && keycode <= SDLK_F24) return VK_F1 + 12 + static_cast<uint32_t>(keycode - SDLK_F13);
  // The run starts at KP_1 because SDL numbers KP_0 after KP_9, so KP_0 sits in the table instead;
  // KP_3 gives VK_NUMPAD0 + 1 + 2.
  if (keycode >= SDLK_KP_1 && keycode <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<uint32_t>(keycode - SDLK_KP_1);
  // A keyboard with a key of its own for "+" gets the code of the key that types "+" with Shift elsewhere.
  if (keycode == SDLK_PLUS) return VK_OEM_PLUS;
  struct Entry {
    int32_t keycode;
    uint32_t virtualKey;
  };
  // Several codes share one virtual key, such as both Return keys and left and right modifiers, so
  // the table is searched only by keycode.
  static constexpr Entry kTable[] = {
      {SDLK_RETURN, VK_RETURN},        {SDLK_KP_ENTER, VK_RETURN},      {SDLK_ESCAPE, VK_ESCAPE},
      {SDLK_BACKSPACE, VK_BACK},       {SDLK_TAB, VK_TAB},              {SDLK_SPACE, VK_SPACE},
      {SDLK_DELETE, VK_DELETE},        {SDLK_INSERT, VK_INSERT},        {SDLK_HOME, VK_HOME},
      {SDLK_END, VK_END},              {SDLK_PAGEUP, VK_PRIOR},         {SDLK_PAGEDOWN, VK_NEXT},
      {SDLK_LEFT, VK_LEFT},            {SDLK_RIGHT, VK_RIGHT},          {SDLK_UP, VK_UP},
      {SDLK_DOWN, VK_DOWN},            {SDLK_LSHIFT, VK_SHIFT},         {SDLK_RSHIFT, VK_SHIFT},
      {SDLK_LCTRL, VK_CONTROL},        {SDLK_RCTRL, VK_CONTROL},        {SDLK_LALT, VK_MENU},
      {SDLK_RALT, VK_MENU},            {SDLK_LGUI, VK_LWIN},            {SDLK_RGUI, VK_RWIN},
      {SDLK_APPLICATION, VK_APPS},     {SDLK_CAPSLOCK, VK_CAPITAL},     {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
      {SDLK_SCROLLLOCK, VK_SCROLL},    {SDLK_PAUSE, VK_PAUSE},          {SDLK_PRINTSCREEN, VK_SNAPSHOT},
      {SDLK_KP_0, VK_NUMPAD0},         {SDLK_KP_PLUS, VK_ADD},          {SDLK_KP_MINUS, VK_SUBTRACT},
      {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_DIVIDE, VK_DIVIDE},     {SDLK_KP_PERIOD, VK_DECIMAL},
      {SDLK_SEMICOLON, VK_OEM_1},      {SDLK_EQUALS, VK_OEM_PLUS},      {SDLK_COMMA, VK_OEM_COMMA},
      {SDLK_MINUS, VK_OEM_MINUS},      {SDLK_PERIOD, VK_OEM_PERIOD},    {SDLK_SLASH, VK_OEM_2},
      {SDLK_BACKQUOTE, VK_OEM_3},      {SDLK_LEFTBRACKET, VK_OEM_4},    {SDLK_BACKSLASH, VK_OEM_5},
      {SDLK_RIGHTBRACKET, VK_OEM_6},   {SDLK_QUOTE, VK_OEM_7},          {SDLK_LESS, VK_OEM_102},
  };
  // Linear search that returns the first match, so a keycode listed twice would only ever yield
  // its first entry.
  for (const Entry& entry : kTable) {
    if (entry.keycode == keycode) return entry.virtualKey;
  }
  return 0;
}

}  // namespace vl::ui
