// Track bars and sliders.
#include "controls/filter_track_bar.h"

#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/control_draw.h"
#include "controls/generic_container.h"
#include "controls/generic_dialog.h"
#include "controls/native_window.h"
#include "platform/ui/virtual_keys.h"

CFilterTrackBar::CFilterTrackBar(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style)
    : CFilterParameterButton(parent, text, definition, style) {
  // Track bars default to a height of 21; CFilterSlider overrides this with 26.
  SetHeight(21);
}

// Widened to long long before adding, so a step at the int32 limits cannot overflow before it is
// clamped.
void CFilterTrackBar::StepValue(int delta) { WriteClamped(static_cast<long long>(GetValue()) + delta); }

// Resets to min when min is above 0, else to 0: range 10..100 gives 10, range -50..50 gives 0.
void CFilterTrackBar::ResetValue() {
  const int32_t min = GetMin();
  SetValue(min > 0 ? min : 0);
  SetFocus();
}

// Up and Down step by 1, or 10 with Shift, then report and redraw. Other keys return false, which
// CFilterSlider uses to pass them to its edit box.
bool CFilterTrackBar::OnKeyDown(uint32_t key) {
  int delta = 0;
  if (key == vl::ui::VK_UP) delta = 1;
  if (key == vl::ui::VK_DOWN) delta = -1;
  if (delta == 0) return false;
  StepValue(IsShiftDown() ? 10 * delta : delta);
  SyncValue();
  Invalidate(true, false);
  return true;
}

void CFilterTrackBar::OnMouseWheel(POINT, int delta) {
  if (delta == 0) return;
  // Only the wheel's sign counts, so any notch size steps by 1 (10 with Shift).
  const int step = delta > 0 ? 1 : -1;
  StepValue(IsShiftDown() ? 10 * step : step);
  SyncValue();
  Invalidate(true, false);
}

void CFilterTrackBar::OnDoubleClick(POINT) {
  // A disabled control ignores the double click and keeps its value.
  if (!IsEnabled()) return;
  ResetValue();
  SyncValue();
  Invalidate(true, false);
}

bool CFilterTrackBar::IsMenuItemEnabled(int commandId) {
  CGenericDialog* dialog = GetDialog();
  // Undo and redo follow the dialog's history; with no dialog they stay enabled, as do all other
  // commands.
  if (commandId == CGenericDialog::kCommandUndo) return !dialog || dialog->CanUndo();
  if (commandId == CGenericDialog::kCommandRedo) return !dialog || dialog->CanRedo();
  return true;
}

// The slider is a label, a value edit box and a bar; the percent label exists only for percent
// styles, and every later use checks it for null.
CFilterSlider::CFilterSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style)
    : CFilterTrackBar(parent, text, definition, style),
      caption_(std::make_unique<CLabel>(this)),
      edit_(std::make_unique<CValueEditBox>(this, this)),
      bar_(std::make_unique<CSliderBarTouch>(this, this)) {
  SetHeight(26);
  const int shownStyle = GetStyle();
  if (shownStyle == kStylePercent || shownStyle == kStyleSignedPercent) {
    percent_ = std::make_unique<CLabel>(this);
    percent_->SetText(u"%");
    percent_->SetAlignment(0);
  }
}

// Fixed columns from the right: for a width of 300 the bar ends at 234, the edit box spans
// 241..281 and the percent label 288..300; the label takes the first labelWidth_ pixels.
void CFilterSlider::SetRect(const RECT& rect) {
  CGenericButton::SetRect(rect);
  const int width = rect.Width();
  const int height = rect.Height();
  caption_->SetRect(RECT{0, 0, labelWidth_, height});
  bar_->SetRect(RECT{labelWidth_, 0, width - 66, height});
  edit_->SetRect(RECT{width - 59, 0, width - 19, height});
  if (percent_) percent_->SetRect(RECT{width - 12, 0, width, height});
}

// Mouse input is taken only when enabling is allowed and the control is shown and enabled.
bool CFilterSlider::TakesMouse() { return IsEnableAllowed() && IsShown() && IsEnabled(); }

// A press on the bar starts a drag; a press in the edit box goes to the box. The value is compared
// with the one held before, so the dialog hears only of real changes.
void CFilterSlider::OnLButtonDown(POINT point) {
  if (!TakesMouse()) return;
  const int32_t before = GetValue();
  SetFocus();
  if (bar_->HitTest(point)) {
    bar_->OnMouseDown(point);
    dragging_ = true;
    Invalidate(true, false);
  }
  if (edit_->HitTest(point)) {
    edit_->OnMouseDown(point);
    Invalidate(true, false);
  }
  if (GetValue() != before) SyncValue();
}

