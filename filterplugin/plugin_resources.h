// The property list and the scripting terminology of the filter module, written from one table: the module
// places the bytes in its resource sections, where the host finds the filter's name, entry, modes, enabling
// expression and filter cases, and the event and parameter keys by which its scripts record and replay a run.
// Every integer is little-endian and every four-character code is stored reversed, as the host's resource form
// has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "hostapi/resource_writer.h"
#include "retouch/table/filter_parameter_rows.h"

namespace velourette {

inline constexpr int kResourceId = 16001;
inline constexpr std::string_view kPluginName = "Velourette 3...";
inline constexpr std::string_view kPluginCategory = "Quillmoren";
inline constexpr std::string_view kEntryName = "PluginMain";
// The scripting event: class and id of the terminology, and the scope text by which the console plays it.
inline constexpr std::string_view kEventCode = "hwR1";
inline constexpr std::string_view kVelouretteEventId = "3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15";
inline constexpr std::string_view kEnablingExpression =
    "in (PSHOP_ImageMode, RGBMode, LabMode, GrayScaleMode, RGB48Mode, Gray16Mode, Lab48Mode) || "
    "(PSHOP_ImageMode == CMYKMode || PSHOP_ImageMode == MultichannelMode) && (PSHOP_NumTargetChannels == 1)";

// One parameter of the scripting event: its keyword is the descriptor key the run is recorded under.
struct TerminologyParameter {
  std::string_view name;
  std::string_view keyword;
  std::string_view type;
  std::string_view description;
  int32_t flags;
};

namespace terminology_detail {

constexpr bool IsScripted(const FilterParameterRow& row) { return !row.terminology.name.empty(); }

constexpr size_t CountScripted() {
  size_t count = 0;
  for (const FilterParameterRow& row : kFilterParameterRows) count += IsScripted(row) ? 1 : 0;
  return count;
}

// The keywords of the table's scripted parameters: each one's code as its four characters.
inline constexpr auto kKeywords = [] {
  std::array<std::array<char, 4>, CountScripted()> keywords{};
  size_t next = 0;
  for (const FilterParameterRow& row : kFilterParameterRows) {
    if (!IsScripted(row)) continue;
    const auto code = static_cast<uint32_t>(row.definition.code);
    keywords[next++] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                        static_cast<char>(code)};
  }
  return keywords;
}();

}  // namespace terminology_detail

// The settings document first, then the parameter table's scripted parameters in its order, then two keys that are
// no session parameter.
inline constexpr auto kTerminologyParameters = [] {
  std::array<TerminologyParameter, terminology_detail::CountScripted() + 3> parameters{};
  size_t next = 0;
  parameters[next++] = {"filter Parameters", "pdRw", "tdta", "Filter Parameters", 0};
  size_t scripted = 0;
  for (const FilterParameterRow& row : kFilterParameterRows) {
    if (!terminology_detail::IsScripted(row)) continue;
    const std::array<char, 4>& keyword = terminology_detail::kKeywords[scripted++];
    const Terminology& terminology = row.terminology;
    parameters[next++] = {terminology.name, std::string_view(keyword.data(), keyword.size()), terminology.type,
                          terminology.description, terminology.flags};
  }
  parameters[next++] = {"self Learning", "npYG", "tpPu", "self learning", 0x2000};
  parameters[next++] = {"profile", "npYH", "long", "noise profile", 0x4000};
  return parameters;
}();

// An enumeration's items: a name (also its description) and a code.
struct EnumerationItem {
  std::string_view name;
  std::string_view code;
};

inline constexpr EnumerationItem kPortraitSizes[] = {
    {"Auto Detect", "psAu"}, {"Small", "psSm"}, {"Medium", "psMd"}, {"Large", "psLg"}};
inline constexpr EnumerationItem kGrainSources[] = {{"Film Grain", "gsFg"}, {"Digital Noise", "gsDn"}};
inline constexpr EnumerationItem kOutputTones[] = {{"Color", "otCl"}, {"Black And White", "otBw"}};
inline constexpr EnumerationItem kToningNames[] = {
    {"Black And White", "tnTa"}, {"Sepia", "tnTb"},   {"Copper", "tnTc"},  {"Kallitype", "tnTd"},
    {"Selenium", "tnTe"},        {"Silver Gelatin", "tnTf"}, {"Palladium", "tnTg"}, {"Platinum Palladium", "tnTh"},
    {"Platinum", "tnTi"},        {"Silver", "tnTj"},  {"Cyanotype", "tnTk"}, {"Red", "tnTl"},
    {"Magenta", "tnTm"},         {"Blue", "tnTn"},    {"Green", "tnTo"},   {"Olive", "tnTp"},
    {"Yellow", "tnTq"},          {"Custom", "tnTr"}};
inline constexpr EnumerationItem kProfileDetails[] = {{"Auto", "pdAu"}, {"High", "pdHi"}, {"Normal", "pdNm"}, {"Low", "pdLw"}};
inline constexpr EnumerationItem kLearningModes[] = {
    {"Learn&Apply", "slLA"}, {"LearnOnly", "slLO"}, {"ApplyOnly", "slAO"}, {"Disable", "slDs"}};
