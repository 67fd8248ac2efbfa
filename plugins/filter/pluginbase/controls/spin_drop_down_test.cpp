/*
 * Drives a CSpinDropDown subclass inside a scripted modal dialog. Each Step runs its lambda after
 * the given delay while DoModal is running, the results are captured into locals, and the
 * expectations run once the dialog has ended with cancel. The tests check that the enabled states
 * follow the owner's answers, how SetRect splits the text area, and how many steps a click and a
 * held auto-repeat press give.
 */
#include "controls/spin_drop_down.h"

#include <gtest/gtest.h>

#include "controls/dialog_test_support.h"
#include "platform/ui/headless_backend.h"

namespace {

using vl::ui::HeadlessBackend;

// Steps through 0..max.
class CounterSpin : public CSpinDropDown {
 public:
  // CanOpen is left to the base, so it is false only when neither step is possible.
  CounterSpin(CGenericContainer* parent, const char16_t* text) : CSpinDropDown(parent, text) {}
  void StepUp() override { ++value; }
  void StepDown() override { --value; }
  bool CanStepUp() override { return value < max; }
  bool CanStepDown() override { return value > 0; }
  int value = 0;
  int max = 3;
};

class SpinDialog : public controls_testing::BuiltDialog<SpinDialog> {};
class SpinDropDownTest : public controls_testing::ScriptedDialogTest {};

TEST_F(SpinDropDownTest, ButtonsFollowWhatTheOwnerAllowsAndStep) {
  struct Case {
    const char* name;
    int value, max;
    bool up, down, drop;
  };
  // Value 0 with max 0 is the only case where neither step is possible, so the drop button goes
  // off too.
  const Case cases[] = {
      {"at the top: only down", 3, 3, false, true, true},
      {"at the bottom: only up", 0, 3, true, false, true},
      {"in between: both", 1, 3, true, true, true},
      {"nothing to choose: all off", 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpinDialog dialog;
    CounterSpin* spin = nullptr;
    dialog.build = [&](SpinDialog& d) {
      spin = static_cast<CounterSpin*>(d.AddChild(new CounterSpin(&d, u"History")));
      spin->SetLabelWidth(60);
      spin->value = c.value;
      spin->max = c.max;
      spin->SetRect(RECT{20, 20, 260, 42});
    };
    bool up = false, down = false, drop = false;
    Step(0, [&] {
      spin->UpdateButtonStates();
      up = spin->GetUpButton()->IsEnabled();
      down = spin->GetDownButton()->IsEnabled();
      drop = spin->GetDropButton()->IsEnabled();
      dialog.EndWithCancel();
    });
    dialog.DoModal(nullptr, u"Spin", false);
    EXPECT_EQ(up, c.up);
    EXPECT_EQ(down, c.down);
    EXPECT_EQ(drop, c.drop);
  }
}

TEST_F(SpinDropDownTest, TheButtonsSplitTheTextAreaAndStepOnClickOrWhileHeld) {
  SpinDialog dialog;
  CounterSpin* spin = nullptr;
  dialog.build = [&](SpinDialog& d) {
    spin = static_cast<CounterSpin*>(d.AddChild(new CounterSpin(&d, u"History")));
    spin->SetLabelWidth(60);
    spin->max = 20;
    spin->SetRect(RECT{20, 20, 260, 42});
  };
  RECT downRect{}, upRect{}, dropRect{};
  int afterClick = -1;
  int afterHold = -1;
  Step(0, [&] {
    downRect = spin->GetDownButton()->GetRect();
    upRect = spin->GetUpButton()->GetRect();
    dropRect = spin->GetDropButton()->GetRect();
    // A plain click steps once, through OnClick.
    HeadlessBackend::Click(spin->GetUpButton()->GetHwnd());
  });
  Step(600, [&] {
    afterClick = spin->value;
    spin->GetUpButton()->SetAutoRepeat(true);
    // With auto-repeat on, the press itself steps, and the next Step holds the press for 750 ms
    // before releasing it.
    HeadlessBackend::Press(spin->GetUpButton()->GetHwnd());
  });
  Step(750, [&] { HeadlessBackend::Release(spin->GetUpButton()->GetHwnd()); });
  Step(600, [&] {
    afterHold = spin->value;
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Spin", false);
  // The drop-down spans 80..260, its drop button 238..260, the text area 80..238: m = 159.
  EXPECT_EQ(dropRect, (RECT{238, 20, 260, 42}));
  EXPECT_EQ(downRect, (RECT{80, 20, 159, 42}));
  EXPECT_EQ(upRect, (RECT{160, 20, 237, 42}));
  EXPECT_EQ(afterClick, 1);
  EXPECT_EQ(afterHold, 1 + 1 + 3) << "the press, then repeats at 500, 600 and 700 ms";
}

}  // namespace
