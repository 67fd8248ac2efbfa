/*
 * Checks VirtualKeyFromSdlKeycode against expected virtual keys: both ends of each arithmetic run,
 * table entries that share a code, and unmapped keys that must give 0. It then checks that both
 * keys typing "+" agree and what KeyForCharacter gives for a letter in either case and for a
 * symbol.
 */
#include "platform/ui/sdl_keys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include "platform/ui/virtual_keys.h"

namespace vl::ui {
namespace {

TEST(SdlKeysTest, KeysMapToTheVirtualKeyNumbering) {
  struct Case {
    SDL_Keycode keycode;
    uint32_t virtualKey;
  };
  const Case cases[] = {
      {SDLK_a, 'A'},          {SDLK_z, 'Z'},           {SDLK_0, '0'},          {SDLK_9, '9'},
      {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_TAB, VK_TAB},
      {SDLK_LSHIFT, VK_SHIFT}, {SDLK_RCTRL, VK_CONTROL}, {SDLK_LALT, VK_MENU}, {SDLK_F1, VK_F1},
      {SDLK_F12, VK_F1 + 11}, {SDLK_F13, VK_F1 + 12},  {SDLK_KP_0, VK_NUMPAD0}, {SDLK_KP_9, VK_NUMPAD0 + 9},
      {SDLK_PAGEUP, VK_PRIOR}, {SDLK_DELETE, VK_DELETE}, {SDLK_MINUS, VK_OEM_MINUS}, {SDLK_SLASH, VK_OEM_2},
      {SDLK_UNKNOWN, 0},      {SDLK_VOLUMEUP, 0},
  };
  // Streaming the keycode makes a failed case name the key that broke.
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyFromSdlKeycode(c.keycode), c.virtualKey) << c.keycode;
  // The key that types "+": under Shift on a US keyboard, a key of its own on others.
  EXPECT_EQ(VirtualKeyFromSdlKeycode(SDLK_EQUALS), VK_OEM_PLUS);
  EXPECT_EQ(VirtualKeyFromSdlKeycode(SDLK_PLUS), VK_OEM_PLUS);
  // Lower- and upper-case letters are both expected to give the upper-case code, and '%', which
  // has no key of its own here, 0.
  EXPECT_EQ(KeyForCharacter(u'q'), 'Q');
  EXPECT_EQ(KeyForCharacter(u'Q'), 'Q');
  EXPECT_EQ(KeyForCharacter(u'%'), 0u);
}

}  // namespace
}  // namespace vl::ui
