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

namespace {

// The sign goes into the digit buffer rather than in front of a finished string: GCC 12 at -O3 reports a
// "literal" + string concatenation as a possibly overlapping copy (-Wrestrict), a false positive that -Werror
// would turn into a failed build.
std::u16string FormatMagnitude(uint64_t magnitude, bool negative) {
  // 20 digits hold any 64-bit value, one more place holds the sign.
  char16_t digits[24];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[count++] = u'-';
  std::u16string out;
  out.reserve(count);
  while (count > 0) out.push_back(digits[--count]);
  return out;
}

}  // namespace

std::u16string FormatUnsigned(uint64_t value) { return FormatMagnitude(value, false); }

std::u16string FormatInteger(int64_t value) {
  if (value >= 0) return FormatMagnitude(static_cast<uint64_t>(value), false);
  // Negate in unsigned arithmetic so that INT64_MIN does not overflow.
  return FormatMagnitude(0 - static_cast<uint64_t>(value), true);
}

}  // namespace vl::text
