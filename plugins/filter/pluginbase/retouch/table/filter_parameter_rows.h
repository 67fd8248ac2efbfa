// The filter's parameters, declared once: each row is a parameter's definition (code, group, names, range,
// default, engine scale, control kind, document key, flag word, choices, linked codes) together with everything
// else that is decided per parameter: the engine setting it fills, the code lists it belongs to, the slider the
// panel gives it and its key in the hosts' scripting terminology. The session's table, the engine's read of the
// values, the panel's ordinary sliders, the window's and the viewer's code lists and the filter module's
// terminology all follow from these rows, so a new ordinary parameter is one row here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/values/sdk_value.h"
#include "controls/base/text_tables.h"
#include "retouch/table/engine_field.h"
#include "retouch/table/parameter_codes.h"

// An entry of one of the text tables, resolved when the session's table is made.
struct TableText {
  const char16_t* const* table = nullptr;
  int index = 0;
  const char16_t* Get() const { return table ? table[index] : nullptr; }
};
constexpr TableText T7Text(int index) { return {T7, index}; }
constexpr TableText T8Text(int index) { return {T8, index}; }

// The code lists a parameter belongs to.
enum ParameterList : uint32_t {
  // Its change alters the skin mask the quick mask view shows, or the matte the view paints it on.
  kMaskViewList = 1u << 0,
  // The picked skin colour: the values a pick in the viewer sets and the mask view may override.
  kSkinColourList = 1u << 1,
  // The function's automatic skin-colour estimate: the values a new mask sets.
  kAutomaticSkinColourList = 1u << 2,
  // The values a built-in smoothing preset must hold for the window to show it as chosen.
  kSmoothingPresetList = 1u << 3,
  // The same for a built-in enhancement preset.
  kEnhancementPresetList = 1u << 4,
};

// The panel's sections that hold ordinary sliders, and the sliders' context menus by what they offer besides Undo
// and Redo.
enum class PanelSection { kNone, kSmoothing, kMask, kEnhancements };
enum class PanelWidget { kSlider, kPercentSlider, kSliderWithText };
enum class SliderMenu {
  kZeroAndPercentSteps,  // "Set to zero (0)" and steps of 10 %
  kZeroAndSteps,         // "Set to zero (0)" and plain steps of 10
  kSteps,                // plain steps of 10 only
};
// Where the panel shows a parameter as an ordinary slider: its section, its place from the top of the section
// (from 0), the slider and its menu. Parameters with other controls have no section.
struct PanelSlider {
  PanelSection section = PanelSection::kNone;
  int position = 0;
  PanelWidget widget = PanelWidget::kSlider;
  SliderMenu menu = SliderMenu::kZeroAndSteps;
};

// A parameter of the filter's scripting event: name, type and description as the hosts' terminology lists them;
// its keyword is the parameter's code. Parameters without a name are not scripted.
struct Terminology {
  std::string_view name;
  std::string_view type;
  std::string_view description;
  int32_t flags = 0;
};

// What the session's table holds of a parameter.
struct ParameterDefinition {
  FourCharCode code;
  int32_t level;
  FourCharCode parentGroup;
  TableText name;
  TableText displayName;  // none: the name; also the description
  int32_t min, max, defaultValue, scale, kind;
  const char16_t* xmlKey;
  int32_t flags;
  std::array<TableText, 4> choices;
  std::array<FourCharCode, 6> linkedCodes;  // 0 ends the list
};

// The engine setting a parameter fills, and how the engine reads the value; none for a parameter the engine reads
// only together with others, or not at all.
struct EngineBinding {
  EngineRead read = EngineRead::kNone;
  int32_t EngineSettings::*field = nullptr;
};

struct FilterParameterRow {
  ParameterDefinition definition;
  EngineBinding engine = {};
  uint32_t lists = 0;  // ParameterList bits
  PanelSlider panel = {};
  Terminology terminology = {};
};

