// UTF-8 and UTF-16 conversions of file names, presets and answers. Any input converts; well-formed text survives
// the round trip through the other encoding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "platform/text/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string wide = vl::text::Utf8ToUtf16(bytes);
  const std::string narrow = vl::text::Utf16ToUtf8(wide);
  // Whatever came in, what comes out is a fixed point of the two conversions.
  vl::fuzz::Require(vl::text::Utf8ToUtf16(narrow) == wide, "UTF-8 written from UTF-16 reads back");

  const std::u16string units = vl::fuzz::Utf16LeUnits(data, size);
  const std::string utf8 = vl::text::Utf16ToUtf8(units);
  const std::u16string back = vl::text::Utf8ToUtf16(utf8);
  vl::fuzz::Require(vl::text::Utf16ToUtf8(back) == utf8, "UTF-16 written from UTF-8 reads back");
  bool surrogates = false;
  for (const char16_t unit : units) surrogates = surrogates || (unit >= 0xD800 && unit <= 0xDFFF);
  if (!surrogates) vl::fuzz::Require(back == units, "text without surrogates survives unchanged");
  return 0;
}
