// The zoom bar bound to a viewer: its buttons, slider input and drop-down change the viewer's zoom, and what the
// slider and the drop-down show follows the viewer's zoom whatever changed it.
#include "filterui/viewer/image_viewer_zoom.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/push_button.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_viewer_zoom_combo.h"
#include "filterui/viewer/image_viewer_zoom_slider.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

class ImageViewerZoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.SetPicture(SyntheticPortrait(1024, 768), 256);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
    // A pane in which the 1024-pixel-wide picture fits at 37.5 %.
    viewer_ = std::make_unique<CImageViewer>(nullptr, u"");
    viewer_->SetRect(RECT{0, 0, 392, 400});
    viewer_->SetApplication(&app_);
    viewer_->SetImages(app_.Function()->GetSourceImage(), app_.Function()->GetDestinationImage());
    viewer_->SetZoomPercent(100, nullptr, true);
    bar_ = std::make_unique<CImageViewerZoom>(nullptr, u"");
    bar_->SetRect(RECT{0, 400, 500, 440});
  }
  void TearDown() override {
    bar_.reset();
    viewer_.reset();
  }

  void Click(CPushButton* button) { button->OnClick(POINT{button->GetRect().left + 5, button->GetRect().top + 5}); }
  CImageViewerZoomDropDownBox& Box() { return *static_cast<CImageViewerZoomDropDownBox*>(bar_->GetCombo()->GetBox()); }

  CMemoryApplication app_;
  std::unique_ptr<CImageViewer> viewer_;
  std::unique_ptr<CImageViewerZoom> bar_;
};

TEST_F(ImageViewerZoomTest, BarIsCentredAtItsWidthWithZoomOutLeftOfTheSlider) {
  EXPECT_EQ(bar_->GetRect(), (RECT{100, 400, 400, 440}));
  const RECT zoomOut = bar_->GetZoomOutButton()->GetRect();
  const RECT slider = bar_->GetSlider()->GetRect();
  const RECT zoomIn = bar_->GetZoomInButton()->GetRect();
  const RECT combo = bar_->GetCombo()->GetRect();
  EXPECT_EQ(zoomOut, (RECT{100, 403, 134, 437}));
  EXPECT_EQ(slider, (RECT{134, 400, 259, 440}));
  EXPECT_EQ(zoomIn, (RECT{259, 403, 293, 437}));
  EXPECT_EQ(combo, (RECT{298, 403, 400, 437}));
  EXPECT_EQ(bar_->GetZoomInButton()->GetImageId(), CImageViewerZoom::kZoomInImage);
  EXPECT_EQ(bar_->GetZoomOutButton()->GetImageId(), CImageViewerZoom::kZoomOutImage);
}

TEST_F(ImageViewerZoomTest, ButtonsStepTheZoomOnlyOnceAViewerIsAttached) {
  Click(bar_->GetZoomInButton());
  EXPECT_EQ(viewer_->GetZoomPercent(), 100);
  EXPECT_EQ(Box().GetValue(), 0);
  bar_->AttachViewer(viewer_.get());
  struct Step {
    bool zoomIn;
    int percent;
    int sliderValue;
    const char16_t* text;
  };
  // The last step up stays at 400 %; the slider's thumb and the closed text follow.
  const Step steps[] = {{true, 200, 33, u"200%"}, {true, 400, 100, u"400%"}, {true, 400, 100, u"400%"},
                        {false, 200, 33, u"200%"}, {false, 100, 0, u"100%"},  {false, 50, -55, u"50%"}};
  for (const Step& step : steps) {
    Click(step.zoomIn ? bar_->GetZoomInButton() : bar_->GetZoomOutButton());
    EXPECT_EQ(viewer_->GetZoomPercent(), step.percent);
    bar_->GetSlider()->UpdateFromViewer();
    EXPECT_EQ(bar_->GetSlider()->GetValue(), step.sliderValue);
    EXPECT_EQ(Box().GetSelectedText(), step.text);
    EXPECT_EQ(Box().GetValue(), step.percent);
  }
}

TEST_F(ImageViewerZoomTest, BestFitAsksForTheTruncatedFitAndStaysMarked) {
  bar_->AttachViewer(viewer_.get());
  ASSERT_FLOAT_EQ(viewer_->GetBestFitZoom(), 37.5f);
  Box().SetValue(1);
  // 37 % snaps to the 256-pixel tiles: 37.5 %, shown as 38 %, which is no item, so "Best Fit" is marked.
  EXPECT_EQ(viewer_->GetZoomPercent(), 38);
  EXPECT_EQ(Box().GetSelectedText(), u"38%");
  EXPECT_EQ(Box().GetSelectedIndex(), 0);
  Box().SetValue(200);
  EXPECT_EQ(viewer_->GetZoomPercent(), 200);
  EXPECT_EQ(Box().GetSelectedIndex(), 5);
}

TEST_F(ImageViewerZoomTest, SliderInputMapsOntoTheZoom) {
  bar_->AttachViewer(viewer_.get());
  CImageViewerZoomSlider& slider = *bar_->GetSlider();
  const RECT track = slider.GetBar().GetOwnerRect();
  const int middle = (track.top + track.bottom) / 2;
  // A press at the track's right end, a drag to its left end, a release there.
  slider.OnLButtonDown(POINT{track.right, middle});
  EXPECT_TRUE(slider.IsDragging());
  EXPECT_EQ(viewer_->GetZoomPercent(), 400);
  slider.OnMouseDrag(POINT{track.left, middle});
  EXPECT_EQ(slider.GetValue(), CImageViewerZoomSlider::kMinimum);
  slider.OnLButtonUp(POINT{track.left, middle});
  EXPECT_FALSE(slider.IsDragging());
  // 10 % snaps to the tiles' grid: 12.5 %, shown as 13 %.
  EXPECT_EQ(viewer_->GetZoomPercent(), 13);
  // A press beside the track does nothing, nor does a drag without a press.
  slider.OnLButtonDown(POINT{track.left, track.top - 2});
  slider.OnMouseDrag(POINT{track.right, middle});
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_EQ(viewer_->GetZoomPercent(), 13);

  slider.OnDoubleClick(POINT{track.left, middle});
  EXPECT_EQ(viewer_->GetZoomPercent(), 100);
  // The wheel moves the thumb by 2 per event whatever the delta (above 100 %, where the zoom is not snapped to
  // the tiles): v = 2 is 106 %.
  slider.OnMouseWheel(POINT{track.left, middle}, 480);
  EXPECT_EQ(slider.GetValue(), 2);
  EXPECT_EQ(viewer_->GetZoomPercent(), 106);
  slider.OnMouseWheel(POINT{track.left, middle}, 0);
  EXPECT_EQ(slider.GetValue(), 2);
  EXPECT_EQ(viewer_->GetZoomPercent(), 106);
}

}  // namespace
