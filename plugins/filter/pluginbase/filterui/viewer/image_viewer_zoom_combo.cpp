// The zoom drop-down and its viewer-bound box.
#include "filterui/viewer/image_viewer_zoom_combo.h"

#include "controls/base/text_tables.h"
#include "filterui/view/image_viewer_zoom_scale.h"
#include "filterui/viewer/image_viewer.h"

using VLAPIEX::CImageViewerZoomScale;

namespace {

constexpr int kFrameGradient = 4;
constexpr int kAlignCentred = 1;
constexpr int kInset = 3;
// Paired by index with CImageViewerZoomScale::kComboPercents in the constructor's loop. That loop
// reads the table up to this one's size, so both must keep the same order and hold at least this
// many entries.
constexpr char16_t const* kPercentTexts[] = {u"10%", u"25%", u"50%", u"100%", u"200%", u"400%"};

}  // namespace

CImageViewerZoomDropDownBox::CImageViewerZoomDropDownBox(CImageViewerZoomCombo* combo)
    : CValueDropDownBox(combo, nullptr), combo_(combo) {}

// Nothing is stored here: each call reads the viewer, so the marked item also follows zoom changes
// made by the buttons or the slider.
int32_t CImageViewerZoomDropDownBox::GetValue() {
  CImageViewer* viewer = combo_->GetViewer();
  if (viewer == nullptr) return 0;
  return CImageViewerZoomScale::ComboValueForZoom(viewer->GetZoomPercent(), viewer->GetBestFitZoom());
}

void CImageViewerZoomDropDownBox::SetValue(int32_t value) {
  CImageViewer* viewer = combo_->GetViewer();
  if (viewer == nullptr) return;
  // The value 1 asks for the truncated best fit, so a fit of 37.5 % requests 37 %.
  viewer->SetZoomPercent(CImageViewerZoomScale::PercentForComboValue(value, viewer->GetBestFitZoom()), nullptr,
                         false);
}

std::u16string CImageViewerZoomDropDownBox::GetSelectedText() {
  CImageViewer* viewer = combo_->GetViewer();
  return CImageViewerZoomScale::ComboText(viewer != nullptr ? viewer->GetZoomPercent() : 100);
}

CImageViewerZoomCombo::CImageViewerZoomCombo(CGenericContainer* parent)
    : CFilterDropDown(parent, u"", nullptr, 0, new CImageViewerZoomDropDownBox(this)) {
  SetFrameKind(kFrameGradient);
  SetStyleValue(kAlignCentred);
  // The drop-down insets its box by its padding.
  SetPadding(kInset);
  SetLabelWidth(0);
  SetWidth(CImageViewerZoomScale::kComboWidth);
  SetHeight(CImageViewerZoomScale::kButtonSize);
  // "Best Fit" goes first, at index 0, so the percentages take indices 1 to 6, with 200 % at index
  // 5.
  AddValueItem(T7[Text7::kZoomBestFit], CImageViewerZoomScale::kBestFitValue, true);
  for (size_t i = 0; i < std::size(kPercentTexts); ++i) {
    AddValueItem(kPercentTexts[i], CImageViewerZoomScale::kComboPercents[i], true);
  }
}
