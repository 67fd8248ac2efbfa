// Scroll bars: part geometry, stepping, the thumb drag and the painting.
#include "controls/scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "app/values/sdk_value.h"
#include "controls/control_draw.h"
#include "controls/value_holder.h"

namespace {

// Zero-width, zero-height or inverted rectangles count as empty, which is how Paint skips the
// parts ComputeParts left cleared.
bool Empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

}  // namespace

CScrollBar::CScrollBar(CGenericControl* owner, CValueHolder* holder, bool horizontal)
    : CValueComponent(owner, holder), horizontal_(horizontal), repeatTimer_(this) {}

// The timer was given this bar as its target, so it is stopped before the bar goes away.
CScrollBar::~CScrollBar() { repeatTimer_.Stop(); }

int32_t CScrollBar::Maximum() {
  CValueHolder* holder = GetValueHolder();
  // Without a holder there is no range, and both Paint and OnMouseDown treat 0 as nothing to
  // scroll.
  return holder ? holder->GetMax() : 0;
}

int32_t CScrollBar::Page() {
  CValueHolder* holder = GetValueHolder();
  CSDKValue* definition = holder ? holder->GetDefinition() : nullptr;
  return definition ? definition->GetStep() : 0;
}

bool CScrollBar::IsPressed() {
  return thumbPressed_ || firstArrowPressed_ || secondArrowPressed_ || pageBeforePressed_ || pageAfterPressed_;
}

void CScrollBar::ComputeParts(RECT& firstArrow, RECT& secondArrow, RECT& pageBefore, RECT& pageAfter, RECT& thumb) {
  firstArrow = secondArrow = pageBefore = pageAfter = thumb = RECT{0, 0, 0, 0};
  const RECT r = GetOwnerRect();
  // Written along the bar: `start` and `end` are left and right for a horizontal bar, top and bottom otherwise.
  const int start = horizontal_ ? r.left : r.top;
  const int end = horizontal_ ? r.right : r.bottom;
  auto span = [&](int from, int to) {
    return horizontal_ ? RECT{from, r.top, to, r.bottom} : RECT{r.left, from, r.right, to};
  };
  const int length = end - start;
  // Each arrow is kScrollBarSize long unless the bar is shorter than twice that, when each takes
  // half: 30 px gives two arrows of 15 and no track.
  const int arrow = std::min(length / 2, kScrollBarSize);
  firstArrow = span(start, start + arrow);
  secondArrow = span(end - arrow, end);
  const int track = length - 2 * arrow;
  // Below 18 px of track there is no thumb and both page parts stay empty: 51 px leaves a track of
  // 17 and stops here, 52 px leaves 18.
  if (track < 18) return;
  const int64_t maximum = Maximum();
  const int64_t value = GetValue();
  // The thumb is the track scaled by length/(length+maximum), in 64 bits, then raised to at least
  // 8: 217 px over 0..1000 has a track of 183, and 183*217/1217 = 32.
  int thumbLength = static_cast<int>(static_cast<int64_t>(track) * length / (length + maximum));
  thumbLength = std::max(thumbLength, 8);
  // The value is spread over the track minus the thumb: value 500 gives 500*151/1000 = 75, so the
  // thumb starts at 17+75 = 92.
  const int offset = maximum != 0 ? static_cast<int>(value * (track - thumbLength) / maximum) : 0;
  pageBefore = span(start + arrow, start + arrow + offset);
  thumb = span(start + arrow + offset, start + arrow + offset + thumbLength);
  pageAfter = span(start + arrow + offset + thumbLength, end - arrow);
}

