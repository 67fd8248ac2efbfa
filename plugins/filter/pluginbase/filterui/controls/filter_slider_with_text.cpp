// The slider with a size text.
#include "filterui/controls/filter_slider_with_text.h"

#include "controls/base/text_tables.h"
#include "controls/control_draw.h"
#include "controls/shared_fonts.h"

namespace {

// Height of the row that holds the caption, bar, edit box and percent label. The text line starts
// at this y.
constexpr int kSliderRowHeight = 26;
// The 26-row slider row plus 18 rows for the text line (44 - 26).
constexpr int kControlHeight = 44;

// A label in the small font, whatever the slider's own font.
class CSmallTextLabel : public CLabel {
 public:
  explicit CSmallTextLabel(CGenericControl* owner) : CLabel(owner) {}
  int GetFontKind() override { return kFontRegular11; }
};

}  // namespace

CFilterSliderWithText::CFilterSliderWithText(CGenericContainer* parent, const char16_t* text, CSDKValue* definition,
                                             int style)
    : CFilterSlider(parent, text, definition, style), textLine_(std::make_unique<CSmallTextLabel>(this)) {
  SetHeight(kControlHeight);
  // This makes a value of 0 read as "Auto" in GetSizeText.
  SetShowAuto(true);
  textLine_->SetAlignment(0);
}

CFilterSliderWithText::~CFilterSliderWithText() = default;

void CFilterSliderWithText::SetRect(const RECT& rect) {
  CFilterSlider::SetRect(rect);
  // Each part keeps the top, left and right the base slider gave it; only its bottom is cut to the
  // slider row. Absent parts, such as the percent label of a style-0 slider, are skipped.
  const auto toSliderRow = [](CControlComponent* part) {
    if (part == nullptr) return;
    RECT placed = part->GetRect();
    placed.bottom = placed.top + kSliderRowHeight;
    part->SetRect(placed);
  };
  toSliderRow(GetCaptionLabel());
  toSliderRow(GetBar());
  toSliderRow(GetEditBox());
  toSliderRow(GetPercentLabel());
  // The caption's right edge serves as both the text line's left and its width. A caption spanning
  // 0..80 gives a text line spanning 80..160.
  const int captionWidth = GetCaptionLabel()->GetRect().right;
  // The text line runs from the slider row down to the control's height, in the control's own
  // coordinates.
  textLine_->SetRect(RECT{captionWidth, kSliderRowHeight, 2 * captionWidth, rect.Height()});
}

std::u16string CFilterSliderWithText::GetSizeText() {
  const int32_t value = GetValue();
  if (GetShowAuto() && value == 0) return T7[Text7::kAuto];
  // For a range of 0..100, third is 33: values 1..33 are Small, 34..66 Medium and 67 up Large.
  const int32_t third = (GetMax() - GetMin()) / 3;
  if (value <= third) return T7[Text7::kSmall];
  if (value <= 2 * third) return T8[Text8::kMedium];
  return T8[Text8::kLarge];
}

void CFilterSliderWithText::Paint(ControlDraw& draw) {
  // The text is taken from the value at paint time, so it shows whatever value the slider holds
  // when drawn.
  textLine_->SetText(GetSizeText().c_str());
  draw.BeginBuffer();
  // The text line is painted after the slider, inside the same buffered drawing.
  CFilterSlider::Paint(draw);
  textLine_->Paint(draw);
  draw.EndBuffer();
}
