// Reading rich text as plain text.
#include "platform/ui/rtf_text.h"

#include <cctype>
#include <cstdint>
#include <vector>

namespace vl::ui {
namespace {

// Code page 1252 from 0x80 to 0x9F; the other bytes are their Latin-1 code points.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F are looked up in the table; every other byte is used as its own code unit.
char16_t FromCp1252(unsigned byte) {
  return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<char16_t>(byte);
}

// A linear search. It is consulted only for the first control word after a '{', so these words
// elsewhere in a group are ignored.
bool IsSkippedDestination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "fonttbl", "colortbl", "stylesheet", "info",    "pict",          "header",    "footer",   "headerl",
      "headerr", "footerl",  "footerr",    "object",  "listtable",     "listoverridetable", "rsidtbl",
      "generator", "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "filetbl",
      "revtbl",  "fldinst",  "pntext",     "pntxta",  "pntxtb"};
  for (std::string_view skipped : kSkipped) {
    if (word == skipped) return true;
  }
  return false;
}

// Returns -1 for anything that is not a hex digit, so the caller can reject a malformed \'hh
// escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Group {
  bool skip = false;
  int unicodeSkip = 1;
};

}  // namespace

// substr stops at the input's length, so shorter input simply compares unequal.
bool LooksLikeRtf(std::string_view text) { return text.substr(0, 5) == "{\\rtf"; }

std::u16string RtfToPlainText(std::string_view rtf) {
  std::u16string out;
  // The bottom entry is never popped, so extra closing braces are tolerated.
  std::vector<Group> groups{Group{}};
  int pendingSkip = 0;  // fallback characters still to drop after a \uN
  auto emit = [&](char16_t unit) {
    if (pendingSkip > 0) {
      --pendingSkip;
      return;
    }
    if (!groups.back().skip) out.push_back(unit);
  };
  size_t i = 0;
  bool groupStart = false;
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      groups.push_back(groups.back());
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      if (groups.size() > 1) groups.pop_back();
      groupStart = false;
      // Fallback characters never carry past the end of their group.
      pendingSkip = 0;
      ++i;
      continue;
    }
    // Raw line breaks are only formatting. Breaks come from \par, \line or a backslash before a
    // line break.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      emit(static_cast<char16_t>(static_cast<unsigned char>(c)) < 0x80 ? static_cast<char16_t>(c)
                                                                       : FromCp1252(static_cast<unsigned char>(c)));
      groupStart = false;
      ++i;
      continue;
    }
    // A control symbol or word.
    ++i;
    if (i >= rtf.size()) break;
    const char symbol = rtf[i];
    // Only the first control after '{' can mark the group as a destination, since any text or
    // control clears the flag.
    const bool atGroupStart = groupStart;
    groupStart = false;
    if (!std::isalpha(static_cast<unsigned char>(symbol))) {
      ++i;
      switch (symbol) {
        case '\\': case '{': case '}': emit(static_cast<char16_t>(symbol)); break;
        case '~': emit(u'\u00A0'); break;
        case '_': emit(u'\u2011'); break;
        case '*': if (atGroupStart) groups.back().skip = true; break;
        case '\'':
          // Needs two hex digits; otherwise nothing is emitted and the characters that follow are
          // read as ordinary text.
          if (i + 1 < rtf.size() && HexValue(rtf[i]) >= 0 && HexValue(rtf[i + 1]) >= 0) {
            emit(FromCp1252(static_cast<unsigned>(HexValue(rtf[i]) * 16 + HexValue(rtf[i + 1]))));
            i += 2;
          }
          break;
        case '\r': case '\n': emit(u'\n'); break;
        default: break;  // \- and unknown symbols show nothing
      }
      continue;
    }
    const size_t wordStart = i;
    while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i]))) ++i;
    const std::string_view word = rtf.substr(wordStart, i - wordStart);
    bool hasParameter = false;
    bool negative = false;
    int64_t parameter = 0;
    if (i < rtf.size() && rtf[i] == '-') {
      negative = true;
      ++i;
    }
    while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i]))) {
      hasParameter = true;
      // Digits past the cap are consumed but no longer accumulate, so long numbers cannot
      // overflow.
      if (parameter < 1'000'000) parameter = parameter * 10 + (rtf[i] - '0');
      ++i;
    }
    if (negative) parameter = -parameter;
    // One space ends a control word and belongs to it; any further spaces are text.
    if (i < rtf.size() && rtf[i] == ' ') ++i;

    if (atGroupStart && IsSkippedDestination(word)) {
      groups.back().skip = true;
    } else if (word == "par" || word == "line") {
      emit(u'\n');
    } else if (word == "tab") {
      emit(u'\t');
    } else if (word == "uc" && hasParameter) {
      // The fallback count is clamped to 0..8.
      groups.back().unicodeSkip = static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(parameter, 8)));
    } else if (word == "u" && hasParameter) {
      // The parameter is a signed 16-bit value: negative numbers name the units above 0x7FFF.
      const auto unit = static_cast<char16_t>(static_cast<uint16_t>(static_cast<int16_t>(parameter)));
      emit(unit);
      pendingSkip = groups.back().unicodeSkip;
    } else if (word == "emdash") {
      emit(u'\u2014');
    } else if (word == "endash") {
      emit(u'\u2013');
    } else if (word == "bullet") {
      emit(u'\u2022');
    } else if (word == "lquote") {
      emit(u'\u2018');
    } else if (word == "rquote") {
      emit(u'\u2019');
    } else if (word == "ldblquote") {
      emit(u'\u201C');
    } else if (word == "rdblquote") {
      emit(u'\u201D');
    }
  }
  return out;
}

}  // namespace vl::ui
