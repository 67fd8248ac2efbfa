#include "platform/ui/held_keys.h"

#include <gtest/gtest.h>

#include <array>

namespace vl::ui {
namespace {

constexpr int kEnter = 40;
constexpr int kEscape = 41;
constexpr int kLetterS = 22;

TEST(HeldKeyFilterTest, AKeyHeldWhenTheWindowGotTheKeyboardCountsOnlyAfterItsRelease) {
  HeldKeyFilter filter;
  std::array<uint8_t, 64> state{};
  state[kEnter] = 1;
  filter.FocusGained(state);
  // The reconciled press, the auto-repeat and the release of the held Enter stay away ...
  EXPECT_FALSE(filter.Passes(kEnter, true));
  EXPECT_FALSE(filter.Passes(kEnter, true));
  EXPECT_FALSE(filter.Passes(kEnter, false));
  // ... a press after that release is the user's, and so is every key that was up.
  EXPECT_TRUE(filter.Passes(kEnter, true));
  EXPECT_TRUE(filter.Passes(kEnter, false));
  EXPECT_TRUE(filter.Passes(kLetterS, true));
  EXPECT_TRUE(filter.Passes(kLetterS, false));
}

TEST(HeldKeyFilterTest, EachFocusChangeTakesTheKeysHeldThen) {
  HeldKeyFilter filter;
  std::array<uint8_t, 64> state{};
  state[kEscape] = 1;
  filter.FocusGained(state);
  // Escape was released in another window: the next window to get the keyboard takes it as up.
  state[kEscape] = 0;
  state[kEnter] = 1;
  filter.FocusGained(state);
  EXPECT_TRUE(filter.Passes(kEscape, true));
  EXPECT_FALSE(filter.Passes(kEnter, true));
}

}  // namespace
}  // namespace vl::ui
