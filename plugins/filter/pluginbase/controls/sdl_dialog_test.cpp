// A small dialog in a real window through the SDL backend (run under Xvfb by the test suite): it opens, paints,
// is saved as a screenshot, and an injected click on OK closes it with result 1; text typed into an edit box
// arrives there, and a slider's thumb follows a drag.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_dialog.h"
#include "controls/push_button.h"
#include "controls/text_box.h"
#include "controls/base/text_tables.h"
#include "controls/base/timer.h"
#include "platform/gfx/display.h"
#include "platform/gfx/image_decode.h"
#include "platform/gfx/surface.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/sdl_mouse.h"
#include "platform/ui/window_focus.h"

// In a sanitizer build: the X libraries that SDL loads and unloads at run time keep a few allocations that can
// no longer be traced to a module at exit. The headless tests check this code for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

class SmallDialog : public CGenericDialog {
 public:
  CGenericControl* ok = nullptr;
  void BuildContent() override {
    SetClientSize(320, 130, false);
    auto* label = AddChild(new CPushButton(this, u"Retouch the open portrait now?"));
    label->SetRect(RECT{20, 20, 300, 50});
    static_cast<CPushButton*>(label)->SetFrameKind(1);
    ok = AddOkButton();
    AddCancelButton();
    ok->SetRect(RECT{115, 90, 205, 112});
    GetCancelButton()->SetRect(RECT{210, 90, 300, 112});
  }
};

class Later : public CTimer {
 public:
  explicit Later(std::function<void()> action) : action_(std::move(action)) {}
  void OnTimer() override {
    Stop();
    action_();
  }

 private:
  std::function<void()> action_;
};

std::filesystem::path OutputFolder() {
  const char* output = std::getenv("VL_TEST_OUTPUT");
  std::filesystem::path folder = output ? output : std::filesystem::temp_directory_path();
  folder /= "controls";
  std::filesystem::create_directories(folder);
  return folder;
}

