/*
 * Formats a code as its four characters, most significant byte first, when each is printable
 * ASCII, and as a decimal number otherwise.
 */
#include "app/values/four_char_code.h"

#include "platform/text/decimal.h"

std::u16string FourCCToText(FourCharCode code) {
  if (code >= 0 && code <= 0xFFFFFFFF) {
    std::u16string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const auto character = static_cast<char16_t>((code >> shift) & 0xFF);
      if (character < 0x20 || character > 0x7E) return vl::text::FormatInteger(code);
      text.push_back(character);
    }
    return text;
  }
  return vl::text::FormatInteger(code);
}
