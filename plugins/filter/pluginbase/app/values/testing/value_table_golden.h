// For tests: a table of definitions as text, one line per value with every attribute tab-separated, compared line
// by line with a golden file in testdata/ (renewed with VL_UPDATE_GOLDEN=1).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/values/sdk_value_list.h"
#include "platform/os/testing/golden_files.h"
#include "platform/text/utf.h"

namespace vl::testing {

inline std::string DefinitionLine(const CSDKValue& value) {
  using vl::text::Utf16ToUtf8;
  std::ostringstream line;
  std::string choices, linked;
  // Separators are appended on their own: "literal" + string trips GCC 12's -Wrestrict false positive at -O3.
  for (const std::u16string& choice : value.GetChoices()) {
    if (!choices.empty()) choices += '|';
    choices += Utf16ToUtf8(choice);
  }
  for (FourCharCode code : value.GetLinkedCodes()) {
    if (!linked.empty()) linked += '|';
    linked += Utf16ToUtf8(FourCCToText(code));
  }
  line << Utf16ToUtf8(FourCCToText(value.GetCode())) << '\t' << value.GetLevel() << '\t'
       << Utf16ToUtf8(FourCCToText(value.GetParentGroup())) << '\t' << Utf16ToUtf8(value.GetName()) << '\t'
       << Utf16ToUtf8(value.GetDisplayName()) << '\t' << Utf16ToUtf8(value.GetDescription()) << '\t' << value.GetMin()
       << '\t' << value.GetMax() << '\t' << value.GetDefault() << '\t' << value.GetStep() << '\t' << value.GetScale()
       << '\t' << value.GetKind() << '\t' << Utf16ToUtf8(value.GetXmlKey()) << '\t' << "0x" << std::uppercase
       << std::hex << value.GetFlags() << std::dec << '\t' << choices << '\t' << linked << '\t' << value.GetReserved()
       << '\t' << (value.GetPerIndexFlag() ? 1 : 0) << '\t' << value.GetValueAt(-1);
  return line.str();
}

inline std::vector<std::string> DefinitionLines(const CSDKValueList& list) {
  std::vector<std::string> lines;
  for (const CSDKValue& value : list.Items()) lines.push_back(DefinitionLine(value));
  return lines;
}

inline void ExpectMatchesGolden(const CSDKValueList& list, const char* goldenName) {
  const std::string differences = CompareWithGoldenLines(goldenName, DefinitionLines(list));
  EXPECT_TRUE(differences.empty()) << differences;
}

}  // namespace vl::testing
