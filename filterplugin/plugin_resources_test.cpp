// The property list and the terminology read back byte by byte, as the host's resource form lays them out, and
// checked field by field; and the module file carries both where the host reads them.
#include "filterplugin/plugin_resources.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/values/four_char_code.h"
#include "host/formats/module_info.h"
#include "platform/text/utf.h"
#include "retouch/table/filter_parameter_table.h"

namespace velourette {
namespace {

// Reads the resource form: little-endian integers, codes stored reversed, byte strings, C strings. Every read
// past the end fails the test.
class ResourceReader {
 public:
  // Copies the built array into a vector, so one reader serves resources of any size.
  template <std::size_t N>
  explicit ResourceReader(const std::array<uint8_t, N>& bytes) : bytes_(bytes.begin(), bytes.end()) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  std::size_t Offset() const { return at_; }
  // Past the end, the failure is recorded and 0 is returned, so a short resource still lets the
  // remaining checks run and report instead of reading out of range.
  uint8_t Byte() {
    EXPECT_LT(at_, bytes_.size()) << "read past the end";
    return at_ < bytes_.size() ? bytes_[at_++] : 0;
  }
  // The low byte is read in its own statement so the two reads happen in order. The result is
  // sign-extended from 16 bits: the bytes 0x00 0xB0 give -20480, the same as
  // static_cast<int16_t>(0xB000).
  int32_t Int16() {
    const int32_t low = Byte();
    return static_cast<int16_t>(low | (Byte() << 8));
  }
  // Assembles four bytes, least significant first, and reinterprets them as signed, so 00 00 04 00
  // reads as 0x00040000, which is 4 << 16.
  int64_t Int32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 32; shift += 8) value |= uint32_t{Byte()} << shift;
    return static_cast<int32_t>(value);
  }
  // Fills the string from its last character back, undoing the reversed storage, so the bytes 'M'
  // 'F' 'B' '8' read as "8BFM".
  std::string Code() {
    std::string code(4, ' ');
    for (int index = 3; index >= 0; --index) code[index] = static_cast<char>(Byte());
    return code;
  }
  // A length byte (0 to 255) followed by that many characters, with no terminator; a zero length
  // yields the empty string the event's empty fields expect.
  std::string ByteString() {
    const uint8_t length = Byte();
    std::string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }
  // Reads up to and including the zero byte, which is consumed but not kept; if no zero comes
  // before the end, the 0 that Byte returns past the end stops the loop after a failure is
  // recorded.
  std::string CString() {
    std::string text;
    for (char c = static_cast<char>(Byte()); c != 0; c = static_cast<char>(Byte())) text.push_back(c);
    return text;
  }
  // Reads exactly count bytes, so a property's value can be compared byte for byte with its
  // expected data.
  std::vector<uint8_t> Bytes(std::size_t count) {
    std::vector<uint8_t> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(Byte());
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::size_t at_ = 0;
};

// Walks the property list from header to last byte: a 16-bit 1, a 32-bit 0 and the count 10, which
// must match the ten entries below, then each property in the order WritePropertyList writes it.
TEST(PluginResources, ThePropertyListParsesToItsLastByte) {
  constexpr auto bytes = hostapi::BuildResource<WritePropertyList>();
  ResourceReader in(bytes);
  EXPECT_EQ(in.Int16(), 1);
  EXPECT_EQ(in.Int32(), 0);
  ASSERT_EQ(in.Int32(), 10);
  struct Expected {
    std::string key;
    std::vector<uint8_t> data;  // empty: checked below
  };
  const std::string entry = "PluginMain";
  // The expected data already holds its padding: "PluginMain" is 10 characters, its terminator
  // makes 11 and one zero pads it to 12; vers is 4 << 16 little-endian; fici is seven 4-byte cases
  // of 1, 1, flags, 0, with flags 6 or 14 from kFilterCaseFlags.
  const Expected properties[] = {
      {"kind", {'M', 'F', 'B', '8'}},
      {"name", {}},
      {"catg", {}},
      {"vers", {0x00, 0x00, 0x04, 0x00}},
      {"8664", {'P', 'l', 'u', 'g', 'i', 'n', 'M', 'a', 'i', 'n', 0, 0}},
      {"mode", {0x5D, 0x40, 0x00, 0x00}},
      {"hstm", {}},
      {"enbl", {}},
      {"flly", {0x80, 0x00, 0x00, 0x00}},
      {"fici", {1, 1, 6, 0, 1, 1, 14, 0, 1, 1, 14, 0, 1, 1, 6, 0, 1, 1, 14, 0, 1, 1, 6, 0, 1, 1, 14, 0}},
  };
  for (const Expected& property : properties) {
    SCOPED_TRACE(property.key);
    EXPECT_EQ(in.Code(), "8BIM");
    EXPECT_EQ(in.Code(), property.key);
    EXPECT_EQ(in.Int32(), 0);
    // The stated length counts the value with its padding and must be a multiple of 4; start marks
    // where the value begins, so the padding check can measure from it.
    const int64_t length = in.Int32();
    EXPECT_EQ(length % 4, 0);
    const std::size_t start = in.Offset();
    if (property.key == "name") {
      EXPECT_EQ(in.ByteString(), "Velourette 3...");
    } else if (property.key == "catg") {
      EXPECT_EQ(in.ByteString(), "Quillmoren");
    } else if (property.key == "hstm") {
      // The scripting property: a 32-bit 0, the event code twice, the resource id 16001 and the
      // event id as a C string.
      EXPECT_EQ(in.Int32(), 0);
      EXPECT_EQ(in.Code(), "hwR1");
      EXPECT_EQ(in.Code(), "hwR1");
      EXPECT_EQ(in.Int16(), 16001);
      EXPECT_EQ(in.CString(), "3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15");
    } else if (property.key == "enbl") {
      EXPECT_EQ(in.CString(),
                "in (PSHOP_ImageMode, RGBMode, LabMode, GrayScaleMode, RGB48Mode, Gray16Mode, Lab48Mode) || "
                "(PSHOP_ImageMode == CMYKMode || PSHOP_ImageMode == MultichannelMode) && "
                "(PSHOP_NumTargetChannels == 1)");
    } else {
      EXPECT_EQ(in.Bytes(property.data.size()), property.data);
    }
    // Only padding zeros follow the value, up to the length.
    while (in.Offset() < start + static_cast<std::size_t>(length)) EXPECT_EQ(in.Byte(), 0);
    // Ending exactly at the stated length means an overlong value also fails here, instead of
    // shifting every later property.
    EXPECT_EQ(in.Offset(), start + static_cast<std::size_t>(length));
  }
  // No byte may follow the tenth property.
  EXPECT_TRUE(in.AtEnd());
}

// Reads the terminology in the order WriteTerminology produces it: the header, one suite with its
// category, description and code, one event with its names, codes and parameters, then the
// enumerations.
TEST(PluginResources, TheTerminologyParsesToItsLastByte) {
  constexpr auto bytes = hostapi::BuildResource<WriteTerminology>();
  ResourceReader in(bytes);
  EXPECT_EQ(in.Int16(), 1);
  EXPECT_EQ(in.Byte(), 1);
  EXPECT_EQ(in.Byte(), 0);
  EXPECT_EQ(in.Int16(), 0);
  EXPECT_EQ(in.Int16(), 0);
  ASSERT_EQ(in.Int16(), 1);
  EXPECT_EQ(in.ByteString(), "Quillmoren");
  EXPECT_EQ(in.ByteString(), "Quillmoren Velourette 3 Plug-in");
  EXPECT_EQ(in.Code(), "hwR1");
  EXPECT_EQ(in.Int16(), 1);
  EXPECT_EQ(in.Int16(), 1);
  ASSERT_EQ(in.Int16(), 1);
  EXPECT_EQ(in.ByteString(), "Velourette 3");
  EXPECT_EQ(in.ByteString(), "Quillmoren Velourette 3 Plug-in");
  EXPECT_EQ(in.Code(), "hwR1");
  EXPECT_EQ(in.Code(), "hwR1");
  EXPECT_EQ(in.Code(), "null");
  EXPECT_EQ(in.ByteString(), "");
  EXPECT_EQ(in.Int16(), 0);
  EXPECT_EQ(in.Code(), "#ImR");
  EXPECT_EQ(in.ByteString(), "");
  // Compared through static_cast<int16_t> because Int16 sign-extends: 0xB000 reads back as -20480.
  EXPECT_EQ(in.Int16(), static_cast<int16_t>(0xB000));
  // The parameters as the table gives them, in its order.
  ASSERT_EQ(in.Int16(), static_cast<int32_t>(std::size(kTerminologyParameters)));
  // Each type read is kept so that, once the enumerations are known, every parameter's type can be
  // checked against them.
  std::vector<std::string> parameterTypes;
  for (const TerminologyParameter& expected : kTerminologyParameters) {
    SCOPED_TRACE(expected.keyword);
    EXPECT_EQ(in.ByteString(), expected.name);
    EXPECT_EQ(in.Code(), expected.keyword);
    parameterTypes.push_back(in.Code());
    EXPECT_EQ(parameterTypes.back(), expected.type);
    EXPECT_EQ(in.ByteString(), expected.description);
    // Flags go out as 16 bits; 0x2000 and 0x4000 fit without a change of sign.
    EXPECT_EQ(in.Int16(), expected.flags);
  }
  EXPECT_EQ(in.Int16(), 0);  // classes
  EXPECT_EQ(in.Int16(), 0);  // comparisons
  // Ten enumerations, matching kEnumerations; the pairs below pin each type's code and item count,
  // 63 items in all.
  ASSERT_EQ(in.Int16(), 10);
  const std::pair<const char*, int> enumerations[] = {{"tpPs", 4}, {"tpGs", 2}, {"tpOt", 2}, {"tpNt", 18},
                                                      {"tpPd", 4}, {"tpPu", 4}, {"tpFc", 9}, {"tpFf", 8},
                                                      {"tpMm", 3}, {"tpSt", 9}};
  std::map<std::string, std::vector<std::string>> items;  // "name code" by type
  for (const auto& [type, count] : enumerations) {
    SCOPED_TRACE(type);
    EXPECT_EQ(in.Code(), type);
    ASSERT_EQ(in.Int16(), count);
    for (int item = 0; item < count; ++item) {
      const std::string name = in.ByteString();
      const std::string code = in.Code();
      // Each item's description repeats its name, as WriteTerminology writes it.
      EXPECT_EQ(in.ByteString(), name);
      items[type].push_back(name + " " + code);
    }
  }
  // The last enumeration ends the resource, so any trailing byte fails here.
  EXPECT_TRUE(in.AtEnd());
  // A parameter is a number, a flag, the settings document or one of the enumerations written.
  for (const std::string& type : parameterTypes) {
    // long, bool and tdta are the only types the parameters use that are not enumerations; any
    // other type must be one of the ten read above.
    EXPECT_TRUE(type == "long" || type == "bool" || type == "tdta" || items.count(type) != 0) << type;
  }
  // Spot checks of order and codes: "Custom setF" follows "Enhance: Low Key setL", so the settings
  // codes are not in alphabetical order, and that order is pinned here.
  EXPECT_EQ(items["tpPs"], (std::vector<std::string>{"Auto Detect psAu", "Small psSm", "Medium psMd", "Large psLg"}));
  EXPECT_EQ(items["tpMm"], (std::vector<std::string>{"None mmNn", "White mmWt", "Black mmBl"}));
  EXPECT_EQ(items["tpNt"].back(), "Custom tnTr");
  EXPECT_EQ(items["tpFf"][1], "6x4.5 ffC2");
  EXPECT_EQ(items["tpSt"][4], "Enhance: Glamour setG");
  EXPECT_EQ(items["tpSt"].back(), "Custom setF");
}

// Recorded runs replay by these keys and types: they are the module's contract with the host's scripts, pinned
// here apart from the table they are made from.
TEST(PluginResources, TheScriptingParametersAreTheOnesRecordedRunsUse) {
  // 27 rows: the settings document, the table's 24 scripted rows in table order, and the two
  // script-only keys. Both "Portrait Size" (stnP, long) and "portrait Size" (vlPs, tpPs) appear,
  // differing only in the case of the first letter.
  const TerminologyParameter expected[] = {
      {"filter Parameters", "pdRw", "tdta", "Filter Parameters", 0},
      {"settings", "stvS", "tpSt", "Filter Settings", 0x2000},
      {"fine Detail Smoothing", "stvN", "long", "Fine Detail Smoothing", 0},
      {"medium Detail Smoothing", "stvO", "long", "Medium Detail Smoothing", 0},
      {"large Detail Smoothing", "stvP", "long", "Large Detail Smoothing", 0},
      {"threshold", "stvB", "long", "Threshold", 0},
      {"smoothing", "stnS", "long", "Smoothing", 0},
      {"Portrait Size", "stnP", "long", "Portrait Size", 0},
      {"portrait Size", "vlPs", "tpPs", "Portrait Size", 0},
      {"skin Color Mask", "vlMk", "bool", "Apply Skin Color Mask", 0},
      {"new Mask", "vlMn", "bool", "New Mask", 0},
      {"skin Color Mask Opacity", "vlSo", "long", "Skin Color Mask Opacity", 0},
      {"skin Color Mask Hue", "vlSh", "long", "Skin Color Mask Hue", 0},
      {"skin Color Mask Saturation", "vlSs", "long", "Skin Color Mask Saturation", 0},
      {"skin Color Mask Luminance", "vlSt", "long", "Skin Color Mask Luminance", 0},
      {"skin Color Mask Latitude", "vlSr", "long", "Skin Color Mask Latitude", 0},
      {"skin Color Mask Matte", "vlSa", "tpMm", "Skin Color Mask Matte", 0},
      {"enhancements", "vlEe", "bool", "Enhancements", 0},
      {"sharpness", "stvM", "long", "Sharpness", 0},
      {"softness", "rgBl", "long", "Softness", 0},
      {"Use Skin Tone Mask", "stUM", "long", "Use Skin Tone Mask", 0},
      {"skin Tone Warmth", "st4V", "long", "Skin Tone Warmth", 0},
      {"brightness", "st4X", "long", "Brightness", 0},
      {"contrast", "st4W", "long", "Contrast", 0},
      {"convert Skin Tones Mask To Transparency", "vlMt", "bool", "Convert Skin Tones Mask To Transparency", 0},
      {"self Learning", "npYG", "tpPu", "self learning", 0x2000},
      {"profile", "npYH", "long", "noise profile", 0x4000},
  };
  // A row added to or dropped from the table changes the count and fails here, before any field is
  // compared.
  ASSERT_EQ(std::size(kTerminologyParameters), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const TerminologyParameter& made = kTerminologyParameters[i];
    SCOPED_TRACE(expected[i].keyword);
    EXPECT_EQ(made.name, expected[i].name);
    EXPECT_EQ(made.keyword, expected[i].keyword);
    EXPECT_EQ(made.type, expected[i].type);
    EXPECT_EQ(made.description, expected[i].description);
    EXPECT_EQ(made.flags, expected[i].flags);
  }
}

// The keys under which a run is recorded are the filter's parameters, but for those that are no session parameter:
// the settings document and the two script-only keys, which come last.
TEST(PluginResources, TheTerminologyKeysAreParametersOfTheFilterTable) {
  // Every code in the defaults table is turned into its four-character text and collected, for
  // lookup by keyword.
  const CSDKValueList parameters = FilterParameterDefaults();
  std::set<std::string, std::less<>> tableCodes;
  for (const CSDKValue& row : parameters.Items()) {
    tableCodes.insert(vl::text::Utf16ToUtf8(FourCCToText(row.GetCode())));
  }
  const std::set<std::string_view> notInTheTable = {"pdRw", "npYG", "npYH"};
  for (const TerminologyParameter& parameter : kTerminologyParameters) {
    // Both directions hold: a keyword outside the three exceptions must be a table code, and none
    // of the three may be one.
    EXPECT_EQ(tableCodes.count(parameter.keyword) != 0, notInTheTable.count(parameter.keyword) == 0)
        << parameter.keyword;
  }
  // The settings document comes first, as kTerminologyParameters places it.
  EXPECT_EQ(kTerminologyParameters[0].keyword, "pdRw");
}

// The host reads both from the module file itself, with its own strict parser, and offers the filter by them.
TEST(PluginResources, TheModuleCarriesThemWhereTheHostReadsThem) {
  std::string error;
  // Reads the built module named by VL_FILTER_MODULE; error carries the parser's reason when no
  // info comes back.
  const auto info = vl::host::ReadModuleInfo(VL_FILTER_MODULE, error);
  ASSERT_TRUE(info.has_value()) << error;
  EXPECT_EQ(info->Name(), "Velourette 3...");
}

}  // namespace
}  // namespace velourette
