// CImageViewerZoomSlider: the zoom bar's slider. Its signed position (-100 .. 0 .. 100) maps onto 10 % .. 100 % ..
// 400 % of the viewer's zoom; the thumb is set from the viewer at every paint, so it shows the zoom whatever
// changed it. A double click goes back to 100 %; the wheel moves the thumb by 2, or with Shift steps the zoom.
#pragma once

#include "app/values/sdk_value.h"
#include "controls/generic_button.h"
#include "controls/slider_bar.h"
#include "controls/value_holder.h"

class CImageViewer;

class CImageViewerZoomSlider : public CGenericButton {
 public:
  static constexpr int kMinimum = -100;
  static constexpr int kMaximum = 100;
  static constexpr int kHeight = 26;
  static constexpr int kInset = 3;

  CImageViewerZoomSlider(CGenericContainer* parent, const char16_t* text);
  ~CImageViewerZoomSlider() override;

  // The thumb from the viewer's zoom, without further action; nothing without a viewer.
  virtual void UpdateFromViewer();
  // The viewer's zoom from the thumb; nothing without a viewer.
  virtual void ApplyToViewer();
  // Not owned; null until the bar attaches the viewer.
  virtual CImageViewer* GetViewer() { return viewer_; }
  virtual void SetViewer(CImageViewer* viewer) { viewer_ = viewer; }

  int GetValue() const { return value_.GetValue(); }
  bool IsDragging() const { return dragging_; }
  CSliderBarTouch& GetBar() { return bar_; }

  // The track keeps its own width, centred in the slider.
  void SetRect(const RECT& rect) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnDoubleClick(POINT point) override;
  void OnMouseWheel(POINT point, int delta) override;
  bool OnSetCursor(POINT point) override;
  void Paint(ControlDraw& draw) override;
  // Never hot.
  void OnMouseMove(POINT /*point*/) override {}
  void OnMouseEnter() override {}
  void OnMouseLeave() override {}

 private:
  // ApplyToViewer, then the viewer's refresh, which redraws the bar.
  void ApplyAndRefresh();

  CImageViewer* viewer_ = nullptr;
  bool dragging_ = false;
  CSDKValue value_;
  CValueHolder holder_;
  CSliderBarTouch bar_;
};
