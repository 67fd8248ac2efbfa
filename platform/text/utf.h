// Conversions between the system's wide text (UTF-16) and the UTF-8 that Linux interfaces speak.
// These are the only conversions in the code base; everything else calls them.
#pragma once

#include <string>
#include <string_view>

namespace vl::text {

// Malformed sequences become U+FFFD; nothing throws.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);

// Bytes that need not be UTF-8, such as a file name the system hands over: each byte of a malformed sequence
// becomes the unpaired surrogate U+DC00 + byte. Such a text is never taken for another name that is UTF-8 (which
// U+FFFD would be), and HasUnpairedSurrogate tells that it names nothing this program can open.
std::u16string BytesToUtf16(std::string_view bytes);
// True when the text does not convert to UTF-8 as it stands.
bool HasUnpairedSurrogate(std::u16string_view utf16);

}  // namespace vl::text
