/*
 * Checks the paint helpers: erasing a control through a paint target's origin and clip at a DPI
 * scale, and making and releasing the shared fonts once.
 */
#include "controls/control_paint.h"

#include <gtest/gtest.h>

#include "controls/drawing_test_control.h"
#include "controls/shared_fonts.h"
#include "platform/gfx/test_support.h"

namespace {

// A fixed red background and a fixed logical paint rectangle make the erased ink measurable.
class CRedControl : public CDrawingTestControl {
 public:
  COLORREF GetBackgroundColor(ControlDraw&) override { return vl::gfx::MakeRgb(255, 0, 0); }
  RECT GetPaintRect() override { return RECT{0, 0, 20, 10}; }
};

TEST(ControlPaintTest, ErasingFillsThePaintRectangleWithinTheTargetAtTheDpiScale) {
  vl::gfx::Surface surface(60, 40);
  // The control's client area starts at (10, 5) of its top-level surface; everything but its last column is
  // invalid.
  vl::ui::PaintTarget target;
  target.surface = &surface;
  target.origin = vl::ui::Point{10, 5};
  target.clip = vl::ui::Rect{10, 5, 39, 40};
  CRedControl control;
  // At 1.5 the logical 20 by 10 rectangle becomes 30 by 15 device pixels.
  control.dpiScale = DpiScale{1.5f, 1.5f};
  EraseControlWindow(&control, target);
  // Logical (0, 0, 20, 10) is device (0, 0, 30, 15): surface (10, 5) .. (40, 20), less the last column.
  EXPECT_EQ(vl::gfx::testing::InkBounds(surface), (RECT{10, 5, 39, 20}));
  EXPECT_EQ(surface.ColorAt(20, 10), vl::gfx::MakeRgb(255, 0, 0));
}

TEST(ControlPaintTest, SharedFontsAreMadeOnceAndReleased) {
  // Starts from released fonts, so fonts left by an earlier test cannot make the first call a
  // no-op.
  ReleaseSharedFonts();
  // HWND::None gives WM_SETFONT no real window to reach; only the shared font state is checked.
  CreateSharedFontsOnce(HWND::None, 1.0f);
  EXPECT_TRUE(SharedFontsExist());
  const vl::gfx::Font* font = GetSharedFont(0);
  CreateSharedFontsOnce(HWND::None, 1.0f);
  EXPECT_EQ(GetSharedFont(0), font);
  ReleaseSharedFonts();
  EXPECT_FALSE(SharedFontsExist());
}

}  // namespace
