// The image viewer without a window: zoom with anchors, wheel panning, coordinates, and the preview it produces
// from the engine on its own workers.
#include "filterui/viewer/image_viewer.h"

#include <gtest/gtest.h>

#include <memory>

#include "filterui/view/view_zoom.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

class ImageViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = TheApplication;
    TheApplication = &app_;
  }
  void TearDown() override {
    viewer_.reset();
    TheApplication = previous_;
  }

  // A viewer of clientWidth x clientHeight showing a synthetic picture laid out in square tiles.
  void Load(int32_t width, int32_t height, int32_t tileSize, int clientWidth = 800, int clientHeight = 600) {
    app_.SetPicture(SyntheticPortrait(width, height), tileSize);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
    viewer_ = std::make_unique<CImageViewer>(nullptr, u"");
    viewer_->SetRect(RECT{0, 0, clientWidth, clientHeight});
    viewer_->SetImages(app_.Function()->GetSourceImage(), app_.Function()->GetDestinationImage());
    viewer_->suppressNotices = false;
  }

  CMemoryApplication app_;
  CApplication* previous_ = nullptr;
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

}  // namespace
