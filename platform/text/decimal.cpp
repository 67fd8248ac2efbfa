#include "platform/text/decimal.h"

#include <limits>

#include "platform/text/ascii.h"

namespace vl::text {

DecimalParse ParseDecimalPrefix(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && IsAsciiSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const size_t firstDigit = i;
  // Accumulate the magnitude in 64 bits and stop growing once it is past the 32-bit range.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t magnitude = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[i] - u'0');
    ++i;
  }
  if (i == firstDigit) return {};
  int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
  return {static_cast<int32_t>(value), i};
}

int32_t ParseDecimal(std::u16string_view text) { return ParseDecimalPrefix(text).value; }

std::u16string FormatUnsigned(uint64_t value) {
  char16_t digits[24];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::u16string out;
  out.reserve(count);
  while (count > 0) out.push_back(digits[--count]);
  return out;
}

std::u16string FormatInteger(int64_t value) {
  if (value >= 0) return FormatUnsigned(static_cast<uint64_t>(value));
  // Negate in unsigned arithmetic so that INT64_MIN does not overflow.
  return u"-" + FormatUnsigned(0 - static_cast<uint64_t>(value));
}

}  // namespace vl::text
