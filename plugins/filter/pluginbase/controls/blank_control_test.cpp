/*
 * Checks that AddSpacer gives a square, windowless control, and that laying out a row moves the
 * following button by the spacer's size plus the gap.
 */
#include "controls/blank_control.h"

#include <gtest/gtest.h>

#include "controls/generic_container.h"
#include "controls/push_button.h"

namespace {

TEST(BlankControlTest, ASpacerTakesItsSizeInEitherDirection) {
  struct Case {
    int direction;
    RECT button;
  };
  // The spacer's 5 plus the gap of 2 puts the button at 7. Laid out down, it spans the full width
  // 100 and keeps its height 20 (bottom 27). Laid out right, it keeps its width 30 (right 37) and
  // spans the full height 50.
  const Case cases[] = {{kLayoutDown, RECT{0, 7, 100, 27}}, {kLayoutRight, RECT{7, 0, 37, 50}}};
  for (const Case& c : cases) {
    CGenericContainer row;
    CBlankControl* spacer = row.AddSpacer(5);
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->GetWidth(), 5);
    EXPECT_EQ(spacer->GetHeight(), 5);
    EXPECT_FALSE(spacer->WantsNativeWindow()) << "a spacer has no window to clip or paint";
    auto* button = static_cast<CPushButton*>(row.AddChild(new CPushButton(&row, u"b")));
    button->SetWidth(30);
    button->SetHeight(20);
    const RECT area{0, 0, 100, 50};
    row.LayoutChildren(&area, c.direction, 2, nullptr, nullptr, false);
    EXPECT_EQ(button->GetRect(), c.button) << c.direction;
  }
}

}  // namespace
