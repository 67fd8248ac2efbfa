// Scroll bars, trees and check-box trees in their states, in both colour themes at 96 and 144 DPI, painted through
// a dialog on the headless backend and compared with reviewed images.
#include <gtest/gtest.h>

#include <string>

#include "controls/checkbox_tree_control.h"
#include "controls/component_test_support.h"
#include "controls/testing/golden_themes.h"
#include "controls/tree_control.h"
#include "platform/ui/window_focus.h"

namespace {

using controls_testing::Place;

TEST(TreesGoldenTest, ScrollBarsTreesAndCheckBoxTreesInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("trees", [](int theme, int dpi) {
    CTreeControl* list = nullptr;
    CTreeControl* wide = nullptr;
    CTreeControl* disabled = nullptr;
    CCheckboxTreeControl* boxes = nullptr;
    auto build = [&](CGenericDialog& d) {
      // A list taller than its box: a vertical bar; a group, a separator, a note under one row, a selection.
      list = Place(d, new CTreeControl(&d, u" ", true, false), RECT{6, 6, 186, 186});
      CTreeItem* presets = list->Root().AddChild(u"Presets", 0);
      presets->SetExpanded(true);
      presets->AddChild(u"Natural", 0);
      CTreeItem* glamour = presets->AddChild(u"Glamour", 0);
      glamour->SetSecondText(u"Strong smoothing with a soft glow for studio portraits.");
      presets->AddChild(u"Outdoor", 0);
      list->Root().AddChild(u"User presets", 0)->AddChild(u"Mine", 0);
      CTreeItem* history = list->Root().AddChild(u"History", 0);
      history->SetSeparated(true);
      for (int i = 1; i <= 8; ++i) list->Root().AddChild(u"Step " + std::u16string(1, char16_t(u'0' + i)), 0);
      list->SelectItem(glamour, false, false);

      // Not fitted to the width: both bars, the corner, the view scrolled.
      wide = Place(d, new CTreeControl(&d, u" ", false, false), RECT{192, 6, 352, 126});
      for (int i = 0; i < 12; ++i) {
        wide->Root().AddChild(u"A long row that needs the horizontal bar " + std::u16string(1, char16_t(u'A' + i)), 0);
      }

      // A check-box tree with checked, unchecked and mixed groups.
      boxes = Place(d, new CCheckboxTreeControl(&d, u" "), RECT{358, 6, 538, 186});
      CTreeItem* skin = boxes->Root().AddChild(u"Skin", 0);
      skin->SetExpanded(true);
      skin->AddChild(u"Smoothing", 0)->SetCheckState(1);
      skin->AddChild(u"Tone", 0);
      skin->SetCheckState(-1);
      CTreeItem* colour = boxes->Root().AddChild(u"Colour", 0);
      colour->SetExpanded(true);
      colour->SetCheckState(1);
      colour->AddChild(u"Warmth", 0)->SetCheckState(1);
      colour->AddChild(u"Tint", 0)->SetCheckState(1);
      boxes->Root().AddChild(u"Sharpness", 0);

      disabled = Place(d, new CTreeControl(&d, u" ", true, false), RECT{192, 132, 352, 186});
      disabled->Root().AddChild(u"Disabled", 0);
      disabled->SelectItem(disabled->Root().AddChild(u"Selected", 0), false, false);
    };
    auto prepare = [&](CGenericDialog& d) {
      vl::ui::SetActiveWindow(d.GetDialogHwnd());
      // The rows are laid out when first needed; the ranges exist from then on.
      list->BuildVisibleRows();
      wide->BuildVisibleRows();
      list->ScrollTo(0, 10);
      wide->ScrollTo(30, 40);
      // A held track part draws pressed.
      const RECT bar = wide->VerticalBar().GetOwnerRect();
      wide->VerticalBar().OnMouseDown(POINT{bar.left + 3, bar.bottom - 24});
      disabled->Enable(false);
    };
    return controls_testing::PaintDialog(theme, dpi, 544, 192, build, prepare);
  });
}

}  // namespace
