/*
 * Routes Unicode clipboard text through whichever clipboard object is currently installed for the
 * process, refusing null text.
 */
#include "controls/clipboard_text.h"

#include "platform/ui/clipboard.h"

bool SetClipboardText(const char16_t* text) {
  if (!text) return false;
  return vl::ui::CurrentClipboard().SetText(text);
}

std::optional<std::u16string> GetClipboardText() { return vl::ui::CurrentClipboard().GetText(); }
