// The image viewer without a window: zoom with anchors, wheel panning, coordinates, and the preview it produces
// from the engine on its own workers.
#include "filterui/viewer/image_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/values/four_char_code.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_scaling_processors.h"
#include "filterui/view/view_zoom.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "platform/gfx/surface.h"
#include "platform/os/clock.h"
#include "platform/text/utf.h"
#include "platform/ui/loop/message_queue.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"
#include "retouch/mask/show_mask_params.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;
using VLAPIEX::CImage;

// The bytes of every tile of an 8-bit display image, row by row within the tile's width.
std::vector<uint8_t> TileBytes(const CImage& image) {
  std::vector<uint8_t> bytes;
  const int32_t pixelBytes = image.GetChannelCount();
  for (int32_t i = 0; i < image.GetTileCount(); ++i) {
    const auto* tile = dynamic_cast<const VLAPIEX::CViewImageTileBase*>(image.GetTile(i));
    if (tile == nullptr || tile->GetData() == nullptr) continue;
    const auto* info = static_cast<const VLAPIEX::CViewImageTileRGB8*>(image.GetTile(i));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      const uint8_t* row = tile->GetData() + static_cast<size_t>(y) * info->GetRowStride();
      bytes.insert(bytes.end(), row, row + static_cast<size_t>(tile->GetWidth()) * pixelBytes);
    }
  }
  return bytes;
}

class ImageViewerTest : public ::testing::Test {
 protected:
  void TearDown() override { viewer_.reset(); }

  // A viewer of clientWidth x clientHeight showing a synthetic picture laid out in square tiles.
  void Load(int32_t width, int32_t height, int32_t tileSize, int clientWidth = 800, int clientHeight = 600) {
    app_.SetPicture(SyntheticPortrait(width, height), tileSize);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
    viewer_ = std::make_unique<CImageViewer>(nullptr, u"");
    viewer_->SetRect(RECT{0, 0, clientWidth, clientHeight});
    viewer_->SetApplication(&app_, app_.Function());
    viewer_->SetImages(app_.Function()->GetSourceImage(), app_.Function()->GetDestinationImage());
    viewer_->suppressNotices = false;
  }

  // Hands the session's values to the viewer as the window's value-change handler does.
  void DeliverValues() {
    CSDKValueDataList values;
    values.AssignFromValues(*app_.GetSession()->GetParameters());
    viewer_->OnParametersChanged(values, app_.Engine()->GetParameterBlock());
  }
  void SetValue(const char (&code)[5], int32_t value) {
    app_.GetSession()->GetParameters()->FindByKey(FourCC(code))->SetValue(value);
  }
  // The paint's first step, then the controller's work to the end on this thread.
  void RunPreview() {
    viewer_->UpdatePreview();
    viewer_->GetController()->Run(true, CThreadController::kNoKey);
  }
  // The engine's output at the zoom's level scaled to the zoom by the viewer's own processor, sequentially.
  std::unique_ptr<CImage> ExpectedAfterView() {
    CImage* level = viewer_->GetAfterPyramid()->GetLevel(VLAPIEX::CViewZoom::GetLevelForZoom(viewer_->GetZoom()));
    std::unique_ptr<CImage> expected = VLAPIEX::CreateViewImage(3);
    const int32_t ratio = viewer_->GetZoom() << VLAPIEX::CViewZoom::GetLevelForZoom(viewer_->GetZoom());
    EXPECT_TRUE(CImage::RescaleTileLayout(expected.get(), level, ratio, 1024, false));
    VLAPIEX::CreateViewScaleDownBilinearProcessor(3)->RunSequential(level, expected.get(), &ratio, false);
    return expected;
  }

  CMemoryApplication app_;
  std::unique_ptr<CImageViewer> viewer_;
};

