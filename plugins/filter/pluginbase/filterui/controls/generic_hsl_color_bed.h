// CGenericHSLColorBed: a mix-in for controls that paint a field of colours given by hue, saturation and lightness
// at each point. It renders the field into an 8-bit RGB display image the size of the area and lets the host's
// image data provider draw it, so the colours reach the screen through the same path (and colour correction) as
// the preview's pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/control_draw.h"
#include "filterui/view/view_image.h"

class CGenericHSLColorBed {
 public:
  CGenericHSLColorBed();
  CGenericHSLColorBed(const CGenericHSLColorBed&) = delete;
  CGenericHSLColorBed& operator=(const CGenericHSLColorBed&) = delete;

  // The display image of the last drawing; null before the first.
  virtual VLAPIEX::CViewImageRGB8* GetViewImage() { return viewImage_.get(); }
  virtual ~CGenericHSLColorBed();
  // Fills rect with the field through the current image data provider of the drawing owner's application (the
  // running application when the owner's dialog has none);
  // nothing without a provider or for an empty rectangle. The display image is made again when the size changes.
  virtual void DrawColorBed(ControlDraw& draw, const RECT& rect);
  // The colour at (x, y) of the area (0, 0 at its top left): hue, saturation and lightness, each 0..65535.
  virtual void GetColorAt(int32_t x, int32_t y, int32_t& hue, int32_t& saturation, int32_t& lightness) = 0;

 private:
  // One tile of width x height; false when it cannot be made.
  bool EnsureViewImage(int32_t width, int32_t height);

  std::unique_ptr<VLAPIEX::CViewImageRGB8> viewImage_;
};
