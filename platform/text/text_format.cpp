/*
 * Builds wide text from a printf-style pattern in one pass: plain characters are copied, %% gives
 * one percent sign, and each other conversion is parsed into a Spec, paired with the next argument
 * and rendered by FormatOne. Numeric conversions are rebuilt as a narrow printf spec with a fixed
 * length modifier and passed to snprintf, whose output is widened back from UTF-8; %c and %s are
 * padded here instead, since the text is wide. Each conversion reads whichever variant alternative
 * the argument holds, so an argument of another kind gives a converted value or zero rather than
 * an error.
 */
#include "platform/text/text_format.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "platform/text/utf.h"

namespace vl::text {
namespace {

// width and precision stay -1 when absent; flags keep their order and any repeats, and are copied
// verbatim into the narrow spec.
struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  char conversion = 0;
};

// Parses one conversion after '%'; returns the position after it, or npos when the text ends inside it.
size_t ParseSpec(std::u16string_view format, size_t i, Spec& spec) {
  while (i < format.size() && std::u16string_view(u"-+ 0#").find(format[i]) != std::u16string_view::npos) {
    spec.flags.push_back(static_cast<char>(format[i++]));
  }
  auto readNumber = [&](int& target) {
    int value = 0;
    bool any = false;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
      // Digits past the cap are consumed but no longer grow the value, so a width never exceeds
      // 999999 and the int cannot overflow: "%99999999d" gets width 999999.
      if (value < 100000) value = value * 10 + (format[i] - u'0');
      any = true;
      ++i;
    }
    if (any) target = value;
  };
  readNumber(spec.width);
  if (i < format.size() && format[i] == u'.') {
    ++i;
    // "%.f" means precision 0, as in printf, because readNumber leaves the target alone when no
    // digit follows.
    spec.precision = 0;
    readNumber(spec.precision);
  }
  while (i < format.size() && std::u16string_view(u"hlLqjzt").find(format[i]) != std::u16string_view::npos) ++i;
  // Length modifiers are skipped: the argument types are already fixed, and NarrowSpec adds its
  // own. Text that ends inside a conversion gives npos.
  if (i >= format.size()) return std::u16string_view::npos;
  // A non-ASCII conversion character becomes '?', which FormatOne does not know and renders as
  // nothing.
  spec.conversion = static_cast<char>(format[i] < 0x80 ? format[i] : '?');
  return i + 1;
}

// For flags "-", width 5, no precision, length "ll" and conversion 'd', this gives "%-5lld".
std::string NarrowSpec(const Spec& spec, const char* length) {
  // Appended piece by piece: GCC 12 at -O3 takes "literal" + string for a possibly overlapping copy
  // (-Wrestrict, a false positive).
  std::string out(1, '%');
  out += spec.flags;
  if (spec.width >= 0) out += std::to_string(spec.width);
  if (spec.precision >= 0) {
    out.push_back('.');
    out += std::to_string(spec.precision);
  }
  out += length;
  out.push_back(spec.conversion);
  return out;
}

