/*
 * Exercises push buttons inside a scripted headless dialog. Each test sets the dialog's build
 * callback to add its controls, queues Step actions that drive the pointer through HeadlessBackend
 * and record state, then calls DoModal, which returns once a step ends the dialog. The
 * expectations are checked afterwards, against what the steps recorded. ProbeButton subclasses
 * CPushButton to log the time of each OnLButtonDown and the rectangle handed to PaintFrame. A few
 * tests build a bare CGenericContainer with no dialog, to check geometry and drawing choices
 * directly.
 */
#include "controls/generic_button.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preference_table.h"
#include "controls/control_draw.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_param_group.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "controls/shared_fonts.h"
#include "controls/win_control_dc.h"
#include "platform/gfx/display.h"
#include "platform/gfx/font.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

using vl::ui::HeadlessBackend;

// Each test fills in the build callback of this dialog to add its controls.
class ButtonDialog : public controls_testing::BuiltDialog<ButtonDialog> {};

// Records its presses and the box its frame is painted in.
class ProbeButton : public CPushButton {
 public:
  ProbeButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  void OnLButtonDown(POINT point) override {
    CPushButton::OnLButtonDown(point);
    // Auto-repeat reaches this override as well, so the vector holds the press and every repeat,
    // stamped with the queue's clock.
    pressTimes.push_back(vl::ui::MessageQueue::Current().Now());
  }
  void PaintFrame(ControlDraw& draw, const RECT& rect, bool enabled, const float* ticks) override {
    // Stored before the base class paints, so the rectangle of the last frame painted is the one
    // kept.
    frameBox = rect;
    CPushButton::PaintFrame(draw, rect, enabled, ticks);
  }
  std::vector<int64_t> pressTimes;
  RECT frameBox{};
};

using controls_testing::Add;
using ButtonTest = controls_testing::ScriptedDialogTest;

