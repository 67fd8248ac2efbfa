// Decimal integers in wide text: the C library's decimal conversion, but saturating to 32 bits
// (a long is 64-bit here, and numbers from files must not wrap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vl::text {

struct DecimalParse {
  int32_t value = 0;
  size_t consumed = 0;  // characters read, 0 when no digit was found
};

// Leading white space skipped, optional sign, digits up to the first other character; 0 when there are none.
// Out-of-range values saturate to INT32_MIN / INT32_MAX.
DecimalParse ParseDecimalPrefix(std::u16string_view text);
int32_t ParseDecimal(std::u16string_view text);

std::u16string FormatInteger(int64_t value);
std::u16string FormatUnsigned(uint64_t value);

}  // namespace vl::text
