// The program's own message box: the text in the interface's typeface beside an icon of its kind, and one to three
// buttons along the bottom, in a modal window of this window system. The SDL backend shows it instead of SDL's X11
// box, whose core X fonts drew thin text unlike every other window of the program.
#pragma once

#include <optional>

#include "platform/ui/message_box.h"

namespace vl::ui {

// Shows the box over the owner's top-level window (disabled meanwhile), or centred on the primary display, and runs
// its loop until the user answers: the button clicked, or Enter or Space on the focused button (the first at the
// start; Tab and the arrow keys move the focus). Escape and the close box give the closing answer: Cancel, No
// without a Cancel button, OK for a box with OK alone. A quit message ends the box with that answer too and is
// posted again for the loop outside. Nothing when the box's window cannot be made.
std::optional<int> RunMessageBoxWindow(const MessageBoxRequest& request);

}  // namespace vl::ui
