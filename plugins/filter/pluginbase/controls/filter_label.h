// CFilterLabel: a line of text, or a word-wrapped block, in an owner-drawn window. Its tooltip is its text; a
// double click on it goes to the control it is linked with.
#pragma once

#include "controls/generic_control.h"

class CFilterLabel : public CGenericControl {
 public:
  CFilterLabel(CGenericContainer* parent, const char16_t* text);

  virtual bool IsWordWrap();
  // Stores the flag; the next paint uses it.
  virtual void SetWordWrap(bool wrap);

  CGenericControl* GetLinkedControl() const { return linked_; }
  void SetLinkedControl(CGenericControl* control) { linked_ = control; }

  const NativeClass* GetNativeClass() override;
  void Paint(ControlDraw& draw) override;
  void OnDoubleClick(POINT point) override;

 private:
  bool wordWrap_ = true;
  CGenericControl* linked_ = nullptr;
};