TEST(SdlDialogTest, ADialogOpensInARealWindowAndOkClosesIt) {
  std::unique_ptr<vl::ui::SdlBackend> backend = vl::ui::SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  vl::ui::SetBackend(backend.get());
  vl::ui::MessageQueue::Current().SetEventSource(backend.get());
  vl::gfx::SetLogicalDpiOverride(96);

  SmallDialog dialog;
  const std::filesystem::path screenshot = OutputFolder() / "sdl_dialog.png";
  std::filesystem::remove(screenshot);
  bool clicked = false;
  // Give the window system time to map and expose the window, then look at it and click OK.
  Later look([&] {
    ASSERT_TRUE(backend->SaveScreenshot(dialog.GetDialogHwnd(), screenshot.string()));
    SDL_Window* window = backend->SdlWindow(dialog.GetDialogHwnd());
    ASSERT_NE(window, nullptr);
    const RECT ok = dialog.ok->GetWindowRect();
    RECT client;
    vl::ui::GetWindowRect(dialog.GetDialogHwnd(), client);
    const int x = (ok.left + ok.right) / 2 - client.left;
    const int y = (ok.top + ok.bottom) / 2 - client.top;
    vl::ui::testing::PushClick(window, x, y);
    clicked = true;
  });
  Later giveUp([&] { dialog.EndWithCancel(); });
  look.Start(500);
  giveUp.Start(20'000);
  const bool ok = dialog.DoModal(nullptr, u"Velourette 3", false);
  look.Stop();
  giveUp.Stop();
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(ok) << "the injected click on OK ends the dialog with result 1";
  EXPECT_EQ(dialog.GetResult(), 1);

  // The screenshot shows the painted dialog: the dark theme's dialog grey and the lighter face of OK.
  std::ifstream file(screenshot, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const vl::gfx::Surface shot = vl::gfx::DecodePng(bytes);
  ASSERT_TRUE(shot.IsValid());
  EXPECT_EQ(shot.Width(), 320);
  EXPECT_EQ(shot.ColorAt(5, 125), vl::gfx::MakeRgb(48, 48, 48));
  const vl::gfx::Color face = shot.ColorAt(120, 96);
  EXPECT_GT(vl::gfx::RedOf(face), 40u) << "the OK button is painted";
  vl::ui::SetBackend(nullptr);
  vl::ui::MessageQueue::Current().SetEventSource(nullptr);
  vl::gfx::SetLogicalDpiOverride(0);
}

class SliderDialog : public CGenericDialog {
 public:
  explicit SliderDialog(CSDKValue* amount) : amount_(amount) {}
  CFilterSlider* slider = nullptr;
  CTextBox* name = nullptr;
  void BuildContent() override {
    SetClientSize(320, 130, false);
    name = static_cast<CTextBox*>(AddChild(new CTextBox(this, u"")));
    name->SetMultiline(false);
    name->SetRect(RECT{10, 10, 310, 32});
    slider = static_cast<CFilterSlider*>(AddChild(new CFilterSlider(this, u"Amount", amount_, 0)));
    slider->SetRect(RECT{10, 60, 310, 86});
  }

 private:
  CSDKValue* amount_;
};

// A point of a control in its top-level SDL window's coordinates.
POINT InTopLevel(CGenericControl* control, HWND top, int x, int y) {
  const RECT rect = control->GetWindowRect();
  RECT client;
  vl::ui::GetWindowRect(top, client);
  return POINT{rect.left - client.left + x, rect.top - client.top + y};
}

TEST(SdlDialogTest, TypingReachesTheEditBoxAndTheSliderFollowsADrag) {
  std::unique_ptr<vl::ui::SdlBackend> backend = vl::ui::SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  vl::ui::SetBackend(backend.get());
  vl::ui::MessageQueue::Current().SetEventSource(backend.get());
  vl::gfx::SetLogicalDpiOverride(96);

  CSDKValue amount(FourCC("vlSa"), u"Amount", u"Amount", u"", 0, 100, 0, 1, 100, 0, 2, -1, -1, u"", false);
  SliderDialog dialog(&amount);
  std::u16string typed;
  int32_t dragged = -1;
  bool acted = false;
  // The bar spans 80..234 of the slider: thumb centres from 87 (0) to 227 (100), 1.4 pixels per unit.
  Later act([&] {
    SDL_Window* window = backend->SdlWindow(dialog.GetDialogHwnd());
    ASSERT_NE(window, nullptr);
    vl::ui::SetActiveWindow(dialog.GetDialogHwnd());
    vl::ui::SetFocus(dialog.name->GetHwnd());
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    text.text.windowID = SDL_GetWindowID(window);
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "Soft light");
    SDL_PushEvent(&text);
    const POINT from = InTopLevel(dialog.slider, dialog.GetDialogHwnd(), 87, 13);
    const POINT to = InTopLevel(dialog.slider, dialog.GetDialogHwnd(), 157, 13);
    vl::ui::testing::PushMouse(window, SDL_MOUSEMOTION, from.x, from.y);
    vl::ui::testing::PushMouse(window, SDL_MOUSEBUTTONDOWN, from.x, from.y);
    vl::ui::testing::PushMouse(window, SDL_MOUSEMOTION, (from.x + to.x) / 2, to.y);
    vl::ui::testing::PushMouse(window, SDL_MOUSEMOTION, to.x, to.y);
    vl::ui::testing::PushMouse(window, SDL_MOUSEBUTTONUP, to.x, to.y);
    acted = true;
  });
  Later look([&] {
    typed = vl::ui::GetWindowText(dialog.name->GetHwnd());
    dragged = amount.GetValue();
    dialog.EndWithCancel();
  });
  Later giveUp([&] { dialog.EndWithCancel(); });
  act.Start(500);
  look.Start(2'000);
  giveUp.Start(20'000);
  dialog.DoModal(nullptr, u"Velourette 3", false);
  act.Stop();
  look.Stop();
  giveUp.Stop();
  EXPECT_TRUE(acted);
  EXPECT_EQ(typed, u"Soft light");
  EXPECT_EQ(dragged, 50) << "the thumb dragged from 0 to the middle of the bar";
  EXPECT_FALSE(dialog.slider->IsDragging());
  vl::ui::SetBackend(nullptr);
  vl::ui::MessageQueue::Current().SetEventSource(nullptr);
  vl::gfx::SetLogicalDpiOverride(0);
}

}  // namespace
