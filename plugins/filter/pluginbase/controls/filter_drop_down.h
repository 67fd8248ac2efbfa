// CFilterDropDown: a value-bound control with a caption label on the left and a value drop-down box filling the
// rest. A click on the box opens its list; Up, Down, Home, End and the wheel step through the value's range.
#pragma once

#include <memory>

#include "controls/control_component.h"
#include "controls/filter_parameter_button.h"
#include "controls/value_drop_down_box.h"

class CFilterDropDown : public CFilterParameterButton {
 public:
  // Over an int variable: always a caption label and a box.
  CFilterDropDown(CGenericContainer* parent, const char16_t* text, int32_t* variable, int style);
  // Over a definition: a caption label only with a text; the box given (a subclass's own, taken over) or a new
  // one; a choice-list definition gets one item per choice label, valued by position.
  CFilterDropDown(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style,
                  CValueDropDownBox* box = nullptr);

  int GetFrameKind() override { return frameKind_; }
  void SetFrameKind(int kind) override { frameKind_ = kind; }

  // Forwarded to the box; without one nothing happens and the count is 0.
  virtual void AddItem(const char16_t* text);
  virtual void AddValueItem(const char16_t* text, int value, bool enabled);
  virtual void AddSeparator();
  virtual void ClearItems();
  virtual void SelectValue(int value);
  virtual int GetItemCount();
  virtual void SetLabelWidth(int width) { labelWidth_ = width; }
  virtual void SetLabelAlignment(int alignment);

  // Places the caption label over the label width and the box over the rest, the box inset by the padding.
  void SetRect(const RECT& rect) override;
  void OnClick(POINT point) override;
  bool OnKeyDown(uint32_t key) override;
  void OnMouseWheel(POINT point, int delta) override;
  void Paint(ControlDraw& draw) override;

  CLabel* GetCaptionLabel() { return caption_.get(); }
  CValueDropDownBox* GetBox() { return box_.get(); }

 private:
  int frameKind_ = 0;
  int labelWidth_ = 80;
  std::unique_ptr<CLabel> caption_;
  std::unique_ptr<CValueDropDownBox> box_;
};