void CScrollBar::OnMouseDown(const POINT* point) {
  const int32_t maximum = Maximum();
  // A bar without range takes no press and sets no pressed flag.
  if (maximum == 0) return;
  if (point) {
    RECT first, second, before, after, thumb;
    ComputeParts(first, second, before, after, thumb);
    // Flags are only set here and only OnMouseUp clears them, so each repeat with a null point
    // steps the part pressed at the start.
    if (RectContains(first, *point)) firstArrowPressed_ = true;
    if (RectContains(second, *point)) secondArrowPressed_ = true;
    if (RectContains(before, *point)) pageBeforePressed_ = true;
    if (RectContains(after, *point)) pageAfterPressed_ = true;
    if (RectContains(thumb, *point)) thumbPressed_ = true;
    if (thumbPressed_) {
      // Where inside the thumb it was taken, so the drag keeps that point under the cursor.
      grabOffset_ = horizontal_ ? point->x - thumb.left : point->y - thumb.top;
    } else {
      // Every other press starts the repeat, even one whose step turns out to be zero.
      repeatTimer_.StartRepeat();
    }
  }
  const int32_t page = Page();
  // The arrow step is a quarter page rounded down, never below 1: page 100 gives 25, page 7 gives
  // 1 and page 3 gives 1.
  const int32_t small = page < 4 ? 1 : page / 4;
  int32_t delta = 0;
  // Arrows come before the track in this chain; a thumb press leaves delta at 0 and returns
  // without changing the value.
  if (firstArrowPressed_) {
    delta = -small;
  } else if (secondArrowPressed_) {
    delta = small;
  } else if (pageBeforePressed_) {
    delta = -page;
  } else if (pageAfterPressed_) {
    delta = page;
  }
  if (delta == 0) return;
  // Summed in 64 bits so the step cannot wrap before the clamp to 0..maximum: at 950 a page of 100
  // gives 1050, clamped to 1000.
  const int64_t moved = static_cast<int64_t>(GetValue()) + delta;
  SetValue(static_cast<int32_t>(std::clamp<int64_t>(moved, 0, maximum)));
}

void CScrollBar::OnRepeat() {
  // Steps the part still flagged, then asks the owner to repaint so the moved thumb shows.
  OnMouseDown(nullptr);
  if (owner_) owner_->Invalidate(true, false);
}

void CScrollBar::OnMouseMove(POINT point) {
  if (!thumbPressed_) return;
  RECT first, second, before, after, thumb;
  ComputeParts(first, second, before, after, thumb);
  int grabbed = 0;
  int span = 0;
  if (horizontal_) {
    // The thumb's would-be start, measured from the start of the track, which is where the page
    // part before the thumb begins.
    grabbed = point.x - grabOffset_ - before.left;
    // This works out to the track minus the thumb length, the distance the thumb can travel: 183 -
    // 32 = 151 for 217 px over 0..1000.
    span = thumb.left + after.right - thumb.right - before.left;
  } else {
    grabbed = point.y - grabOffset_ - before.top;
    span = thumb.top + after.bottom - thumb.bottom - before.top;
  }
  // A thumb that fills its whole track has nowhere to move.
  if (span <= 0) return;
  const int64_t place = std::clamp(grabbed, 0, span);
  // Mapped linearly back to 0..maximum in 64 bits: grabbed at x 20 with the thumb at 17, moving to
  // x 95 gives 95-3-17 = 75 and 75*1000/151 = 496.
  SetValue(static_cast<int32_t>(place * Maximum() / span));
}

void CScrollBar::OnMouseUp(POINT) {
  // Every part is released together, which also ends a drag.
  thumbPressed_ = firstArrowPressed_ = secondArrowPressed_ = pageBeforePressed_ = pageAfterPressed_ = false;
  repeatTimer_.Stop();
}

