// CScrollBar: a scroll bar drawn into its owner control, not a window of its own. Its number is the owner's bound
// scroll position: the holder's value is the position, its maximum the range (the minimum is always 0) and the
// definition's step the page. Clicks on the arrows step by a quarter page, clicks on the track by a page, both
// repeating while held; dragging the thumb maps its place on the track back to a position.
#pragma once

#include "controls/base/repeat_timer.h"
#include "controls/control_component.h"

// The thickness of a bar; a bar takes this much from the other axis of the visible area.
inline constexpr int kScrollBarSize = 17;

class CScrollBar : public CValueComponent, public CTimerRepeatable {
 public:
  CScrollBar(CGenericControl* owner, CValueHolder* holder, bool horizontal);
  ~CScrollBar() override;

  bool IsHorizontal() const { return horizontal_; }
  // The thumb or any of the four parts is held.
  bool IsPressed();
  // The five parts in window coordinates; every one is cleared first, and a track too short for a thumb leaves
  // the thumb and both page parts empty.
  void ComputeParts(RECT& firstArrow, RECT& secondArrow, RECT& pageBefore, RECT& pageAfter, RECT& thumb);

  void Paint(ControlDraw& draw) override;
  // Null point: a repeat of the step the held part makes.
  void OnMouseDown(const POINT* point);
  void OnMouseDown(POINT point) override { OnMouseDown(&point); }
  // The thumb drag; only while the thumb is held.
  void OnMouseMove(POINT point) override;
  void OnMouseUp(POINT point) override;
  void OnRepeat() override;

  CRepeatTimer& RepeatTimer() { return repeatTimer_; }

 private:
  int32_t Maximum();
  int32_t Page();

  bool horizontal_;
  bool thumbPressed_ = false;
  int32_t grabOffset_ = 0;
  bool firstArrowPressed_ = false;
  bool secondArrowPressed_ = false;
  bool pageBeforePressed_ = false;
  bool pageAfterPressed_ = false;
  CRepeatTimer repeatTimer_;
};

// The arrow glyph of a scroll-bar button; direction in degrees: 0 right, 90 down, 180 left, 270 up.
void DrawArrowTriangle(ControlDraw& draw, const RECT& rect, int direction, COLORREF fill, COLORREF outline);
