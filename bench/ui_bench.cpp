// The user interface, on the headless backend: a full repaint of a dialog of about 120 controls (push buttons of
// every frame kind, with texts) and of a dialog holding one of every control family, at scale 1.0 and 1.5; one
// iteration invalidates the whole dialog and paints every window it covers. And a tree of 10,000 rows scrolled by
// the wheel, one step and one repaint of the tree per iteration.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "bench/ui_bench_support.h"
#include "controls/checkbox_tree_control.h"
#include "controls/combo_drop_down.h"
#include "controls/edit_drop_down.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_drop_down.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_dialog.h"
#include "controls/generic_progress.h"
#include "controls/push_button.h"
#include "controls/spin_drop_down.h"
#include "controls/tab_bar.h"
#include "controls/text_box.h"
#include "controls/tree_control.h"
#include "platform/gfx/display.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"

namespace {

constexpr int kColumns = 10;
constexpr int kRows = 12;

class ManyControlsDialog : public CGenericDialog {
 public:
  // A row of buttons per windowless container: a control holds at most 40 children.
  void BuildContent() override {
    for (int row = 0; row < kRows; ++row) {
      auto* line = static_cast<CGenericContainer*>(AddChild(new CGenericContainer(this)));
      for (int column = 0; column < kColumns; ++column) {
        auto* button = static_cast<CPushButton*>(line->AddChild(new CPushButton(line, u"Preset")));
        button->SetFrameKind((row + column) % 5);
        button->SetRect(RECT{10 + column * 98, 10 + row * 28, 100 + column * 98, 32 + row * 28});
      }
    }
  }
};

using vl::bench::PaintAll;

// Repaints a whole dialog of the given client size at the scale of the benchmark's argument (in percent); counts
// the windows painted and the controls.
template <class Dialog>
void RepaintWholeDialog(benchmark::State& state, int width, int height) {
  const float scale = static_cast<float>(state.range(0)) / 100.0f;
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(static_cast<int>(96 * scale));
  {
    Dialog dialog;
    if (dialog.Show(nullptr, u"Benchmark", false)) {
      dialog.SetClientSize(width, height, false);
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOW);
      PaintAll();
      int paints = 0;
      for (auto _ : state) {
        vl::ui::InvalidateRect(dialog.GetDialogHwnd(), nullptr, true);
        paints = PaintAll();
      }
      state.counters["windows_painted"] = paints;
      state.counters["controls"] = dialog.Controls().Count();
    } else {
      state.SkipWithError("no dialog window");
    }
  }
  vl::gfx::SetLogicalDpiOverride(0);
}

