// CImageViewerZoomCombo: the zoom bar's drop-down of "Best Fit" and six fixed percentages. Its box holds no
// value: it reads and writes the viewer's zoom, marks the item of the current zoom ("Best Fit" whenever the zoom
// is none of the percentages) and always shows the current zoom as its closed text.
#pragma once

#include <string>

#include "controls/filter_drop_down.h"
#include "controls/value_drop_down_box.h"

class CImageViewer;
class CImageViewerZoomCombo;

class CImageViewerZoomDropDownBox : public CValueDropDownBox {
 public:
  explicit CImageViewerZoomDropDownBox(CImageViewerZoomCombo* combo);

  // The item value of the viewer's zoom: the percent when an item has it, 1 ("Best Fit") when the zoom is the
  // best fit exactly, else 0; 0 without a viewer.
  int32_t GetValue() override;
  // The user picked an item: "Best Fit" asks for the truncated best fit, the others for their percent.
  void SetValue(int32_t value) override;
  // The closed text: the viewer's zoom percent, whatever the items are.
  std::u16string GetSelectedText() override;

 private:
  CImageViewerZoomCombo* combo_;
};

class CImageViewerZoomCombo : public CFilterDropDown {
 public:
  explicit CImageViewerZoomCombo(CGenericContainer* parent);

  // Not owned; null until the bar attaches the viewer.
  virtual CImageViewer* GetViewer() { return viewer_; }
  virtual void SetViewer(CImageViewer* viewer) { viewer_ = viewer; }

 private:
  CImageViewer* viewer_ = nullptr;
};