TEST_F(ImageViewerTest, BuildsThreeEnginesOnItsOwnController) {
  Load(1024, 768, 256);
  ASSERT_NE(viewer_->GetCurrentEngine(), nullptr);
  for (int level = 0; level < 3; ++level) {
    ASSERT_NE(viewer_->GetEngine(level), nullptr);
    EXPECT_EQ(viewer_->GetEngine(level)->GetControllerInUse(), viewer_->GetController());
  }
}

// Zoom requests and their clamps, the step tables at their ends, and the anchor rule: the image point under the
// anchor moves to the centre of the anchor's pane.
TEST_F(ImageViewerTest, ZoomClampsStepsAndAnchors) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(800, nullptr, true);
  EXPECT_EQ(viewer_->GetZoomPercent(), 400);
  viewer_->ZoomIn(nullptr);
  EXPECT_EQ(viewer_->GetZoomPercent(), 400);
  // Below 100 % the zoom snaps to the 256-pixel tiles on a 32-pixel grid: 10 % becomes 12.5 % (shown as 13).
  const int32_t lowest = VLAPIEX::CViewZoom::SnapZoom(10, viewer_->GetBeforePyramid()->GetLevel(0));
  EXPECT_EQ(lowest, 128);
  viewer_->SetZoomPercent(5, nullptr, true);
  EXPECT_EQ(viewer_->GetZoom(), lowest);
  viewer_->ZoomOut(nullptr);
  EXPECT_EQ(viewer_->GetZoom(), lowest);
  viewer_->ZoomIn(nullptr);
  EXPECT_EQ(viewer_->GetZoomPercent(), 25);

  // At 100 % the picture (1024 x 768) is larger than the pane (797 x 597): an anchor at client (600, 400) keeps
  // the pan formula's result as long as the picture still covers the pane.
  viewer_->SetZoomPercent(100, nullptr, true);
  viewer_->SetZoomPercent(200, nullptr, true);
  const POINT before = viewer_->GetPan();
  const POINT anchor{600, 400};
  viewer_->SetZoomPercent(400, &anchor, true);
  const RECT pane = viewer_->GetFirstPaneRect();
  const int expectedX = static_cast<int>((before.x - (anchor.x - pane.left)) * 400.0f / 200.0f + (pane.right - pane.left) / 2.0f);
  const int expectedY = static_cast<int>((before.y - (anchor.y - pane.top)) * 400.0f / 200.0f + (pane.bottom - pane.top) / 2.0f);
  EXPECT_EQ(viewer_->GetPan().x, expectedX);
  EXPECT_EQ(viewer_->GetPan().y, expectedY);
  // The image point that was under the anchor is now at the pane's centre.
  const POINT centre{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
  const POINT image = viewer_->ClientToImage(&centre, false);
  EXPECT_NEAR(image.x, (anchor.x - pane.left - before.x) / 2, 1);
  EXPECT_NEAR(image.y, (anchor.y - pane.top - before.y) / 2, 1);
  // The same percent again without an anchor changes nothing.
  viewer_->SetZoomPercent(400, nullptr, true);
  EXPECT_EQ(viewer_->GetPan().x, expectedX);
}

