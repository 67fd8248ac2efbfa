#include "app/values/text_helpers.h"

#include "platform/text/decimal.h"

void AppendNumber(std::u16string& text, int64_t value, int width) {
  const std::u16string digits = vl::text::FormatUnsigned(value < 0 ? 0 - static_cast<uint64_t>(value) : value);
  // As printf pads: the sign counts toward the width and the zeros go between sign and digits.
  const size_t signWidth = value < 0 ? 1 : 0;
  if (value < 0) text.push_back(u'-');
  if (width > 0 && static_cast<size_t>(width) > digits.size() + signWidth)
    text.append(static_cast<size_t>(width) - digits.size() - signWidth, u'0');
  text += digits;
}

std::u16string ConcatString(std::u16string_view text, std::u16string_view tail) {
  std::u16string joined;
  joined.reserve(text.size() + tail.size());
  joined.append(text);
  joined.append(tail);
  return joined;
}

bool WStringEndsWith(std::u16string_view text, std::u16string_view suffix) { return text.ends_with(suffix); }
