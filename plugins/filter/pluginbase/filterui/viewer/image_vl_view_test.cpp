// The preview view's picking against a fake product window: picks and expansions from presses and drags, the
// auto-switch to expand, the space bar, the right button during a drag, the hover preview, leaving and cursors.
#include "filterui/viewer/image_vl_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/values/four_char_code.h"
#include "filterui/generic_filter_mob.h"
#include "filterui/viewer/image_vl_view_owner.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "platform/ui/headless_backend.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/maskview/image_mask_view.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

const FourCharCode kHue = FourCC("vlSh");
const FourCharCode kSaturation = FourCC("vlSs");
const FourCharCode kLuminance = FourCC("vlSt");
const FourCharCode kLatitude = FourCC("vlSr");

// 512 x 512: the left half a skin colour, the right half blue, a darker skin stripe at x 100..119.
MemoryPicture TwoColourPicture() {
  MemoryPicture picture;
  picture.width = 512;
  picture.height = 512;
  picture.pixels.resize(512 * 512 * 3);
  for (int32_t y = 0; y < 512; ++y) {
    for (int32_t x = 0; x < 512; ++x) {
      uint8_t* pixel = picture.At(x, y);
      const bool stripe = x >= 100 && x < 120;
      pixel[0] = x < 256 ? (stripe ? 160 : 200) : 40;
      pixel[1] = x < 256 ? (stripe ? 110 : 150) : 60;
      pixel[2] = x < 256 ? (stripe ? 90 : 120) : 200;
    }
  }
  return picture;
}

// The product window as the view sees it, taking colours as 0x00BBGGRR. Skin is any colour redder than blue. A pick writes the colour's
// channels into hue, saturation and luminance and 10 into latitude; an expansion adds 5 to the latitude and the
// colour's red to the hue, so a repeated expansion shows as a growing value.
class FakeWindow final : public CGenericFilterMob, public CImageVLViewOwner {
 public:
  explicit FakeWindow(CApplication* application) : CGenericFilterMob(application) {}
  void BuildContent() override {}
  void PassValuesToPreview(const CSDKValueDataList&) override {}
  bool IsCommandEnabled(int) override { return true; }
  bool IsCommandChecked(int) override { return false; }
  bool IsColourModeActive() override { return colourModeActive; }
  void OnValuesChanged(int notifyCode, bool immediate, bool updateControls) override {
    EXPECT_EQ(notifyCode, 0);
    EXPECT_TRUE(immediate);
    EXPECT_TRUE(updateControls);
    ++notices;
  }

  bool IsSkinHue(int32_t colour) override { return (colour & 0xFF) > ((colour >> 16) & 0xFF); }
  void PickMaskColour(int32_t colour, int mode, CSDKValueDataList* values) override {
    picks.push_back(mode);
    const auto set = [&](FourCharCode code, int32_t value) {
      if (values != nullptr) {
        if (CSDKValueData* entry = values->FindByKey(code)) entry->SetValue(value);
      } else {
        GetApplication()->FindParameter(code)->SetValue(value);
      }
    };
    const auto get = [&](FourCharCode code) {
      if (values != nullptr) return values->FindByKey(code)->GetValue();
      return GetApplication()->FindParameter(code)->GetValue();
    };
    const int32_t red = colour & 0xFF;
    if (mode == 1) {
      set(kHue, red);
      set(kSaturation, (colour >> 8) & 0xFF);
      set(kLuminance, (colour >> 16) & 0xFF);
      set(kLatitude, 10);
    } else {
      set(kHue, get(kHue) + red);
      set(kLatitude, get(kLatitude) + 5);
    }
  }
  void UpdateStatusTexts(const int32_t* colour) override { readout.push_back(colour != nullptr ? *colour : -1); }
  void SwitchPickToExpand() override { ++switches; }
  CImageMaskView* GetMaskPreviewBox() override { return box.get(); }

  bool colourModeActive = true;
  int notices = 0;
  int switches = 0;
  std::vector<int> picks;
  std::vector<int32_t> readout;
  std::unique_ptr<CImageMaskView> box;
};

