// Slider bars: the track and thumb component of a slider control. CSliderBar maps the value onto the bar and
// handles pressing, dragging and releasing; CSliderBarTouch, the one that is built, keeps half a thumb of margin
// at both ends, draws a rounded bed (plain, two-colour or three-colour gradient) and a round thumb.
#pragma once

#include <cstdint>

#include "controls/control_component.h"

class CSliderBar : public CValueComponent {
 public:
  CSliderBar(CGenericControl* owner, CValueHolder* holder) : CValueComponent(owner, holder) {}

  // A press outside the thumb's grab width jumps there; inside, the thumb is held where it was hit.
  void OnMouseDown(POINT point) override;
  // Only while the owner drags.
  void OnMouseMove(POINT point) override;
  void OnMouseUp(POINT point) override;
  // The bar's rectangle widened by half the grab width on the left and the right, edges included.
  bool HitTest(POINT point) override;

  // A value kept for the owner; the bar does not use it.
  virtual int GetOwnerValue() { return ownerValue_; }
  virtual void SetOwnerValue(int value) { ownerValue_ = value; }
  ~CSliderBar() override = default;
  // The thumb's centre (x) for the current value.
  virtual int ThumbPosition();
  // The grab width.
  virtual int ThumbWidth() { return 8; }
  // The value under an x position, clamped to the range.
  virtual int PositionToValue(int x);

  // Bed colours: a two-colour bed runs from the second to the first, a three-colour bed from the second through
  // the third to the first.
  COLORREF GetBedColor(int which) const { return bedColors_[which]; }
  void SetBedColors(COLORREF first, COLORREF second, COLORREF third) {
    bedColors_[0] = first;
    bedColors_[1] = second;
    bedColors_[2] = third;
  }
  int GetGrabOffset() const { return grabOffset_; }

 protected:
  // a + b / c × d in single precision, rounded half up; a when c is not positive (an empty range or a bar without
  // room has nothing to divide by).
  // Differences of values are 64-bit: a bar may span the whole int range.
  static int MapLinear(int a, int64_t b, int64_t c, int64_t d);

  int ownerValue_ = 0;
  int grabOffset_ = 0;
  COLORREF bedColors_[3] = {0xFFFFFFu, 0x404040u, 0xFFFFFFu};
};

class CSliderBarTouch : public CSliderBar {
 public:
  CSliderBarTouch(CGenericControl* owner, CValueHolder* holder) : CSliderBar(owner, holder) {}

  void Paint(ControlDraw& draw) override;
  int ThumbPosition() override;
  int ThumbWidth() override { return thumbSize_ + 4; }
  int PositionToValue(int x) override;
  virtual int GetThumbSize() { return thumbSize_; }
  virtual void SetThumbSize(int size) { thumbSize_ = size; }

  // -1 plain, 1 two-colour gradient, 2 three-colour gradient; set by the gradient sliders.
  int GetBedKind() const { return bedKind_; }
  void SetBedKind(int kind) { bedKind_ = kind; }

 private:
  int bedKind_ = -1;
  int thumbSize_ = 14;
};