// A display pyramid made ahead of the viewer (beside the program's start) is the one SetImages takes for its
// source, with the levels a pyramid made by SetImages has; one made for another source is dropped.
TEST_F(ImageViewerTest, APyramidMadeAheadIsTakenForItsSourceOnly) {
  Load(1024, 768, 256);
  CImage* source = app_.Function()->GetSourceImage();
  std::vector<std::vector<uint8_t>> made;
  for (int level = 0; level < viewer_->GetBeforePyramid()->GetLevelCount(); ++level)
    made.push_back(TileBytes(*viewer_->GetBeforePyramid()->GetLevel(level)));

  CImageViewer::PrepareBeforePyramid(*app_.Function(), source);
  viewer_->SetImages(source, app_.Function()->GetDestinationImage());
  VLAPIEX::CImagePyramid* taken = viewer_->GetBeforePyramid();
  ASSERT_NE(taken, nullptr);
  ASSERT_EQ(taken->GetLevelCount(), static_cast<int>(made.size()));
  for (int level = 0; level < taken->GetLevelCount(); ++level)
    EXPECT_EQ(TileBytes(*taken->GetLevel(level)), made[level]) << "level " << level;

  // Taken once: the next SetImages makes its own. One made for another image is not taken.
  viewer_->SetImages(source, app_.Function()->GetDestinationImage());
  EXPECT_NE(viewer_->GetBeforePyramid(), taken);
  CImageViewer::PrepareBeforePyramid(*app_.Function(), app_.Function()->GetDestinationImage());
  viewer_->SetImages(source, app_.Function()->GetDestinationImage());
  ASSERT_NE(viewer_->GetBeforePyramid(), nullptr);
  EXPECT_EQ(TileBytes(*viewer_->GetBeforePyramid()->GetLevel(0)), made[0]);

  // The pyramid stands on its source: it goes when the function frees its images, even before anything takes it.
  CImageViewer::PrepareBeforePyramid(*app_.Function(), source);
  viewer_->SetImages(nullptr, nullptr);
  app_.Function()->FreeImages();
  EXPECT_EQ(app_.Function()->TakeViewPyramid(source), nullptr);
}

// Without pipelines (no destination to build them on) a paint's preview step starts nothing.
TEST_F(ImageViewerTest, NoPreviewWithoutPipelines) {
  Load(1024, 768, 256);
  viewer_->SetImages(app_.Function()->GetSourceImage(), nullptr);
  EXPECT_EQ(viewer_->GetCurrentEngine(), nullptr);
  DeliverValues();
  viewer_->UpdatePreview();
  EXPECT_FALSE(viewer_->GetController()->HasPending(CThreadController::kNoKey));
  EXPECT_FALSE(viewer_->IsPreviewComplete());
}

// Zooming to a rectangle fits it to the first pane and brings its centre to the pane's centre.
TEST_F(ImageViewerTest, ZoomToRectFitsAndCentresTheRectangle) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(50, nullptr, true);
  viewer_->ZoomToRect(RECT{256, 192, 768, 576});
  EXPECT_EQ(viewer_->GetZoomPercent(), 154);
  const RECT pane = viewer_->GetFirstPaneRect();
  const POINT centre{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
  const POINT image = viewer_->ClientToImage(&centre, false);
  EXPECT_NEAR(image.x, 512, 2);
  EXPECT_NEAR(image.y, 384, 2);
  // An empty rectangle asks for 100 %.
  viewer_->ZoomToRect(RECT{10, 10, 10, 40});
  EXPECT_EQ(viewer_->GetZoomPercent(), 100);
}