TEST_F(ButtonTest, StateBitsFollowTheMouseAndHotTrackingMovesFromButtonToButton) {
  ButtonDialog dialog;
  ProbeButton *first = nullptr, *second = nullptr;
  dialog.build = [&](ButtonDialog& d) {
    first = Add<ProbeButton>(d, u"first", RECT{10, 10, 100, 32});
    second = Add<ProbeButton>(d, u"second", RECT{110, 10, 200, 32});
  };
  std::vector<unsigned> firstStates, secondStates;
  auto record = [&] {
    firstStates.push_back(first->ComputeState());
    secondStates.push_back(second->ComputeState());
  };
  // The first argument of Step is the wait in milliseconds after the previous step; zero runs the
  // action with no wait after the one before it.
  Step(0, [&] { HeadlessBackend::MoveTo(first->GetHwnd()); });
  Step(0, record);  // first hot
  Step(0, [&] { HeadlessBackend::MoveTo(second->GetHwnd()); });
  Step(0, record);  // first left, second hot
  Step(0, [&] { HeadlessBackend::Press(second->GetHwnd()); });
  Step(0, record);  // second pressed
  Step(0, [&] { HeadlessBackend::MoveTo(first->GetHwnd()); });
  Step(0, record);  // captured: neither changes its hot flag
  Step(0, [&] { HeadlessBackend::Release(first->GetHwnd()); });
  // The release goes to the first button's window while the second button holds the capture. The
  // later move within the first button is what makes it hot again.
  Step(0, [&] { HeadlessBackend::MoveTo(first->GetHwnd(), vl::ui::Point{2, 2}); });
  Step(0, record);  // released: the pointer is over the first again
  Step(0, [&] {
    // Disabling clears only the enabled bit. The second button stays hot, so its last sample is H
    // alone.
    second->Enable(false);
    record();
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  const unsigned E = kButtonEnabled, H = kButtonHot, P = kButtonPressed;
  // There are six samples per button. The first button is hot only when the pointer is over it and
  // nothing holds the capture: samples 1, 5 and 6.
  EXPECT_EQ(firstStates, (std::vector<unsigned>{E | H, E, E, E, E | H, E | H}));
  // The second button's leave came while it held the capture, so it stays hot until the pointer returns.
  EXPECT_EQ(secondStates, (std::vector<unsigned>{E, E | H, E | H | P, E | H | P, E | H, H}));
}

TEST_F(ButtonTest, AHeldAutoRepeatButtonRepeatsAt500ThenEvery100Milliseconds) {
  struct Case {
    const char* name;
    bool disableWhileHeld;
    std::vector<int64_t> expected;
  };
  // Repeats start 500 ms after the press and follow every 100 ms while the button is held. With a
  // press at 0, repeats come at 500, 600 and 700, and the release at 750 comes before 800.
  // Disabling at 650 stops the repeats before the one at 700.
  const Case cases[] = {
      {"held until 750 ms", false, {0, 500, 600, 700}},
      {"disabled at 650 ms", true, {0, 500, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonDialog dialog;
    ProbeButton* button = nullptr;
    dialog.build = [&](ButtonDialog& d) {
      button = Add<ProbeButton>(d, u"+", RECT{10, 10, 40, 32});
      button->SetAutoRepeat(true);
    };
    int64_t start = 0;
    Step(0, [&] {
      start = vl::ui::MessageQueue::Current().Now();
      HeadlessBackend::Press(button->GetHwnd());
    });
    if (c.disableWhileHeld) {
      // Steps wait relative to each other, so 650 then 100 puts the release at 750, the same time
      // as in the other case.
      Step(650, [&] { button->Enable(false); });
      Step(100, [&] { HeadlessBackend::Release(button->GetHwnd()); });
    } else {
      Step(750, [&] { HeadlessBackend::Release(button->GetHwnd()); });
    }
    Step(1000, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Test", false);
    std::vector<int64_t> relative;
    // Times are made relative to the first step, so the queue's absolute clock does not matter.
    for (int64_t time : button->pressTimes) relative.push_back(time - start);
    EXPECT_EQ(relative, c.expected);
  }
}

TEST_F(ButtonTest, AClickReportsTheCommandAndAnOkButtonMayBeRefused) {
  struct Refusing : ButtonDialog {
    // Refusing here makes the OK click leave the dialog open, which the step after it observes.
    bool CanAcceptOk() override { return false; }
  } dialog;
  CPushButton* command = nullptr;
  COKButton* ok = nullptr;
  struct Recorder : CControlActionHandler {
    std::vector<int> kinds;
    bool HandleAction(CGenericControl*, intptr_t, int kind) override {
      kinds.push_back(kind);
      // Returning true stops the action from going further up the parent chain in
      // CGenericControl::HandleAction.
      return true;
    }
  } recorder;
  dialog.build = [&](ButtonDialog& d) {
    command = Add<CPushButton>(d, u"Apply", RECT{10, 10, 100, 32});
    command->SetCommandId(4711);
    command->SetActionHandler(&recorder);
    ok = Add<COKButton>(d, u"OK", RECT{110, 10, 200, 32});
  };
  bool openAfterOk = false;
  Step(0, [&] { HeadlessBackend::Click(command->GetHwnd()); });
  Step(0, [&] { HeadlessBackend::Click(ok->GetHwnd()); });
  Step(0, [&] {
    openAfterOk = vl::ui::IsWindow(dialog.GetDialogHwnd());
    dialog.Close(2);
  });
  dialog.DoModal(nullptr, u"Test", false);
  // Only the Apply click reaches the recorder, and its kind is the command id 4711. The OK button
  // was given no handler here.
  EXPECT_EQ(recorder.kinds, std::vector<int>{4711});
  EXPECT_TRUE(openAfterOk);
}

TEST_F(ButtonTest, TheContentBoxIsCentredInThePaintRectangle) {
  ButtonDialog dialog;
  ProbeButton* button = nullptr;
  dialog.build = [&](ButtonDialog& d) {
    button = Add<ProbeButton>(d, u"OK", RECT{0, 0, 100, 30});
    button->SetWidth(90);
    button->SetHeight(22);
  };
  Step(0, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Test", false);
  // The button is centred in the 100 by 30 paint rectangle: left is (100 - 90) / 2 = 5 and top is
  // (30 - 22) / 2 = 4, giving 5, 4, 95, 26.
  EXPECT_EQ(button->frameBox, (RECT{5, 4, 95, 26}));
}

TEST_F(ButtonTest, NativeWindowsGetIdsFromOneThousandAndTheirPlaceInTheParent) {
  ButtonDialog dialog;
  CPushButton *a = nullptr, *b = nullptr, *hidden = nullptr, *inGroup = nullptr;
  CFilterParamGroup* group = nullptr;
  dialog.build = [&](ButtonDialog& d) {
    a = Add<CPushButton>(d, u"a", RECT{0, 0, 10, 10});
    b = Add<CPushButton>(d, u"b", RECT{0, 20, 10, 30});
    // This button is added with no rectangle and is hidden, yet it still takes the next id, 1002.
    // Ids follow the order of addition, not visibility.
    hidden = new CPushButton(&d, u"");
    hidden->SetVisible(false);
    d.AddChild(hidden);
    group = static_cast<CFilterParamGroup*>(d.AddChild(new CFilterParamGroup(&d, u"")));
    // Calls the CGenericControl version directly, which stores the logical rectangle and moves any
    // native window.
    group->CGenericControl::SetRect(RECT{10, 20, 300, 200});
    inGroup = static_cast<CPushButton*>(group->AddChild(new CPushButton(group, u"")));
    inGroup->CGenericControl::SetRect(RECT{15, 30, 115, 52});
  };
  vl::ui::Rect inGroupPlace;
  Step(0, [&] {
    vl::ui::GetWindowRect(inGroup->GetHwnd(), inGroupPlace);
    // Moves the window's screen rectangle into the group's client coordinates.
    inGroupPlace = inGroupPlace.Offset(-vl::ui::ClientToScreen(group->GetHwnd(), {0, 0}).x,
                                       -vl::ui::ClientToScreen(group->GetHwnd(), {0, 0}).y);
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(a->GetControlId(), 1000);
  EXPECT_EQ(b->GetControlId(), 1001);
  EXPECT_EQ(hidden->GetControlId(), 1002);
  // 15 - 10 = 5 and 30 - 20 = 10, because SetRect offsets a child by the rectangle of its nearest
  // windowed ancestor.
  EXPECT_EQ(inGroupPlace, (vl::ui::Rect{5, 10, 105, 32})) << "relative to the windowed group";
}

TEST_F(ButtonTest, OnlyButtonsWithATooltipRegisterAsTools) {
  ButtonDialog dialog;
  CPushButton *withTip = nullptr, *withoutTip = nullptr;
  dialog.build = [&](ButtonDialog& d) {
    withTip = Add<CPushButton>(d, u"Reset", RECT{10, 10, 100, 32});
    withoutTip = Add<CPushButton>(d, u"", RECT{10, 50, 100, 72});
  };
  std::u16string shownOverTip = u"-", shownOverNone = u"-";
  Step(0, [&] { HeadlessBackend::MoveTo(withTip->GetHwnd()); });
  Step(1100, [&] {
    shownOverTip = vl::ui::ShownTooltipText(dialog.GetTooltipHwnd());
    vl::ui::UpdateWindow(dialog.GetTooltipHwnd());
    vl::gfx::testing::WriteTestOutput(vl::ui::CaptureWindow(dialog.GetTooltipHwnd()), "controls/tooltip");
    HeadlessBackend::MoveTo(withoutTip->GetHwnd());
  });
  Step(1100, [&] {
    shownOverNone = vl::ui::ShownTooltipText(dialog.GetTooltipHwnd());
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(shownOverTip, u"Reset") << "a button's tooltip is its text";
  // The button with empty text shows no tooltip text. The "-" start values prove that each read
  // actually happened.
  EXPECT_EQ(shownOverNone, u"");
}

TEST_F(ButtonTest, AMenuButtonIgnoresLayoutsAndSitsAtItsOwnersRight) {
  CGenericContainer parent;
  CGenericControl* owner = parent.AddChild(new CGenericControl(&parent, u"drop-down"));
  owner->SetRect(RECT{10, 10, 150, 32});
  auto* button = static_cast<CMenuButton*>(parent.AddChild(new CMenuButton(&parent, u"", owner)));
  // The menu button keeps an empty rectangle whatever is set, so a container layout cannot place
  // it.
  button->SetRect(RECT{0, 0, 5, 5});
  EXPECT_EQ(button->GetRect(), (RECT{}));
  button->PlaceAtOwnerRight();
  // It sits at the owner's right edge, as tall as the owner and 22 wide, the owner's height: 150 -
  // 22 = 128.
  EXPECT_EQ(button->GetRect(), (RECT{128, 10, 150, 32}));
  EXPECT_TRUE(button->IsTabStop());
}

TEST_F(ButtonTest, ADefaultButtonWithoutFocusDrawsASofterRing) {
  CGenericContainer parent;
  auto* button = static_cast<CPushButton*>(parent.AddChild(new CPushButton(&parent, u"OK")));
  vl::gfx::Surface surface(10, 10);
  vl::gfx::DeviceContext context(&surface);
  WinControlDC draw(button);
  draw.SetTarget(&context);
  EXPECT_FALSE(button->DrawsFocus());
  // Without the default flag the button draws no focus ring, and its focus colour is the plain
  // foreground.
  EXPECT_EQ(button->GetFocusColor(draw), draw.ForegroundColor());
  button->SetDefault(true);
  EXPECT_TRUE(button->DrawsFocus());
  // As the default button it draws the ring even without focus, in the palette colour lightened
  // twice.
  EXPECT_EQ(button->GetFocusColor(draw), draw.Lighten(draw.Lighten(draw.PaletteColor8())));
  EXPECT_EQ(button->GetStyleValue(), 1) << "push buttons centre their text";
}

TEST_F(ButtonTest, SharedFontsAt144DpiAndPaintRectanglesStayLogical) {
  // 144 DPI is a scale of 1.5. The shared fonts are deleted first, so they are created again at
  // this DPI.
  vl::gfx::SetLogicalDpiOverride(144);
  DeleteSharedFonts();
  struct MainDialog : ButtonDialog {
    bool IsMainDialog() override { return true; }
  } dialog;
  CPushButton* button = nullptr;
  dialog.build = [&](ButtonDialog& d) { button = Add<CPushButton>(d, u"OK", RECT{10, 10, 100, 32}); };
  std::vector<int> heights;
  RECT paint{}, window{};
  Step(0, [&] {
    // Reads shared fonts 6, 8 and 10.
    for (int font = 6; font < 12; font += 2) heights.push_back(GetSharedFont(font)->Height());
    button->SetRect(button->GetRect());  // moves the window to its place at this DPI
    paint = button->GetPaintRect();
    window = button->GetClientRect();
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(heights, (std::vector<int>{-18, -16, -24}));
  EXPECT_EQ(paint, (RECT{0, 0, 90, 22})) << "paint code works in logical units";
  // 90 by 22 logical units times 1.5 gives 135 by 33 device pixels, while GetPaintRect converts
  // the client area back to 90 by 22.
  EXPECT_EQ(window, (RECT{0, 0, 135, 33})) << "the window and its buffers have device sizes";
  EXPECT_FALSE(SharedFontsExist()) << "the main dialog releases the fonts";
}

}  // namespace
