// The toolkit's state faces and boxes in every state, in both themes, at 96 and 144 DPI, compared with reviewed
// images.
#include <gtest/gtest.h>

#include <string>

#include "controls/dpi_scale.h"
#include "controls/shared_fonts.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/golden_image.h"

namespace {

// One column's flags, passed unchanged to every drawing call in that column.
struct State {
  bool enabled, hot, pressed, checked, focused;
};

constexpr State kStates[] = {
    {true, false, false, false, false},  // normal
    {true, true, false, false, false},   // hot
    {true, false, true, false, false},   // pressed
    {true, false, false, true, false},   // checked
    {true, false, true, true, false},    // pressed and checked
    {true, false, false, false, true},   // focused
    {false, false, false, false, false}, // disabled
    {false, false, false, true, false},  // disabled and checked
};
// There are eight columns of 52 pixels and six rows of 30 pixels each: two faces, a box, a ticked
// box, a double frame and a themed image, starting at y 4, 34, 64, 94, 124 and 150.
constexpr int kColumns = sizeof kStates / sizeof kStates[0];
constexpr int kCell = 52;
constexpr int kRows = 6;

// Draws one theme's block of 8 × 52 = 416 pixels from left, filling it with the theme's background
// first. Each item is 44 pixels wide and sits 4 pixels into its cell.
void DrawStates(WinControlDC& dc, int left) {
  dc.FillRectColor({left, 0, left + kColumns * kCell, kRows * 30}, dc.BackgroundColor());
  for (int column = 0; column < kColumns; ++column) {
    const State& s = kStates[column];
    int x = left + column * kCell + 4;
    RECT face{x, 4, x + 44, 26};
    dc.DrawStateFace(face, s.enabled, s.hot, s.pressed, s.checked, s.focused, std::nullopt, 0, std::nullopt);
    dc.DrawTextInRect(u"OK", 0, face, s.enabled ? dc.ForegroundColor() : dc.PaletteColor3(), 1, false);
    dc.DrawStateFace(RECT{x, 34, x + 44, 56}, s.enabled, s.hot, s.pressed, s.checked, s.focused, std::nullopt, 2,
                     std::nullopt);
    dc.DrawStateBox(RECT{x + 12, 64, x + 30, 82}, true, s.enabled, s.hot, s.pressed, s.checked, s.focused,
                    std::nullopt, 3, std::nullopt);
    const float ticks[] = {0.25f, 0.5f, 0.75f};
    dc.DrawStateBoxTicks(RECT{x, 94, x + 44, 112}, ticks, false, s.enabled, s.hot, s.pressed, s.checked, s.focused,
                         std::nullopt, 4, std::nullopt);
    RECT frame{x, 124, x + 44, 146};
    dc.DrawDoubleFrame(frame, s.enabled, s.checked, std::nullopt);
    // Checked and unchecked columns use different image keys.
    dc.DrawThemedImage(RECT{x + 8, 150, x + 36, 178}, s.checked ? 10004 : 10005, 0);
  }
}

TEST(StateDrawingGoldenTest, FacesAndBoxesInEveryStateAndBothThemes) {
  for (int dpi : {96, 144}) {
    float scale = dpi / 96.0f;
    // Both themes share one surface, theme 0 on the left half and theme 1 on the right. That is
    // 832 by 180 logical pixels, or 1248 by 270 at 144 DPI, where the scale is 1.5.
    int width = 2 * kColumns * kCell;
    int height = kRows * 30;
    vl::gfx::Surface surface(static_cast<int>(width * scale), static_cast<int>(height * scale));
    vl::gfx::DeviceContext target(&surface);
    for (int theme = 0; theme < 2; ++theme) {
      // Each theme gets a fresh drawing context, and both contexts draw into the same target.
      WinControlDC dc(nullptr);
      dc.SetDpiScale(DpiScale{scale, scale});
      dc.SetTheme(theme);
      dc.SetBrightness(80);
      dc.SetTarget(&target);
      dc.SetDpiTransform();
      DrawStates(dc, theme * kColumns * kCell);
    }
    auto result = vl::gfx::testing::CompareWithGolden(surface, "controls/state_drawing_" + std::to_string(dpi));
    EXPECT_TRUE(result.matches) << result.message;
  }
}

}  // namespace