TEST_F(ImageViewerTest, APictureAtBestFitIsFittedAgainWhenThePaneChangesAndOtherZoomsStay) {
  struct Case {
    const char* name;
    bool startAtBestFit;
    RECT grown;
  };
  const Case cases[] = {
      {"at best fit, maximised", true, RECT{0, 0, 1600, 1000}},
      {"at best fit, made smaller", true, RECT{0, 0, 500, 400}},
      {"at 50 %, maximised", false, RECT{0, 0, 1600, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(2048, 1536, 256, 800, 600);
    viewer_->SetZoomPercent(c.startAtBestFit ? static_cast<int>(viewer_->GetBestFitZoom()) : 50, nullptr, true);
    const int before = viewer_->GetZoomPercent();
    viewer_->SetRect(c.grown);
    if (c.startAtBestFit) {
      EXPECT_TRUE(viewer_->IsAtBestFit());
      EXPECT_NE(viewer_->GetZoomPercent(), before);
    } else {
      EXPECT_EQ(viewer_->GetZoomPercent(), before);
    }
  }
}

// A point in a pane but beside a picture smaller than the pane samples nothing.
TEST_F(ImageViewerTest, SampleColourRefusesPointsBesideThePicture) {
  Load(1024, 768, 256);
  // Sampling reads display pixels through the host's provider, which the memory host does not.
  const std::unique_ptr<CImageDataProvider> host = vl::testing::InstallViewerTestProvider(app_);
  viewer_->SetZoomPercent(10, nullptr, true);
  int32_t colour = 12345;
  EXPECT_FALSE(viewer_->SampleColour(POINT{5, 5}, colour));
  EXPECT_FALSE(viewer_->SampleColour(POINT{5000, 5}, colour));
  EXPECT_EQ(colour, 12345);
  const RECT pane = viewer_->GetFirstPaneRect();
  EXPECT_TRUE(viewer_->SampleColour(POINT{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2}, colour));
}

// The wheel pans vertically by percent x delta / 10, never past the picture's edges; a picture smaller than the
// pane is centred and does not move.
TEST_F(ImageViewerTest, WheelPansWithinThePicture) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(100, nullptr, true);
  const RECT pane = viewer_->GetFirstPaneRect();
  const int height = pane.bottom - pane.top;
  struct Case {
    int delta;
    int expectedY;
  } cases[] = {{120, 0}, {-12, -120}, {-12, height - 768}, {12, height - 768 + 120}};
  for (const Case& c : cases) {
    viewer_->OnMouseWheel(POINT{100, 100}, c.delta);
    EXPECT_EQ(viewer_->GetPan().y, c.expectedY) << c.delta;
  }
  viewer_->SetZoomPercent(50, nullptr, true);
  const POINT centred = viewer_->GetPan();
  EXPECT_EQ(centred.x, (pane.right - pane.left - viewer_->GetBeforeView()->GetWidth()) / 2);
  viewer_->OnMouseWheel(POINT{100, 100}, -120);
  EXPECT_EQ(viewer_->GetPan().y, centred.y);
}

// Client to image and back in both panes of a split, with the pan and the pane offsets.
TEST_F(ImageViewerTest, ConvertsBetweenClientAndImageInEitherPane) {
  Load(1024, 768, 256);
  viewer_->SetSplitMode(2);
  viewer_->SetZoomPercent(200, nullptr, true);
  const RECT first = viewer_->GetFirstPaneRect();
  const RECT second = viewer_->GetSecondPaneRect();
  EXPECT_EQ(second.left, first.right + 4);
  for (const RECT& pane : {first, second}) {
    const bool inSecond = pane.left == second.left;
    const POINT client{(pane.left + pane.right) / 2 + 7, (pane.top + pane.bottom) / 2 - 5};
    const POINT image = viewer_->ClientToImage(&client, inSecond);
    const RECT paneRect = inSecond ? second : first;
    EXPECT_EQ(image.x, static_cast<int>((client.x - viewer_->GetPan().x - paneRect.left) / 2.0 + 0.5)) << inSecond;
    const POINT back = viewer_->ImageToClient(image, inSecond);
    EXPECT_NEAR(back.x, client.x, 1) << inSecond;
    EXPECT_NEAR(back.y, client.y, 1) << inSecond;
    // A point of the second pane read as a first-pane point maps to the same image point.
    const POINT asFirst = viewer_->ClientToImage(&client, false);
    EXPECT_EQ(asFirst.x, image.x) << inSecond;
    EXPECT_EQ(asFirst.y, image.y) << inSecond;
  }
  EXPECT_EQ(viewer_->ClientToImage(nullptr, false).x, -1);
}

// After a run the after view holds exactly the engine's output scaled by the same processor; an equal value list
// restarts nothing, a changed one makes the preview incomplete until the engine has run again.
TEST_F(ImageViewerTest, AfterViewIsTheEngineOutputScaledAndFollowsValueChanges) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(static_cast<int>(viewer_->GetBestFitZoom()), nullptr, true);
  viewer_->SetShowingImages(true);
  // Nothing runs before values arrive.
  viewer_->UpdatePreview();
  EXPECT_FALSE(viewer_->GetCurrentEngine()->IsPassQueued());
  SetValue("stvM", 120);
  DeliverValues();
  RunPreview();
  ASSERT_TRUE(viewer_->IsPreviewComplete());
  ASSERT_TRUE(viewer_->GetAfterView()->AreAllTilesValid());
  EXPECT_EQ(viewer_->GetCurrentEngine(),
            viewer_->GetEngine(std::min(VLAPIEX::CViewZoom::GetLevelForZoom(viewer_->GetZoom()), 2)));
  const std::vector<uint8_t> shown = TileBytes(*viewer_->GetAfterView());
  EXPECT_EQ(shown, TileBytes(*ExpectedAfterView()));
  EXPECT_NE(shown, TileBytes(*viewer_->GetBeforeView()));

  DeliverValues();
  EXPECT_TRUE(viewer_->IsPreviewComplete());

  SetValue("stvM", 0);
  DeliverValues();
  EXPECT_FALSE(viewer_->IsPreviewComplete());
  RunPreview();
  ASSERT_TRUE(viewer_->IsPreviewComplete());
  EXPECT_NE(TileBytes(*viewer_->GetAfterView()), shown);
  EXPECT_EQ(TileBytes(*viewer_->GetAfterView()), TileBytes(*ExpectedAfterView()));
}

