/*
 * Shows the console's message boxes through the platform's MessageBox, owned by whichever window
 * is active and titled kConsoleTitle.
 */
#include "console/console_message.h"

#include "platform/ui/message_box.h"
#include "platform/ui/window_focus.h"

int ShowConsoleMessage(std::u16string_view text, uint32_t type) {
  return vl::ui::MessageBox(vl::ui::GetActiveWindow(), text, kConsoleTitle, type);
}

void ShowConsoleInformation(std::u16string_view text) {
  ShowConsoleMessage(text, vl::ui::MB_OK | vl::ui::MB_ICONINFORMATION);
}
