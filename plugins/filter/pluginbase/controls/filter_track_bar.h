// CFilterTrackBar: a value-bound control that steps its value with the arrow keys and the wheel (ten at a time
// with Shift) and resets it on a double click. CFilterSlider adds the visible parts: a caption label, a touch
// slider bar, a numeric edit box and, for the percent styles, a "%" label, all bound to the control's own value.
#pragma once

#include <memory>
#include <optional>

#include "controls/control_component.h"
#include "controls/filter_parameter_button.h"
#include "controls/slider_bar.h"
#include "controls/value_edit_box.h"

class CFilterTrackBar : public CFilterParameterButton {
 public:
  CFilterTrackBar(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);

  // Value + delta, clamped to the range, written.
  virtual void StepValue(int delta);
  // The minimum when it is above 0, else 0; then the keyboard focus.
  virtual void ResetValue();

  // Up +1, Down -1, ten times that with Shift; synchronised.
  bool OnKeyDown(uint32_t key) override;
  void OnMouseWheel(POINT point, int delta) override;
  void OnDoubleClick(POINT point) override;
  // Undo and Redo as the dialog can; everything else enabled.
  bool IsMenuItemEnabled(int commandId) override;
};

class CFilterSlider : public CFilterTrackBar {
 public:
  CFilterSlider(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);

  virtual bool GetShowAuto() { return showAuto_; }
  virtual void SetShowAuto(bool show) { showAuto_ = show; }
  virtual void SetLabelWidth(int width) { labelWidth_ = width; }

  // Caption (0, 0, label width, H), bar (label width, 0, W - 66, H), edit box (W - 59, 0, W - 19, H) and the
  // "%" column (W - 12, 0, W, H), which stays reserved without the label.
  void SetRect(const RECT& rect) override;
  void OnLButtonDown(POINT point) override;
  void OnMouseMove(POINT point) override;
  void OnMouseDrag(POINT point) override;
  void OnLButtonUp(POINT point) override;
  // Enter and Escape end an edit of the box, keeping or taking back what was typed, and never reach the dialog's
  // OK or Cancel: a person typing a value means that value, not the end of the window.
  bool OnKeyDown(uint32_t key) override;
  // Losing the focus keeps what was typed.
  void OnFocusChanged(bool gained) override;
  bool OnSetCursor(POINT point) override;
  // Honoured only while enabling is allowed.
  void Enable(bool enabled) override;
  bool IsTabStop() override { return true; }
  void Paint(ControlDraw& draw) override;

  CLabel* GetCaptionLabel() { return caption_.get(); }
  CLabel* GetPercentLabel() { return percent_.get(); }
  CValueEditBox* GetEditBox() { return edit_.get(); }
  CSliderBarTouch* GetBar() { return bar_.get(); }
  bool IsDragging() const { return dragging_; }

 private:
  // Mouse input is taken only while enabling is allowed and the control is shown and enabled.
  bool TakesMouse();
  void HandleMove(POINT point);
  // Ends an edit of the box: with revert the value goes back to what it was before the first typed key; the focus
  // goes to the dialog, so that the next Enter or Escape is the dialog's again.
  void EndEdit(bool revert);

  bool showAuto_ = false;
  bool dragging_ = false;
  int labelWidth_ = 80;
  // The value before the first key typed into the box since it took the focus; unset while nothing was typed.
  std::optional<int32_t> valueBeforeTyping_;
  std::unique_ptr<CLabel> caption_;
  std::unique_ptr<CLabel> percent_;
  std::unique_ptr<CValueEditBox> edit_;
  std::unique_ptr<CSliderBarTouch> bar_;
};
