// The slider with a size text: what the text says across the range, and where the parts go.
#include "filterui/controls/filter_slider_with_text.h"

#include <gtest/gtest.h>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"

namespace {

// Both tests bind to this size parameter; the first test's thirds rely on its 0..100 range.
CSDKValue PortraitSize() {
  return CSDKValue(FourCC("stnP"), u"Portrait Size", u"Portrait Size", u"", 0, 100, 0, 1, 128, 0, 2, -1, -1, u"",
                   false);
}

TEST(FilterSliderWithTextTest, SizeTextAcrossTheRange) {
  struct Case {
    int32_t value;
    const char16_t* text;
  };
  // Thirds of 0..100 are 33 wide: 0 is automatic.
  const Case cases[] = {{0, u"Auto"},    {1, u"Small"},  {33, u"Small"},  {34, u"Medium"},
                        {66, u"Medium"}, {67, u"Large"}, {100, u"Large"}};
  CSDKValue size = PortraitSize();
  // The control has no parent and is bound to `size`, so changing `size` drives GetSizeText
  // directly.
  CFilterSliderWithText slider(nullptr, u"Portrait Size", &size, 0);
  EXPECT_TRUE(slider.GetShowAuto());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The test sets the bound value, not the slider, which shows that GetSizeText reads through
    // the definition.
    size.SetValue(c.value);
    EXPECT_EQ(slider.GetSizeText(), c.text);
  }
  // Without the automatic meaning, 0 is small.
  slider.SetShowAuto(false);
  // With the automatic meaning off, 0 falls in the first third (0 <= 33).
  size.SetValue(0);
  EXPECT_EQ(slider.GetSizeText(), u"Small");
}

TEST(FilterSliderWithTextTest, PartsInTheFirstRowsAndTheTextBelowThem) {
  CSDKValue size = PortraitSize();
  CFilterSliderWithText slider(nullptr, u"Portrait Size", &size, 0);
  EXPECT_EQ(slider.GetHeight(), 44);
  // The rectangle is offset by (10, 20), yet the parts are expected from (0, 0). SetRect places
  // them in the control's own coordinates, and the text line's bottom is the rectangle's height,
  // 44.
  slider.SetRect(RECT{10, 20, 310, 64});
  const auto expect = [](CControlComponent* part, RECT expected) {
    ASSERT_NE(part, nullptr);
    const RECT placed = part->GetRect();
    EXPECT_EQ(placed.left, expected.left);
    EXPECT_EQ(placed.top, expected.top);
    EXPECT_EQ(placed.right, expected.right);
    EXPECT_EQ(placed.bottom, expected.bottom);
  };
  // Lefts and rights come from the base slider's layout; only the bottoms are cut to 26.
  expect(slider.GetCaptionLabel(), RECT{0, 0, 80, 26});
  expect(slider.GetBar(), RECT{80, 0, 234, 26});
  expect(slider.GetEditBox(), RECT{241, 0, 281, 26});
  // The text line spans from the caption's right edge (80) to twice that (160), over rows 26..44.
  expect(slider.GetTextLine(), RECT{80, 26, 160, 44});
  // A style-0 slider has no percent label, so the layout skips it.
  EXPECT_EQ(slider.GetPercentLabel(), nullptr);

  // With style 1 the slider has a percent label, which must also be cut to the slider row.
  CFilterSliderWithText percent(nullptr, u"Portrait Size", &size, 1);
  // A 60-wide caption moves the text line to 60..120, which shows that the line follows the
  // caption width.
  percent.SetLabelWidth(60);
  percent.SetRect(RECT{0, 0, 300, 44});
  expect(percent.GetPercentLabel(), RECT{288, 0, 300, 26});
  expect(percent.GetTextLine(), RECT{60, 26, 120, 44});
}

}  // namespace
