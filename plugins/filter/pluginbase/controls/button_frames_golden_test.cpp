// Button faces of every frame kind in every state, in both colour themes at 96 and 144 DPI, painted through a
// dialog on the headless backend and compared with reviewed images.
#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "controls/testing/golden_themes.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"

namespace {

// A button whose state is set by the test instead of by the mouse.
class StateButton : public CPushButton {
 public:
  // A button whose pressed, checked and focus states come from its fields, so every state can be
  // painted without a mouse.
  StateButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  bool IsPressed() override { return pressed; }
  bool IsChecked() override { return checked; }
  bool HasFocus() override { return focused; }
  bool pressed = false;
  bool checked = false;
  bool focused = false;
};

// One column of the picture. Hot, default and enabled go through the button's own setters.
struct ButtonState {
  bool hot, pressed, checked, focused, enabled, isDefault;
};

// Nine states, one column each.
constexpr ButtonState kStates[] = {
    {false, false, false, false, true, false},  // normal
    {true, false, false, false, true, false},   // hot
    {true, true, false, false, true, false},    // pressed
    {false, false, true, false, true, false},   // checked
    {true, true, true, false, true, false},     // pressed and checked
    {false, false, false, true, true, false},   // focused
    {false, false, false, false, true, true},   // default button
    {false, false, false, false, false, false}, // disabled
    {false, false, true, false, false, false},  // disabled and checked
};
// Five frame kinds, one row each. Kind 4 is labelled "Skin", the others "OK".
constexpr int kFrameKinds[] = {0, 1, 2, 3, 4};
// Each cell holds a 70×22 button with a 6-pixel gap, after a 6-pixel margin.
constexpr int kCellWidth = 76;
constexpr int kCellHeight = 28;

class FramesDialog : public CGenericDialog {
 public:
  void BuildContent() override {
    int row = 0;
    for (int kind : kFrameKinds) {
      auto* line = static_cast<CGenericContainer*>(AddChild(new CGenericContainer(this)));
      int column = 0;
      for (const ButtonState& state : kStates) {
        auto* button = static_cast<StateButton*>(line->AddChild(new StateButton(line, kind == 4 ? u"Skin" : u"OK")));
        button->SetFrameKind(kind);
        button->pressed = state.pressed;
        button->checked = state.checked;
        button->focused = state.focused;
        button->SetHot(state.hot);
        button->SetDefault(state.isDefault);
        button->Enable(state.enabled);
        // e.g. column 2, row 1: left 6+152=158, top 6+28=34, so the rect is {158, 34, 228, 56}.
        const int left = 6 + column * kCellWidth;
        const int top = 6 + row * kCellHeight;
        button->SetRect(RECT{left, top, left + 70, top + 22});
        ++column;
      }
      ++row;
    }
  }
};

// Paints the grid under a temporary application with the given theme and DPI, and returns the
// dialog's picture. The surface is empty if the dialog cannot be shown.
vl::gfx::Surface PaintFrames(int theme, int dpi) {
  CApplication application;
  DefinePreferenceTable(*application.GetPreferences());
  application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(theme);
  CApplication* previous = TheApplication;
  TheApplication = &application;
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(dpi);
  vl::gfx::Surface shot;
  {
    FramesDialog dialog;
    if (dialog.Show(nullptr, u"", false)) {
      // 6+76×9 = 690 wide and 6+28×5 = 146 high.
      dialog.SetClientSize(6 + kCellWidth * static_cast<int>(std::size(kStates)),
                           6 + kCellHeight * static_cast<int>(std::size(kFrameKinds)), false);
      for (int i = 0; i < dialog.Controls().Count(); ++i) {
        CGenericControl* control = dialog.Controls().At(i);
        // Setting each control's own rectangle again places its window at this DPI.
        if (control != &dialog) control->SetRect(control->GetRect());  // places the windows at this DPI
      }
      vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
      vl::ui::Message message;
      while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
      shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
    }
  }
  // The global DPI override and application are reset here, so later tests see neither.
  vl::gfx::SetLogicalDpiOverride(0);
  TheApplication = previous;
  return shot;
}

TEST(ButtonFramesGoldenTest, EveryFrameKindAndStateInBothThemes) {
  // 690, the same client width that PaintFrames gives the dialog.
  controls_testing::ExpectGoldenInBothThemes("button_frames", PaintFrames, 6 + kCellWidth * 9);
}

}  // namespace
