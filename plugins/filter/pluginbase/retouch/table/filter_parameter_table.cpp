#include "retouch/table/filter_parameter_table.h"

#include <initializer_list>

#include "controls/base/text_tables.h"

namespace {

struct ParameterRow {
  FourCharCode code;
  int32_t level;
  FourCharCode parentGroup;
  const char16_t* name;
  const char16_t* displayName;  // null: the name; also the description
  int32_t min, max, defaultValue, scale, kind;
  const char16_t* xmlKey;
  int32_t flags;
  std::initializer_list<const char16_t*> choices;
  std::initializer_list<FourCharCode> linkedCodes;
};

constexpr int32_t kNotBracketed = 0x800000;
constexpr int32_t kOutsidePurpose100 = 0x1000000;
constexpr int32_t kOutputOption = 0xD90000;  // not in presets, undo, refresh or bracketing
constexpr int32_t kScriptOnly = 0x1FB0000;
constexpr int32_t kNoGroup = 0x1FF0000;

}  // namespace

void DefineFilterParameterTable(CSDKValueList& parameters, FilterTableEdition edition) {
  using namespace Text8;  // the names and captions below are T8 entries but for the few from T7
  const char16_t* useMaskKey = edition == FilterTableEdition::kConsole ? u"UseMask" : u"Use Mask";
  const ParameterRow rows[] = {
      {FourCC("stvS"), 0, -1, T8[kFilterSettings], nullptr, 0, 40, 0, 0, 0, u"", 0, {}, {}},
      {2, 1, -1, T8[kDetailSmoothing], nullptr, -1, 1, 0, 100, 0, u"DetailSmoothing", 0, {}, {}},
      {FourCC("stvN"), 2, 2, T8[kFine], T8[kFineDetailSmoothing], -20, 20, 0, 100, 2, u"Fine", 0, {}, {}},
      {FourCC("stvO"), 2, 2, T8[kMedium], T8[kMediumDetailSmoothing], -20, 20, 0, 100, 2, u"Medium", 0, {}, {}},
      {FourCC("stvP"), 2, 2, T8[kLarge], T8[kLargeDetailSmoothing], -20, 20, 0, 100, 2, u"Large", 0, {}, {}},
      {FourCC("stvB"), 2, 2, T8[kThreshold], nullptr, 0, 40, 20, 500, 0, u"Threshold", 0, {}, {}},
      {FourCC("stnS"), 2, 2, T7[Text7::kSmoothing], nullptr, 0, 100, 100, 128, 0, u"Smoothing", 0, {}, {}},
      {FourCC("stnP"), 2, 2, T8[kPortraitSize], nullptr, 0, 100, 0, 128, 0, u"Portrait Size", kOutsidePurpose100,
       {}, {}},
      {FourCC("vlPs"), 2, 2, T8[kPortraitSize], nullptr, 0, 3, 0, 100, 4, u"Portrait Size", kNotBracketed,
       {T8[kAutoDetect], T8[kPortraitSmall], T8[kPortraitMedium], T8[kPortraitLarge]}, {}},
      {3, 1, -1, T8[kSkinTonesMask], nullptr, -1, 1, 0, 100, 0, u"SkinTonesMask", 0, {}, {}},
      // vlSg is linked but defined by no table.
      {FourCC("vlMs"), 2, 3, T8[kMask], nullptr, 0, 10, 0, 100, 0, u"SkinColorMask", kNotBracketed, {},
       {FourCC("vlSh"), FourCC("vlSs"), FourCC("vlSt"), FourCC("vlSr"), FourCC("vlHw"), FourCC("vlSg")}},
      {FourCC("vlMk"), 2, 3, T8[kApplySkinColorMask], nullptr, 0, 1, 1, 100, 0, u"", kOutsidePurpose100, {}, {}},
      {FourCC("vlMn"), 2, 3, T8[kAutoMaskStatus], nullptr, 0, 2, 1, 100, 4, u"NewMask", kOutsidePurpose100,
       {T8[kLastUsed], T7[Text7::kAuto], T8[kCustom]}, {}},
      {FourCC("vlMr"), 2, 3, T8[kIgnoreAutoMaskStatus], nullptr, 0, 1, 0, 100, 0, u"IgnoreNewMask", kScriptOnly,
       {}, {}},
      {FourCC("vlSp"), 2, 3, T8[kMaskPreset], T8[kSkinColorMaskPreset], 0, 100, 0, 100, 0, u"", kNotBracketed, {}, {}},
      {FourCC("vlSx"), 2, 3, T8[kFeathering], nullptr, 0, 100, 0, 100, 0, u"SkinColorFeathering", kOutsidePurpose100,
       {}, {}},
      {FourCC("vlSo"), 2, 3, T8[kOpacity], T8[kSkinColorMaskOpacity], 0, 100, 100, 128, 1, u"SkinColorOpacity",
       kOutsidePurpose100, {}, {}},
      {FourCC("vlHw"), 2, 3, T8[kFuzziness], nullptr, 0, 100, 100, 128, 1, u"SkinColorHueFuzziness",
       kOutsidePurpose100, {}, {}},
      {FourCC("vlSh"), 2, 3, T8[kHue], T8[kSkinColorMaskHue], 0, 200, 100, 7680, 0, u"SkinColorHue",
       kOutsidePurpose100, {}, {}},
      {FourCC("vlSs"), 2, 3, T8[kSaturation], T8[kSkinColorMaskSaturation], 0, 100, 50, 57344, 0,
       u"SkinColorSaturation", kOutsidePurpose100, {}, {}},
      {FourCC("vlSt"), 2, 3, T8[kLuminance], T8[kSkinColorMaskLuminance], 0, 100, 70, 57344, 0, u"SkinColorTone",
       kOutsidePurpose100, {}, {}},
      {FourCC("vlSr"), 2, 3, T8[kLatitude], T8[kSkinColorMaskLatitude], 0, 100, 50, 57344, 0, u"SkinColorLatitude",
       kOutsidePurpose100, {}, {}},
      {FourCC("vlSa"), 2, 3, T8[kSkinColorMaskMatte], nullptr, 0, 2, 0, 100, 4, u"SkinColorMaskMatte",
       kOutsidePurpose100, {T8[kNone], T8[kWhite], T7[Text7::kBlack]}, {}},
      // The range is 0..100 for four choices, and "Medium" is the text of stvO's name.
      {FourCC("vlTn"), 2, 3, T8[kSkinTonality], nullptr, 0, 100, 0, 100, 4, u"Skin Tonality", kNotBracketed,
       {T8[kAll], T8[kDark], T8[kMedium], T8[kPale]}, {}},
      {4, 1, -1, T8[kEnhancements], nullptr, -1, 1, 0, 100, 0, u"Enhancements", 0, {}, {}},
      {FourCC("vlEe"), 2, 4, T8[kEnhancements], nullptr, 0, 1, 1, 100, 0, u"Enhancements", kNotBracketed, {}, {}},
      {FourCC("vlEm"), 2, 4, T8[kEnhancementsOnMaskOnly], nullptr, 0, 1, 1, 100, 0, u"EnhancementsOnMaskOnly",
       kNotBracketed, {}, {}},
      {FourCC("stvM"), 2, 4, T8[kSharpness], nullptr, 0, 40, 0, 200, 0, u"Sharpness", 0, {}, {}},
      {FourCC("rgBl"), 2, 4, T8[kSoftness], nullptr, 0, 40, 0, 100, 0, u"Softness", 0, {}, {}},
      {FourCC("stUM"), 2, 4, T8[kUseMask], nullptr, 0, 100, 0, 400, 1, useMaskKey, 0, {}, {}},
      {FourCC("st4V"), 2, 4, T8[kWarmth], T8[kSkinToneWarmth], -20, 20, 0, 200, 2, u"SkinToneWarmth", 0, {}, {}},
      {FourCC("vlHu"), 2, 4, T8[kTint], T8[kSkinColorTint], -20, 20, 0, 200, 2, u"", 0, {}, {}},
      {FourCC("st4X"), 2, 4, T7[Text7::kBrightness], nullptr, -20, 20, 0, 400, 2, u"Brightness", 0, {}, {}},
      {FourCC("st4W"), 2, 4, T8[kContrast], nullptr, -20, 20, 0, 1200, 2, u"Contrast", 0, {}, {}},
      {FourCC("vlHe"), 2, 4, T8[kEqualize], T8[kEqualizeSkinHue], 0, 100, 50, 128, 0, u"", kNotBracketed, {}, {}},
      {5, 1, -1, T8[kOutputOptions], nullptr, -1, 1, 0, 100, 0, u"", kOutputOption, {}, {}},
      {FourCC("vlMt"), 2, 5, T8[kConvertSkinTonesMaskToTransparency], nullptr, 0, 1, 0, 100, 0,
       u"SkinTonesMaskToTransparency", kOutputOption, {}, {}},
      {FourCC("pdOu"), 2, 5, T8[kOutputOnNewLayer], nullptr, 0, 2, 0, 100, 4, u"", kOutputOption,
       {T8[kCurrentLayer], T8[kNewLayer], T8[kNewDocument]}, {}},
      {FourCC("pdNo"), 2, 5, T8[kOpacity], T8[kNewLayerOpacity], 0, 100, 100, 100, 0, u"", kOutputOption, {}, {}},
      {FourCC("pdOt"), 2, 5, T8[kOutputType], nullptr, 0, 1, 0, 100, 4, u"", kOutputOption,
       {T8[kCurrentPreview], T8[kAllPreviews]}, {}},
      {FourCC("cnRn"), 1, -1, T8[kRunFromConsole], nullptr, 0, 1, 0, 100, 0, u"RunFromConsole", kNoGroup, {}, {}},
  };
  for (const ParameterRow& row : rows) {
    const char16_t* displayName = row.displayName ? row.displayName : row.name;
    parameters.Append(CSDKValue(row.code, row.name, displayName, displayName, row.min, row.max,
                                       row.defaultValue, 1, row.scale, row.kind, row.level, row.parentGroup, -1,
                                       row.xmlKey, false));
  }
  for (const ParameterRow& row : rows) {
    CSDKValue* parameter = parameters.FindByKey(row.code);
    if (!parameter) continue;
    for (const char16_t* choice : row.choices) parameter->AddChoice(choice);
    if (row.flags != 0) parameter->SetFlags(row.flags);
    for (FourCharCode linked : row.linkedCodes) parameter->AddLinkedCode(linked);
  }
}

CSDKValueList FilterParameterDefaults(FilterTableEdition edition) {
  CSDKValueList parameters;
  DefineFilterParameterTable(parameters, edition);
  return parameters;
}