template <typename T>
std::u16string FormatNumber(const std::string& narrowSpec, T value) {
  char buffer[512];
  // snprintf returns the full length it needed, without the terminator, even when the buffer was
  // too small.
  int length = std::snprintf(buffer, sizeof buffer, narrowSpec.c_str(), value);
  // A negative result marks an encoding error and gives empty text.
  if (length < 0) return {};
  if (static_cast<size_t>(length) < sizeof buffer) return Utf8ToUtf16(std::string_view(buffer, length));
  // Longer output, such as a width of 999999, is formatted a second time into a buffer of exactly
  // length + 1 bytes.
  std::string large(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(large.data(), large.size(), narrowSpec.c_str(), value);
  // Drops the terminator's slot.
  large.resize(length);
  return Utf8ToUtf16(large);
}

// A double given to an integer conversion is truncated and held to the range of the conversion: the bare cast is
// undefined outside it. 2^63 and 2^64 are exact doubles, so the comparisons decide without rounding.
int64_t SaturateToInt64(double value) {
  // 2^63 itself already saturates, and -2^63 is representable, hence >= above and < below.
  if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

uint64_t SaturateToUint64(double value) {
  if (value >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  // This test catches -1 and everything below it, as well as NaN; values between -1 and 0 truncate
  // to 0 in the cast.
  if (!(value > -1.0)) return 0;
  return static_cast<uint64_t>(value);
}

// NaN and the infinities have no integer value; they read as %f writes them, under the same flags and width.
std::u16string FormatNonFinite(const Spec& spec, double value) {
  Spec asFloat = spec;
  // Only the flags and width carry over, so "[%6d" of inf gives "   inf".
  asFloat.precision = -1;
  asFloat.conversion = 'f';
  return FormatNumber(NarrowSpec(asFloat, ""), value);
}

std::u16string Pad(std::u16string text, const Spec& spec) {
  // The width counts UTF-16 code units.
  if (spec.width > 0 && text.size() < static_cast<size_t>(spec.width)) {
    const std::u16string padding(spec.width - text.size(), u' ');
    // Only the '-' flag matters here: it puts the padding after the text; other flags have no
    // effect on %c and %s.
    text = spec.flags.find('-') != std::string::npos ? text + padding : padding + text;
  }
  return text;
}

std::u16string FormatOne(const Spec& spec, const FormatArg& arg) {
  const auto& value = arg.Value();
  switch (spec.conversion) {
    case 'd':
    case 'i': {
      int64_t number = 0;
      if (auto* s = std::get_if<int64_t>(&value)) number = *s;
      else if (auto* u = std::get_if<uint64_t>(&value)) number = static_cast<int64_t>(*u);
      else if (auto* c = std::get_if<char16_t>(&value)) number = *c;
      else if (auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) return FormatNonFinite(spec, *d);
        number = SaturateToInt64(*d);
      }
      // Always "ll" with a long long, so snprintf reads exactly the 64 bits passed, whatever
      // modifier the pattern had.
      return FormatNumber(NarrowSpec(spec, "ll"), static_cast<long long>(number));
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      uint64_t number = 0;
      // A negative value keeps its two's-complement bits, so -1 under %x prints ffffffffffffffff.
      if (auto* s = std::get_if<int64_t>(&value)) number = static_cast<uint64_t>(*s);
      else if (auto* u = std::get_if<uint64_t>(&value)) number = *u;
      else if (auto* c = std::get_if<char16_t>(&value)) number = *c;
      else if (auto* d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d)) return FormatNonFinite(spec, *d);
        number = SaturateToUint64(*d);
      }
      return FormatNumber(NarrowSpec(spec, "ll"), static_cast<unsigned long long>(number));
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      // A character or text argument gives 0.0 here.
      double number = 0;
      if (auto* s = std::get_if<int64_t>(&value)) number = static_cast<double>(*s);
      else if (auto* u = std::get_if<uint64_t>(&value)) number = static_cast<double>(*u);
      else if (auto* d = std::get_if<double>(&value)) number = *d;
      // No length modifier: a double is already what these conversions read.
      return FormatNumber(NarrowSpec(spec, ""), number);
    }
    case 'c': {
      char16_t character = 0;
      if (auto* c = std::get_if<char16_t>(&value)) character = *c;
      else if (auto* s = std::get_if<int64_t>(&value)) character = static_cast<char16_t>(*s);
      else if (auto* u = std::get_if<uint64_t>(&value)) character = static_cast<char16_t>(*u);
      return Pad(std::u16string(1, character), spec);
    }
    case 's': {
      std::u16string text;
      if (auto* s = std::get_if<std::u16string_view>(&value)) text = std::u16string(*s);
      else if (auto* c = std::get_if<char16_t>(&value)) text = std::u16string(1, *c);
      // Precision cuts the text to that many code units before padding: "%6.3s" of "abcdef" gives
      // "   abc".
      if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision)) text.resize(spec.precision);
      return Pad(std::move(text), spec);
    }
    default:
      // An unknown conversion prints nothing, yet FormatText has already taken its argument.
      return {};
  }
}

}  // namespace

std::u16string FormatText(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  // Arguments are taken in order, one per conversion.
  auto next = args.begin();
  size_t i = 0;
  while (i < format.size()) {
    if (format[i] != u'%') {
      out.push_back(format[i++]);
      continue;
    }
    // %% takes no argument.
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      out.push_back(u'%');
      i += 2;
      continue;
    }
    Spec spec;
    const size_t after = ParseSpec(format, i + 1, spec);
    // A truncated conversion at the end ends the output, keeping the text before it: "tail %"
    // gives "tail ".
    if (after == std::u16string_view::npos) break;
    // A conversion without an argument prints nothing rather than reading past the list.
    if (next != args.end()) out += FormatOne(spec, *next++);
    i = after;
  }
  return out;
}

}  // namespace vl::text
