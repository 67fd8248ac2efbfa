// Decimal numbers in settings documents and file names. Parsing never overflows; a number written by the
// formatter parses back to the same value.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "platform/text/decimal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::u16string text = vl::fuzz::Utf16LeUnits(data, size);
  const vl::text::DecimalParse parsed = vl::text::ParseDecimalPrefix(text);
  vl::fuzz::Require(parsed.consumed <= text.size(), "the parse stays inside the text");
  vl::fuzz::Require(vl::text::ParseDecimal(text) == parsed.value, "both parsers agree");
  vl::fuzz::Require(vl::text::ParseDecimal(vl::text::FormatInteger(parsed.value)) == parsed.value,
                    "a formatted number parses back");
  if (size >= 8) {
    int64_t value = 0;
    for (int i = 0; i < 8; ++i) value = static_cast<int64_t>(static_cast<uint64_t>(value) << 8 | data[i]);
    const std::u16string formatted = vl::text::FormatInteger(value);
    const int32_t expected = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value);
    vl::fuzz::Require(vl::text::ParseDecimal(formatted) == expected, "a 64-bit number parses saturated");
  }
  return 0;
}