void CScrollBar::Paint(ControlDraw& draw) {
  // Without a range nothing is drawn, not even the background.
  if (Maximum() == 0) return;
  draw.FillRectColor(GetOwnerRect(), draw.ColorBlack());
  RECT first, second, before, after, thumb;
  ComputeParts(first, second, before, after, thumb);
  const COLORREF c0 = draw.Darken(draw.PaletteColor4());
  const COLORREF c1 = draw.MakeColor(0x3FFF, 0x3FFF, 0x3FFF);
  // The two colours swap roles when a part is pressed: the face takes the other's colour and the
  // outline the face's.
  auto base = [&](bool pressed) { return pressed ? c1 : c0; };
  auto outline = [&](bool pressed) { return pressed ? c0 : c1; };
  // Gradients run across the bar's thickness.
  const bool vertical = horizontal_;
  auto face = [&](const RECT& rect, bool pressed) {
    const COLORREF s = base(pressed);
    const COLORREF light = draw.Lighten(s);
    draw.FillGradientRect(rect, pressed ? light : draw.Lighten(light), light, vertical);
    draw.DrawRect(rect, outline(pressed));
  };
  auto arrow = [&](const RECT& rect, bool pressed, int direction) {
    if (Empty(rect)) return;
    face(rect, pressed);
    DrawArrowTriangle(draw, rect, direction, pressed ? c0 : draw.ColorFallback(), outline(pressed));
  };
  // The first arrow points left or up and the second right or down, in the degrees
  // DrawArrowTriangle takes.
  arrow(first, firstArrowPressed_, horizontal_ ? 180 : 270);
  arrow(second, secondArrowPressed_, horizontal_ ? 0 : 90);
  if (!Empty(before)) draw.FillRectColor(before, base(pageBeforePressed_));
  if (!Empty(after)) draw.FillRectColor(after, base(pageAfterPressed_));
  if (Empty(thumb)) return;
  face(thumb, thumbPressed_);
  const COLORREF grip = outline(thumbPressed_);
  if (horizontal_) {
    const int c = (thumb.left + thumb.right) / 2;
    for (int x : {c, c - 4, c + 4}) {
      if ((x == c - 4 && !(thumb.left < c - 4)) || (x == c + 4 && !(c + 4 < thumb.right))) continue;
      draw.DrawLine(POINT{x, thumb.top + 4}, POINT{x, thumb.bottom - 5}, grip);
    }
  } else {
    const int c = (thumb.top + thumb.bottom) / 2;
    for (int y : {c, c - 4, c + 4}) {
      if ((y == c - 4 && !(thumb.top < c - 4)) || (y == c + 4 && !(c + 4 < thumb.bottom))) continue;
      draw.DrawLine(POINT{thumb.left + 4, y}, POINT{thumb.right - 5, y}, grip);
    }
  }
}

void DrawArrowTriangle(ControlDraw& draw, const RECT& rect, int direction, COLORREF fill, COLORREF outline) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  POINT p[4];
  // The usual 17x17 button uses fixed points; any other size scales the triangle to the box.
  if (w == 17 && h == 17) {
    switch (direction) {
      case 0: p[0] = {6, 4}, p[1] = {6, 12}, p[2] = {10, 8}; break;
      case 90: p[0] = {4, 6}, p[1] = {12, 6}, p[2] = {8, 10}; break;
      case 180: p[0] = {10, 4}, p[1] = {10, 12}, p[2] = {6, 8}; break;
      default: p[0] = {4, 10}, p[1] = {12, 10}, p[2] = {8, 6}; break;
    }
  } else {
    const bool sideways = direction == 0 || direction == 180;
    if (sideways) {
      // A right-pointing triangle in thirds and quarters of the box, mirrored in x for 180: w = h
      // = 20 gives {6,5}, {6,14} and {13,10}.
      p[0] = {w / 3, h / 4}, p[1] = {w / 3, h - h / 4 - 1}, p[2] = {w - w / 3 - 1, h / 2};
      if (direction == 180) {
        for (int i = 0; i < 3; ++i) p[i].x = w - 1 - p[i].x;
      }
    } else {
      p[0] = {w / 4, h / 3}, p[1] = {w - w / 4 - 1, h / 3}, p[2] = {w / 2, h - h / 3 - 1};
      // Any direction other than 90 is drawn pointing up here, including values outside the four
      // named ones, as the fixed-size branch does too.
      if (direction != 90) {
        for (int i = 0; i < 3; ++i) p[i].y = h - 1 - p[i].y;
      }
    }
  }
  for (int i = 0; i < 3; ++i) p[i] = POINT{p[i].x + rect.left, p[i].y + rect.top};
  // The fourth point repeats the first so the polyline closes the outline.
  p[3] = p[0];
  draw.FillPolygon(p, 4, fill);
  draw.DrawPolyline(p, 4, outline);
}
