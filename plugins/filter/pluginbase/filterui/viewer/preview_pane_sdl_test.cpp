// The preview pane in a real window through the SDL backend (run under Xvfb by the test suite): the preview view
// computes its after picture on its own workers inside the modal loop, a click on the zoom bar's plus button steps
// the zoom, and the full and split-vertical layouts are saved as screenshots for a person to look at.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/values/four_char_code.h"
#include "controls/base/timer.h"
#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "filterui/view/view_zoom.h"
#include "filterui/viewer/image_viewer_zoom.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/viewer/testing/viewer_loading.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "platform/gfx/display.h"
#include "platform/gfx/image_decode.h"
#include "platform/gfx/surface.h"
#include "platform/ui/sdl_backend.h"
#include "platform/ui/testing/sdl_mouse.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

// In a sanitizer build: the X libraries that SDL loads and unloads at run time keep a few allocations that can
// no longer be traced to a module at exit. The headless tests check this code for leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

constexpr RECT kViewRect{10, 10, 650, 490};
constexpr RECT kZoomBarRect{10, 492, 650, 532};

class PaneDialog : public controls_testing::BuiltDialog<PaneDialog> {};

// A repeating timer that runs its action on the user-interface thread.
class Every : public CTimer {
 public:
  explicit Every(std::function<void()> action) : action_(std::move(action)) {}
  void OnTimer() override { action_(); }

 private:
  std::function<void()> action_;
};

vl::gfx::Surface ReadPng(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return vl::gfx::DecodePng(bytes);
}

TEST(PreviewPaneSdlTest, PreviewComputesInTheModalLoopAndTheZoomBarSteps) {
  std::unique_ptr<vl::ui::SdlBackend> backend = vl::ui::SdlBackend::Create();
  ASSERT_TRUE(backend) << "no display: run under xvfb-run";
  vl::ui::SetBackend(backend.get());
  vl::ui::MessageQueue::Current().SetEventSource(backend.get());
  vl::gfx::SetLogicalDpiOverride(96);

  CMemoryApplication app;
  CApplication* previous = TheApplication;
  TheApplication = &app;
  const std::unique_ptr<CImageDataProvider> host = vl::testing::InstallViewerTestProvider(app);
  app.SetPicture(SyntheticPortrait(1024, 768), 256);
  ASSERT_TRUE(app.Function()->AcquireImages(false, true));
  app.SyncEngineValues();
  app.GetSession()->GetParameters()->FindByKey(FourCC("stvM"))->SetValue(200);

  CImageVLView* view = nullptr;
  CImageViewerZoom* bar = nullptr;
  PaneDialog dialog;
  dialog.build = [&](PaneDialog& d) {
    d.SetClientSize(660, 540, false);
    view = controls_testing::Add<CImageVLView>(d, u"", kViewRect);
    bar = controls_testing::Add<CImageViewerZoom>(d, u"", kZoomBarRect);
    bar->AttachViewer(view);
    view->SetZoomBar(bar);
  };

  const std::filesystem::path full = vl::testing::ViewerOutputFolder() / "sdl_pane_full.png";
  const std::filesystem::path split = vl::testing::ViewerOutputFolder() / "sdl_pane_split_vertical.png";
  std::filesystem::remove(full);
  std::filesystem::remove(split);
  int stage = 0;
  int fitPercent = 0;
  int steppedPercent = 0;
  // The owner's loading sequence once the window is up, then one step per tick: wait for the finished preview,
  // look, click the plus button, wait for the zoom, split, wait again, look, close.
  Every script([&] {
    SDL_Window* window = backend->SdlWindow(dialog.GetDialogHwnd());
    if (window == nullptr) return;
    if (stage == 0) {
      ASSERT_TRUE(vl::testing::LoadIntoViewer(*view, app));
      vl::testing::DeliverSessionValues(*view, app);
      view->Refresh();
      fitPercent = view->GetZoomPercent();
      stage = 1;
    } else if (stage == 1 && view->IsPreviewComplete()) {
      view->Invalidate(true, false);
      ASSERT_TRUE(backend->SaveScreenshot(dialog.GetDialogHwnd(), full.string()));
      const RECT plus = bar->GetZoomInButton()->GetRect();
      vl::ui::testing::PushClick(window, (plus.left + plus.right) / 2, (plus.top + plus.bottom) / 2);
      stage = 2;
    } else if (stage == 2 && view->GetZoomPercent() != fitPercent) {
      steppedPercent = view->GetZoomPercent();
      view->SetSplitMode(2);
      stage = 3;
    } else if (stage == 3 && view->IsPreviewComplete()) {
      view->Invalidate(true, false);
      ASSERT_TRUE(backend->SaveScreenshot(dialog.GetDialogHwnd(), split.string()));
      stage = 4;
      dialog.EndWithCancel();
    }
  });
  Every giveUp([&] { dialog.EndWithCancel(); });
  script.Start(100);
  giveUp.Start(60'000);
  dialog.DoModal(nullptr, u"Velourette 3", false);
  script.Stop();
  giveUp.Stop();

  EXPECT_EQ(stage, 4);
  EXPECT_GT(fitPercent, 0);
  EXPECT_EQ(steppedPercent, VLAPIEX::CViewZoom::ZoomInPercent(fitPercent)) << "the plus button's zoom step";
  const vl::gfx::Surface shot = ReadPng(full);
  ASSERT_TRUE(shot.IsValid());
  EXPECT_EQ(shot.Width(), 660);
  // The skin oval in the middle of the pane is skin coloured (red above blue), the background at the top left
  // is blue, and the plus button's face is white.
  const vl::gfx::Color skin = shot.ColorAt(330, 250);
  EXPECT_GT(vl::gfx::RedOf(skin), vl::gfx::BlueOf(skin) + 40);
  const vl::gfx::Color background = shot.ColorAt(30, 30);
  EXPECT_GT(vl::gfx::BlueOf(background), vl::gfx::RedOf(background));
  const RECT plus = bar->GetZoomInButton()->GetRect();
  EXPECT_EQ(shot.ColorAt((plus.left + plus.right) / 2 - 8, (plus.top + plus.bottom) / 2 - 8),
            vl::gfx::MakeRgb(255, 255, 255));
  EXPECT_TRUE(ReadPng(split).IsValid());

  TheApplication = previous;
  vl::ui::SetBackend(nullptr);
  vl::ui::MessageQueue::Current().SetEventSource(nullptr);
  vl::gfx::SetLogicalDpiOverride(0);
}

}  // namespace
