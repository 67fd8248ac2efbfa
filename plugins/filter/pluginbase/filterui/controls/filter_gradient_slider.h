// Sliders that paint a colour range behind their track. CFilterGradientSlider keeps references to the session's
// four mask-colour values (hue, saturation, luminance, latitude) and a two-colour bed; the hue, saturation and
// luminance sliders recompute a three-colour bed from those values before every paint, so the bed always shows
// the colours the slider's range reaches from the current mask colour.
#pragma once

#include "controls/filter_track_bar.h"

class CSDKValue;

class CFilterGradientSlider : public CFilterSlider {
 public:
  CFilterGradientSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  ~CFilterGradientSlider() override;

  // The bed's colours (0x00BBGGRR) from the start of the track to its end.
  virtual void SetColorBed(COLORREF start, COLORREF middle, COLORREF end);

  // The slider's bed follows the current session values.
  void Paint(ControlDraw& draw) override;

  virtual CSDKValue* GetHueValue() { return hue_; }
  virtual void SetHueValue(CSDKValue* value) { hue_ = value; }
  virtual CSDKValue* GetSaturationValue() { return saturation_; }
  virtual void SetSaturationValue(CSDKValue* value) { saturation_ = value; }
  virtual CSDKValue* GetLuminanceValue() { return luminance_; }
  virtual void SetLuminanceValue(CSDKValue* value) { luminance_ = value; }
  virtual CSDKValue* GetLatitudeValue() { return latitude_; }
  virtual void SetLatitudeValue(CSDKValue* value) { latitude_ = value; }

 protected:
  // Sets the bed from the referenced values; false (bed unchanged) while a reference it needs is missing.
  virtual bool UpdateColorBed() { return true; }
  // A three-colour bed along one channel (0 hue, 1 saturation, 2 luminance) from its parameter's minimum through
  // the middle of its range to its maximum, the other two channels at their current values.
  bool SetBedAlong(int channel);

 private:
  CSDKValue* hue_ = nullptr;
  CSDKValue* saturation_ = nullptr;
  CSDKValue* luminance_ = nullptr;
  CSDKValue* latitude_ = nullptr;
};

// Hue from its minimum to its maximum at the current saturation and luminance.
class CFilterHueSlider : public CFilterGradientSlider {
 public:
  CFilterHueSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  ~CFilterHueSlider() override;

 protected:
  bool UpdateColorBed() override;
};

// Saturation from its minimum to its maximum at the current hue and luminance.
class CFilterSaturationSlider : public CFilterGradientSlider {
 public:
  CFilterSaturationSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  ~CFilterSaturationSlider() override;

 protected:
  bool UpdateColorBed() override;
};

// Luminance from its minimum to its maximum at the current hue and saturation.
class CFilterLuminanceSlider : public CFilterGradientSlider {
 public:
  CFilterLuminanceSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  ~CFilterLuminanceSlider() override;

 protected:
  bool UpdateColorBed() override;
};

// A mask value in fractions of 65535: value x step x scale / 100.
int32_t ScaledMaskValue(const CSDKValue& definition, int64_t value);
// The hue (0..65535) a hue parameter's value stands for: the scaled value less 4608, wrapped below 0, so that the
// range starts just below red.
int32_t MaskHueOf(const CSDKValue& hue, int64_t value);
