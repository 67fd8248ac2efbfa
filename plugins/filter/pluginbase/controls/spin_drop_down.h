// CSpinDropDown: a drop-down with two small buttons between the label and the drop button that step through the
// choices without opening the list. The owner says whether a step either way is possible; the buttons follow.
#pragma once

#include "controls/generic_drop_down.h"
#include "controls/push_button.h"

class CSpinDropDown;

class CSpinDropDownButton : public CPushButton {
 public:
  CSpinDropDownButton(CGenericContainer* parent, CSpinDropDown* owner, bool isUp);

  bool IsUp() const { return isUp_; }
  // Only the drop-down places it.
  void SetRect(const RECT& rect) override;
  // With auto-repeat the step runs on the press and on every repeat, otherwise on the click.
  void OnLButtonDown(POINT point) override;
  void OnClick(POINT point) override;
  // The push-button face with an arrow; frame kind 4 widens the face by the padding so that neighbours share
  // their edges.
  void Paint(ControlDraw& draw) override;

 private:
  void Step();

  CSpinDropDown* owner_;
  bool isUp_;
};

class CSpinDropDown : public CGenericDropDown {
 public:
  CSpinDropDown(CGenericContainer* parent, const char16_t* text, CGenericDialog* ownerDialog = nullptr);

  virtual void StepUp() = 0;
  virtual void StepDown() = 0;
  virtual bool CanStepUp() = 0;
  virtual bool CanStepDown() = 0;
  virtual bool CanOpen() { return CanStepUp() || CanStepDown(); }

  // Enables each button by what its step (or the list) allows; owners call it after the choices changed.
  void UpdateButtonStates();
  void SetButtonsDrawMode(int mode);
  void SetButtonsFrameKind(int kind);
  CSpinDropDownButton* GetUpButton() const { return upButton_; }
  CSpinDropDownButton* GetDownButton() const { return downButton_; }

  void SetRect(const RECT& rect) override;
  void SetVisible(bool visible) override;
  void Enable(bool enabled) override;
  void Refresh() override;

 private:
  CSpinDropDownButton* upButton_ = nullptr;
  CSpinDropDownButton* downButton_ = nullptr;
};