// The view with the space bar under the test's control.
class TestView final : public CImageVLView {
 public:
  TestView() : CImageVLView(nullptr, u"") {}
  bool IsPanKeyDown() override { return space; }
  bool space = false;
};

class ImageVLViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = vl::testing::InstallViewerTestProvider(app_);
    app_.SetPicture(TwoColourPicture(), 256);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
    window_ = std::make_unique<FakeWindow>(&app_);
    view_ = std::make_unique<TestView>();
    view_->SetRect(RECT{0, 0, 600, 600});
    // As the window does: the view is its own before it gets the images, and so is the application.
    view_->SetFilterWindow(window_.get(), window_.get(), app_.Function());
    view_->SetImages(app_.Function()->GetSourceImage(), app_.Function()->GetDestinationImage());
    view_->SetZoomPercent(100, nullptr, true);
    SetPreference("prSe", 0);
  }
  void TearDown() override {
    view_.reset();
    window_.reset();
  }

  // The client point over an image point (first pane).
  POINT At(int32_t x, int32_t y) { return view_->ImageToClient(POINT{x, y}, false); }
  int32_t Value(FourCharCode code) { return app_.FindParameter(code)->GetValue(); }
  void SetPreference(const char (&code)[5], int32_t value) {
    app_.GetPreferences()->FindByKey(FourCC(code))->SetValue(value);
  }
  // A mask preview box holding a small picture and showing it, as the panel builds it.
  void AddMaskBox(bool withPicture = true, bool shown = true) {
    window_->box = std::make_unique<CImageMaskView>(nullptr, u"");
    window_->box->SetMaskShown(shown);
    if (!withPicture) return;
    const auto small = VLAPIEX::testing::MakeTiledImage<VLAPIEX::RRGGBB8Info>(64, 64, 64, 64);
    window_->box->SetSourceImage(small.get());
    ASSERT_NE(window_->box->GetSourceView(), nullptr);
  }

  vl::ui::HeadlessSession session_;
  std::unique_ptr<CImageDataProvider> host_;
  CMemoryApplication app_;
  std::unique_ptr<FakeWindow> window_;
  std::unique_ptr<TestView> view_;
};

TEST_F(ImageVLViewTest, SampleFailsOutsideTheImageAndWithoutAProvider) {
  int32_t colour = 0;
  EXPECT_TRUE(view_->SampleColour(At(50, 50), colour));
  EXPECT_EQ(colour, 0xC89678);
  EXPECT_FALSE(view_->SampleColour(POINT{2, 2}, colour)) << "left of the picture";
  CImageDataProvider* provider = app_.GetDataProvider();
  app_.UseDataProvider(nullptr);
  EXPECT_FALSE(view_->SampleColour(At(50, 50), colour)) << "no pixel was read";
  app_.UseDataProvider(provider);
}

