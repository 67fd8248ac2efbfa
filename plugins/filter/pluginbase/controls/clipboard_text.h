// Unicode text on the clipboard, for the message dialog's copy command and the copy, cut and paste keys of the
// numeric value edit box.
#pragma once

#include <optional>
#include <string>

// Puts a copy of the text on the clipboard; false for a null text or when the clipboard cannot be opened or
// refuses the data.
bool SetClipboardText(const char16_t* text);
// The clipboard's text; nothing when the clipboard cannot be opened or holds no text.
std::optional<std::u16string> GetClipboardText();
