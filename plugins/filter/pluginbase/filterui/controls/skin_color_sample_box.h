// CSkinColorSampleBox: the small box of the Skin Mask group that shows the colour under the cursor (or the picked
// colour) while the user picks the mask colour in the preview. The window's readout sets its colour and whether
// there is one to show.
#pragma once

#include <cstdint>

#include "controls/static_box.h"
#include "filterui/controls/generic_hsl_color_bed.h"

class CSkinColorSampleBox : public CStaticBox, public CGenericHSLColorBed {
 public:
  // 20 x 20, colour 0, 0, 0, empty.
  CSkinColorSampleBox(CGenericContainer* parent, const char16_t* text);
  ~CSkinColorSampleBox() override;

  // Hue, saturation and lightness of the shown colour, 0..255 each.
  virtual void SetColor(int32_t hue, int32_t saturation, int32_t lightness);
  virtual int32_t GetHue() { return hue_; }
  virtual int32_t GetSaturation() { return saturation_; }
  virtual int32_t GetLightness() { return lightness_; }
  // Empty: no colour to show (none under the cursor, or not a skin colour); the box shows its background.
  virtual bool IsEmpty() { return empty_; }
  virtual void SetEmpty(bool empty) { empty_ = empty; }

  // The control's background, a one-pixel frame inside it and, within the frame, the colour or, while empty, the
  // theme's background.
  void Paint(ControlDraw& draw) override;
  // The shown colour at every point, in 16-bit units.
  void GetColorAt(int32_t x, int32_t y, int32_t& hue, int32_t& saturation, int32_t& lightness) override;

 private:
  int32_t hue_ = 0;
  int32_t saturation_ = 0;
  int32_t lightness_ = 0;
  bool empty_ = true;
};