// A pass at an unchanged zoom rewrites the after view's tiles in place: the same tile buffers, each laid out anew
// as far as anyone can tell (invalid and without the bitmap of the previous pass until rewritten), holding exactly
// the engine's output scaled. A zoom to another level lays the view out afresh.
TEST_F(ImageViewerTest, PassesAtOneZoomRewriteTheAfterViewTilesInPlace) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(static_cast<int>(viewer_->GetBestFitZoom()), nullptr, true);
  DeliverValues();
  RunPreview();
  ASSERT_TRUE(viewer_->IsPreviewComplete());
  CImage* after = viewer_->GetAfterView();
  std::vector<const uint8_t*> buffers;
  for (int32_t i = 0; i < after->GetTileCount(); ++i) buffers.push_back(after->GetTile(i)->GetData());
  auto* first = dynamic_cast<VLAPIEX::CViewImageTileBase*>(after->GetTile(0));
  ASSERT_NE(first, nullptr);
  first->SetBitmap(0, new vl::gfx::Surface(4, 4));

  for (const int32_t sharpness : {140, 60}) {
    SCOPED_TRACE(sharpness);
    SetValue("stvM", sharpness);
    DeliverValues();
    viewer_->UpdatePreview();
    EXPECT_FALSE(after->GetTile(0)->IsValid());
    viewer_->GetController()->Run(true, CThreadController::kNoKey);
    ASSERT_TRUE(viewer_->IsPreviewComplete());
    ASSERT_EQ(viewer_->GetAfterView(), after);
    for (int32_t i = 0; i < after->GetTileCount(); ++i) EXPECT_EQ(after->GetTile(i)->GetData(), buffers[i]) << i;
    EXPECT_EQ(first->GetBitmap(0), nullptr);
    EXPECT_TRUE(after->AreAllTilesValid());
    EXPECT_EQ(TileBytes(*after), TileBytes(*ExpectedAfterView()));
  }

  const int32_t fitted = after->GetWidth();
  viewer_->SetZoomPercent(50, nullptr, true);
  RunPreview();
  ASSERT_TRUE(viewer_->IsPreviewComplete());
  EXPECT_NE(after->GetWidth(), fitted);
  EXPECT_EQ(TileBytes(*after), TileBytes(*ExpectedAfterView()));
}

