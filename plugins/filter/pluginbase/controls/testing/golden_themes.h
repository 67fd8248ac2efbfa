// The four pictures a control family is reviewed in: both colour themes at 96 and 144 DPI, each compared with its
// golden image "controls/<stem>_<theme>_<dpi>"; and controls placed on the dialog they are drawn in.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "controls/generic_dialog.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/surface.h"

namespace controls_testing {

// Adds the control to the dialog at the rectangle; gives it back.
template <typename Control>
Control* Place(CGenericDialog& dialog, Control* control, RECT rect) {
  dialog.AddChild(control);
  control->SetRect(rect);
  return control;
}

struct GoldenTheme {
  int theme;
  int dpi;
  const char* suffix;
};

inline constexpr GoldenTheme kGoldenThemes[] = {
    {0, 96, "dark_96"}, {0, 144, "dark_144"}, {1, 96, "light_96"}, {1, 144, "light_144"}};

// paint(theme, dpi) gives the picture; a logical width above 0 is checked, scaled by the DPI.
template <typename Paint>
void ExpectGoldenInBothThemes(const std::string& stem, Paint paint, int logicalWidth = 0) {
  for (const GoldenTheme& c : kGoldenThemes) {
    const std::string name = "controls/" + stem + "_" + c.suffix;
    SCOPED_TRACE(name);
    const vl::gfx::Surface shot = paint(c.theme, c.dpi);
    ASSERT_TRUE(shot.IsValid());
    if (logicalWidth > 0) {
      EXPECT_EQ(shot.Width(), logicalWidth * c.dpi / 96);
    }
    const vl::gfx::testing::GoldenResult result = vl::gfx::testing::CompareWithGolden(shot, name);
    EXPECT_TRUE(result.matches) << result.message;
  }
}

}  // namespace controls_testing