// A press on skin picks (or expands) once into the session and remembers the result; a press on a colour that is
// no skin hue, or outside the picture, changes nothing; every press in a picker mode notifies and never pans.
TEST_F(ImageVLViewTest, PressPicksExpandsOrChangesNothing) {
  struct Case {
    const char* name;
    int mode;
    POINT image;
    bool picks;
    int32_t hue;
    int32_t latitude;
  };
  const Case cases[] = {
      {"pick on skin", 1, {50, 50}, true, 200, 10},
      {"expand on skin", 2, {50, 50}, true, 7 + 200, 20 + 5},
      {"pick on blue", 1, {400, 50}, false, 7, 20},
      {"expand on blue", 2, {400, 50}, false, 7, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app_.FindParameter(kHue)->SetValue(7);
    app_.FindParameter(kLatitude)->SetValue(20);
    window_->notices = 0;
    window_->picks.clear();
    view_->SetPickerMode(c.mode);
    const POINT pan = view_->GetPan();
    view_->OnLButtonDown(At(c.image.x, c.image.y));
    view_->OnLButtonUp(At(c.image.x, c.image.y));
    EXPECT_EQ(Value(kHue), c.hue);
    EXPECT_EQ(Value(kLatitude), c.latitude);
    EXPECT_EQ(window_->picks.size(), c.picks ? 1u : 0u);
    EXPECT_EQ(window_->notices, 1);
    EXPECT_EQ(view_->GetPan().x, pan.x);
    EXPECT_EQ(view_->GetPan().y, pan.y);
    if (c.picks) {
      ASSERT_NE(view_->GetRememberedValues().FindByKey(kHue), nullptr);
      EXPECT_EQ(view_->GetRememberedValues().FindByKey(kHue)->GetValue(), c.hue);
      EXPECT_EQ(view_->GetRememberedValues().size(), 4u);
    }
    EXPECT_EQ(view_->GetActivePickMode(), 0);
    EXPECT_FALSE(view_->IsButtonHeld());
  }
}

TEST_F(ImageVLViewTest, WithoutPickerModeOrWithSpaceAPressIsTheViewers) {
  view_->SetZoomPercent(400, nullptr, true);
  struct Case {
    const char* name;
    int mode;
    bool space;
  };
  for (const Case& c : {Case{"mode 0", 0, false}, Case{"space in pick mode", 1, true}}) {
    SCOPED_TRACE(c.name);
    window_->notices = 0;
    view_->SetPickerMode(c.mode);
    view_->space = c.space;
    const POINT pan = view_->GetPan();
    view_->OnLButtonDown(POINT{300, 300});
    view_->OnMouseDrag(POINT{280, 290});
    view_->OnLButtonUp(POINT{280, 290});
    EXPECT_EQ(view_->GetPan().x, pan.x - 20);
    EXPECT_EQ(view_->GetPan().y, pan.y - 10);
    EXPECT_EQ(window_->notices, 0);
    EXPECT_TRUE(window_->picks.empty());
  }
}

TEST_F(ImageVLViewTest, AutoSwitchTurnsThePickIntoExpandAndASecondClickExpands) {
  SetPreference("prSe", 1);
  view_->SetPickerMode(1);
  view_->OnLButtonDown(At(50, 50));
  view_->OnLButtonUp(At(50, 50));
  EXPECT_EQ(window_->switches, 1);
  EXPECT_EQ(view_->GetPickerMode(), 2);
  EXPECT_EQ(Value(kLatitude), 10);
  view_->OnLButtonDown(At(110, 50));
  view_->OnLButtonUp(At(110, 50));
  EXPECT_EQ(window_->switches, 1);
  EXPECT_EQ((std::vector<int>{1, 2}), window_->picks);
  EXPECT_EQ(Value(kHue), 200 + 160);
  EXPECT_EQ(Value(kLatitude), 15);
}

// Each drag step starts again from the values right after the press; a right click puts them back without
// ending the drag; a colour that is no skin hue leaves the values but still notifies.
TEST_F(ImageVLViewTest, DragRecomputesFromThePressAndRightClickRestores) {
  view_->SetPickerMode(2);
  app_.FindParameter(kHue)->SetValue(0);
  app_.FindParameter(kLatitude)->SetValue(0);
  view_->OnLButtonDown(At(50, 50));
  ASSERT_EQ(view_->GetActivePickMode(), 2);
  EXPECT_EQ(Value(kHue), 200);
  EXPECT_EQ(Value(kLatitude), 5);
  for (int step = 0; step < 3; ++step) {
    view_->OnMouseDrag(At(110, 60));
    EXPECT_EQ(Value(kHue), 200 + 160) << "not cumulative";
    EXPECT_EQ(Value(kLatitude), 10);
  }
  const int notices = window_->notices;
  view_->OnMouseDrag(At(400, 60));
  EXPECT_EQ(Value(kHue), 360) << "blue changes nothing";
  EXPECT_EQ(window_->notices, notices + 1);
  view_->ShowContextMenu(At(400, 60));
  EXPECT_EQ(Value(kHue), 200);
  EXPECT_EQ(Value(kLatitude), 5);
  EXPECT_EQ(view_->GetActivePickMode(), 2) << "the pick lasts until the button is released";
  view_->OnMouseDrag(At(110, 60));
  EXPECT_EQ(Value(kHue), 360);
  view_->OnLButtonUp(At(110, 60));
  EXPECT_EQ(view_->GetActivePickMode(), 0);
}

TEST_F(ImageVLViewTest, SpaceDuringAPickDragEndsThePickAndPansFromThere) {
  view_->SetZoomPercent(400, nullptr, true);
  view_->SetPickerMode(1);
  const POINT press = At(220, 256);
  view_->OnLButtonDown(press);
  ASSERT_EQ(view_->GetActivePickMode(), 1);
  const int32_t hue = Value(kHue);
  const POINT pan = view_->GetPan();
  view_->space = true;
  view_->OnMouseDrag(POINT{press.x + 30, press.y + 40});
  EXPECT_EQ(view_->GetActivePickMode(), 0);
  EXPECT_EQ(view_->GetPan().x, pan.x) << "panning starts at the point where space was seen";
  view_->OnMouseDrag(POINT{press.x + 20, press.y + 45});
  EXPECT_EQ(view_->GetPan().x, pan.x - 10);
  EXPECT_EQ(view_->GetPan().y, pan.y + 5);
  EXPECT_EQ(Value(kHue), hue);
}

TEST_F(ImageVLViewTest, ReleaseOutsideThePictureAfterAPickRunsTheViewersButtonUp) {
  // At 200 % the picture is wider than the pane; pan it to its left edge first.
  view_->SetZoomPercent(200, nullptr, true);
  view_->OnLButtonDown(POINT{300, 300});
  view_->OnLButtonUp(POINT{1300, 300});
  ASSERT_EQ(view_->GetPan().x, 0);
  view_->SetPickerMode(1);
  const POINT press = At(50, 256);
  view_->OnLButtonDown(press);
  ASSERT_EQ(view_->GetActivePickMode(), 1);
  view_->OnLButtonUp(POINT{press.x - 60, press.y});
  EXPECT_EQ(view_->GetPan().x, 0) << "released inside: no pan";
  view_->OnLButtonDown(press);
  view_->OnLButtonUp(POINT{press.x - 120, press.y});
  EXPECT_EQ(view_->GetPan().x, -120) << "released beyond the left edge: the viewer pans from the press";
}

// Hover previews in the mask box what a click would give; a colour that is no skin hue shows the current values;
// leaving clears the readout and the box's own values.
TEST_F(ImageVLViewTest, HoverPreviewsTheMaskAndLeavingResetsIt) {
  AddMaskBox();
  view_->SetPickerMode(1);
  app_.FindParameter(kHue)->SetValue(7);
  view_->OnMouseMove(At(50, 50));
  EXPECT_TRUE(view_->IsSampleSkin());
  ASSERT_EQ(window_->readout.size(), 1u);
  EXPECT_EQ(window_->readout.back(), 0x7896C8) << "red in the lowest byte";
  const CSDKValueDataList own = window_->box->GetValues();
  ASSERT_NE(own.FindByKey(kHue), nullptr);
  EXPECT_EQ(own.FindByKey(kHue)->GetValue(), 200);
  EXPECT_EQ(Value(kHue), 7) << "hovering changes no session value";

  view_->OnMouseMove(At(400, 50));
  EXPECT_FALSE(view_->IsSampleSkin());
  EXPECT_TRUE(window_->box->GetValues().empty());
  view_->OnSetCursor(At(400, 50));
  EXPECT_EQ(view_->GetCursorId(), CImageVLView::kCursorPickerNoEntry);

  view_->OnMouseMove(At(50, 50));
  view_->OnMouseLeave();
  EXPECT_EQ(window_->readout.back(), -1);
  EXPECT_TRUE(window_->box->GetValues().empty());
}

// Whether the box shows its picture decides, not whether it holds one.
TEST_F(ImageVLViewTest, HoverPreviewsOnlyInABoxThatShowsItsPicture) {
  struct Case {
    const char* name;
    bool withPicture, shown;
    bool previewed;
  };
  const Case cases[] = {
      {"picture shown", true, true, true},
      {"picture held but hidden", true, false, false},
      {"shown before its picture came", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddMaskBox(c.withPicture, c.shown);
    window_->readout.clear();
    window_->picks.clear();
    view_->SetSampleSkin(false);
    view_->SetPickerMode(1);
    view_->OnMouseMove(At(50, 50));
    EXPECT_EQ(view_->IsSampleSkin(), c.previewed);
    EXPECT_EQ(window_->readout.size(), c.previewed ? 1u : 0u);
    EXPECT_EQ(window_->picks.size(), c.previewed ? 1u : 0u);
    EXPECT_EQ(window_->box->GetValues().empty(), !c.previewed);
  }
}

TEST_F(ImageVLViewTest, HoverDoesNothingWhenColourModeIsOffOrSpaceIsDown) {
  AddMaskBox();
  view_->SetPickerMode(1);
  window_->colourModeActive = false;
  view_->OnMouseMove(At(50, 50));
  view_->space = true;
  window_->colourModeActive = true;
  view_->OnMouseMove(At(50, 50));
  EXPECT_TRUE(window_->readout.empty());
  EXPECT_TRUE(window_->picks.empty());
  EXPECT_TRUE(window_->box->GetValues().empty());
}

TEST_F(ImageVLViewTest, CursorShowsThePickerModeOverThePictureOnly) {
  struct Case {
    const char* name;
    int mode;
    bool space;
    POINT image;
    int cursor;
  };
  const Case cases[] = {
      {"pick over skin", 1, false, {50, 50}, CImageVLView::kCursorPicker},
      {"expand over skin", 2, false, {50, 50}, CImageVLView::kCursorPickerPlus},
      {"pick with space", 1, true, {50, 50}, CImageViewer::kCursorOpenHand},
      {"no mode", 0, false, {50, 50}, CImageViewer::kCursorOpenHand},
      {"outside the picture", 1, false, {-30, 50}, CImageViewer::kCursorOpenHand},
  };
  AddMaskBox();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->SetPickerMode(c.mode);
    view_->OnMouseMove(At(50, 50));
    view_->SetSampleSkin(true);
    view_->space = c.space;
    view_->OnSetCursor(At(c.image.x, c.image.y));
    EXPECT_EQ(view_->GetCursorId(), c.cursor);
    view_->space = false;
  }
}

}  // namespace