// A value change at a quarter runs the level-2 engine; level 3 of the after pyramid must then hold level 2 halved
// by the pyramid's own bilinear update, every tile valid, whether the view is drawn from level 2 or level 3.
TEST_F(ImageViewerTest, PassesOfTheQuarterEngineRefreshTheEighthLevel) {
  Load(1024, 768, 256);
  DeliverValues();
  for (const int percent : {25, 12}) {
    SCOPED_TRACE(percent);
    viewer_->SetZoomPercent(percent, nullptr, true);
    RunPreview();
    SetValue("stvM", percent == 25 ? 150 : 30);
    DeliverValues();
    RunPreview();
    ASSERT_TRUE(viewer_->IsPreviewComplete());
    ASSERT_EQ(viewer_->GetCurrentEngine(), viewer_->GetEngine(2));
    CImage* quarter = viewer_->GetAfterPyramid()->GetLevel(2);
    CImage* eighth = viewer_->GetAfterPyramid()->GetLevel(3);
    EXPECT_TRUE(eighth->AreAllTilesValid());
    std::unique_ptr<CImage> expected = VLAPIEX::CreateViewImage(3);
    ASSERT_TRUE(CImage::RescaleTileLayout(expected.get(), quarter, 512, 1024, false));
    const int32_t half = 512;
    VLAPIEX::CScaleDownBilinearProcessor<VLAPIEX::CViewImageTileRGB8, VLAPIEX::CViewImageTileRGB8>().RunSequential(
        quarter, expected.get(), &half, false);
    EXPECT_EQ(TileBytes(*eighth), TileBytes(*expected));
    EXPECT_EQ(TileBytes(*viewer_->GetAfterView()), TileBytes(*ExpectedAfterView()));
  }
}

// Zooming to another level runs that level's engine only.
TEST_F(ImageViewerTest, ZoomLevelSelectsTheEngine) {
  Load(1024, 768, 256);
  DeliverValues();
  struct Case {
    int percent;
    int engine;
  } cases[] = {{100, 0}, {50, 1}, {25, 2}, {12, 2}};
  for (const Case& c : cases) {
    viewer_->SetZoomPercent(c.percent, nullptr, true);
    RunPreview();
    EXPECT_EQ(viewer_->GetCurrentEngine(), viewer_->GetEngine(c.engine)) << c.percent;
    EXPECT_TRUE(viewer_->IsPreviewComplete()) << c.percent;
    // At 100 % the panes draw the engine's level-0 tiles themselves; below, the scaled after view.
    if (c.percent < 100) {
      EXPECT_EQ(TileBytes(*viewer_->GetAfterView()), TileBytes(*ExpectedAfterView())) << c.percent;
    } else {
      EXPECT_TRUE(viewer_->GetAfterPyramid()->GetLevel(0)->AreAllTilesValid());
    }
  }
}

