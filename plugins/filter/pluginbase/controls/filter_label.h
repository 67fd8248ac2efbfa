// CFilterLabel: a plain text in a panel, word-wrapped by default, whose tooltip is its text. A double click on it
// goes to the control it is linked with (the control it names).
#pragma once

#include "controls/generic_control.h"

class CFilterLabel : public CGenericControl {
 public:
  CFilterLabel(CGenericContainer* parent, const char16_t* text);

  virtual bool IsWordWrap() { return wordWrap_; }
  // Only stores the flag; the next paint uses it.
  virtual void SetWordWrap(bool wrap) { wordWrap_ = wrap; }

  const NativeClass* GetNativeClass() override;
  void SetText(const char16_t* text) override;
  // Only a linked label takes the mouse.
  bool IsHitTestable() override { return linked_ != nullptr; }
  void OnDoubleClick(POINT point) override;
  void Paint(ControlDraw& draw) override;

  CGenericControl* GetLinkedControl() const { return linked_; }
  void SetLinkedControl(CGenericControl* control) { linked_ = control; }

 private:
  bool wordWrap_ = true;
  CGenericControl* linked_ = nullptr;
};
