/*
 * Builds the engine's parameter definitions from a fixed table with one row per setting, and then
 * one value per definition. Each row becomes a CSDKValue: its display name falls back to the name,
 * its description falls back to the display name, and its choices and any nonzero flag word are
 * added. The values are made only after the definitions list is complete, from the stored
 * definitions, so both lists keep the table's order and have the same length.
 */
#include "retouch/params/engine_parameter_table.h"

#include <initializer_list>

#include "retouch/table/parameter_codes.h"

namespace {

// One table row. Its fields map in order onto the CSDKValue constructor, and the choices and flags
// are applied afterwards.
struct EngineRow {
  FourCharCode code;
  const char16_t* name;
  const char16_t* displayName;  // null: the name
  const char16_t* description;  // null: the display name
  const char16_t* xmlKey;
  // The rows with kind 4 are the two that list three choices, and their range 0..2 holds one value
  // per choice.
  int32_t min, max, defaultValue, scale, kind, level;
  FourCharCode group;
  int32_t flags;
  std::initializer_list<const char16_t*> choices;
};

}  // namespace

void DefineEngineParameters(CSDKValueList& definitions, CSDKValueDataList& values) {
  // Row order becomes the order of both lists. Two rows share the name and key Threshold and
  // differ only in code, default, scale, level and group.
  const EngineRow rows[] = {
      {ParameterCode::kBlurRadius,
       u"Radius",
       u"Gaussian Filter Radius",
       nullptr,
       u"GaussianFilterRadius",
       0,
       100,
       5,
       128,
       0,
       1,
       -1,
       0,
       {}},
      // "Strenght" is the key stored documents use.
      {ParameterCode::kBlurStrength,
       u"Strength",
       u"Unsharp Mask Strength",
       nullptr,
       u"UnsharpMaskStrenght",
       0,
       100,
       0,
       1024,
       0,
       1,
       -1,
       0,
       {}},
      {ParameterCode::kBlurSuppression,
       u"Suppression",
       u"Halo Suppression",
       nullptr,
       u"HaloSuppression",
       0,
       100,
       0,
       100,
       0,
       1,
       -1,
       0,
       {}},
      {ParameterCode::kBlurThreshold, u"Threshold", nullptr, nullptr, u"Threshold", 0, 100, 0, 100, 0, 1, -1, 0, {}},
      {ParameterCode::kFineDetail, u"Fine", u"FineDetailSmoothing", nullptr, u"Fine", -20, 20, 0, 100, 2, 2, 2, 0, {}},
      {ParameterCode::kMediumDetail, u"Medium", u"MediumDetailSmoothing", nullptr, u"Medium", -20, 20, 0, 100, 2, 2, 2,
       0, {}},
      {ParameterCode::kLargeDetail, u"Large", u"LargeDetailSmoothing", nullptr, u"Large", -20, 20, 0, 100, 2, 2, 2, 0,
       {}},
      {ParameterCode::kThreshold, u"Threshold", nullptr, nullptr, u"Threshold", 0, 100, 20, 160, 0, 2, 2, 0, {}},
      {ParameterCode::kPortraitSizeClass,
       u"PortraitSize",
       nullptr,
       nullptr,
       u"PortraitSize",
       0,
       2,
       0,
       100,
       4,
       2,
       2,
       0x800000,
       {u"Small", u"Medium", u"Large"}},
      {ParameterCode::kPortraitSizeInternal, u"VL Size Ex", nullptr, nullptr, u"VL Size Ex", 0, 100, 100, 192, 1, 2, 3, 0, {}},
      {ParameterCode::kMaskOpacity,
       u"Opacity",
       u"SkinColorMaskOpacity",
       nullptr,
       u"SkinColorOpacity",
       0,
       100,
       100,
       128,
       1,
       2,
       3,
       0,
       {}},
      {ParameterCode::kFuzziness, u"Fuzziness", nullptr, nullptr, u"SkinColorHueFuzziness", 0, 100, 100, 128, 1, 2, 3, 0, {}},
      {ParameterCode::kMaskHue, u"Hue", u"SkinColorMaskHue", nullptr, u"SkinColorHue", 0, 200, 100, 7680, 0, 2, 3, 0, {}},
      {ParameterCode::kMaskSaturation,
       u"Saturation",
       u"SkinColorMaskSaturation",
       nullptr,
       u"SkinColorSaturation",
       0,
       100,
       50,
       57344,
       0,
       2,
       3,
       0,
       {}},
      {ParameterCode::kMaskLuminance,
       u"Luminance",
       u"SkinColorMaskLuminance",
       u"",
       u"SkinColorTone",
       0,
       100,
       70,
       57344,
       0,
       2,
       3,
       0,
       {}},
      {ParameterCode::kMaskLatitude,
       u"Latitude",
       u"SkinColorMaskLatitude",
       nullptr,
       u"SkinColorLatitude",
       0,
       100,
       50,
       57344,
       0,
       2,
       3,
       0,
       {}},
      {ParameterCode::kMatte,
       u"Skin_Color_Mask_Matte",
       nullptr,
       nullptr,
       u"SkinColorMaskMatte",
       0,
       2,
       0,
       100,
       4,
       2,
       3,
       0xb90000,
       {u"None", u"White", u"Black"}},
      {ParameterCode::kSharpness, u"Sharpness", nullptr, nullptr, u"Sharpness", 0, 40, 0, 200, 0, 2, 4, 0, {}},
      {ParameterCode::kSoftness, u"Softness", nullptr, nullptr, u"Softness", 0, 40, 0, 100, 0, 2, 4, 0, {}},
      {ParameterCode::kTint, u"Tint_", u"SkinColorTint", u"Skin Color Tint", u"Tint_", -20, 20, 0, 200, 2, 2, 4, 0, {}},
      {ParameterCode::kBrightness, u"Brightness", nullptr, nullptr, u"Brightness", -20, 20, 0, 400, 2, 2, 4, 0, {}},
      {ParameterCode::kContrast, u"Contrast", nullptr, nullptr, u"Contrast", -20, 20, 0, 1200, 2, 2, 4, 0, {}},
  };
  // Both lists are cleared first, so a second call rebuilds them instead of appending another set.
  definitions.Clear();
  values.Clear();
  for (const EngineRow& row : rows) {
    // Only a null pointer falls back. A row that gives a string keeps it, as the luminance row
    // does for its description.
    const char16_t* displayName = row.displayName ? row.displayName : row.name;
    const char16_t* description = row.description ? row.description : displayName;
    // Besides the row's fields, every definition gets the same fixed arguments 1, -1 and false.
    CSDKValue definition(row.code, row.name, displayName, description, row.min, row.max, row.defaultValue, 1, row.scale,
                         row.kind, row.level, row.group, -1, row.xmlKey, false);
    // Choices are added in the listed order, and a row with an empty list adds none.
    for (const char16_t* choice : row.choices) definition.AddChoice(choice);
    // Only the portrait size class row and the matte row carry a flag word.
    if (row.flags != 0) definition.SetFlags(row.flags);
    definitions.Append(definition);
  }
  // This runs after the first loop so that each value comes from the definition as stored, with
  // its choices and flags, and the values line up index for index with the definitions.
  for (const CSDKValue& definition : definitions) values.Append(CSDKValueData(definition));
}
