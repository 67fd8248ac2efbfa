/*
 * Checks the twelve shared fonts: heights, weights and face at factors 1 and 1.5, and null for the
 * indexes just outside 0..11. It also checks that creating them again while they exist keeps the
 * first set, and that each font kind picks its unscaled font and the one six places later.
 */
#include "controls/shared_fonts.h"

#include <gtest/gtest.h>

#include "platform/gfx/display.h"
#include "platform/gfx/font.h"

namespace {

TEST(SharedFontsTest, HeightsAndWeightsAtTwoScales) {
  struct Case {
    float scale;
    int heights[12];
  } cases[] = {
      {1.0f, {-12, -12, -11, -11, -16, -16, -12, -12, -11, -11, -16, -16}},
      {1.5f, {-12, -12, -11, -11, -16, -16, -18, -18, -16, -16, -24, -24}},  // -16.5 truncates to -16
  };
  for (const Case& c : cases) {
    // Deleted first, because creating does nothing while font 0 exists and would ignore this
    // case's factor.
    DeleteSharedFonts();
    CreateSharedFonts(c.scale);
    for (int i = 0; i < kSharedFontCount; ++i) {
      const vl::gfx::Font* font = GetSharedFont(i);
      ASSERT_NE(font, nullptr);
      EXPECT_EQ(font->Height(), c.heights[i]) << c.scale << " font " << i;
      EXPECT_EQ(font->Weight(), i % 2 ? 700 : 400) << i;
      EXPECT_EQ(font->Family(), "Trebuchet MS");
    }
  }
  DeleteSharedFonts();
  EXPECT_EQ(GetSharedFont(12), nullptr);
  EXPECT_EQ(GetSharedFont(-1), nullptr);
}

TEST(SharedFontsTest, CreatingAgainWhileTheyExistChangesNothing) {
  DeleteSharedFonts();
  EXPECT_FALSE(SharedFontsExist());
  vl::gfx::SetLogicalDpiOverride(144);
  // A logical DPI of 144 gives the scaled regular 12 a height of -18. Factor 2 would give -24, so
  // the height shows the later call changed nothing.
  const vl::gfx::Font* first = SelectSharedFont(0, true);  // made on first use, at the screen's factor
  EXPECT_TRUE(SharedFontsExist());
  CreateSharedFonts(2.0f);
  EXPECT_EQ(SelectSharedFont(0, true), first);
  EXPECT_EQ(first->Height(), -18);
  vl::gfx::SetLogicalDpiOverride(0);
  DeleteSharedFonts();
}

TEST(SharedFontsTest, FontKindsPickTheirFonts) {
  struct Case {
    int kind;
    int unscaled;
  } cases[] = {{3, 1}, {4, 4}, {6, 5}, {7, 2}, {9, 3}, {0, 0}, {1, 0}, {8, 0}, {-4, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SelectSharedFont(c.kind, false), GetSharedFont(c.unscaled)) << c.kind;
    EXPECT_EQ(SelectSharedFont(c.kind, true), GetSharedFont(c.unscaled + 6)) << c.kind;
  }
  DeleteSharedFonts();
}

}  // namespace
