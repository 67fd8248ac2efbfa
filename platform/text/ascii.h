// ASCII-only case folding and trimming of wide text, as the C locale does it: only A..Z and a..z change case.
#pragma once

#include <string>
#include <string_view>

namespace vl::text {

constexpr char16_t AsciiToLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t AsciiToUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
// Space, tab, line feed, vertical tab, form feed and carriage return.
constexpr bool IsAsciiSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

std::u16string AsciiLower(std::u16string_view text);
std::u16string AsciiUpper(std::u16string_view text);
// Compares code unit by code unit after folding A..Z: <0, 0 or >0.
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);
bool EndsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view suffix);

std::u16string_view Trim(std::u16string_view text);
std::u16string_view TrimLeft(std::u16string_view text);
std::u16string_view TrimRight(std::u16string_view text);

}  // namespace vl::text
