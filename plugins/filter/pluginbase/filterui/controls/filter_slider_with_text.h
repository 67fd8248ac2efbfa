// CFilterSliderWithText: a slider with a line of small text under its track that names the size its value
// stands for ("Small", "Medium", "Large", or "Auto" at 0), for parameters whose numbers mean little on their own.
#pragma once

#include <memory>
#include <string>

#include "controls/filter_track_bar.h"

class CFilterSliderWithText : public CFilterSlider {
 public:
  // Height 44; the value box shows "Auto" while the value is 0.
  CFilterSliderWithText(CGenericContainer* parent, const char16_t* text, CSDKValue* definition, int style);
  ~CFilterSliderWithText() override;

  // The slider's parts in the first 26 rows as a plain slider places them; the text line below them, from the
  // caption width to twice that.
  void SetRect(const RECT& rect) override;
  void Paint(ControlDraw& draw) override;

  // What the text line says for the current value.
  std::u16string GetSizeText();
  CLabel* GetTextLine() { return textLine_.get(); }

 private:
  std::unique_ptr<CLabel> textLine_;
};
