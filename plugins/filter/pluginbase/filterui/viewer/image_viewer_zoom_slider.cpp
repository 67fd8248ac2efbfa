// The zoom bar's slider: mouse input onto the track and the mapping between its position and the viewer's zoom.
#include "filterui/viewer/image_viewer_zoom_slider.h"

#include "controls/control_draw.h"
#include "controls/native_window.h"
#include "filterui/view/image_viewer_zoom_scale.h"
#include "filterui/viewer/image_viewer.h"

using VLAPIEX::CImageViewerZoomScale;

CImageViewerZoomSlider::CImageViewerZoomSlider(CGenericContainer* parent, const char16_t* text)
    : CGenericButton(parent, text),
      value_(0, u"", u"", u"", kMinimum, kMaximum, 0, 1, 100, 0, 2, 0, -1, u"", false),
      holder_(&value_, 0),
      bar_(this, &holder_) {
  SetHeight(kHeight);
  SetWidth(CImageViewerZoomScale::kSliderWidth);
}

CImageViewerZoomSlider::~CImageViewerZoomSlider() = default;

void CImageViewerZoomSlider::UpdateFromViewer() {
  if (viewer_ == nullptr) return;
  // Maps the zoom onto the thumb's range: 200 % gives 33 and 50 % gives -55.
  value_.SetValue(CImageViewerZoomScale::SliderValueForPercent(viewer_->GetZoomPercent(), value_.GetMin(),
                                                               value_.GetMax()));
}

void CImageViewerZoomSlider::ApplyToViewer() {
  if (viewer_ == nullptr) return;
  viewer_->SetZoomPercent(
      CImageViewerZoomScale::PercentForSliderValue(value_.GetValue(), value_.GetMin(), value_.GetMax()), nullptr,
      false);
}

void CImageViewerZoomSlider::ApplyAndRefresh() {
  ApplyToViewer();
  if (viewer_ != nullptr) viewer_->Refresh();
}

void CImageViewerZoomSlider::SetRect(const RECT& rect) {
  CGenericButton::SetRect(rect);
  // Components are placed in the control's own coordinates.
  const int width = rect.right - rect.left;
  // Centres the track horizontally; a rectangle narrower than kSliderWidth gives a negative left.
  const int left = (width - CImageViewerZoomScale::kSliderWidth) / 2;
  bar_.SetRect(RECT{left + kInset, kInset, left + CImageViewerZoomScale::kSliderWidth - kInset,
                    rect.bottom - rect.top - kInset});
}

void CImageViewerZoomSlider::OnLButtonDown(POINT point) {
  // A press beside the track leaves dragging_ false, so the drags that follow change nothing.
  if (!bar_.HitTest(point)) return;
  bar_.OnMouseDown(point);
  dragging_ = true;
  ApplyAndRefresh();
}

void CImageViewerZoomSlider::OnMouseDrag(POINT point) {
  if (!dragging_) return;
  bar_.OnMouseMove(point);
  ApplyAndRefresh();
}

void CImageViewerZoomSlider::OnLButtonUp(POINT point) {
  // The release counts when a drag is under way or when it lands on the track; either way
  // dragging_ ends.
  if (!dragging_ && !bar_.HitTest(point)) return;
  dragging_ = false;
  bar_.OnMouseUp(point);
  ApplyAndRefresh();
}

void CImageViewerZoomSlider::OnDoubleClick(POINT /*point*/) {
  // 0 is the middle of the range, which maps to 100 %.
  value_.SetValue(0);
  ApplyAndRefresh();
}

void CImageViewerZoomSlider::OnMouseWheel(POINT /*point*/, int delta) {
  if (delta == 0) return;
  // With Shift the viewer takes one zoom step and the thumb is then set from the result; otherwise
  // the thumb moves and the zoom follows it.
  if (IsShiftDown()) {
    if (viewer_ == nullptr) return;
    if (delta > 0) {
      viewer_->ZoomIn(nullptr);
    } else {
      viewer_->ZoomOut(nullptr);
    }
    UpdateFromViewer();
    viewer_->Refresh();
    return;
  }
  value_.SetValue(CImageViewerZoomScale::WheelSliderValue(value_.GetValue(), delta, value_.GetMin(), value_.GetMax()));
  ApplyAndRefresh();
}

bool CImageViewerZoomSlider::OnSetCursor(POINT point) { return CGenericControl::OnSetCursor(point); }

void CImageViewerZoomSlider::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  draw.FillRectColor(GetPaintRect(), GetBackgroundColor(draw));
  // Done before bar_ paints, so the track draws the position just read.
  UpdateFromViewer();
  bar_.Paint(draw);
  draw.EndBuffer();
}
