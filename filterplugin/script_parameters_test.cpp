// Enumerated script values to parameter indices, by enumeration type: listed codes, ranges counted from their
// first code, and the answer for anything else.
#include "filterplugin/script_parameters.h"

#include <gtest/gtest.h>

namespace velourette {
namespace {

constexpr HostCode Code(const char (&code)[5]) { return HOST_CODE(code[0], code[1], code[2], code[3]); }

TEST(ScriptEnumToIndex, ListedCodesRangesAndEverythingElse) {
  struct Case {
    const char* type;
    const char* value;
    int32_t index;
  };
  const Case cases[] = {
      {"tpPs", "psAu", 0}, {"tpPs", "psLg", 3}, {"tpPs", "xxxx", 0}, {"tpMm", "mmBl", 2}, {"tpPd", "pdLw", 3},
      {"tpPt", "dtLg", 4}, {"tpPu", "slDs", 3}, {"tpGs", "gsDn", 1}, {"tpGs", "gsFg", 0}, {"tpOt", "otBw", 1},
      {"tpOt", "otCl", 0}, {"tpNt", "tnTa", 0}, {"tpNt", "tnTr", 17}, {"tpNt", "tnT0", 0}, {"tpFc", "fcC1", 0},
      {"tpFc", "fcC9", 8}, {"tpFc", "aaaa", 8}, {"tpFf", "ffC8", 7}, {"tpFf", "aaaa", 0}, {"tpSt", "setB", 0},
      {"zzzz", "psLg", 0},
  };
  for (const Case& c : cases) {
    const char(&type)[5] = *reinterpret_cast<const char(*)[5]>(c.type);
    const char(&value)[5] = *reinterpret_cast<const char(*)[5]>(c.value);
    EXPECT_EQ(ScriptEnumToIndex(Code(value), Code(type)), c.index) << c.type << " " << c.value;
  }
}

}  // namespace
}  // namespace velourette