namespace filter_parameter_rows {

using namespace ParameterCode;

inline constexpr int32_t kNotBracketed = 0x800000;
inline constexpr int32_t kOutsidePurpose100 = 0x1000000;
inline constexpr int32_t kOutputOption = 0xD90000;  // not in presets, undo, refresh or bracketing
inline constexpr int32_t kScriptOnly = 0x1FB0000;
inline constexpr int32_t kNoGroup = 0x1FF0000;

inline constexpr int32_t kNumber = kValueKindNumber;
inline constexpr int32_t kPercent = kValueKindPercent;
inline constexpr int32_t kSigned = kValueKindSigned;
inline constexpr int32_t kChoice = kValueKindChoice;

constexpr PanelSlider Smoothing(int position, SliderMenu menu, PanelWidget widget = PanelWidget::kSlider) {
  return {PanelSection::kSmoothing, position, widget, menu};
}
constexpr PanelSlider Mask(int position, SliderMenu menu, PanelWidget widget = PanelWidget::kSlider) {
  return {PanelSection::kMask, position, widget, menu};
}
constexpr PanelSlider Enhancement(int position, PanelWidget widget = PanelWidget::kSlider) {
  return {PanelSection::kEnhancements, position, widget, SliderMenu::kZeroAndSteps};
}

constexpr EngineRead kValue = EngineRead::kValue;
constexpr EngineRead kScaled = EngineRead::kScaled;
constexpr EngineRead kCurrent = EngineRead::kCurrent;
using S = EngineSettings;

constexpr Terminology Scripted(std::string_view name, std::string_view type, std::string_view description,
                               int32_t flags = 0) {
  return {name, type, description, flags};
}

constexpr PanelWidget kPercentSlider = PanelWidget::kPercentSlider;
constexpr SliderMenu kZeroAndPercentSteps = SliderMenu::kZeroAndPercentSteps;
constexpr SliderMenu kZeroAndSteps = SliderMenu::kZeroAndSteps;
constexpr SliderMenu kSteps = SliderMenu::kSteps;

// In definition order, which is the order of the session's table, the documents and the terminology.
inline constexpr FilterParameterRow kRows[] = {
    {.definition = {kFilterSettings, 0, kNoParentGroup, T8Text(Text8::kFilterSettings), {}, 0, 40, 0, 0, kNumber, u"",
     0, {}, {}},
     .terminology = Scripted("settings", "tpSt", "Filter Settings", 0x2000)},
    {.definition = {kDetailSmoothingGroup, 1, kNoParentGroup, T8Text(Text8::kDetailSmoothing), {}, -1, 1, 0, 100,
     kNumber, u"DetailSmoothing", 0, {}, {}}},
    {.definition = {kFineDetail, 2, kDetailSmoothingGroup, T8Text(Text8::kFine), T8Text(Text8::kFineDetailSmoothing),
     -20, 20, 0, 100, kSigned, u"Fine", 0, {}, {}},
     .engine = {kValue, &S::fineDetail}, .lists = kSmoothingPresetList, .panel = Smoothing(0, kZeroAndSteps),
     .terminology = Scripted("fine Detail Smoothing", "long", "Fine Detail Smoothing")},
    {.definition = {kMediumDetail, 2, kDetailSmoothingGroup, T8Text(Text8::kMedium),
     T8Text(Text8::kMediumDetailSmoothing), -20, 20, 0, 100, kSigned, u"Medium", 0, {}, {}},
     .engine = {kValue, &S::mediumDetail}, .lists = kSmoothingPresetList, .panel = Smoothing(1, kZeroAndSteps),
     .terminology = Scripted("medium Detail Smoothing", "long", "Medium Detail Smoothing")},
    {.definition = {kLargeDetail, 2, kDetailSmoothingGroup, T8Text(Text8::kLarge), T8Text(Text8::kLargeDetailSmoothing),
     -20, 20, 0, 100, kSigned, u"Large", 0, {}, {}},
     .engine = {kValue, &S::largeDetail}, .lists = kSmoothingPresetList, .panel = Smoothing(2, kZeroAndSteps),
     .terminology = Scripted("large Detail Smoothing", "long", "Large Detail Smoothing")},
    {.definition = {kThreshold, 2, kDetailSmoothingGroup, T8Text(Text8::kThreshold), {}, 0, 40, 20, 500, kNumber,
     u"Threshold", 0, {}, {}},
     .engine = {kValue, &S::threshold}, .lists = kSmoothingPresetList, .panel = Smoothing(3, kSteps),
     .terminology = Scripted("threshold", "long", "Threshold")},
    {.definition = {kSmoothing, 2, kDetailSmoothingGroup, T7Text(Text7::kSmoothing), {}, 0, 100, 100, 128, kNumber,
     u"Smoothing", 0, {}, {}},
     .engine = {kValue, &S::smoothingAmount}, .lists = kSmoothingPresetList,
     .panel = Smoothing(4, kSteps, kPercentSlider), .terminology = Scripted("smoothing", "long", "Smoothing")},
    {.definition = {kPortraitSize, 2, kDetailSmoothingGroup, T8Text(Text8::kPortraitSize), {}, 0, 100, 0, 128, kNumber,
     u"Portrait Size", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::portraitSize}, .lists = kMaskViewList | kSmoothingPresetList,
     .panel = Smoothing(5, kSteps, PanelWidget::kSliderWithText),
     .terminology = Scripted("Portrait Size", "long", "Portrait Size")},
    {.definition = {kPortraitSizeClass, 2, kDetailSmoothingGroup, T8Text(Text8::kPortraitSize), {}, 0, 3, 0, 100,
     kChoice, u"Portrait Size", kNotBracketed,
     {T8Text(Text8::kAutoDetect), T8Text(Text8::kPortraitSmall), T8Text(Text8::kPortraitMedium),
      T8Text(Text8::kPortraitLarge)},
     {}},
     .terminology = Scripted("portrait Size", "tpPs", "Portrait Size")},
    {.definition = {kSkinTonesMaskGroup, 1, kNoParentGroup, T8Text(Text8::kSkinTonesMask), {}, -1, 1, 0, 100, kNumber,
     u"SkinTonesMask", 0, {}, {}}},
    {.definition = {kMask, 2, kSkinTonesMaskGroup, T8Text(Text8::kMask), {}, 0, 10, 0, 100, kNumber, u"SkinColorMask",
     kNotBracketed, {}, {kMaskHue, kMaskSaturation, kMaskLuminance, kMaskLatitude, kFuzziness, kMaskUndefinedLink}}},
    {.definition = {kMaskOn, 2, kSkinTonesMaskGroup, T8Text(Text8::kApplySkinColorMask), {}, 0, 1, 1, 100, kNumber, u"",
     kOutsidePurpose100, {}, {}},
     .lists = kMaskViewList, .terminology = Scripted("skin Color Mask", "bool", "Apply Skin Color Mask")},
    {.definition = {kNewMask, 2, kSkinTonesMaskGroup, T8Text(Text8::kAutoMaskStatus), {}, 0, 2, 1, 100, kChoice,
     u"NewMask", kOutsidePurpose100, {T8Text(Text8::kLastUsed), T7Text(Text7::kAuto), T8Text(Text8::kCustom)}, {}},
     .terminology = Scripted("new Mask", "bool", "New Mask")},
    {.definition = {kIgnoreNewMask, 2, kSkinTonesMaskGroup, T8Text(Text8::kIgnoreAutoMaskStatus), {}, 0, 1, 0, 100,
     kNumber, u"IgnoreNewMask", kScriptOnly, {}, {}}},
    {.definition = {kMaskPreset, 2, kSkinTonesMaskGroup, T8Text(Text8::kMaskPreset),
     T8Text(Text8::kSkinColorMaskPreset), 0, 100, 0, 100, kNumber, u"", kNotBracketed, {}, {}}},
    {.definition = {kFeathering, 2, kSkinTonesMaskGroup, T8Text(Text8::kFeathering), {}, 0, 100, 0, 100, kNumber,
     u"SkinColorFeathering", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::feathering}, .lists = kMaskViewList, .panel = Mask(0, kZeroAndSteps)},
    {.definition = {kMaskOpacity, 2, kSkinTonesMaskGroup, T8Text(Text8::kOpacity), T8Text(Text8::kSkinColorMaskOpacity),
     0, 100, 100, 128, kPercent, u"SkinColorOpacity", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::maskOpacity}, .lists = kMaskViewList,
     .panel = Mask(1, kZeroAndPercentSteps, kPercentSlider),
     .terminology = Scripted("skin Color Mask Opacity", "long", "Skin Color Mask Opacity")},
    {.definition = {kFuzziness, 2, kSkinTonesMaskGroup, T8Text(Text8::kFuzziness), {}, 0, 100, 100, 128, kPercent,
     u"SkinColorHueFuzziness", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::fuzziness}, .lists = kMaskViewList | kAutomaticSkinColourList,
     .panel = Mask(2, kZeroAndPercentSteps, kPercentSlider)},
    {.definition = {kMaskHue, 2, kSkinTonesMaskGroup, T8Text(Text8::kHue), T8Text(Text8::kSkinColorMaskHue), 0, 200,
     100, 7680, kNumber, u"SkinColorHue", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::hue}, .lists = kMaskViewList | kSkinColourList | kAutomaticSkinColourList,
     .terminology = Scripted("skin Color Mask Hue", "long", "Skin Color Mask Hue")},
    {.definition = {kMaskSaturation, 2, kSkinTonesMaskGroup, T8Text(Text8::kSaturation),
     T8Text(Text8::kSkinColorMaskSaturation), 0, 100, 50, 57344, kNumber, u"SkinColorSaturation", kOutsidePurpose100,
     {}, {}},
     .engine = {kValue, &S::saturation}, .lists = kMaskViewList | kSkinColourList | kAutomaticSkinColourList,
     .terminology = Scripted("skin Color Mask Saturation", "long", "Skin Color Mask Saturation")},
    {.definition = {kMaskLuminance, 2, kSkinTonesMaskGroup, T8Text(Text8::kLuminance),
     T8Text(Text8::kSkinColorMaskLuminance), 0, 100, 70, 57344, kNumber, u"SkinColorTone", kOutsidePurpose100, {}, {}},
     .engine = {kValue, &S::luminance}, .lists = kMaskViewList | kSkinColourList | kAutomaticSkinColourList,
     .terminology = Scripted("skin Color Mask Luminance", "long", "Skin Color Mask Luminance")},
    {.definition = {kMaskLatitude, 2, kSkinTonesMaskGroup, T8Text(Text8::kLatitude),
     T8Text(Text8::kSkinColorMaskLatitude), 0, 100, 50, 57344, kNumber, u"SkinColorLatitude", kOutsidePurpose100, {},
     {}},
     .engine = {kValue, &S::latitude}, .lists = kMaskViewList | kSkinColourList | kAutomaticSkinColourList,
     .terminology = Scripted("skin Color Mask Latitude", "long", "Skin Color Mask Latitude")},
    // The range is 0..100 for four choices, and "Medium" is the text of the medium detail's name.
    {.definition = {kMatte, 2, kSkinTonesMaskGroup, T8Text(Text8::kSkinColorMaskMatte), {}, 0, 2, 0, 100, kChoice,
     u"SkinColorMaskMatte", kOutsidePurpose100, {T8Text(Text8::kNone), T8Text(Text8::kWhite), T7Text(Text7::kBlack)},
     {}},
     .engine = {kCurrent, &S::matte}, .lists = kMaskViewList,
     .terminology = Scripted("skin Color Mask Matte", "tpMm", "Skin Color Mask Matte")},
    {.definition = {kSkinTonality, 2, kSkinTonesMaskGroup, T8Text(Text8::kSkinTonality), {}, 0, 100, 0, 100, kChoice,
     u"Skin Tonality", kNotBracketed,
     {T8Text(Text8::kAll), T8Text(Text8::kDark), T8Text(Text8::kMedium), T8Text(Text8::kPale)}, {}}},
    {.definition = {kEnhancementsGroup, 1, kNoParentGroup, T8Text(Text8::kEnhancements), {}, -1, 1, 0, 100, kNumber,
     u"Enhancements", 0, {}, {}}},
    {.definition = {kEnhancementsOn, 2, kEnhancementsGroup, T8Text(Text8::kEnhancements), {}, 0, 1, 1, 100, kNumber,
     u"Enhancements", kNotBracketed, {}, {}},
     .engine = {kValue, &S::enhancementsOn}, .terminology = Scripted("enhancements", "bool", "Enhancements")},
    {.definition = {kEnhancementsOnMaskOnly, 2, kEnhancementsGroup, T8Text(Text8::kEnhancementsOnMaskOnly), {}, 0, 1, 1,
     100, kNumber, u"EnhancementsOnMaskOnly", kNotBracketed, {}, {}}},
    {.definition = {kSharpness, 2, kEnhancementsGroup, T8Text(Text8::kSharpness), {}, 0, 40, 0, 200, kNumber,
     u"Sharpness", 0, {}, {}},
     .engine = {kScaled, &S::sharpness}, .lists = kEnhancementPresetList, .panel = Enhancement(1),
     .terminology = Scripted("sharpness", "long", "Sharpness")},
    {.definition = {kSoftness, 2, kEnhancementsGroup, T8Text(Text8::kSoftness), {}, 0, 40, 0, 100, kNumber, u"Softness",
     0, {}, {}},
     .engine = {kScaled, &S::softness}, .lists = kEnhancementPresetList, .panel = Enhancement(2),
     .terminology = Scripted("softness", "long", "Softness")},
    {.definition = {kUseMask, 2, kEnhancementsGroup, T8Text(Text8::kUseMask), {}, 0, 100, 0, 400, kPercent, u"Use Mask",
     0, {}, {}},
     .engine = {kValue, &S::useMask}, .lists = kEnhancementPresetList, .panel = Enhancement(0, kPercentSlider),
     .terminology = Scripted("Use Skin Tone Mask", "long", "Use Skin Tone Mask")},
    {.definition = {kWarmth, 2, kEnhancementsGroup, T8Text(Text8::kWarmth), T8Text(Text8::kSkinToneWarmth), -20, 20, 0,
     200, kSigned, u"SkinToneWarmth", 0, {}, {}},
     .engine = {kScaled, &S::warmth}, .lists = kEnhancementPresetList, .panel = Enhancement(3),
     .terminology = Scripted("skin Tone Warmth", "long", "Skin Tone Warmth")},
    {.definition = {kTint, 2, kEnhancementsGroup, T8Text(Text8::kTint), T8Text(Text8::kSkinColorTint), -20, 20, 0, 200,
     kSigned, u"", 0, {}, {}},
     .engine = {kScaled, &S::tint}, .lists = kEnhancementPresetList, .panel = Enhancement(4)},
    {.definition = {kBrightness, 2, kEnhancementsGroup, T7Text(Text7::kBrightness), {}, -20, 20, 0, 400, kSigned,
     u"Brightness", 0, {}, {}},
     .engine = {kScaled, &S::brightness}, .lists = kEnhancementPresetList, .panel = Enhancement(5),
     .terminology = Scripted("brightness", "long", "Brightness")},
    {.definition = {kContrast, 2, kEnhancementsGroup, T8Text(Text8::kContrast), {}, -20, 20, 0, 1200, kSigned,
     u"Contrast", 0, {}, {}},
     .engine = {kScaled, &S::contrast}, .lists = kEnhancementPresetList, .panel = Enhancement(6),
     .terminology = Scripted("contrast", "long", "Contrast")},
    {.definition = {kEqualize, 2, kEnhancementsGroup, T8Text(Text8::kEqualize), T8Text(Text8::kEqualizeSkinHue), 0, 100,
     50, 128, kNumber, u"", kNotBracketed, {}, {}}},
    {.definition = {kOutputOptionsGroup, 1, kNoParentGroup, T8Text(Text8::kOutputOptions), {}, -1, 1, 0, 100, kNumber,
     u"", kOutputOption, {}, {}}},
    {.definition = {kMaskToTransparency, 2, kOutputOptionsGroup, T8Text(Text8::kConvertSkinTonesMaskToTransparency), {},
     0, 1, 0, 100, kNumber, u"SkinTonesMaskToTransparency", kOutputOption, {}, {}},
     .terminology = Scripted("convert Skin Tones Mask To Transparency", "bool",
                             "Convert Skin Tones Mask To Transparency")},
    {.definition = {kOutput, 2, kOutputOptionsGroup, T8Text(Text8::kOutputOnNewLayer), {}, 0, 2, 0, 100, kChoice, u"",
     kOutputOption, {T8Text(Text8::kCurrentLayer), T8Text(Text8::kNewLayer), T8Text(Text8::kNewDocument)}, {}}},
    {.definition = {kNewLayerOpacity, 2, kOutputOptionsGroup, T8Text(Text8::kOpacity), T8Text(Text8::kNewLayerOpacity),
     0, 100, 100, 100, kNumber, u"", kOutputOption, {}, {}}},
    {.definition = {kOutputType, 2, kOutputOptionsGroup, T8Text(Text8::kOutputType), {}, 0, 1, 0, 100, kChoice, u"",
     kOutputOption, {T8Text(Text8::kCurrentPreview), T8Text(Text8::kAllPreviews)}, {}}},
    {.definition = {kRunFromConsole, 1, kNoParentGroup, T8Text(Text8::kRunFromConsole), {}, 0, 1, 0, 100, kNumber,
     u"RunFromConsole", kNoGroup, {}, {}}},
};

template <typename Keep>
constexpr size_t CountRows(Keep keep) {
  size_t count = 0;
  for (const FilterParameterRow& row : kRows) count += keep(row) ? 1 : 0;
  return count;
}

template <uint32_t List>
constexpr auto CodesInList() {
  constexpr auto inList = [](const FilterParameterRow& row) { return (row.lists & List) != 0; };
  std::array<FourCharCode, CountRows(inList)> codes{};
  size_t next = 0;
  for (const FilterParameterRow& row : kRows) {
    if (inList(row)) codes[next++] = row.definition.code;
  }
  return codes;
}

constexpr auto EngineFields() {
  constexpr auto read = [](const FilterParameterRow& row) { return row.engine.field != nullptr; };
  std::array<EngineField, CountRows(read)> fields{};
  size_t next = 0;
  for (const FilterParameterRow& row : kRows) {
    if (read(row)) fields[next++] = {row.definition.code, row.engine.read, row.engine.field};
  }
  return fields;
}

// The rows a panel section shows as ordinary sliders, from its top; a place given twice or left out does not
// compile.
template <PanelSection Section>
constexpr auto PanelSliders() {
  constexpr auto inSection = [](const FilterParameterRow& row) { return row.panel.section == Section; };
  std::array<const FilterParameterRow*, CountRows(inSection)> sliders{};
  for (const FilterParameterRow& row : kRows) {
    if (!inSection(row)) continue;
    const auto place = static_cast<size_t>(row.panel.position);
    if (place >= sliders.size() || sliders[place] != nullptr) throw "two sliders in one place of a panel section";
    sliders[place] = &row;
  }
  return sliders;
}

}  // namespace filter_parameter_rows

