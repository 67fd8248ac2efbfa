// Check boxes bound to a value: CFilterCheckbox toggles between 0 and 1 (or, as a radio button, writes its checked
// value) and draws a box with a bold check mark, a grey fill for the mixed state (negative values) and its text.
// CFilterPresetButton is a radio button over the panel's preset selection that applies its preset when clicked
// and draws as a plain button.
#pragma once

#include <string>

#include "controls/filter_parameter_button.h"

class CFilterCheckbox : public CFilterParameterButton {
 public:
  CFilterCheckbox(CGenericContainer* parent, const char16_t* text, CSDKValue* definition);
  CFilterCheckbox(CGenericContainer* parent, const char16_t* text, int32_t* variable);

  virtual bool IsRadio() { return radio_; }
  virtual void SetRadio(bool radio) { radio_ = radio; }
  virtual int32_t GetCheckedValue() { return checkedValue_; }
  virtual void SetCheckedValue(int32_t value) { checkedValue_ = value; }

  // Checked while the value equals the checked value.
  bool IsChecked() override;
  void OnClick(POINT point) override;
  void Paint(ControlDraw& draw) override;

 private:
  bool radio_ = false;
  int32_t checkedValue_ = 1;
};

class CFilterPresetButton : public CFilterCheckbox {
 public:
  // A check box over the panel's preset-selection int; no preset (checked value -1) and centred text.
  CFilterPresetButton(CGenericContainer* parent, const char16_t* text, int32_t* variable);

  virtual const std::u16string& GetPresetText() { return presetText_; }
  virtual void SetPresetText(const std::u16string& text) { presetText_ = text; }
  virtual void SetPresetText(const char16_t* text) { presetText_ = text ? text : u""; }
  virtual const std::u16string& GetPresetNote() { return presetNote_; }
  virtual void SetPresetNote(const std::u16string& text) { presetNote_ = text; }
  virtual void SetPresetNote(const char16_t* text) { presetNote_ = text ? text : u""; }

  // With a preset: selects it in the dialog's preset selector, applies it to the session and tells the dialog;
  // then the check-box click.
  void OnClick(POINT point) override;
  // The plain button face; while checked, a filled face (frame kinds 3 and 4) takes the theme's foreground.
  void Paint(ControlDraw& draw) override;

 private:
  std::u16string presetText_;
  std::u16string presetNote_;
};
