// The skin-colour sample box.
#include "filterui/controls/skin_color_sample_box.h"

// Sizes the box to 20 x 20 at construction; the colour stays 0, 0, 0 and the box stays empty until
// SetColor and SetEmpty are called.
CSkinColorSampleBox::CSkinColorSampleBox(CGenericContainer* parent, const char16_t* text) : CStaticBox(parent, text) {
  SetWidth(20);
  SetHeight(20);
}

CSkinColorSampleBox::~CSkinColorSampleBox() = default;

// Stores the three values as given, with no range check and no repaint; GetColorAt scales them
// each time the colour bed asks.
void CSkinColorSampleBox::SetColor(int32_t hue, int32_t saturation, int32_t lightness) {
  hue_ = hue;
  saturation_ = saturation;
  lightness_ = lightness;
}

// With a paint rect of 10,10..50,50 the frame runs over 11,11..49,49 and the colour or background
// fills 12,12..48,48; the colour goes through DrawColorBed, so without a host data provider
// nothing fills that inside.
void CSkinColorSampleBox::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT client = GetPaintRect();
  draw.FillRectColor(client, GetBackgroundColor(draw));
  const RECT frame{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
  draw.DrawRect(frame, draw.Lighten(draw.PaletteColor8()));
  const RECT inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  if (empty_) {
    draw.FillRectColor(inside, draw.BackgroundColor());
  } else {
    DrawColorBed(draw, inside);
  }
  draw.EndBuffer();
}

// Scales each 8-bit value by 256, so 15, 106, 160 give 3840, 27136 and 40960; x and y are ignored,
// so the bed is one flat colour.
void CSkinColorSampleBox::GetColorAt(int32_t, int32_t, int32_t& hue, int32_t& saturation, int32_t& lightness) {
  hue = hue_ * 256;
  saturation = saturation_ * 256;
  lightness = lightness_ * 256;
}
