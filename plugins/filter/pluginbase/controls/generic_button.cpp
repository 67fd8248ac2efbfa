// Buttons: state tracking, clicks, auto-repeat and the faces of the frame kinds.
#include "controls/generic_button.h"

#include "controls/control_draw.h"
#include "controls/native_window.h"
#include "platform/text/ascii.h"

// The repeat timer is created here and calls back into this button; the tooltip is set from the
// text as the base class stored it.
CGenericButton::CGenericButton(CGenericContainer* parent, const char16_t* text)
    : CGenericControl(parent, text), repeatTimer_(std::make_unique<CRepeatTimer>(this)) {
  tooltip_ = text_;
}

CGenericButton::~CGenericButton() { repeatTimer_->Stop(); }

bool CGenericButton::IsPressed() { return IsCaptured(); }
bool CGenericButton::IsChecked() { return false; }

// Bits combine, for example an enabled, checked, hot button that is not pressed gives 1|4|16 = 21.
unsigned CGenericButton::ComputeState() {
  unsigned state = 0;
  if (IsEnabled()) state |= kButtonEnabled;
  if (IsChecked()) state |= kButtonChecked;
  if (IsPressed()) state |= kButtonPressed;
  if (IsHot()) state |= kButtonHot;
  return state;
}

COLORREF CGenericButton::GetFocusColor(ControlDraw& draw) { return draw.ForegroundColor(); }
bool CGenericButton::DrawsFocus() { return HasFocus(); }
const NativeClass* CGenericButton::GetNativeClass() { return &kOwnerDrawButtonClass; }
void CGenericButton::Refresh() { Invalidate(true, false); }

// Repaints only when the bits differ from the last recorded ones; state_ starts at 0xFFFF, above
// any combination (at most 29), so the first call always repaints.
void CGenericButton::TrackState() {
  const unsigned state = ComputeState();
  if (state != state_) Invalidate(true, false);
  state_ = state;
}

void CGenericButton::OnMouseMove(POINT) { TrackState(); }
void CGenericButton::OnMouseDrag(POINT) { TrackState(); }

// Entering or leaving changes the hot bit, so both handlers repaint without comparing and then
// record the new bits, keeping TrackState's comparison current.
void CGenericButton::OnMouseEnter() {
  Invalidate(true, false);
  state_ = ComputeState();
}

void CGenericButton::OnMouseLeave() {
  Invalidate(true, false);
  state_ = ComputeState();
}

void CGenericButton::OnLButtonDown(POINT) {
  Invalidate(true, false);
  if (autoRepeat_) repeatTimer_->StartRepeat();
}

void CGenericButton::OnLButtonUp(POINT point) {
  Invalidate(true, false);
  // The dialog has already cleared the capture: pressed is off.
  state_ = ComputeState();
  // A click needs the release inside the paint rect, edges included; releasing outside after a
  // press gives no click.
  const RECT paint = GetPaintRect();
  if (point.x >= paint.left && point.x <= paint.right && point.y >= paint.top && point.y <= paint.bottom) {
    OnClick(point);
  }
  if (autoRepeat_) repeatTimer_->Stop();
}

// A button without a command id reports nothing; otherwise the action carries the point converted
// to a parameter.
void CGenericButton::OnClick(POINT point) {
  if (GetCommandId() != 0) HandleAction(this, PointToParameter(point), static_cast<int>(GetCommandId()));
}

// While enabled, each tick replays OnLButtonDown at 0,0, so an override that acts on the press
// repeats that action; a button that has become disabled stops the timer.
void CGenericButton::OnRepeat() {
  if (IsEnabled()) {
    OnLButtonDown(POINT{0, 0});
  } else {
    repeatTimer_->Stop();
  }
}

