// Scrollable views: which bars the content needs, their ranges and rectangles, painting and mouse routing.
#include "controls/scrollable_view.h"

#include "controls/control_draw.h"

namespace {

// A bar without a range has the empty rectangle at the origin, which an edges-included hit test would still
// accept at (0, 0): such a bar takes no point.
bool Hits(CScrollBar& bar, POINT point) {
  // Only a bar with positive width and height is asked, so its own test never runs on the empty
  // rectangle.
  const RECT rect = bar.GetRect();
  return rect.right > rect.left && rect.bottom > rect.top && bar.HitTest(point);
}

}  // namespace

CScrollableView::CScrollableView(CGenericContainer* parent, const char16_t* text)
    : CGenericButton(parent, text), horizontalBar_(this, nullptr, true), verticalBar_(this, nullptr, false) {
  // Each bar reads and writes its position through a holder bound to the matching CSDKValue, so
  // moving a bar changes the value that GetScrollPos, ClientToContent and Paint read.
  horizontalHolder_.SetDefinition(&horizontalPosition_);
  verticalHolder_.SetDefinition(&verticalPosition_);
  horizontalBar_.SetValueHolder(&horizontalHolder_);
  verticalBar_.SetValueHolder(&verticalHolder_);
}

CScrollableView::~CScrollableView() {
  horizontalBar_.RepeatTimer().Stop();
  verticalBar_.RepeatTimer().Stop();
}

// The horizontal bar is decided first, then the vertical one against the reduced height, then the
// horizontal one again, because a vertical bar can narrow the view below the content. For a 200 x
// 200 paint rectangle and content 190 x 300: no horizontal bar, 200 < 300 gives w 183, and 183 <
// 190 then gives h 183.
void CScrollableView::GetViewSize(int& width, int& height) {
  const RECT paint = GetPaintRect();
  int w = paint.Width();
  int h = paint.Height();
  const bool horizontal = w < contentWidth_;
  if (horizontal) h -= kScrollBarSize;
  if (h < contentHeight_) {
    w -= kScrollBarSize;
    if (!horizontal && w < contentWidth_) h -= kScrollBarSize;
  }
  // Zero, not negative, when the control is smaller than the bars.
  width = w < 0 ? 0 : w;
  height = h < 0 ? 0 : h;
}

void CScrollableView::GetScrollPos(int& x, int& y) {
  x = horizontalPosition_.GetValue();
  y = verticalPosition_.GetValue();
}

// For a paint rectangle at (10, 20) and position (0, 400), the point (15, 25) maps to (5, 405).
// Each call overwrites the member that the returned reference points to.
POINT& CScrollableView::ClientToContent(POINT point) {
  const RECT paint = GetPaintRect();
  contentPoint_ = POINT{point.x + horizontalPosition_.GetValue() - paint.left,
                        point.y + verticalPosition_.GetValue() - paint.top};
  return contentPoint_;
}

void CScrollableView::SetContentSize(int width, int height) {
  contentWidth_ = width;
  contentHeight_ = height;
  UpdateScrollBars();
}

// The clamp uses the ranges from the last UpdateScrollBars, so call it after SetContentSize or
// SetRect.
void CScrollableView::ScrollTo(int x, int y) {
  horizontalPosition_.SetValue(x < 0 ? 0 : std::min(x, horizontalPosition_.GetMax()));
  verticalPosition_.SetValue(y < 0 ? 0 : std::min(y, verticalPosition_.GetMax()));
}

// A range is the content less the visible size, and a step is one visible page. For view 200 x 200
// and content 150 x 600, the vertical bar narrows the view to 183 but 150 still fits, so the
// vertical range is 400 with step 200.
void CScrollableView::UpdateScrollBars() {
  int w = 0;
  int h = 0;
  GetViewSize(w, h);
  horizontalPosition_.SetMin(0);
  horizontalPosition_.SetMax(w < contentWidth_ ? contentWidth_ - w : 0);
  horizontalPosition_.SetStep(w);
  verticalPosition_.SetMin(0);
  verticalPosition_.SetMax(h < contentHeight_ ? contentHeight_ - h : 0);
  verticalPosition_.SetStep(h);
  // A shrinking content pulls positions down into the new range: y 400 becomes 100 once the
  // content is 300 tall.
  if (horizontalPosition_.GetValue() > horizontalPosition_.GetMax()) {
    horizontalPosition_.SetValue(horizontalPosition_.GetMax());
  }
  if (verticalPosition_.GetValue() > verticalPosition_.GetMax()) {
    verticalPosition_.SetValue(verticalPosition_.GetMax());
  }
  const RECT paint = GetPaintRect();
  const int cw = paint.Width();
  const int ch = paint.Height();
  // A bar with no range gets the empty rectangle, which Hits never accepts. With both bars, each
  // stops at the other's edge, e.g. {0, 183, 183, 200} and {183, 0, 200, 183}.
  horizontalBar_.SetRect(horizontalPosition_.GetMax() != 0 ? RECT{0, h, w, ch} : RECT{0, 0, 0, 0});
  verticalBar_.SetRect(verticalPosition_.GetMax() != 0 ? RECT{w, 0, cw, h} : RECT{0, 0, 0, 0});
}

