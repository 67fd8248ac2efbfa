// CScrollableView: a control whose content may be larger than the control. It keeps the content's size, works out
// which of its two scroll bars are needed and what they range over, converts points between the control and the
// content, paints the bars over whatever the derived control paints, and routes the mouse either to a bar or to
// the content hooks a derived control fills in.
#pragma once

#include "app/values/sdk_value.h"
#include "controls/generic_button.h"
#include "controls/scroll_bar.h"
#include "controls/value_holder.h"

class CScrollableView : public CGenericButton {
 public:
  CScrollableView(CGenericContainer* parent, const char16_t* text);
  ~CScrollableView() override;

  // The content hooks; empty here.
  virtual void PaintContent(ControlDraw& draw, int x, int y, int width, int height) {
    (void)draw, (void)x, (void)y, (void)width, (void)height;
  }
  virtual void OnContentLButtonDown(POINT point, POINT contentPoint) { (void)point, (void)contentPoint; }
  virtual void OnContentLButtonUp(POINT point, POINT contentPoint) { (void)point, (void)contentPoint; }
  virtual void OnContentMouseMove(POINT point, POINT contentPoint) { (void)point, (void)contentPoint; }
  virtual void OnContentEnter() {}
  virtual void OnContentLeave() {}
  virtual void OnContentDrag(POINT point, POINT contentPoint) { (void)point, (void)contentPoint; }
  virtual void OnContentDoubleClick(POINT point, POINT contentPoint) { (void)point, (void)contentPoint; }
  virtual void PaintBackground(ControlDraw& draw) { (void)draw; }

  // The visible content area: the paint rectangle less the bars that the content needs.
  void GetViewSize(int& width, int& height);
  void GetScrollPos(int& x, int& y);
  // The result stays valid until the next conversion.
  POINT& ClientToContent(POINT point);
  void SetContentSize(int width, int height);
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }
  // Clamps each position to 0..its range; no redraw.
  void ScrollTo(int x, int y);
  void UpdateScrollBars();

  CScrollBar& HorizontalBar() { return horizontalBar_; }
  CScrollBar& VerticalBar() { return verticalBar_; }
  CSDKValue& HorizontalPosition() { return horizontalPosition_; }
  CSDKValue& VerticalPosition() { return verticalPosition_; }

  void Paint(ControlDraw& draw) override;
  void SetRect(const RECT& rect) override;
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnDoubleClick(POINT point) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;

 private:
  int contentWidth_ = 0;
  int contentHeight_ = 0;
  CScrollBar horizontalBar_;
  CScrollBar verticalBar_;
  CSDKValue horizontalPosition_;
  CSDKValue verticalPosition_;
  CValueHolder horizontalHolder_;
  CValueHolder verticalHolder_;
  POINT contentPoint_{0, 0};
};