void CGenericButton::Paint(ControlDraw& draw) {
  draw.BeginBuffer();
  const RECT paint = GetPaintRect();
  draw.FillRectColor(paint, GetBackgroundColor(draw));
  RECT box = paint;
  const int width = GetWidth();
  const int height = GetHeight();
  // Centres a box of the control's width and height in the paint rect: a paint rect 0..100 wide
  // with width 60 gives left (0+100-60)/2 = 20 and right 80. A zero width or height keeps the
  // whole paint rect.
  if (width > 0 && height > 0) {
    box.left = (paint.left + paint.right - width) / 2;
    box.top = (paint.top + paint.bottom - height) / 2;
    box.right = box.left + width;
    box.bottom = box.top + height;
  }
  // The padding comes off all four sides; the background is filled whatever the visibility, but
  // the frame and image are drawn only when visible.
  const int padding = GetPadding();
  box = RECT{box.left + padding, box.top + padding, box.right - padding, box.bottom - padding};
  if (IsVisible()) {
    PaintFrame(draw, box, IsEnabled(), nullptr);
    PaintImage(draw, box);
  }
  draw.EndBuffer();
}

void CGenericButton::PaintFrame(ControlDraw& draw, const RECT& rect, bool enabled, const float* ticks) {
  const COLORREF background = GetBackgroundColor(draw);
  const COLORREF foreground = draw.ForegroundColor();
  const bool hot = IsHot();
  const bool pressed = IsPressed();
  const bool checked = IsChecked();
  draw.BeginBuffer();
  // Kind 1 is flat, a plain fill with a lightened outline, until the button is hot, pressed or
  // checked; then it gets the state face with frame kind 0.
  if (frameKind_ == 1) {
    if (hot || pressed || checked) {
      draw.DrawStateFace(rect, enabled, hot, pressed, checked, HasFocus(), background, 0, std::nullopt);
    } else {
      draw.FillRectColor(rect, background);
      draw.DrawRect(rect, draw.Lighten(background));
    }
  } else if (frameKind_ == 3 || frameKind_ == 4) {
    // Kinds 3 and 4 draw one pixel narrower and shorter, so the outline's right and bottom edges
    // stay inside rect.
    const RECT shape{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
    COLORREF fill = background;
    COLORREF frame = draw.Lighten(draw.PaletteColor8());
    if (enabled) {
      // For kind 3 the fill follows pressed and checked; then focus, or failing that hot, sets the
      // frame, overriding what the fill branch chose.
      if (frameKind_ == 3) {
        if (pressed && checked) {
          fill = draw.Darken(foreground);
          frame = draw.Lighten(fill);
        } else if (checked) {
          fill = foreground;
          frame = draw.Darken(draw.Darken(foreground));
        } else if (pressed) {
          fill = draw.Lighten(background);
          frame = draw.Lighten(fill);
        }
        if (HasFocus()) {
          frame = foreground;
        } else if (hot) {
          frame = draw.Lighten(foreground);
        }
      } else {
        // For kind 4, hot lightens the frame and fills with the foreground only when there is
        // text; pressed or checked then override the frame, and focus applies only when neither
        // holds.
        if (hot) {
          frame = draw.Lighten(foreground);
          if (!GetText().empty()) fill = foreground;
        }
        if (pressed && checked) {
          frame = draw.PaletteColor8();
        } else if (checked) {
          frame = draw.Darken(draw.Darken(foreground));
        } else if (pressed) {
          frame = draw.Lighten(draw.PaletteColor6());
        } else if (HasFocus()) {
          frame = foreground;
        }
      }
      // A set text colour replaces the fill for both kinds, and PaintImage then draws the text in
      // that colour's inverse.
      if (textColor_ != kNoTextColor) {
        fill = textColor_;
        if (pressed) frame = draw.Darken(draw.Darken(foreground));
      }
    } else if (frameKind_ == 3 && checked) {
      frame = draw.PaletteColor10();
      fill = draw.Darken(draw.PaletteColor10());
    } else {
      frame = draw.PaletteColor6();
      fill = draw.Darken(draw.PaletteColor6());
    }
    if (frameKind_ == 3) {
      draw.FillEllipse(shape, fill, false, false);
      draw.DrawEllipse(shape, frame);
    } else {
      draw.FillRoundRect(shape, fill, 2, false);
      draw.DrawRoundRect(shape, frame, 2);
      // ticks[0] is the count including itself: {3, 0.25, 0.5} on a shape 0..99 draws lines at x
      // 24 and 49 (99 × 0.25 = 24.75, truncated). Entries at or below 0 are skipped.
      const int count = ticks ? static_cast<int>(ticks[0]) : 0;
      for (int i = 1; i < count; ++i) {
        if (ticks[i] <= 0) continue;
        const int x = static_cast<int>(static_cast<float>(shape.left) +
                                       static_cast<float>(shape.right - shape.left) * ticks[i]);
        draw.DrawLine(POINT{x, shape.top}, POINT{x, shape.bottom - 1}, frame);
      }
    }
  } else {
    // Other kinds pass the kind itself to DrawStateFace, taking focus from DrawsFocus and its
    // colour from GetFocusColor, both of which subclasses can override.
    draw.DrawStateFace(rect, enabled, hot, pressed, checked, DrawsFocus(), background, frameKind_,
                       GetFocusColor(draw));
  }
  draw.EndBuffer();
}

void CGenericButton::PaintImage(ControlDraw& draw, const RECT& box) {
  const bool enabled = IsEnabled();
  const bool hot = IsHot();
  const bool pressed = IsPressed();
  const bool checked = IsChecked();
  // The disabled image is used only when it is set above 0; otherwise the normal image is used,
  // and 0 means none.
  const int image = (!enabled && disabledImageId_ > 0) ? disabledImageId_ : imageId_;
  COLORREF color = enabled ? draw.ForegroundColor() : draw.PaletteColor3();
  const int alignment = GetStyleValue();
  // Kind 4 shows its text in ASCII upper case.
  const std::u16string text = frameKind_ == 4 ? vl::text::AsciiUpper(GetText()) : GetText();
  if (image > 0 && !text.empty()) {
    RECT imageRect = box;
    // With alignment 1 the image moves 2 pixels in from its side. Layout 0 puts the image at the
    // left as a square of the box height, 2 at the right, and 1 at the top with a height equal to
    // the width, each capped at the box. The text starts 2 pixels beyond the image.
    if (alignment == 1) {
      if (imageLayout_ == 0) imageRect.left += 2;
      if (imageLayout_ == 1) imageRect.top += 2;
      if (imageLayout_ == 2) imageRect.right -= 2;
    }
    if (imageLayout_ == 0) imageRect.right = std::min(box.right, imageRect.left + imageRect.Height());
    if (imageLayout_ == 2) imageRect.left = std::max(box.left, imageRect.right - imageRect.Height());
    if (imageLayout_ == 1) imageRect.bottom = std::min(box.bottom, imageRect.top + imageRect.Width());
    draw.DrawThemedImage(imageRect, image, 0);
    RECT textRect = box;
    if (imageLayout_ == 0) textRect.left = imageRect.right + 2;
    if (imageLayout_ == 2) textRect.right = imageRect.left - 2;
    if (imageLayout_ == 1) textRect.top = imageRect.bottom + 2;
    // A checked, enabled, unpressed button draws its text in black, or in the inverse of a set
    // text colour.
    if (enabled && checked && !pressed) {
      color = textColor_ == kNoTextColor ? draw.ColorBlack() : (textColor_ ^ 0xFFFFFFu);
    }
    draw.DrawTextInRect(text, GetFontKind(), textRect, color, alignment, false);
  } else if (!text.empty()) {
    // For text alone, a set text colour inverted comes first, then the background colour for hot
    // kind 4 or checked kind 3, then the inverted background for checked and unpressed.
    if (enabled) {
      if (textColor_ != kNoTextColor) {
        color = textColor_ ^ 0xFFFFFFu;
      } else if ((hot && frameKind_ == 4) || (frameKind_ == 3 && checked)) {
        // A checked round button is filled with the foreground colour: its text takes the background's, which
        // contrasts in both themes.
        color = GetBackgroundColor(draw);
      } else if (checked && !pressed) {
        color = GetBackgroundColor(draw) ^ 0xFFFFFFu;
      }
    }
    draw.DrawTextInRect(text, GetFontKind(), box, color, alignment, false);
  } else if (image > 0) {
    // Paint has already inset the box by the padding, so an image without text is inset twice by
    // it, and it is drawn with the draw mode instead of 0.
    const int padding = GetPadding();
    const RECT inset{box.left + padding, box.top + padding, box.right - padding, box.bottom - padding};
    draw.DrawThemedImage(inset, image, drawMode_);
  }
}
