// For the filter window's panel tests: the product window with its whole panel over the committed portrait on the
// headless backend, the window's panel references opened to the test, and input aimed at a control of the panel
// as a person's mouse and keys reach it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/testing/recording_usage_uploader.h"
#include "app/testing/settings_root.h"
#include "controls/context_menu_value_presenter.h"
#include "controls/filter_track_bar.h"
#include "controls/generic_control.h"
#include "filterui/viewer/testing/viewer_test_provider.h"
#include "filterui/window/velourette_filter_mob.h"
#include "platform/gfx/display.h"
#include "platform/gfx/image_decode.h"
#include "platform/gfx/surface.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "retouch/engine/testing/memory_application.h"

namespace panel_testing {

// The committed portrait as an 8-bit RGB picture; empty when it cannot be read.
inline vl::testing::MemoryPicture LoadPortrait() {
  const char* data = std::getenv("VL_TESTDATA");
  std::ifstream file(std::filesystem::path(data ? data : "testdata") / "portrait.png", std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const vl::gfx::Surface surface = vl::gfx::DecodePng(bytes);
  vl::testing::MemoryPicture picture;
  if (!surface.IsValid()) return picture;
  picture.width = surface.Width();
  picture.height = surface.Height();
  picture.channels = 3;
  picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t argb = surface.PixelAt(x, y);
      uint8_t* pixel = picture.At(x, y);
      pixel[0] = static_cast<uint8_t>(argb >> 16);
      pixel[1] = static_cast<uint8_t>(argb >> 8);
      pixel[2] = static_cast<uint8_t>(argb);
    }
  }
  return picture;
}

// The window with its panel; the test reads the panel's references.
class PanelWindow final : public CVelouretteFilterMob {
 public:
  using CVelouretteFilterMob::autoMaskCheckBox_;
  using CVelouretteFilterMob::blackMatteButton_;
  using CVelouretteFilterMob::colourSampleGroup_;
  using CVelouretteFilterMob::colourValuesGroup_;
  using CVelouretteFilterMob::CVelouretteFilterMob;
  using CVelouretteFilterMob::enhancementDropDown_;
  using CVelouretteFilterMob::enhancementsGroup_;
  using CVelouretteFilterMob::expandButton_;
  using CVelouretteFilterMob::maskSliders_;
  using CVelouretteFilterMob::maskView_;
  using CVelouretteFilterMob::MatchesBuiltInPreset;
  using CVelouretteFilterMob::nextButton_;
  using CVelouretteFilterMob::outputMaskButton_;
  using CVelouretteFilterMob::pickButton_;
  using CVelouretteFilterMob::presetDropDown_;
  using CVelouretteFilterMob::previewPane_;
  using CVelouretteFilterMob::previousButton_;
  using CVelouretteFilterMob::sampleBox_;
  using CVelouretteFilterMob::smoothingPresetButtons_;
  using CVelouretteFilterMob::undoRedoDropDown_;
  using CVelouretteFilterMob::valueLabels_;
  using CVelouretteFilterMob::whiteMatteButton_;

  CFilterSlider* SliderOf(FourCharCode code) {
    for (CGenericControl* control : GetPanelControls()) {
      auto* slider = dynamic_cast<CFilterSlider*>(control);
      if (slider && slider->GetDefinition() && slider->GetDefinition()->GetCode() == code) return slider;
    }
    return nullptr;
  }
};

class PanelWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vl::gfx::SetLogicalDpiOverride(96);
    Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    previous_ = TheApplication;
    TheApplication = &application_;
    hostProvider_ = application_.GetDataProvider();
    application_.UseDataProvider(&provider_);
    vl::testing::MemoryPicture portrait = LoadPortrait();
    ASSERT_GT(portrait.width, 0) << "testdata/portrait.png";
    application_.SetPicture(std::move(portrait), 256);
    ASSERT_TRUE(application_.Function()->AcquireImages(false, true));
    application_.LoadPresets(true);
    SetValueMenuPresenter(&valueLists_);
  }
  void TearDown() override {
    SetValueMenuPresenter(nullptr);
    application_.UseDataProvider(hostProvider_);
    TheApplication = previous_;
    vl::gfx::SetLogicalDpiOverride(0);
  }

  vl::ui::HeadlessBackend& Backend() { return session_.Backend(); }
  void Step(int64_t delay, std::function<void()> action) { Backend().Step(delay, std::move(action)); }
  // Runs the window through the script's steps and ends it with OK; a window that ended before its last step (a
  // key or a click that reached the wrong window) fails the test.
  void RunWith(CVelouretteFilterMob& window) {
    Step(10, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Velourette 3", true);
    EXPECT_TRUE(Backend().ScriptDone()) << "the window ended before the script did";
    Backend().ClearScript();
  }
  int32_t Value(FourCharCode code) { return application_.FindParameter(code)->GetCommonValue(); }
  void SetValue(FourCharCode code, int32_t value) { application_.FindParameter(code)->SetCommonValue(value); }
  void SetPreference(const char (&code)[5], int32_t value) {
    application_.GetPreferences()->FindByKey(FourCC(code))->SetValue(value);
  }
  vl::testing::RecordingUsageUploader& Uploader() {
    return *static_cast<vl::testing::RecordingUsageUploader*>(application_.GetUsageUploader());
  }

  // The dialog's client point at a control's centre, or at an offset from its top-left corner (a control drawn
  // into its parent's window too).
  static vl::ui::Point PointOf(CGenericControl* control, std::optional<POINT> offset = std::nullopt) {
    const RECT rect = control->GetScreenRect();
    const vl::ui::Point screen = offset ? vl::ui::Point{rect.left + offset->x, rect.top + offset->y}
                                        : vl::ui::Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return vl::ui::ScreenToClient(control->GetDialogHwnd(), screen);
  }
  // A click as the mouse gives it; it arrives through the window's loop.
  static void ClickOn(CGenericControl* control, std::optional<POINT> offset = std::nullopt,
                      vl::ui::MouseButton button = vl::ui::MouseButton::kLeft) {
    vl::ui::HeadlessBackend::Click(control->GetDialogHwnd(), PointOf(control, offset), button);
  }

  vl::testing::ScopedSettingsRoot settings_;
  vl::ui::HeadlessSession session_;
  vl::testing::RecordingApplicationServices services_{0};
  vl::testing::ScopedApplicationServices installer_{&services_};
  vl::testing::CMemoryApplication application_;
  vl::testing::CViewerTestProvider provider_;
  // The application's own, current again once the test is done.
  CImageDataProvider* hostProvider_ = nullptr;
  CApplication* previous_ = nullptr;
  // The drop-downs open their lists as under the program's services.
  CContextMenuValuePresenter valueLists_;
};

}  // namespace panel_testing
