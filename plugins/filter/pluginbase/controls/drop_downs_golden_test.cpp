// Combo, edit and spin drop-downs and an open list, in both colour themes at 96 and 144 DPI, painted through a
// dialog on the headless backend and compared with reviewed images.
#include <gtest/gtest.h>

#include <vector>

#include "controls/combo_drop_down.h"
#include "controls/component_test_support.h"
#include "controls/edit_drop_down.h"
#include "controls/spin_drop_down.h"
#include "controls/testing/golden_themes.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

using controls_testing::Place;

// Its step buttons' availability is fixed by the constructor flags, and stepping does nothing, so
// the picture depends only on those flags.
class FixedSpin : public CSpinDropDown {
 public:
  FixedSpin(CGenericContainer* parent, const char16_t* text, bool up, bool down)
      : CSpinDropDown(parent, text), up_(up), down_(down) {}
  void StepUp() override {}
  void StepDown() override {}
  bool CanStepUp() override { return up_; }
  bool CanStepDown() override { return down_; }

 private:
  bool up_;
  bool down_;
};

// Dispatches queued messages until none are left, so showing and painting have finished before
// anything is captured.
void Pump() {
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
}

TEST(DropDownsGoldenTest, CombosEditsAndSpinsInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("drop_downs", [](int theme, int dpi) {
    std::vector<CGenericControl*> disabled;
    std::vector<FixedSpin*> spins;
    auto build = [&](CGenericDialog& d) {
      const int frameKinds[] = {0, 1, 4};
      // Each combo is 28 logical units below the previous one. Only the second (i == 1) gets an
      // item selected; the others keep the default text.
      for (int i = 0; i < 3; ++i) {
        auto* combo = new CComboDropDown(&d, u"Preset");
        combo->GetDropButton()->SetFrameKind(frameKinds[i]);
        combo->GetSelectionButton()->SetFrameKind(frameKinds[i]);
        combo->GetSelectionButton()->SetDefaultText(u"Custom");
        combo->SetLabelWidth(50);
        Place(d, combo, RECT{6, 6 + i * 28, 206, 28 + i * 28});
        combo->GetTree()->Root().AddChild(u"Natural", 0);
        combo->GetTree()->Root().AddChild(u"Glamour", 0);
        if (i == 1) combo->GetTree()->SelectItem(combo->GetTree()->Root().GetChild(1), true, false);
        combo->GetSelectionButton()->UpdateText();
      }
      // Only collected here, and disabled in prepare after the dialog has been built.
      auto* off = Place(d, new CComboDropDown(&d, u"Off"), RECT{6, 90, 206, 112});
      off->SetLabelWidth(50);
      disabled.push_back(off);

      auto* edit = Place(d, new CEditDropDown(&d, u"Name"), RECT{214, 6, 414, 28});
      edit->SetLabelWidth(50);
      edit->SetText(u"Portrait soft");
      Place(d, new CEditDropDown(&d, u""), RECT{214, 34, 414, 56});

      const bool steps[][2] = {{true, true}, {false, true}, {false, false}};
      for (int i = 0; i < 3; ++i) {
        auto* spin = new FixedSpin(&d, u"History", steps[i][0], steps[i][1]);
        // 4 - 3*i gives frame kind 4 for the first spin and 1 for the second; the third gets 0.
        spin->SetButtonsFrameKind(i == 2 ? 0 : 4 - 3 * i);
        spin->SetLabelWidth(60);
        Place(d, spin, RECT{214, 62 + i * 28, 414, 84 + i * 28});
        spins.push_back(spin);
      }
    };
    // Activates the dialog's window, then disables the collected combo and refreshes each spin's
    // buttons from CanStepUp and CanStepDown.
    auto prepare = [&](CGenericDialog& d) {
      vl::ui::SetActiveWindow(d.GetDialogHwnd());
      for (CGenericControl* control : disabled) control->Enable(false);
      for (FixedSpin* spin : spins) spin->UpdateButtonStates();
    };
    return controls_testing::PaintDialog(theme, dpi, 420, 148, build, prepare);
  });
}

TEST(DropDownsGoldenTest, AnOpenListInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("drop_down_list", [](int theme, int dpi) {
    CComboDropDown* combo = nullptr;
    vl::gfx::Surface list;
    auto build = [&](CGenericDialog& d) {
      combo = Place(d, new CComboDropDown(&d, u""), RECT{6, 6, 206, 28});
      CTreeControl* tree = combo->GetTree();
      for (const char16_t* text : {u"Natural", u"Glamour", u"Outdoor"}) tree->Root().AddChild(text, 0);
      CTreeItem* notes = tree->Root().AddChild(u"With a note", 0);
      notes->SetSecondText(u"Kept for portraits in window light.");
      CTreeItem* user = tree->Root().AddChild(u"User presets", 0);
      user->SetSeparated(true);
      user->SetExpanded(true);
      user->AddChild(u"Mine", 0);
      tree->SelectItem(tree->Root().GetChild(1), false, false);
    };
    auto prepare = [&](CGenericDialog&) {
      // The width is set before the list opens.
      combo->SetPopupWidth(240);
      combo->ShowDropDown(true);
      // Pumps after opening, invalidates the popup, and pumps again, so the captured surface holds
      // a painted list.
      Pump();
      combo->Popup().Invalidate(true, false);
      Pump();
      list = vl::ui::CaptureWindow(combo->Popup().GetDialogHwnd());
      combo->ShowDropDown(false);
    };
    // The dialog's own picture is not the compared result here; the list captured in prepare is
    // returned instead.
    controls_testing::PaintDialog(theme, dpi, 212, 34, build, prepare);
    return list;
  });
}

}  // namespace