void BM_DialogFullRepaint(benchmark::State& state) { RepaintWholeDialog<ManyControlsDialog>(state, 1000, 360); }
BENCHMARK(BM_DialogFullRepaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

class StepSpin : public CSpinDropDown {
 public:
  StepSpin(CGenericContainer* parent, const char16_t* text) : CSpinDropDown(parent, text) {}
  void StepUp() override {}
  void StepDown() override {}
  bool CanStepUp() override { return true; }
  bool CanStepDown() override { return true; }
};

// One control of every family: buttons, a group, sliders, a check box, a value drop-down, labels, an edit box, a
// progress bar, a tab bar, a tree with a scroll bar, a check-box tree, and combo, edit and spin drop-downs.
class EveryFamilyDialog : public CGenericDialog {
 public:
  void BuildContent() override {
    auto place = [&](CGenericControl* control, RECT rect) {
      if (CGenericControl* added = AddChild(control)) added->SetRect(rect);
      return control;
    };
    for (int kind = 0; kind < 5; ++kind) {
      auto* button = new CPushButton(this, u"Preset");
      button->SetFrameKind(kind);
      place(button, RECT{10 + kind * 98, 10, 100 + kind * 98, 32});
    }
    place(new CFilterParamGroup(this, u"Skin"), RECT{10, 40, 500, 200});
    values_.emplace_back(FourCC("vlSa"), u"Amount", u"Amount", u"", 0, 100, 40, 1, 100, 0, 2, -1, -1, u"", false);
    place(new CFilterSlider(this, u"Amount", &values_.back(), 0), RECT{20, 70, 320, 96});
    values_.emplace_back(FourCC("vlUm"), u"Use Mask", u"Use Mask", u"", 0, 1, 1, 1, 100, 0, 2, -1, -1, u"", false);
    place(new CFilterCheckbox(this, u"Use Mask", &values_.back()), RECT{20, 100, 200, 118});
    values_.emplace_back(FourCC("vlMd"), u"Mode", u"Mode", u"", 0, 2, 1, 1, 100, kValueKindChoice, 2, -1, -1, u"",
                         false);
    for (const char16_t* choice : {u"Soft", u"Medium", u"Strong"}) values_.back().AddChoice(choice);
    place(new CFilterDropDown(this, u"Mode", &values_.back(), 0), RECT{20, 124, 220, 146});
    place(new CFilterLabel(this, u"Skin areas are found by their colour and smoothed."), RECT{20, 150, 300, 190});
    auto* text = static_cast<CTextBox*>(place(new CTextBox(this, u"Portrait"), RECT{330, 70, 490, 92}));
    text->SetMultiline(false);
    auto* progress = static_cast<CGenericProgress*>(place(new CGenericProgress(this, u""), RECT{330, 100, 490, 116}));
    progress->SetRange(0, 100);
    progress->SetPos(60);
    if (CTabBar* tabs = AddTabBar()) {
      for (const char16_t* tab : {u"Skin", u"Colour", u"Sharpness"}) tabs->AddTab(tab, nullptr, tab, false);
      tabs->SetRect(RECT{510, 10, 800, 34});
    }
    auto* tree = static_cast<CTreeControl*>(place(new CTreeControl(this, u" ", true, false), RECT{510, 40, 650, 200}));
    for (int i = 0; i < 30; ++i) tree->Root().AddChild(u"Preset " + std::u16string(1, char16_t(u'A' + i % 26)), 0);
    auto* boxes = static_cast<CCheckboxTreeControl*>(place(new CCheckboxTreeControl(this, u" "), RECT{660, 40, 800, 200}));
    CTreeItem* group = boxes->Root().AddChild(u"Skin", 0);
    group->SetExpanded(true);
    for (const char16_t* name : {u"Smoothing", u"Tone", u"Mask"}) group->AddChild(name, 0)->SetCheckState(1);
    auto* combo = static_cast<CComboDropDown*>(place(new CComboDropDown(this, u"Preset"), RECT{10, 210, 260, 232}));
    combo->GetTree()->Root().AddChild(u"Natural", 0);
    place(new CEditDropDown(this, u"Name"), RECT{270, 210, 520, 232});
    place(new StepSpin(this, u"History"), RECT{530, 210, 800, 232});
  }

 private:
  std::deque<CSDKValue> values_;
};

void BM_EveryFamilyRepaint(benchmark::State& state) { RepaintWholeDialog<EveryFamilyDialog>(state, 810, 240); }
BENCHMARK(BM_EveryFamilyRepaint)->Arg(100)->Arg(150)->Unit(benchmark::kMillisecond);

class TreeDialog : public CGenericDialog {
 public:
  CTreeControl* tree = nullptr;
  void BuildContent() override {
    tree = static_cast<CTreeControl*>(AddChild(new CTreeControl(this, u" ", true, false)));
    if (!tree) return;
    for (int i = 0; i < 10'000; ++i) tree->Root().AddChild(u"Entry " + std::u16string(1, char16_t(u'A' + i % 26)), i);
    tree->SetRect(RECT{0, 0, 300, 400});
  }
};

void BM_TreeScroll10000Rows(benchmark::State& state) {
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(96);
  TreeDialog dialog;
  if (!dialog.Show(nullptr, u"Benchmark", false) || !dialog.tree) {
    state.SkipWithError("no dialog window");
    return;
  }
  dialog.SetClientSize(300, 400, false);
  vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOW);
  PaintAll();
  int step = -120;
  for (auto _ : state) {
    int x = 0;
    int y = 0;
    dialog.tree->GetScrollPos(x, y);
    // Down to the end, then back up.
    if (y >= dialog.tree->VerticalPosition().GetMax()) step = 120;
    if (y <= 0) step = -120;
    dialog.tree->OnMouseWheel(POINT{10, 10}, step);
    PaintAll();
  }
  state.counters["rows"] = static_cast<double>(dialog.tree->Rows().size());
  vl::gfx::SetLogicalDpiOverride(0);
}
BENCHMARK(BM_TreeScroll10000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
