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

}  // namespace vl::text
