// CGenericButton: the clickable control of the toolkit and the base of every control that reacts to the mouse as
// a whole (push buttons, image buttons, check boxes, value-bound controls, scroll views, trees). It owns an
// owner-drawn BUTTON window, keeps a state of enabled, checked, pressed and hot bits, repaints when that state
// changes, reports a click as an action with its command id, can repeat while held, and paints a face of one of
// several frame kinds with an image, a text or both.
#pragma once

#include <memory>

#include "controls/generic_control.h"
#include "controls/base/repeat_timer.h"

// State bits of CGenericButton::ComputeState.
inline constexpr unsigned kButtonEnabled = 1;
inline constexpr unsigned kButtonChecked = 4;
inline constexpr unsigned kButtonPressed = 8;
inline constexpr unsigned kButtonHot = 16;
// No text colour: the theme's.
inline constexpr COLORREF kNoTextColor = 0xFFFFFFFFu;

class CGenericButton : public CGenericControl, public CTimerRepeatable {
 public:
  // The tooltip starts as the text.
  CGenericButton(CGenericContainer* parent, const char16_t* text);
  ~CGenericButton() override;

  virtual int GetFrameKind() { return frameKind_; }
  virtual void SetFrameKind(int kind) { frameKind_ = kind; }
  virtual int GetDrawMode() { return drawMode_; }
  virtual void SetDrawMode(int mode) { drawMode_ = mode; }
  virtual bool GetAutoRepeat() { return autoRepeat_; }
  virtual void SetAutoRepeat(bool repeat) { autoRepeat_ = repeat; }
  virtual int GetImageLayout() { return imageLayout_; }
  virtual void SetImageLayout(int layout) { imageLayout_ = layout; }
  virtual COLORREF GetTextColor() { return textColor_; }
  virtual void SetTextColor(COLORREF color) { textColor_ = color; }
  // The button is its dialog's captured control.
  virtual bool IsPressed();
  virtual bool IsChecked();
  // ticks: null, or a list whose first entry is its length and whose later entries are fractions of the width.
  virtual void PaintFrame(ControlDraw& draw, const RECT& rect, bool enabled, const float* ticks);
  virtual void PaintImage(ControlDraw& draw, const RECT& box);
  virtual unsigned ComputeState();
  virtual int GetImageId() { return imageId_; }
  virtual void SetImageId(int id) { imageId_ = id; }
  virtual int GetDisabledImageId() { return disabledImageId_; }
  virtual void SetDisabledImageId(int id) { disabledImageId_ = id; }
  virtual COLORREF GetFocusColor(ControlDraw& draw);
  virtual bool DrawsFocus();

  const NativeClass* GetNativeClass() override;
  bool IsHitTestable() override { return true; }
  void Refresh() override;
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonDown(POINT point) override;
  void OnLButtonUp(POINT point) override;
  void OnMouseLeave() override;
  void OnMouseEnter() override;
  void OnClick(POINT point) override;
  void Paint(ControlDraw& draw) override;
  void OnRepeat() override;

  unsigned GetState() const { return state_; }
  CRepeatTimer& RepeatTimer() { return *repeatTimer_; }

 private:
  void TrackState();

  unsigned state_ = 0xFFFF;
  std::unique_ptr<CRepeatTimer> repeatTimer_;
  int frameKind_ = 0;
  int drawMode_ = 2;
  bool autoRepeat_ = false;
  int imageLayout_ = 0;
  COLORREF textColor_ = kNoTextColor;
  int imageId_ = 0;
  int disabledImageId_ = 0;
};