// While dragging, the bar follows the pointer even outside its rect; the edit box gets moves only
// while the pointer is over it.
void CFilterSlider::HandleMove(POINT point) {
  if (!TakesMouse()) return;
  const int32_t before = GetValue();
  if (dragging_) {
    bar_->OnMouseMove(point);
    Invalidate(true, false);
  }
  if (edit_->HitTest(point)) {
    edit_->OnMouseMove(point);
    Invalidate(true, false);
  }
  if (GetValue() != before) SyncValue();
}

void CFilterSlider::OnMouseMove(POINT point) {
  CGenericButton::OnMouseMove(point);
  HandleMove(point);
}

void CFilterSlider::OnMouseDrag(POINT point) {
  CGenericButton::OnMouseDrag(point);
  HandleMove(point);
}

void CFilterSlider::OnLButtonUp(POINT point) {
  if (!TakesMouse()) return;
  const int32_t before = GetValue();
  // A drag ends at the release even off the bar, so dragging_ cannot stay set.
  if (dragging_ || bar_->HitTest(point)) {
    dragging_ = false;
    bar_->OnMouseUp(point);
    Invalidate(true, false);
  }
  // Always: a selection drag released outside the box must end too.
  edit_->OnMouseUp(point);
  if (edit_->HitTest(point)) Invalidate(true, false);
  if (GetValue() != before) SyncValue();
}

bool CFilterSlider::OnKeyDown(uint32_t key) {
  // Return keeps the typed value and Escape restores it; both end the edit.
  if (key == vl::ui::VK_RETURN || key == vl::ui::VK_ESCAPE) {
    EndEdit(key == vl::ui::VK_ESCAPE);
    return true;
  }
  // Up and Down are handled by the track bar first, so the edit box never sees them.
  if (CFilterTrackBar::OnKeyDown(key)) return true;
  const int32_t before = GetValue();
  if (!edit_->OnKeyDown(key)) return false;
  if (GetValue() != before) {
    // Only the first change of a typing run is recorded, so Escape returns to the value before the
    // whole run.
    if (!valueBeforeTyping_) valueBeforeTyping_ = before;
    SyncValue();
  }
  Invalidate(true, false);
  return true;
}

void CFilterSlider::EndEdit(bool revert) {
  const std::optional<int32_t> before = valueBeforeTyping_;
  // Cleared first, so a later Escape cannot revert a second time.
  valueBeforeTyping_.reset();
  if (revert && before && GetValue() != *before) {
    SetValue(*before);
    SyncValue();
  }
  Invalidate(true, false);
  // Focus moves to the dialog only if the slider still holds it.
  if (CGenericDialog* dialog = GetDialog(); dialog && HasFocus()) dialog->SetFocus();
}

void CFilterSlider::OnFocusChanged(bool gained) {
  CFilterTrackBar::OnFocusChanged(gained);
  // Losing focus drops the revert point, so the typed value stays.
  if (!gained) valueBeforeTyping_.reset();
}

// The I-beam cursor is shown over the edit box, the base cursor elsewhere.
bool CFilterSlider::OnSetCursor(POINT point) {
  if (edit_->HitTest(point)) {
    SetCursorIBeam();
    return true;
  }
  return CGenericControl::OnSetCursor(point);
}

// Enable(true) has no effect while enabling is not allowed.
void CFilterSlider::Enable(bool enabled) { CGenericControl::Enable(enabled && IsEnableAllowed()); }

void CFilterSlider::Paint(ControlDraw& draw) {
  // Drawn in one buffer: background, bar, label, edit box, then the percent label.
  draw.BeginBuffer();
  draw.FillRectColor(GetPaintRect(), GetBackgroundColor(draw));
  bar_->Paint(draw);
  caption_->Paint(draw);
  // The edit box's auto flag is refreshed just before each paint.
  edit_->SetShowAuto(showAuto_);
  edit_->Paint(draw);
  if (percent_) percent_->Paint(draw);
  draw.EndBuffer();
}

CFilterSlider* CGenericContainer::AddFilterSlider(CFilterSlider** out, const char16_t* text, FourCharCode code,
                                                  bool percent, CSDKValueList* values) {
  // With no list or no value for code, no slider is made and *out is set to null.
  CSDKValue* value = values != nullptr ? values->FindByKey(code) : nullptr;
  CFilterSlider* slider = nullptr;
  if (value != nullptr) {
    // Signed style when the value can go below 0, plus the percent flag when asked.
    const int style = (value->GetMin() < 0 ? kStyleSigned : kStylePlain) + (percent ? kStylePercent : 0);
    // A null text falls back to the value's name.
    const std::u16string label = text != nullptr ? std::u16string(text) : value->GetName();
    slider = static_cast<CFilterSlider*>(AddChild(new CFilterSlider(this, label.c_str(), value, style)));
  }
  if (out != nullptr) *out = slider;
  return slider;
}
