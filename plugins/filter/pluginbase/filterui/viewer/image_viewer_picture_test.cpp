// The preview pane in a headless dialog, the filter's preview view with its zoom bar under it: what a paint shows
// in full-window mode, in both split modes with their labels, while the left button is held, the zoom bar's
// buttons, and the colour sampled under a point. The pictures are written under VL_TEST_OUTPUT/viewer/ for a
// person to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/values/four_char_code.h"
#include "controls/component_test_support.h"
#include "controls/control_draw.h"
#include "controls/dialog_test_support.h"
#include "controls/push_button.h"
#include "filterui/view/view_image.h"
#include "filterui/view/image_viewer_zoom_scale.h"
#include "filterui/view/view_zoom.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_viewer_zoom.h"
#include "filterui/viewer/image_viewer_zoom_slider.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/viewer/testing/viewer_loading.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "platform/ui/window_paint.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using VLAPIEX::CImage;
using vl::testing::CViewerTestProvider;
using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

constexpr RECT kViewerRect{10, 10, 650, 490};
constexpr RECT kZoomBarRect{10, 492, 650, 532};

class ImageViewerPictureTest : public controls_testing::ScriptedDialogTest {
 protected:
  void SetUp() override {
    ScriptedDialogTest::SetUp();
    previous_ = TheApplication;
    TheApplication = &app_;
    hostProvider_ = app_.TakeDataProvider();
    auto provider = std::make_unique<CViewerTestProvider>();
    provider_ = provider.get();
    app_.SetDataProvider(std::move(provider));
    app_.SetPicture(SyntheticPortrait(1024, 768), 256);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
    dialog_ = std::make_unique<controls_testing::PictureDialog>();
    dialog_->build = [this](CGenericDialog& dialog) {
      viewer_ = controls_testing::Add<CImageVLView>(dialog, u"", kViewerRect);
      zoomBar_ = controls_testing::Add<CImageViewerZoom>(dialog, u"", kZoomBarRect);
      zoomBar_->AttachViewer(viewer_);
      viewer_->SetZoomBar(zoomBar_);
    };
    ASSERT_TRUE(dialog_->Show(nullptr, u"", false));
    dialog_->SetClientSize(660, 540, false);
    vl::ui::ShowWindow(dialog_->GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
    Pump();
    ASSERT_TRUE(vl::testing::LoadIntoViewer(*viewer_, app_));
  }
  void TearDown() override {
    dialog_.reset();
    TheApplication = previous_;
    ScriptedDialogTest::TearDown();
  }

  void Pump() {
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
  }
  // Delivers the session's values, lets the paint start the engine and runs the work to the end.
  void ComputePreview() {
    app_.GetSession()->GetParameters()->FindByKey(FourCC("stvM"))->SetValue(200);
    app_.GetSession()->GetParameters()->FindByKey(FourCC("stnS"))->SetValue(120);
    vl::testing::DeliverSessionValues(*viewer_, app_);
    Repaint();
    viewer_->GetController()->Run(true, CThreadController::kNoKey);
    ASSERT_TRUE(viewer_->IsPreviewComplete());
  }
  vl::gfx::Surface Repaint() {
    viewer_->Invalidate(true, false);
    Pump();
    return vl::ui::CaptureWindow(dialog_->GetDialogHwnd());
  }
  // The display pixel of a view image at a client point of a pane, as 0x00BBGGRR.
  vl::gfx::Color ViewColour(CImage* view, POINT client, const RECT& pane) {
    int32_t rgb = 0;
    const POINT pan = viewer_->GetPan();
    EXPECT_TRUE(VLAPIEX::ReadViewImagePixel(view, client.x - pane.left - pan.x, client.y - pane.top - pan.y, rgb));
    return vl::gfx::MakeRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  void Save(const vl::gfx::Surface& shot, const char* name) {
    shot.WritePng((vl::testing::ViewerOutputFolder() / name).string());
  }

  CMemoryApplication app_;
  CApplication* previous_ = nullptr;
  std::unique_ptr<CImageDataProvider> hostProvider_;
  CViewerTestProvider* provider_ = nullptr;
  std::unique_ptr<controls_testing::PictureDialog> dialog_;
  CImageViewer* viewer_ = nullptr;
  CImageViewerZoom* zoomBar_ = nullptr;
};

// Points well inside the picture, in the viewer's client coordinates (the viewer sits at kViewerRect in the
// dialog): the skin oval, the background, the eye.
constexpr POINT kProbes[] = {{330, 250}, {80, 90}, {250, 200}, {560, 420}};

TEST_F(ImageViewerPictureTest, FullWindowShowsTheAfterViewAndTheBeforeViewWhileHeld) {
  ComputePreview();
  const vl::gfx::Surface shot = Repaint();
  Save(shot, "full.png");
  const RECT pane = viewer_->GetSecondPaneRect();
  for (const POINT probe : kProbes) {
    EXPECT_EQ(shot.ColorAt(kViewerRect.left + probe.x, kViewerRect.top + probe.y), ViewColour(viewer_->GetAfterView(), probe, pane)) << probe.x;
  }
  // Held: the before picture in the same place.
  viewer_->OnLButtonDown(POINT{330, 250});
  const vl::gfx::Surface held = Repaint();
  Save(held, "full_held.png");
  int differing = 0;
  for (const POINT probe : kProbes) {
    EXPECT_EQ(held.ColorAt(kViewerRect.left + probe.x, kViewerRect.top + probe.y), ViewColour(viewer_->GetBeforeView(), probe, pane)) << probe.x;
    differing += held.ColorAt(kViewerRect.left + probe.x, kViewerRect.top + probe.y) != shot.ColorAt(kViewerRect.left + probe.x, kViewerRect.top + probe.y);
  }
  EXPECT_GT(differing, 0);
  viewer_->OnLButtonUp(POINT{330, 250});
  const vl::gfx::Surface released = Repaint();
  EXPECT_EQ(released.ColorAt(kViewerRect.left + 330, kViewerRect.top + 250), shot.ColorAt(kViewerRect.left + 330, kViewerRect.top + 250));
}

// At 100 % and above the pane draws the level's own tiles. While a render of newer values waits or runs, the
// pane keeps the last finished frame: it never falls back to the unretouched picture until the newer one is done.
TEST_F(ImageViewerPictureTest, AtFullSizeTheLastFrameStaysUntilTheNewerOneIsDone) {
  // At 200 % only some of the level's tiles are in view, and only those were shown with the last frame.
  viewer_->SetZoomPercent(200, nullptr, true);
  const vl::gfx::Surface unretouched = Repaint();
  ComputePreview();
  const vl::gfx::Surface frame = Repaint();
  // Points of the pane on a grid, clear of the progress box at the bottom.
  const auto differing = [](const vl::gfx::Surface& a, const vl::gfx::Surface& b) {
    int count = 0;
    for (int y = kViewerRect.top + 8; y < kViewerRect.top + 300; y += 16) {
      for (int x = kViewerRect.left + 8; x < kViewerRect.right - 8; x += 16) count += a.ColorAt(x, y) != b.ColorAt(x, y);
    }
    return count;
  };
  ASSERT_GT(differing(frame, unretouched), 20);
  // New values: the paint queues their render, which the workers start only on the controller's next tick.
  app_.GetSession()->GetParameters()->FindByKey(FourCC("stvM"))->SetValue(0);
  app_.GetSession()->GetParameters()->FindByKey(FourCC("stnS"))->SetValue(0);
  vl::testing::DeliverSessionValues(*viewer_, app_);
  const vl::gfx::Surface pending = Repaint();
  ASSERT_FALSE(viewer_->IsPreviewComplete());
  EXPECT_EQ(differing(pending, frame), 0);
  Save(pending, "full_size_pending.png");
  // Done: the newer frame.
  viewer_->GetController()->Run(true, CThreadController::kNoKey);
  ASSERT_TRUE(viewer_->IsPreviewComplete());
  EXPECT_GT(differing(Repaint(), frame), 0);
}

// The viewer's observer hears of the paints that show a finished after view, and of no others: not before the
// preview is done, not while the before picture is held.
TEST_F(ImageViewerPictureTest, OnlyPaintsOfAFinishedAfterViewReachTheObserver) {
  int finishedPaints = 0;
  viewer_->SetFinishedPaintObserver([&finishedPaints] { ++finishedPaints; });
  Repaint();
  ASSERT_FALSE(viewer_->IsPreviewComplete());
  EXPECT_EQ(finishedPaints, 0);
  ComputePreview();
  Repaint();
  const int done = finishedPaints;
  EXPECT_GT(done, 0);
  viewer_->OnLButtonDown(POINT{330, 250});
  Repaint();
  EXPECT_EQ(finishedPaints, done);
  viewer_->OnLButtonUp(POINT{330, 250});
  Repaint();
  EXPECT_GT(finishedPaints, done);
}

// Both split modes: before in the first pane, after in the second, the divider between them, the labels while
// the countdown runs and gone once it has run out.
TEST_F(ImageViewerPictureTest, SplitModesShowBeforeAndAfterWithFadingLabels) {
  ComputePreview();
  struct Case {
    int mode;
    const char* name;
  } cases[] = {{1, "split_horizontal"}, {2, "split_vertical"}};
  for (const Case& c : cases) {
    viewer_->SetSplitMode(c.mode);
    viewer_->Refresh();
    viewer_->GetController()->Run(true, CThreadController::kNoKey);
    const vl::gfx::Surface shot = Repaint();
    Save(shot, (std::string(c.name) + ".png").c_str());
    const RECT first = viewer_->GetFirstPaneRect();
    const RECT second = viewer_->GetSecondPaneRect();
    // A point a little inside each pane's centre, clear of the labels.
    const POINT inFirst{(first.left + first.right) / 2 + 9, (first.top + first.bottom) / 2 + 7};
    const POINT inSecond{(second.left + second.right) / 2 + 9, (second.top + second.bottom) / 2 + 7};
    EXPECT_EQ(shot.ColorAt(kViewerRect.left + inFirst.x, kViewerRect.top + inFirst.y), ViewColour(viewer_->GetBeforeView(), inFirst, first)) << c.name;
    EXPECT_EQ(shot.ColorAt(kViewerRect.left + inSecond.x, kViewerRect.top + inSecond.y), ViewColour(viewer_->GetAfterView(), inSecond, second)) << c.name;
    // The label box darkens what lies under it; after the fade the picture shows there unchanged.
    const POINT label{(second.left + second.right) / 2 - 30, second.top + 12};
    const vl::gfx::Color under = shot.ColorAt(kViewerRect.left + label.x, kViewerRect.top + label.y);
    const int fades[] = {8, 6, 4, 2, 0};
    for (const int expected : fades) {
      viewer_->OnLabelTimer();
      EXPECT_EQ(viewer_->GetLabelCountdown(), expected) << c.name;
    }
    const vl::gfx::Color clear = Repaint().ColorAt(kViewerRect.left + label.x, kViewerRect.top + label.y);
    EXPECT_LT(vl::gfx::RedOf(under) + vl::gfx::GreenOf(under), vl::gfx::RedOf(clear) + vl::gfx::GreenOf(clear)) << c.name;
    Save(Repaint(), (std::string(c.name) + "_faded.png").c_str());
  }
}

// The zoom bar under the preview in each layout: flat white buttons with a black minus (left of the slider) and
// plus (right of it), and the slider's thumb where the viewer's zoom puts it.
TEST_F(ImageViewerPictureTest, PreviewPaneWithItsZoomBarInEachLayout) {
  ComputePreview();
  const char* names[] = {"pane_full.png", "pane_split_horizontal.png", "pane_split_vertical.png"};
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(names[mode]);
    viewer_->SetSplitMode(mode);
    viewer_->Refresh();
    viewer_->GetController()->Run(true, CThreadController::kNoKey);
    zoomBar_->Invalidate(true, false);
    const vl::gfx::Surface shot = Repaint();
    Save(shot, names[mode]);
    const auto dark = [&](int x, int y) {
      const vl::gfx::Color color = shot.ColorAt(x, y);
      return vl::gfx::RedOf(color) < 64 && vl::gfx::GreenOf(color) < 64 && vl::gfx::BlueOf(color) < 64;
    };
    for (CPushButton* button : {zoomBar_->GetZoomInButton(), zoomBar_->GetZoomOutButton()}) {
      const RECT face = button->GetRect();
      const int cx = (face.left + face.right) / 2;
      const int cy = (face.top + face.bottom) / 2;
      EXPECT_TRUE(dark(cx - 3, cy)) << "the sign's bar";
      EXPECT_EQ(shot.ColorAt(cx - 8, cy - 8), vl::gfx::MakeRgb(255, 255, 255)) << "the white face";
      EXPECT_EQ(dark(cx, cy - 3), button == zoomBar_->GetZoomInButton())
          << "only the plus has an upright bar";
    }
  }
  EXPECT_EQ(zoomBar_->GetSlider()->GetValue(),
            VLAPIEX::CImageViewerZoomScale::SliderValueForPercent(viewer_->GetZoomPercent(), -100, 100));
}

// The sampled colour is the mean of the square around the point on the zoom's level, read through the provider.
TEST_F(ImageViewerPictureTest, SampleColourAveragesTheLevelAroundThePoint) {
  int32_t colour = -1;
  EXPECT_FALSE(viewer_->SampleColour(POINT{0, 0}, colour));
  EXPECT_EQ(colour, -1);
  const POINT point{330, 250};
  ASSERT_TRUE(viewer_->SampleColour(point, colour));
  const POINT image = viewer_->ClientToImage(&point, false);
  const int level = VLAPIEX::CViewZoom::GetLevelForZoom(viewer_->GetZoom());
  CImage* levelImage = viewer_->GetBeforePyramid()->GetLevel(level);
  const int radius = level == 0 ? 3 : level == 3 ? 1 : 2;
  int64_t sums[3] = {0, 0, 0};
  int count = 0;
  for (int y = image.y / (1 << level) - radius; y <= image.y / (1 << level) + radius; ++y) {
    for (int x = image.x / (1 << level) - radius; x <= image.x / (1 << level) + radius; ++x) {
      int32_t rgb = 0;
      ASSERT_TRUE(VLAPIEX::ReadViewImagePixel(levelImage, x, y, rgb));
      for (int c = 0; c < 3; ++c) sums[c] += (rgb >> (8 * c)) & 0xFF;
      ++count;
    }
  }
  int32_t expected = 0;
  for (int c = 0; c < 3; ++c) expected |= static_cast<int32_t>(sums[c] / count) << (8 * c);
  EXPECT_EQ(colour, expected);
  EXPECT_EQ(provider_->pixelReads, count);
}

}  // namespace