inline constexpr const auto& kFilterParameterRows = filter_parameter_rows::kRows;

// The code lists, in definition order.
inline constexpr auto kMaskViewCodes = filter_parameter_rows::CodesInList<kMaskViewList>();
inline constexpr auto kSkinColourCodes = filter_parameter_rows::CodesInList<kSkinColourList>();
inline constexpr auto kAutomaticSkinColourCodes = filter_parameter_rows::CodesInList<kAutomaticSkinColourList>();
inline constexpr auto kSmoothingPresetCodes = filter_parameter_rows::CodesInList<kSmoothingPresetList>();
inline constexpr auto kEnhancementPresetCodes = filter_parameter_rows::CodesInList<kEnhancementPresetList>();

// The ordinary sliders of the panel's sections, from the top.
inline constexpr auto kSmoothingSliders = filter_parameter_rows::PanelSliders<PanelSection::kSmoothing>();
inline constexpr auto kMaskSliders = filter_parameter_rows::PanelSliders<PanelSection::kMask>();
inline constexpr auto kEnhancementSliders = filter_parameter_rows::PanelSliders<PanelSection::kEnhancements>();

// The engine settings the values fill, for the engine's read of them.
inline constexpr auto kFilterEngineFields = filter_parameter_rows::EngineFields();
