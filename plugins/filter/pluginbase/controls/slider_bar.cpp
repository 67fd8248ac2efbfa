// Slider geometry, dragging and drawing.
#include "controls/slider_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "controls/control_draw.h"
#include "controls/value_holder.h"

namespace {

// Values past the int range (a pointer far outside a bar over the whole int range) saturate.
int RoundHalfUp(float value) {
  // Floors, then adds one when the fraction is at least a half: 2.5 gives 3 and -2.5 gives -2. The
  // negated comparison also sends NaN to the int minimum.
  const float floored = std::floor(value);
  if (!(floored > -2147483648.0f)) return std::numeric_limits<int>::min();
  if (floored >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(floored) + (value - floored >= 0.5f ? 1 : 0);
}

}  // namespace

int CSliderBar::MapLinear(int a, int64_t b, int64_t c, int64_t d) {
  // An empty or inverted range leaves the result at its start.
  if (c <= 0) return a;
  // Computes a + b / c × d in float. For a bar from x 10 to 110, range 0..200 and value 50: 10 +
  // 100 / 200 × 50 = 35.
  return RoundHalfUp(static_cast<float>(a) + static_cast<float>(b) / static_cast<float>(c) * static_cast<float>(d));
}

int CSliderBar::ThumbPosition() {
  CValueHolder* holder = GetValueHolder();
  if (!holder) return GetOwnerRect().left;
  const RECT rect = GetOwnerRect();
  const int min = holder->GetMin();
  // The range and offset are taken in 64 bits so a range over the whole int span does not
  // overflow.
  return MapLinear(rect.left, rect.right - rect.left, int64_t{holder->GetMax()} - min, int64_t{GetValue()} - min);
}

int CSliderBar::PositionToValue(int x) {
  CValueHolder* holder = GetValueHolder();
  if (!holder) return 0;
  const RECT rect = GetOwnerRect();
  const int min = holder->GetMin();
  const int max = holder->GetMax();
  if (max <= min) return min;
  // Here b holds (max - min) × pointer offset and c the bar width. With range 0..200 on x 10..110,
  // x 35 gives 200 × 25 / 100 = 50. The clamp keeps points beyond the ends at min or max.
  return std::clamp(MapLinear(min, (int64_t{max} - min) * (x - rect.left), rect.right - rect.left, 1), min, max);
}

bool CSliderBar::HitTest(POINT point) {
  const RECT rect = GetOwnerRect();
  const int half = ThumbWidth() / 2;
  // Edges are included, and the area reaches half a thumb past each end so the thumb at either end
  // is still hit.
  return point.x >= rect.left - half && point.x <= rect.right + half && point.y >= rect.top &&
         point.y <= rect.bottom;
}

void CSliderBar::OnMouseDown(POINT point) {
  const int half = ThumbWidth() / 2;
  const int offset = point.x - ThumbPosition();
  // A press off the thumb, or exactly on its centre, jumps the value to the pointer.
  if (offset < -half || offset > half) {
    grabOffset_ = 0;
    SetValue(PositionToValue(point.x));
  } else if (offset == 0) {
    grabOffset_ = 0;
    SetValue(PositionToValue(point.x));
  } else {
    // A press elsewhere on the thumb keeps its distance from the centre: with the centre at 35 and
    // a press at 38, a move to 48 sets the value for 45, so the thumb does not jump.
    grabOffset_ = offset;
  }
}

void CSliderBar::OnMouseMove(POINT point) { SetValue(PositionToValue(point.x - grabOffset_)); }
void CSliderBar::OnMouseUp(POINT) { grabOffset_ = 0; }

int CSliderBarTouch::ThumbPosition() {
  const RECT rect = GetOwnerRect();
  const int thumb = thumbSize_;
  CValueHolder* holder = GetValueHolder();
  if (!holder) return rect.left + thumb / 2;
  const int min = holder->GetMin();
  const int room = std::max(0, rect.right - rect.left - thumb);
  // The thumb centre travels from left + T/2 over the width less T, so the thumb stays inside the
  // bar. With x 0..100 and T 20, the centres run from 10 to 90.
  return MapLinear(rect.left + thumb / 2, room, int64_t{holder->GetMax()} - min, int64_t{GetValue()} - min);
}

int CSliderBarTouch::PositionToValue(int x) {
  CValueHolder* holder = GetValueHolder();
  if (!holder) return 0;
  const RECT rect = GetOwnerRect();
  const int thumb = thumbSize_;
  const int min = holder->GetMin();
  const int max = holder->GetMax();
  if (max <= min) return min;
  // (max - min) × (x - T/2 - L) / (R - L - T): the division by the room comes last, as one float quotient.
  const int room = rect.right - rect.left - thumb;
  // A bar no wider than the thumb leaves no travel and gives min.
  if (room <= 0) return min;
  const float value = static_cast<float>(min) + static_cast<float>(int64_t{max} - min) *
                                                    static_cast<float>(x - thumb / 2 - rect.left) /
                                                    static_cast<float>(room);
  return std::clamp(RoundHalfUp(value), min, max);
}

void CSliderBarTouch::Paint(ControlDraw& draw) {
  if (!owner_) return;
  const RECT rect = GetOwnerRect();
  // A band one thumb tall, centred vertically in the owner's rectangle.
  const int top = rect.top + (rect.Height() - thumbSize_) / 2;
  const RECT band{rect.left, top, rect.right, top + thumbSize_};
  const bool enabled = owner_->IsEnabled();
  const COLORREF outline = draw.Lighten(draw.PaletteColor8());
  if (!enabled) {
    draw.FillRoundRect(band, draw.PaletteColor9(), -1, false);
  } else if (bedKind_ == 1) {
    draw.FillRoundRect(band, bedColors_[1], -1, false);
    draw.FillRoundRectGradient(band, bedColors_[1], bedColors_[0], 0, -1);
    draw.DrawRoundRect(band, outline, -1);
  } else if (bedKind_ == 2) {
    draw.FillRoundRect(band, bedColors_[1], -1, false);
    draw.FillRoundRectGradient3(band, bedColors_[1], bedColors_[2], bedColors_[0], 0, -1);
    draw.DrawRoundRect(band, outline, -1);
  } else {
    draw.FillRoundRect(band, draw.PaletteColor7(), -1, false);
    draw.DrawRoundRect(band, outline, -1);
  }
  const int diameter = thumbSize_ + 4;
  const int cx = ThumbPosition();
  const int cy = top + thumbSize_ / 2;
  // The right and bottom edges are computed as left + diameter so odd diameters keep their full
  // size: a diameter of 15 spans cx - 7 to cx + 8.
  const RECT thumb{cx - diameter / 2, cy - diameter / 2, cx - diameter / 2 + diameter, cy - diameter / 2 + diameter};
  draw.FillEllipse(thumb, enabled ? draw.PanelShade() : draw.PaletteColor10(), false, false);
  if (enabled) draw.DrawEllipse(thumb, draw.Darken(bedColors_[1]));
}
