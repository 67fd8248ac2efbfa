// The console's message boxes: titled "Quillmoren Plugin Console" and owned by the active window, whether that is
// the console's dialog or a window of the host.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr char16_t kConsoleTitle[] = u"Quillmoren Plugin Console";

// Returns the button chosen (vl::ui::IDOK, IDYES, IDNO...).
int ShowConsoleMessage(std::u16string_view text, uint32_t type);
// An error, a report or the About text: the information icon and an OK button.
void ShowConsoleInformation(std::u16string_view text);
