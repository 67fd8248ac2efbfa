// Small text routines kept with the document code: decimal numbers appended to wide text, joining and suffix
// tests. The dialogs of the filter window and the progress dialog use them as well.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Appends the signed decimal form of value; with a width above 0 padded with leading zeros ("%0*d").
void AppendNumber(std::u16string& text, int64_t value, int width = 0);
// The two texts joined.
std::u16string ConcatString(std::u16string_view text, std::u16string_view tail);
// Whether text ends with suffix; an empty suffix always matches.
bool WStringEndsWith(std::u16string_view text, std::u16string_view suffix);
