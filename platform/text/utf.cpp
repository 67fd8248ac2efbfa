// UTF-8 <-> UTF-16 with replacement of malformed input, so that a broken file name or document never aborts.
#include "platform/text/utf.h"

#include <cstdint>

namespace vl::text {
namespace {

// Stands for each malformed sequence in Utf8ToUtf16 and for each unpaired surrogate in
// Utf16ToUtf8.
constexpr char32_t kReplacement = 0xFFFD;

// Callers pass only characters, at most U+10FFFF and no surrogate. Above the basic plane a pair is
// written: for U+1F600, less 0x10000 is 0xF600, whose top ten bits 0x3D give 0xD83D and whose low
// ten bits 0x200 give 0xDE00.
void AppendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out.push_back(static_cast<char16_t>(codePoint));
  } else {
    codePoint -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF)));
  }
}

// The byte count follows the size of the value. For U+00E9 the two-byte branch gives 0xC0 | 0x3 =
// 0xC3 and 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// Decodes UTF-8; `malformed` receives the bytes of each sequence that is not a character and appends what stands
// for them.
template <typename OnMalformed>
std::u16string DecodeUtf8(std::string_view utf8, OnMalformed malformed) {
  std::u16string out;
  // Each input byte yields at most one UTF-16 unit, and a four-byte sequence yields two, so the
  // byte count is enough room.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    int continuation = 0;
    char32_t codePoint = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      continuation = 1, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      continuation = 2, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      // F5 to F7 also land here; their values start at 0x140000 and fail the U+10FFFF check.
      continuation = 3, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
      // Bare continuation bytes and F8 to FF cannot begin a sequence, so they are malformed one
      // byte at a time.
      malformed(out, utf8.substr(i, 1));
      ++i;
      continue;
    }
    size_t next = i + 1;
    bool valid = true;
    for (int k = 0; k < continuation; ++k, ++next) {
      if (next >= utf8.size() || (static_cast<uint8_t>(utf8[next]) & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      codePoint = (codePoint << 6) | (static_cast<uint8_t>(utf8[next]) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (!valid || codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      // A bad or missing continuation drops only the lead byte, so the next byte is decoded
      // afresh: "\xC3(" keeps the "(". A complete but rejected sequence is dropped whole, so
      // BytesToUtf16 writes one surrogate per byte of it.
      const size_t end = valid ? next : i + 1;
      malformed(out, utf8.substr(i, end - i));
      i = end;
      continue;
    }
    AppendUtf16(out, codePoint);
    i = next;
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  return DecodeUtf8(utf8, [](std::u16string& out, std::string_view) { out.push_back(kReplacement); });
}

std::u16string BytesToUtf16(std::string_view bytes) {
  return DecodeUtf8(bytes, [](std::u16string& out, std::string_view malformed) {
    for (const char byte : malformed) out.push_back(static_cast<char16_t>(0xDC00 + static_cast<uint8_t>(byte)));
  });
}

bool HasUnpairedSurrogate(std::u16string_view utf16) {
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    // A high surrogate followed by a low one is a pair, and both are skipped. Any other surrogate,
    // such as a low one coming first, is unpaired.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t unit = utf16[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      // Combines the pair: 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace vl::text
