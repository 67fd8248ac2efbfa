// Gradient sliders: the colour beds of the mask-colour sliders.
#include "filterui/controls/filter_gradient_slider.h"

#include "app/values/sdk_value.h"
#include "filterui/controls/packed_pixel_hsl.h"

namespace {

// Bed kinds of the slider bar.
constexpr int kTwoColourBed = 1;
constexpr int kThreeColourBed = 2;

// Where the hue scale starts: 4608 of 65535 (about 25 degrees) below red, so that skin hues on both sides of red
// lie inside the range.
constexpr int32_t kHueOrigin = 4608;

int64_t MiddleOf(const CSDKValue& definition) {
  return (static_cast<int64_t>(definition.GetMin()) + definition.GetMax()) / 2;
}

}  // namespace

int32_t ScaledMaskValue(const CSDKValue& definition, int64_t value) {
  return static_cast<int32_t>(value * definition.GetStep() * definition.GetScale() / 100);
}

int32_t MaskHueOf(const CSDKValue& hue, int64_t value) {
  const int32_t shifted = ScaledMaskValue(hue, value) - kHueOrigin;
  return shifted < 0 ? shifted + 65535 : shifted;
}

CFilterGradientSlider::CFilterGradientSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition,
                                             int style)
    : CFilterSlider(parent, text, definition, style) {
  GetBar()->SetBedKind(kTwoColourBed);
}

CFilterGradientSlider::~CFilterGradientSlider() = default;

void CFilterGradientSlider::SetColorBed(COLORREF start, COLORREF middle, COLORREF end) {
  // The bar runs a two-colour bed from its second colour to its first, a three-colour one through the third.
  GetBar()->SetBedColors(end, start, middle);
}

void CFilterGradientSlider::Paint(ControlDraw& draw) {
  if (IsVisible()) UpdateColorBed();
  CFilterSlider::Paint(draw);
}

bool CFilterGradientSlider::SetBedAlong(int channel) {
  CSDKValue* const values[3] = {hue_, saturation_, luminance_};
  for (CSDKValue* value : values) {
    if (value == nullptr) return false;
  }
  // Each channel in fractions of 65535: the hue on its shifted scale, the others scaled.
  const auto channelOf = [&](int which, int64_t value) {
    return which == 0 ? MaskHueOf(*values[0], value) : ScaledMaskValue(*values[which], value);
  };
  int32_t current[3];
  for (int which = 0; which < 3; ++which) current[which] = channelOf(which, values[which]->GetValue());
  const CSDKValue& varied = *values[channel];
  const int64_t stops[3] = {varied.GetMin(), MiddleOf(varied), varied.GetMax()};
  COLORREF colours[3];
  for (int stop = 0; stop < 3; ++stop) {
    int32_t hsl[3] = {current[0], current[1], current[2]};
    hsl[channel] = channelOf(channel, stops[stop]);
    colours[stop] = HslToPackedRgb(hsl[0], hsl[1], hsl[2]);
  }
  SetColorBed(colours[0], colours[1], colours[2]);
  return true;
}

CFilterHueSlider::CFilterHueSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style)
    : CFilterGradientSlider(parent, text, definition, style) {
  GetBar()->SetBedKind(kThreeColourBed);
}

CFilterHueSlider::~CFilterHueSlider() = default;

bool CFilterHueSlider::UpdateColorBed() { return SetBedAlong(0); }

CFilterSaturationSlider::CFilterSaturationSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style)
    : CFilterGradientSlider(parent, text, definition, style) {
  GetBar()->SetBedKind(kThreeColourBed);
}

CFilterSaturationSlider::~CFilterSaturationSlider() = default;

bool CFilterSaturationSlider::UpdateColorBed() { return SetBedAlong(1); }

CFilterLuminanceSlider::CFilterLuminanceSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style)
    : CFilterGradientSlider(parent, text, definition, style) {
  GetBar()->SetBedKind(kThreeColourBed);
}

CFilterLuminanceSlider::~CFilterLuminanceSlider() = default;

bool CFilterLuminanceSlider::UpdateColorBed() { return SetBedAlong(2); }