inline constexpr EnumerationItem kFilterColours[] = {
    {"Red", "fcC1"},   {"Orange", "fcC2"},  {"YellowOrange", "fcC3"}, {"Yellow", "fcC4"}, {"Green", "fcC5"},
    {"Cyan", "fcC6"},  {"Blue", "fcC7"},    {"Magenta", "fcC8"},      {"Custom", "fcC9"}};
inline constexpr EnumerationItem kFilmFormats[] = {{"35mm", "ffC1"}, {"6x4.5", "ffC2"}, {"6x6", "ffC3"},
                                                   {"6x7", "ffC4"},  {"6x8", "ffC5"},   {"6x9", "ffC6"},
                                                   {"6x12", "ffC7"}, {"6x17", "ffC8"}};
inline constexpr EnumerationItem kMattes[] = {{"None", "mmNn"}, {"White", "mmWt"}, {"Black", "mmBl"}};
inline constexpr EnumerationItem kFilterSettings[] = {
    {"Default", "setA"},           {"Smoothing: Normal", "setB"}, {"Smoothing: Medium", "setC"},
    {"Smoothing: High", "setE"},   {"Enhance: Glamour", "setG"},  {"Enhance: Tones", "setH"},
    {"Enhance: High Key", "setJ"}, {"Enhance: Low Key", "setL"},  {"Custom", "setF"}};

struct Enumeration {
  std::string_view type;
  const EnumerationItem* items;
  int count;
};

template <int N>
constexpr Enumeration MakeEnumeration(std::string_view type, const EnumerationItem (&items)[N]) {
  return {type, items, N};
}

inline constexpr Enumeration kEnumerations[] = {
    MakeEnumeration("tpPs", kPortraitSizes), MakeEnumeration("tpGs", kGrainSources),
    MakeEnumeration("tpOt", kOutputTones),   MakeEnumeration("tpNt", kToningNames),
    MakeEnumeration("tpPd", kProfileDetails), MakeEnumeration("tpPu", kLearningModes),
    MakeEnumeration("tpFc", kFilterColours), MakeEnumeration("tpFf", kFilmFormats),
    MakeEnumeration("tpMm", kMattes),        MakeEnumeration("tpSt", kFilterSettings)};

// Filter cases 1 to 7: input and output handling (1, straight data) and the flags: every case works with blank
// data, and those with a selection or a floating selection also write outside the selection.
inline constexpr uint8_t kFilterCaseFlags[7] = {0x06, 0x0E, 0x0E, 0x06, 0x0E, 0x06, 0x0E};

constexpr void WritePropertyList(hostapi::ResourceWriter& out) {
  out.PropertyListHead(10);
  out.CodeProperty("8BIM", "kind", "8BFM");
  out.ByteStringProperty("8BIM", "name", kPluginName);
  out.ByteStringProperty("8BIM", "catg", kPluginCategory);
  // Version 4.0: the major number in the high 16 bits.
  out.IntegerProperty("8BIM", "vers", 4 << 16);
  out.CStringProperty("8BIM", "8664", kEntryName);
  // Grey scale, RGB, CMYK, HSL, multichannel and Lab, first byte's high bit for mode 0.
  const std::size_t modes = out.BeginProperty("8BIM", "mode");
  for (uint8_t byte : {0x5D, 0x40, 0x00, 0x00}) out.Byte(byte);
  out.EndProperty(modes);
  out.ScriptingProperty(kEventCode, kEventCode, kResourceId, kVelouretteEventId, false);
  out.CStringProperty("8BIM", "enbl", kEnablingExpression);
  const std::size_t layers = out.BeginProperty("8BIM", "flly");
  for (uint8_t byte : {0x80, 0x00, 0x00, 0x00}) out.Byte(byte);
  out.EndProperty(layers);
  const std::size_t cases = out.BeginProperty("8BIM", "fici");
  for (uint8_t flags : kFilterCaseFlags) {
    for (uint8_t byte : {uint8_t{1}, uint8_t{1}, flags, uint8_t{0}}) out.Byte(byte);
  }
  out.EndProperty(cases);
}

constexpr void WriteTerminology(hostapi::ResourceWriter& out) {
  constexpr std::string_view kSuiteDescription = "Quillmoren Velourette 3 Plug-in";
  out.TerminologyHead(kPluginCategory, kSuiteDescription, kEventCode);
  out.EventHead("Velourette 3", kSuiteDescription, kEventCode, kEventCode);
  out.Int16(static_cast<int32_t>(std::size(kTerminologyParameters)));
  for (const TerminologyParameter& parameter : kTerminologyParameters) {
    out.EventParameter(parameter.name, parameter.keyword, parameter.type, parameter.description, parameter.flags);
  }
  out.Int16(0);  // classes
  out.Int16(0);  // comparisons
  out.Int16(static_cast<int32_t>(std::size(kEnumerations)));
  for (const Enumeration& enumeration : kEnumerations) {
    out.Code(enumeration.type);
    out.Int16(enumeration.count);
    for (int item = 0; item < enumeration.count; ++item) {
      out.ByteString(enumeration.items[item].name);
      out.Code(enumeration.items[item].code);
      out.ByteString(enumeration.items[item].name);
    }
  }
}

}  // namespace velourette
