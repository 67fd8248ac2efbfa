// Skin-colour picking in the product filter window: the readout of the colour under the cursor (sample box and
// its H, S, L, R, G, B labels), and the mask colour values set from a picked pixel, either replacing the mask
// colour or widening its range to include the pixel.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/preference_codes.h"
#include "app/values/sdk_value_list.h"
#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/generic_button.h"
#include "filterui/controls/packed_pixel_hsl.h"
#include "filterui/controls/skin_color_sample_box.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/text/text_format.h"
#include "retouch/table/parameter_codes.h"

namespace {

// The hue readout (index 0) is cut at 30 UTF-16 units; the other five readouts are cut at 10.
constexpr size_t kHueLabelLength = 30;
constexpr size_t kValueLabelLength = 10;

// Truncates by code units, so a longer table text or formatted number loses its tail rather than
// being rejected; shorter text comes back unchanged.
std::u16string Limited(std::u16string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

// Scale of a definition, never 0 (a division by it follows).
int64_t ScaleOf(const CSDKValue* definition) {
  return definition && definition->GetScale() != 0 ? definition->GetScale() : 1;
}

// With no definition the maximum is 0, so every std::min against it below yields at most 0 for
// that parameter.
int32_t MaxOf(const CSDKValue* definition) { return definition ? definition->GetMax() : 0; }

// The larger and smaller of a channel's two samples spread around their mean, as the expand mode widens a range.
struct ChannelSpread {
  int32_t average = 0;
  int32_t high = 0;
  int32_t low = 0;
};

// With two samples the average is truncated, and high and low come back as the larger and smaller
// sample. For example, 101 and 104 give average 102, high 104 and low 101; equal samples give all
// three the same.
ChannelSpread SpreadOf(int32_t current, int32_t picked) {
  ChannelSpread spread;
  spread.average = (current + picked) / 2;
  int32_t upSum = 0, upCount = 0, downSum = 0, downCount = 0;
  for (int32_t sample : {current, picked}) {
    if (sample > spread.average) {
      upSum += sample - spread.average;
      ++upCount;
    } else if (sample < spread.average) {
      downSum += spread.average - sample;
      ++downCount;
    }
  }
  spread.high = spread.average + (upCount ? upSum / upCount : 0);
  spread.low = spread.average - (downCount ? downSum / downCount : 0);
  return spread;
}

}  // namespace

bool CVelouretteFilterMob::IsSkinHue(int32_t colour) { return ::IsSkinHue(static_cast<uint32_t>(colour)); }

// A null pixel clears all six readouts and empties the sample box. Outside colour mode it only
// rearranges the groups and returns, leaving the labels untouched. Otherwise it fills index 0 hue,
// 1 saturation, 2 luminance and 3 to 5 the three bytes of the pixel.
void CVelouretteFilterMob::UpdateStatusTexts(const int32_t* pixel) {
  if (!pixel) {
    readoutTexts_ = {};
    if (sampleBox_) {
      sampleBox_->SetColor(0, 0, 0);
      sampleBox_->SetEmpty(true);
    }
  } else if (!IsColourModeActive()) {
    ArrangeColourGroupsIdle();
    return;
  } else {
    const auto packed = static_cast<uint32_t>(*pixel);
    const PackedPixelHsl hsl = PackedPixelToHsl(packed);
    const bool skin = ::IsSkinHue(packed);
    if (skin) {
      const CSDKValue hue = GetValueCopy(ParameterCode::kMaskHue);
      const CSDKValue saturation = GetValueCopy(ParameterCode::kMaskSaturation);
      const CSDKValue luminance = GetValueCopy(ParameterCode::kMaskLuminance);
      // The mask hue counts from 18 steps below red, so that the skin hues just below red come first.
      int64_t shifted = hsl.hue8 < 238 ? hsl.hue8 * 256 + 4608 : hsl.hue8 * 256 - 60927;
      // From hue8 0, shifted starts at 4608 and rises 256 a step, so 174 gives 49152 and 175 to
      // 237 read 0. Hue8 238 wraps to 1 and 255 gives 4353.
      if (shifted > 49152) shifted = 0;
      const int64_t hueValue = std::min<int64_t>(hue.GetMax(), shifted * 100 / ScaleOf(&hue));
      // The bracketed figure is degrees: for example, hue8 128 gives 128 * 360 / 255 = 180.7.
      readoutTexts_[0] = vl::text::Printf(u"%3d (%3.1f\u00BA)", hueValue, hsl.hue8 * 360.0 / 255.0);
      readoutTexts_[1] = vl::text::Printf(
          u"%3d", std::min<int64_t>(saturation.GetMax(), int64_t{hsl.saturation8} * 25600 / ScaleOf(&saturation)));
      readoutTexts_[2] = vl::text::Printf(
          u"%3d", std::min<int64_t>(luminance.GetMax(), int64_t{hsl.lightness8} * 25600 / ScaleOf(&luminance)));
    } else {
      // For a non-skin pixel, saturation and luminance are left blank and only RGB is shown.
      readoutTexts_[0] = T8[Text8::kNotASkinColor];
      readoutTexts_[1].clear();
      readoutTexts_[2].clear();
    }
    for (int channel = 0; channel < 3; ++channel) {
      // Readout 3 takes bits 0 to 7, readout 4 bits 8 to 15 and readout 5 bits 16 to 23.
      readoutTexts_[3 + channel] = vl::text::Printf(u"%3d", (packed >> (8 * channel)) & 0xFF);
    }
    readoutTexts_[0] = Limited(readoutTexts_[0], kHueLabelLength);
    for (size_t index = 1; index < readoutTexts_.size(); ++index) {
      readoutTexts_[index] = Limited(readoutTexts_[index], kValueLabelLength);
    }
    if (sampleBox_) {
      sampleBox_->SetColor(hsl.hue8, hsl.saturation8, hsl.lightness8);
      sampleBox_->SetEmpty(!skin);
      sampleBox_->SetVisible(true);
    }
  }
  // A missing label is skipped; readouts are written even when unchanged.
  for (size_t index = 0; index < valueLabels_.size(); ++index) {
    if (valueLabels_[index]) valueLabels_[index]->SetTextAndRedraw(readoutTexts_[index].c_str());
  }
  if (sampleBox_) sampleBox_->Invalidate(true, false);
}

// A non-skin colour, or no application, writes nothing. Mode 2 widens the current mask colour to
// include the pixel; any other mode replaces it, with the default latitude.
void CVelouretteFilterMob::PickMaskColour(int32_t colour, int mode, CSDKValueDataList* values) {
  const auto packed = static_cast<uint32_t>(colour);
  if (!::IsSkinHue(packed)) return;
  CApplication* application = GetApplication();
  if (!application) return;
  const CSDKValue* hueDefinition = FindParameter(ParameterCode::kMaskHue);
  const CSDKValue* saturationDefinition = FindParameter(ParameterCode::kMaskSaturation);
  const CSDKValue* luminanceDefinition = FindParameter(ParameterCode::kMaskLuminance);
  const CSDKValue* latitudeDefinition = FindParameter(ParameterCode::kMaskLatitude);
  // Where the values go: the given list's entries, else the session's parameters.
  auto target = [&](FourCharCode code) -> CSDKValueData* {
    return values ? values->FindByKey(code) : static_cast<CSDKValueData*>(FindParameter(code));
  };
  // If the given list lacks the entry, it reads the session parameter instead, and reads 0 if
  // neither exists.
  auto current = [&](FourCharCode code) {
    const CSDKValueData* entry = target(code);
    if (!entry) entry = FindParameter(code);
    return entry ? entry->GetCommonValue() : 0;
  };

  const PackedPixelHsl hsl = PackedPixelToHsl(packed);
  const int32_t defaultLatitude = application->GetPreferences()->GetPreference(PreferenceCode::kDefaultLatitude);
  const int32_t currentLatitude = current(ParameterCode::kMaskLatitude);
  const bool expand = mode == 2;
  // This is the same 18-step shift as the readout. Only expand wraps it modulo 256; in replace
  // mode hue8 255 gives 273, which is wrapped further down.
  int32_t pickedHue = hsl.hue8 + 18;
  if (expand) pickedHue %= 256;

  int32_t hue = pickedHue, saturation = hsl.saturation8, luminance = hsl.lightness8, latitude = 0;
  if (expand) {
    auto asByte = [](int64_t value) { return static_cast<int32_t>(static_cast<uint8_t>(value)); };
    // Turns the stored value back into a 0 to 255 byte (value * scale / 25600). asByte keeps only
    // the low eight bits of the result.
    int32_t currentHue = asByte(int64_t{current(ParameterCode::kMaskHue)} * ScaleOf(hueDefinition) / 25600);
    const int32_t currentSaturation =
        asByte(int64_t{current(ParameterCode::kMaskSaturation)} * ScaleOf(saturationDefinition) / 25600);
    const int32_t currentLuminance =
        asByte(int64_t{current(ParameterCode::kMaskLuminance)} * ScaleOf(luminanceDefinition) / 25600);
    // Records the current and picked bytes before the hue may be flipped to its complement.
    expandSamples_ = {static_cast<uint8_t>(currentHue),       static_cast<uint8_t>(currentSaturation),
                      static_cast<uint8_t>(currentLuminance), static_cast<uint8_t>(pickedHue),
                      static_cast<uint8_t>(hsl.saturation8),  static_cast<uint8_t>(hsl.lightness8)};
    // The hue scale is a circle: take the current hue's complement when it lies closer that way round.
    if (std::abs(255 - currentHue - pickedHue) < std::abs(currentHue - pickedHue)) currentHue = 255 - currentHue;
    const ChannelSpread hueSpread = SpreadOf(currentHue, pickedHue);
    const ChannelSpread saturationSpread = SpreadOf(currentSaturation, hsl.saturation8);
    const ChannelSpread luminanceSpread = SpreadOf(currentLuminance, hsl.lightness8);
    // Hue differences count ten times and saturation half. For example, hues 100 and 104 give 40,
    // saturations 50 and 90 give 20, luminances 80 and 100 give 20, so the spread is 40.
    const int32_t spread =
        std::max({(hueSpread.high - hueSpread.low) * 10, (saturationSpread.high - saturationSpread.low) / 2,
                  luminanceSpread.high - luminanceSpread.low});
    hue = hueSpread.average;
    saturation = saturationSpread.average;
    luminance = luminanceSpread.average;
    // Blends the current latitude with 3.2 × spread, weighted by the default latitude as a
    // percentage. For example, default 30, current 50 and spread 40 give (3500 + 3840) / 100 =
    // 73.4, then (146.8 + 320) / 6, so the latitude is 77.
    const double weighted =
        ((100 - defaultLatitude) * static_cast<double>(currentLatitude) + 3.2 * spread * defaultLatitude) / 100.0;
    latitude = static_cast<int32_t>((2.0 * weighted + 8.0 * spread) / 6.0);
  }

  int64_t hueUnits = int64_t{hue} * 256;
  // For example, hue 273 gives 69888 − 65535 = 4353, which matches the readout for hue8 255. Units
  // above 32768 after this step give a hue value of 0.
  if (hueUnits >= 65536) hueUnits -= 65535;
  const int64_t hueValue = hueUnits <= 32768 ? hueUnits * 100 / ScaleOf(hueDefinition) : 0;
  // In replace mode latitude is 0, so this is 0 and the std::max below raises it to the default
  // latitude. Expand never lowers the current latitude.
  int64_t latitudeValue =
      std::min<int64_t>(MaxOf(latitudeDefinition), int64_t{latitude} * 25600 / ScaleOf(latitudeDefinition));
  latitudeValue = std::max<int64_t>(latitudeValue, expand ? currentLatitude : defaultLatitude);

  const std::pair<FourCharCode, int64_t> results[] = {
      {ParameterCode::kMaskHue, std::min<int64_t>(MaxOf(hueDefinition), hueValue)},
      {ParameterCode::kMaskSaturation,
       std::min<int64_t>(MaxOf(saturationDefinition), int64_t{saturation} * 25600 / ScaleOf(saturationDefinition))},
      {ParameterCode::kMaskLuminance,
       std::min<int64_t>(MaxOf(luminanceDefinition), int64_t{luminance} * 25600 / ScaleOf(luminanceDefinition))},
      {ParameterCode::kMaskLatitude, latitudeValue}};
  // Codes with no entry in the target are skipped, and each value is narrowed to int32_t.
  for (const auto& [code, value] : results) {
    if (CSDKValueData* entry = target(code)) entry->SetCommonValue(static_cast<int32_t>(value));
  }
}

// Turns picking off and expanding on, redraws both picker buttons, then hands the new mode to the
// viewer.
void CVelouretteFilterMob::SwitchPickToExpand() {
  pickColorMode_ = 0;
  expandColorMode_ = 1;
  for (CGenericButton* picker : {pickButton_, expandButton_}) {
    if (picker) picker->Invalidate(false, false);
  }
  ApplyViewerPickingMode();
}
