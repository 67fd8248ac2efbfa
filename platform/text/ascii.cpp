/*
 * Folds case one code unit at a time with the header's helpers: lowering and uppering return
 * folded copies, the comparison folds both sides before comparing, and equality and suffix tests
 * are built on that comparison. The trimming functions return views into the caller's text rather
 * than copies, so their results must not outlive it.
 */
#include "platform/text/ascii.h"

#include <algorithm>

namespace vl::text {

std::u16string AsciiLower(std::u16string_view text) {
  std::u16string out(text);
  std::transform(out.begin(), out.end(), out.begin(), AsciiToLower);
  return out;
}

std::u16string AsciiUpper(std::u16string_view text) {
  std::u16string out(text);
  std::transform(out.begin(), out.end(), out.begin(), AsciiToUpper);
  return out;
}

// Folded units are compared by value, so "abc" sorts before "ABD"; when one string is a prefix of
// the other, the shorter sorts first, and units outside A..Z compare raw.
int CompareIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const char16_t left = AsciiToLower(a[i]);
    const char16_t right = AsciiToLower(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  // Testing the sizes first spares the loop when the lengths differ.
  return a.size() == b.size() && CompareIgnoreAsciiCase(a, b) == 0;
}

bool EndsWithIgnoreAsciiCase(std::u16string_view text, std::u16string_view suffix) {
  // The size test keeps substr from being called with a start past the end when the suffix is
  // longer than the text.
  return text.size() >= suffix.size() && EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::u16string_view TrimLeft(std::u16string_view text) {
  size_t start = 0;
  while (start < text.size() && IsAsciiSpace(text[start])) ++start;
  // All-space text leaves start at size(), giving an empty view.
  return text.substr(start);
}

std::u16string_view TrimRight(std::u16string_view text) {
  size_t end = text.size();
  while (end > 0 && IsAsciiSpace(text[end - 1])) --end;
  return text.substr(0, end);
}

// Trimming the left first and then the right of that view gives the same result as the other
// order.
std::u16string_view Trim(std::u16string_view text) { return TrimRight(TrimLeft(text)); }

}  // namespace vl::text
