/*
 * Builds the built-in presets from one flat table of code and value records, read in order. Value
 * records accumulate into a list until a record with code 0 closes it; that closing record's value
 * becomes the preset's id. Names and descriptions are taken from the text table by the preset's
 * position, so the order of closing records must match the order of those texts. Each preset is
 * marked built-in, listed under the caller's group and appended to the owner's preset list.
 */
#include "app/builtin_presets.h"

#include "app/preset.h"
#include "app/preset_codes.h"
#include "controls/base/text_tables.h"

namespace {

// A record with code 0 closes the preset collected so far and carries its id.
struct PresetRecord {
  FourCharCode code;
  // For a parameter record, the value, narrowed to int32_t when stored; for a closing record, the
  // preset id.
  int64_t value;
};

// The smoothing presets hold no enhancement values and the enhancement presets no smoothing values, so that
// applying one leaves the other side as it was.
constexpr PresetRecord kPresetTable[] = {
    {FourCC("vlMk"), 1}, {FourCC("vlMn"), 1}, {FourCC("stvB"), 20}, {FourCC("stvN"), 0}, {FourCC("stvO"), 0},
    {FourCC("stvP"), 0}, {FourCC("stvM"), 0}, {FourCC("rgBl"), 0},  {FourCC("st4V"), 0}, {FourCC("vlHu"), 0},
    {FourCC("st4X"), 0}, {FourCC("st4W"), 0}, {FourCC("stnS"), 100}, {FourCC("stnP"), 0}, {0, PresetCode::kDefault},
    {FourCC("stvB"), 20}, {FourCC("stvN"), 2}, {FourCC("stvO"), 6}, {FourCC("stvP"), 10}, {FourCC("stnS"), 100},
    {FourCC("stnP"), 0}, {0, PresetCode::kSmoothingNormal},
    {FourCC("stvB"), 20}, {FourCC("stvN"), 8}, {FourCC("stvO"), 12}, {FourCC("stvP"), 18}, {FourCC("stnS"), 100},
    {FourCC("stnP"), 0}, {0, PresetCode::kSmoothingMedium},
    {FourCC("stvB"), 28}, {FourCC("stvN"), 10}, {FourCC("stvO"), 16}, {FourCC("stvP"), 20}, {FourCC("stnS"), 100},
    {FourCC("stnP"), 0}, {0, PresetCode::kSmoothingHigh},
    {FourCC("vlEe"), 1}, {FourCC("vlEm"), 0}, {FourCC("stUM"), 0}, {FourCC("stvM"), 32}, {FourCC("rgBl"), 24},
    {FourCC("vlHu"), 0}, {FourCC("st4V"), 0}, {FourCC("st4X"), 2}, {FourCC("st4W"), 10}, {0, PresetCode::kGlamour},
    {FourCC("vlEe"), 1}, {FourCC("vlEm"), 1}, {FourCC("stUM"), 100}, {FourCC("stvM"), 8}, {FourCC("rgBl"), 0},
    {FourCC("vlHu"), 0}, {FourCC("st4V"), 4}, {FourCC("st4X"), 4}, {FourCC("st4W"), 10}, {0, PresetCode::kTones},
    {FourCC("vlEe"), 1}, {FourCC("vlEm"), 0}, {FourCC("stUM"), 0}, {FourCC("stvM"), 8}, {FourCC("rgBl"), 8},
    {FourCC("vlHu"), 0}, {FourCC("st4V"), -8}, {FourCC("st4X"), 10}, {FourCC("st4W"), 16}, {0, PresetCode::kHighKey},
    {FourCC("vlEe"), 1}, {FourCC("vlEm"), 0}, {FourCC("stUM"), 0}, {FourCC("stvM"), 8}, {FourCC("rgBl"), 0},
    {FourCC("vlHu"), 0}, {FourCC("st4V"), 4}, {FourCC("st4X"), -6}, {FourCC("st4W"), 10}, {0, PresetCode::kLowKey},
};

}  // namespace

void DefineBuiltInPresetTable(CPresetOwner& owner, std::u16string_view group) {
  CSDKValueDataList values;
  int presetNumber = 0;
  for (const PresetRecord& record : kPresetTable) {
    if (record.code != 0) {
      // Every value in the table fits in int32_t, so the narrowing loses nothing.
      values.Append(CSDKValueData(record.code, static_cast<int32_t>(record.value)));
      continue;
    }
    // presetNumber counts the presets closed so far, so the nth closing record takes the nth name
    // and description.
    CPreset preset(&owner, T7[Text7::kBuiltInPresetNames + presetNumber], group,
                   T7[Text7::kBuiltInPresetDescriptions + presetNumber], &values);
    preset.SetBuiltIn(true);
    // The id comes from the closing record, not from the preset's position.
    preset.SetId(record.value);
    owner.GetPresets()->push_back(std::move(preset));
    // Cleared after the preset is made so that the next preset starts empty; records after the
    // last closing record would never become a preset.
    values.Clear();
    ++presetNumber;
  }
}