void CScrollableView::SetRect(const RECT& rect) {
  // A new size changes the visible area, so ranges and bar rectangles are recomputed once the base
  // has stored the rectangle.
  CGenericButton::SetRect(rect);
  UpdateScrollBars();
}

void CScrollableView::Paint(ControlDraw& draw) {
  PaintBackground(draw);
  const RECT paint = GetPaintRect();
  // The content is drawn clipped to the paint rectangle. The bars are painted after it so they lie
  // over the content.
  draw.BeginBuffer();
  draw.SetClipRect(paint);
  int w = 0;
  int h = 0;
  GetViewSize(w, h);
  PaintContent(draw, horizontalPosition_.GetValue(), verticalPosition_.GetValue(), w, h);
  horizontalBar_.Paint(draw);
  verticalBar_.Paint(draw);
  // When both bars show, the corner square between their ends belongs to neither bar and is filled
  // here.
  if (horizontalPosition_.GetMax() != 0 && verticalPosition_.GetMax() != 0) {
    draw.FillRectColor(RECT{paint.left + w, paint.top + h, paint.left + paint.Width(), paint.top + paint.Height()},
                       draw.PaletteColor9());
  }
  draw.EndBuffer();
}

void CScrollableView::OnMouseMove(POINT point) {
  // Over a bar, the content hears that the mouse left it rather than a move.
  if (Hits(horizontalBar_, point) || Hits(verticalBar_, point)) {
    OnContentLeave();
  } else {
    OnContentMouseMove(point, ClientToContent(point));
  }
  Invalidate(true, false);
}

void CScrollableView::OnMouseDrag(POINT point) {
  // A pressed bar keeps the drag even after the pointer leaves it.
  if (horizontalBar_.IsPressed()) {
    horizontalBar_.OnMouseMove(point);
  } else if (verticalBar_.IsPressed()) {
    verticalBar_.OnMouseMove(point);
  } else {
    OnContentDrag(point, ClientToContent(point));
  }
  Invalidate(true, false);
}

void CScrollableView::OnLButtonDown(POINT point) {
  if (Hits(horizontalBar_, point)) {
    horizontalBar_.OnMouseDown(point);
  } else if (Hits(verticalBar_, point)) {
    verticalBar_.OnMouseDown(point);
  } else {
    OnContentLButtonDown(point, ClientToContent(point));
  }
  Invalidate(true, false);
}

void CScrollableView::OnLButtonUp(POINT point) {
  // A pressed bar also takes the release when it ends off the bar.
  if (Hits(horizontalBar_, point) || horizontalBar_.IsPressed()) {
    horizontalBar_.OnMouseUp(point);
  } else if (Hits(verticalBar_, point) || verticalBar_.IsPressed()) {
    verticalBar_.OnMouseUp(point);
  } else {
    OnContentLButtonUp(point, ClientToContent(point));
  }
  Invalidate(true, false);
}

void CScrollableView::OnDoubleClick(POINT point) {
  // A double click on a bar acts as another press on it.
  if (Hits(horizontalBar_, point)) {
    horizontalBar_.OnMouseDown(point);
  } else if (Hits(verticalBar_, point)) {
    verticalBar_.OnMouseDown(point);
  } else {
    OnContentDoubleClick(point, ClientToContent(point));
  }
  Invalidate(true, false);
}

void CScrollableView::OnMouseEnter() {
  OnContentEnter();
  Invalidate(true, false);
}

void CScrollableView::OnMouseLeave() {
  OnContentLeave();
  Invalidate(true, false);
}
