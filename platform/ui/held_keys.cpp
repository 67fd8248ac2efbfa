#include "platform/ui/held_keys.h"

namespace vl::ui {

void HeldKeyFilter::FocusGained(std::span<const uint8_t> keyState) {
  heldAtFocus_.clear();
  for (size_t scanCode = 0; scanCode < keyState.size(); ++scanCode) {
    if (keyState[scanCode] != 0) heldAtFocus_.insert(static_cast<int>(scanCode));
  }
}

bool HeldKeyFilter::Passes(int scanCode, bool down) {
  if (!heldAtFocus_.contains(scanCode)) return true;
  // Its release too stays away: a button acts on the release of Space.
  if (!down) heldAtFocus_.erase(scanCode);
  return false;
}

}  // namespace vl::ui