namespace {

// The window's zoom and layout commands reach the view through its preview interface; a menu command's parameter
// is the point where the menu opened, and the image point there moves to the pane's centre.
TEST_F(ImageVLViewTest, WindowCommandsZoomAnchorAndSplit) {
  CFilterPreviewViewer& preview = *view_;
  const POINT anchor = At(200, 256);
  preview.SetZoomPercent(200, PointToParameter(anchor));
  EXPECT_EQ(preview.GetZoomPercent(), 200);
  const RECT pane = view_->GetFirstPaneRect();
  const POINT centre{(pane.left + pane.right) / 2, (pane.top + pane.bottom) / 2};
  const POINT shown = view_->ClientToImage(&centre, false);
  EXPECT_NEAR(shown.x, 200, 1);
  EXPECT_NEAR(shown.y, 256, 1);
  struct Step {
    bool up;
    int percent;
  };
  for (const Step& step : {Step{true, 400}, Step{true, 400}, Step{false, 200}, Step{false, 100}}) {
    if (step.up) {
      preview.ZoomStepUp(0);
    } else {
      preview.ZoomStepDown(0);
    }
    EXPECT_EQ(preview.GetZoomPercent(), step.percent);
  }
  EXPECT_DOUBLE_EQ(preview.GetBestFitZoomPercent(), view_->GetBestFitZoom());
  preview.SetSplitMode(2);
  EXPECT_EQ(view_->GetSplitMode(), 2);
  EXPECT_EQ(view_->GetLabelCountdown(), CImageViewer::kLabelCountdown);
}

}  // namespace
