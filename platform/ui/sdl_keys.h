// SDL key codes to the layer's virtual keys: letters by their upper-case code (the layout's letter, not the
// physical position), digits as digits, punctuation as the OEM keys of a US layout, the keypad, function and
// modifier keys (left and right alike) by their own codes. 0 for keys the toolkit has no code for.
#pragma once

#include <cstdint>

namespace vl::ui {

// `keycode` is an SDL_Keycode.
uint32_t VirtualKeyFromSdlKeycode(int32_t keycode);

}  // namespace vl::ui
