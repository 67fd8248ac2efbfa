// The context menu and the native controls (edit boxes, progress bar, static box, rich-text viewer) in both
// colour themes at 96 and 144 DPI, painted on the headless backend and compared with reviewed images.
#include <gtest/gtest.h>

#include <string_view>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/context_menu.h"
#include "controls/dialog_test_support.h"
#include "controls/generic_progress.h"
#include "controls/push_button.h"
#include "controls/rich_edit.h"
#include "controls/shared_fonts.h"
#include "controls/static_box.h"
#include "controls/testing/golden_themes.h"
#include "controls/text_box.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"
#include "platform/ui/window_paint.h"

namespace {

using vl::ui::HeadlessBackend;

class GoldenDialog : public controls_testing::BuiltDialog<GoldenDialog> {};

// Builds a menu with plain items, a separator and a submenu. The submenu's items come from a local
// CContextMenu, which is passed by address while it still exists.
class SampleProvider : public CContextMenuProvider {
 public:
  void BuildMenu(CContextMenu* menu) override {
    menu->AddItem(u"Undo", 101, 2, 'Z', nullptr);
    menu->AddItem(u"Reset", 102, 0, 0, u"Double Click");
    menu->AddSeparator();
    menu->AddItem(u"Snap to Steps", 103, 0, 0, nullptr);
    menu->AddItem(u"Step Up", 104, 4, 38, nullptr);
    CContextMenu more;
    more.AddItem(u"Inner", 201, 0, 0, nullptr);
    menu->AddSubmenu(u"More", &more);
  }
};

class SampleButton : public CPushButton {
 public:
  SampleButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  // Item 104 is shown disabled and item 103 checked, so the golden image shows both states.
  bool IsMenuItemEnabled(int id) override { return id != 104; }
  bool IsMenuItemChecked(int id) override { return id == 103; }
};

// Runs `body` with the application in a theme and the display at a DPI.
template <typename Body>
vl::gfx::Surface InTheme(int theme, int dpi, Body body) {
  // A fresh application with its preference table gets the theme value and is installed as
  // TheApplication while the body runs. The previous application is put back afterwards.
  CApplication application;
  DefinePreferenceTable(*application.GetPreferences());
  application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(theme);
  CApplication* previous = TheApplication;
  TheApplication = &application;
  vl::gfx::Surface shot;
  // The scaled fonts of native windows are made at the DPI of their first use.
  DeleteSharedFonts();
  {
    // The session scope ends before the DPI override is reset, so the backend is torn down at the
    // DPI under test. Any stall of the scripted steps is reported as a test failure.
    vl::ui::HeadlessSession session;
    session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    vl::gfx::SetLogicalDpiOverride(dpi);
    shot = body(session.Backend());
  }
  // The DPI override and the shared fonts are reset, so the next theme and DPI start from a clean
  // state.
  vl::gfx::SetLogicalDpiOverride(0);
  DeleteSharedFonts();
  TheApplication = previous;
  return shot;
}

vl::gfx::Surface PaintMenu(HeadlessBackend& backend) {
  vl::gfx::Surface shot;
  GoldenDialog dialog;
  SampleButton* button = nullptr;
  dialog.build = [&](GoldenDialog& d) {
    button = controls_testing::Add<SampleButton>(d, u"Slider", RECT{20, 20, 120, 42});
    button->SetContextMenuProvider(
        AcquireContextMenuProvider(u"Golden menu", [] { return static_cast<CContextMenuProvider*>(new SampleProvider()); }));
  };
  // A right-button press and release on the button open its context menu. Each key or mouse action
  // runs in its own step.
  backend.Step(10, [&] { HeadlessBackend::Press(button->GetHwnd(), vl::ui::Point{10, 10}, vl::ui::MouseButton::kRight); });
  backend.Step(10, [&] {
    HeadlessBackend::Release(button->GetHwnd(), vl::ui::Point{10, 10}, vl::ui::MouseButton::kRight);
    HeadlessBackend::KeyPress(vl::ui::VK_DOWN);  // highlights the first item
  });
  backend.Step(10, [&] {
    shot = vl::ui::CaptureWindow(vl::ui::TrackedMenuWindows().at(0));
    // Escape closes the menu, and the dialog is ended one step later.
    HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE);
  });
  backend.Step(10, [&] { dialog.EndWithCancel(); });
  dialog.DoModal(nullptr, u"Menu", false);
  return shot;
}

// Runs no scripted steps: the dialog is shown modelessly and then painted and captured directly,
// so the backend is not used.
vl::gfx::Surface PaintNativeControls(HeadlessBackend&) {
  vl::gfx::Surface shot;
  GoldenDialog dialog;
  CTextBox* single = nullptr;
  CTextBox* multi = nullptr;
  CRichEdit* viewer = nullptr;
  dialog.build = [&](GoldenDialog& d) {
    single = controls_testing::Add<CTextBox>(d, u"Single line text", RECT{10, 10, 190, 32});
    single->SetMultiline(false);
    auto* password = controls_testing::Add<CTextBox>(d, u"secret", RECT{10, 40, 190, 62});
    password->SetPassword(true);
    multi = controls_testing::Add<CTextBox>(d, u"Notes that run over more than one line and wrap at spaces.",
                                            RECT{10, 70, 190, 130});
    auto* bar = controls_testing::Add<CGenericProgress>(d, u"", RECT{10, 140, 190, 156});
    bar->SetRange(0, 100);
    bar->SetPos(60);
    auto* box = controls_testing::Add<CStaticBox>(d, u"Warning", RECT{200, 10, 260, 70});
    box->SetImageKey(10023);
    viewer = controls_testing::Add<CRichEdit>(d, u"", RECT{200, 80, 390, 156});
  };
  // If the dialog fails to show, an empty surface is returned.
  if (!dialog.Show(nullptr, u"", false)) return shot;
  dialog.SetClientSize(400, 166, false);
  // The windows were made before the layout knew the DPI: place them at this DPI while the dialog is hidden.
  for (int i = 0; i < dialog.Controls().Count(); ++i) {
    CGenericControl* control = dialog.Controls().At(i);
    // The dialog appears in its own control list and is skipped. Setting each control's rect to
    // its current value makes the control place its window again at this DPI.
    if (control != &dialog) control->SetRect(control->GetRect());
  }
  constexpr std::string_view kDocument = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}License\\par Read this before use.}";
  // The RTF text is handed over as a span of its bytes, without a terminator.
  viewer->ShowRtf(std::span(reinterpret_cast<const uint8_t*>(kDocument.data()), kDocument.size()));
  vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOW);
  vl::ui::SetFocus(multi->GetHwnd());
  // Characters 6 to 10 are selected in the focused multi-line box and characters 0 to 6 in the
  // single-line box, so the image shows a selection both with and without focus.
  vl::ui::SendMessage(multi->GetHwnd(), vl::ui::EM_SETSEL, 6, 10);
  vl::ui::SendMessage(single->GetHwnd(), vl::ui::EM_SETSEL, 0, 6);
  vl::ui::Message message;
  while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
  return shot;
}

TEST(NativeControlsGoldenTest, ContextMenuInBothThemes) {
  // Each image is produced through InTheme for every theme and DPI that ExpectGoldenInBothThemes
  // asks for.
  controls_testing::ExpectGoldenInBothThemes("context_menu", [](int theme, int dpi) { return InTheme(theme, dpi, PaintMenu); });
}

TEST(NativeControlsGoldenTest, EditBoxesProgressStaticBoxAndRichTextInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("native_controls", [](int theme, int dpi) { return InTheme(theme, dpi, PaintNativeControls); });
}

}  // namespace
