// Keys already held down when one of our windows gets the keyboard. The window system hands such a key to the
// window as a fresh press (its key state reconciled at the focus change) and then as auto-repeat, though it was
// pressed elsewhere: an Enter still held from starting the program, or from closing another window, would press
// OK in the window that comes up. Such a key counts again once it has been released.
#pragma once

#include <cstdint>
#include <span>
#include <unordered_set>

namespace vl::ui {

class HeldKeyFilter {
 public:
  // A window got the keyboard; `keyState` holds a non-zero byte for each key (by scan code) down at that moment.
  void FocusGained(std::span<const uint8_t> keyState);
  // Whether a key's press or release goes on to the window.
  bool Passes(int scanCode, bool down);

 private:
  std::unordered_set<int> heldAtFocus_;
};

}  // namespace vl::ui