// The quick mask view stands in for the matte preview until the engine has made it: it must be rendered again for
// exactly the values that change what it paints or what the matte preview shows. Every parameter of the session's
// table is moved to the other end of its range in turn; the mask painted afresh and the matte preview run again
// say whether the view had to be marked stale (at a quarter, where both are quickly made).
TEST_F(ImageViewerTest, QuickMaskViewIsRenderedAgainOnlyForMaskValues) {
  Load(1024, 768, 256);
  viewer_->SetZoomPercent(25, nullptr, true);
  SetValue("vlSa", 1);
  // Feathered, so that the portrait size, which sets the feathering's reach, shows in the mask.
  SetValue("vlSx", 40);
  DeliverValues();
  int level = -1;
  ASSERT_TRUE(viewer_->RenderMaskView(level));
  EXPECT_EQ(level, VLAPIEX::CViewZoom::GetLevelForZoom(viewer_->GetZoom()));
  // The whole picture fits the pane: every tile is visible and rendered.
  EXPECT_EQ(static_cast<int32_t>(viewer_->GetVisibleTileIndices().size()), viewer_->GetAfterView()->GetTileCount());
  ASSERT_TRUE(viewer_->GetMaskView()->AreAllTilesValid());
  CSDKValueList* parameters = app_.GetSession()->GetParameters();
  auto paintedMask = [&] {
    CImage* source = viewer_->GetBeforeView();
    std::unique_ptr<CImage> mask = VLAPIEX::CreateViewImage(source->GetChannelCount());
    EXPECT_TRUE(CImage::RescaleTileLayout(mask.get(), source, 1024, 1024, false));
    CSDKValueDataList values;
    values.AssignFromValues(*parameters);
    EXPECT_TRUE(VLAPIEX::RenderSkinMaskRGB(source, mask.get(), &values, parameters, nullptr, nullptr));
    return TileBytes(*mask);
  };
  auto mattePreview = [&] {
    RunPreview();
    EXPECT_TRUE(viewer_->IsPreviewComplete());
    return TileBytes(*viewer_->GetAfterView());
  };
  const std::vector<uint8_t> painted = paintedMask();
  const std::vector<uint8_t> matte = mattePreview();
  int maskValues = 0;
  for (CSDKValue& parameter : parameters->Items()) {
    const int32_t value = parameter.GetValue();
    if (parameter.GetMin() >= parameter.GetMax()) continue;
    const std::string code = vl::text::Utf16ToUtf8(FourCCToText(parameter.GetCode()));
    parameter.SetValue(value == parameter.GetMax() ? parameter.GetMin() : parameter.GetMax());
    DeliverValues();
    const bool markedStale = !viewer_->GetMaskView()->AreAllTilesValid();
    const bool maskValue = paintedMask() != painted || mattePreview() != matte;
    EXPECT_EQ(markedStale, maskValue) << code;
    maskValues += maskValue ? 1 : 0;
    parameter.SetValue(value);
    DeliverValues();
    ASSERT_TRUE(viewer_->RenderMaskView(level)) << code;
  }
  EXPECT_GT(maskValues, 0);
}

// The layout handlers set their modes once attached; a split mode starts the labels' countdown.
TEST_F(ImageViewerTest, LayoutHandlersSetTheirModes) {
  Load(1024, 768, 256);
  EXPECT_FALSE(viewer_->hModeHandler.HandleAction(nullptr, 0, 0));
  viewer_->vModeHandler.viewer = viewer_.get();
  viewer_->fModeHandler.viewer = viewer_.get();
  viewer_->hModeHandler.viewer = viewer_.get();
  struct Case {
    CControlActionHandler* handler;
    int mode;
  } cases[] = {{&viewer_->hModeHandler, 1}, {&viewer_->vModeHandler, 2}, {&viewer_->fModeHandler, 0}};
  for (const Case& c : cases) {
    EXPECT_TRUE(c.handler->HandleAction(nullptr, 0, 0));
    EXPECT_EQ(viewer_->GetSplitMode(), c.mode);
    if (c.mode != 0) {
      EXPECT_EQ(viewer_->GetLabelCountdown(), CImageViewer::kLabelCountdown);
    }
  }
}

// The progress redraw throttle on virtual time: a box not yet showing (no paint has shown a progress) is redrawn
// for a step of 10 points after more than 200 ms below 50 %, never for a small step or too soon, always at 99 %.
TEST_F(ImageViewerTest, ProgressRedrawsAreThrottled) {
  vl::os::ManualClock clock;
  vl::ui::MessageQueue::Current().SetClock(&clock);
  Load(1024, 768, 256);
  struct Case {
    int64_t advance;
    int progress;
    bool redraw;
  } cases[] = {{0, 5, false},   {100, 20, false}, {150, 20, true},  {50, 60, false},
               {200, 60, false}, {10, 98, false},  {10, 99, true},   {0, 100, true}};
  for (const Case& c : cases) {
    clock.Advance(c.advance);
    EXPECT_EQ(viewer_->NoteProgress(c.progress), c.redraw) << clock.MonotonicMilliseconds() << " " << c.progress;
  }
  vl::ui::MessageQueue::Current().SetClock(nullptr);
}

}  // namespace
