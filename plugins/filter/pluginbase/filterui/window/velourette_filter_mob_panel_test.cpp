// The product filter window with its whole panel on the committed portrait: every control bound to its value,
// the panel's start states, a slider drag through the real slider, control states after the picking and matte
// commands, and the whole window in both colour themes at 100 % and 150 % compared with its reviewed pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/history.h"
#include "controls/filter_checkbox.h"
#include "controls/filter_label.h"
#include "controls/filter_param_group.h"
#include "controls/generic_button.h"
#include "controls/win_control_dc.h"
#include "filterui/controls/skin_color_sample_box.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/presets/undo_redo_drop_down.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/viewer/image_vl_view.h"
#include "filterui/window/filter_window_host.h"
#include "filterui/window/manage_presets_button.h"
#include "filterui/window/testing/panel_window_fixture.h"
#include "platform/gfx/golden_image.h"
#include "platform/text/utf.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_paint.h"
#include "retouch/maskview/image_mask_view.h"

namespace {

using panel_testing::PanelWindow;
using vl::ui::HeadlessBackend;

class VelouretteFilterMobPanelTest : public panel_testing::PanelWindowTest {};

// The window is mostly flat panels and frames: text and edges may move by a pixel, but a share of the whole window
// as small as a control moved by a few pixels shows.
constexpr vl::gfx::testing::GoldenTolerance kWindowTolerance{.channel = 6, .share = 0.0005, .reach = 1};

TEST_F(VelouretteFilterMobPanelTest, EveryPanelControlIsBoundAndStartsAsTheValuesSay) {
  struct Case {
    int matte;
    int autoExpand;
  };
  for (const Case& c : {Case{2, 0}, Case{0, 1}}) {
    SetValue(FourCC("vlSa"), c.matte);
    SetPreference("prMe", c.autoExpand);
    PanelWindow window(&application_);
    Step(100, [&] {
      const std::set<FourCharCode> expected = {
          FourCC("stvS"), FourCC("stvN"), FourCC("stvO"), FourCC("stvP"), FourCC("stvB"), FourCC("stnS"),
          FourCC("stnP"), FourCC("vlMn"), FourCC("vlSx"), FourCC("vlSo"), FourCC("vlHw"), FourCC("vlSh"),
          FourCC("vlSs"), FourCC("vlSt"), FourCC("vlSr"), FourCC("stUM"), FourCC("stvM"), FourCC("rgBl"),
          FourCC("st4V"), FourCC("vlHu"), FourCC("st4X"), FourCC("st4W")};
      EXPECT_EQ(window.GetPanelCodes(), expected);
      for (CFilterSlider* slider : window.maskSliders_) ASSERT_NE(slider, nullptr);
      for (CFilterLabel* label : window.valueLabels_) ASSERT_NE(label, nullptr);
      ASSERT_NE(window.previewPane_.viewer, nullptr);
      ASSERT_NE(window.maskView_, nullptr);
      EXPECT_EQ(window.maskView_->Application(), &application_) << "the mask view renders the window's session";
      ASSERT_NE(window.enhancementDropDown_, nullptr);
      EXPECT_FALSE(window.sampleBox_->IsVisible());
      // The matte buttons carry images only while their matte is on.
      EXPECT_EQ(window.GetMatteBlack(), c.matte == 2 ? 1 : 0);
      EXPECT_EQ(window.blackMatteButton_->GetImageId(), c.matte == 2 ? 30004 : 0);
      EXPECT_EQ(window.blackMatteButton_->GetDisabledImageId(), c.matte == 2 ? 20004 : 0);
      EXPECT_EQ(window.whiteMatteButton_->GetImageId(), 0);
      // With prMe on the colour sample waits for a picking mode; off, it is open with the values folded.
      EXPECT_EQ(window.colourSampleGroup_->IsExpanded(), c.autoExpand == 0);
      if (c.autoExpand == 0) {
        EXPECT_FALSE(window.colourValuesGroup_->IsExpanded());
      }
      EXPECT_EQ(window.maskView_->IsMaskShown(), c.autoExpand == 0);
    });
    RunWith(window);
  }
}

// The window hands the function it was made for to the parts that work from it: the preview takes its thread
// count, the preset and history lists their pictures from its photo.
TEST_F(VelouretteFilterMobPanelTest, ThePreviewAndTheListsWorkFromTheWindowsFunction) {
  application_.Function()->SetThreadCount(5);
  PanelWindow window(&application_);
  Step(100, [&] {
    auto* viewer = dynamic_cast<CImageViewer*>(window.previewPane_.viewer);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->GetWorkerCount(), 4);
    ASSERT_NE(window.presetDropDown_, nullptr);
    ASSERT_NE(window.undoRedoDropDown_, nullptr);
    EXPECT_NE(window.presetDropDown_->GetThumbnails(), nullptr);
    EXPECT_NE(window.undoRedoDropDown_->GetThumbnails(), nullptr);
  });
  RunWith(window);
}

TEST_F(VelouretteFilterMobPanelTest, AThreeSecondSliderDragIsOneUndoStep) {
  PanelWindow window(&application_);
  CFilterSlider* slider = nullptr;
  vl::ui::Point start{};
  const int32_t before = Value(FourCC("stvN"));
  Step(100, [&] {
    slider = window.SliderOf(FourCC("stvN"));
    ASSERT_NE(slider, nullptr);
    const RECT rect = slider->GetWindowRect();
    start = vl::ui::ScreenToClient(window.GetDialogHwnd(), vl::ui::Point{rect.left + 90, (rect.top + rect.bottom) / 2});
    HeadlessBackend::Press(window.GetDialogHwnd(), start);
  });
  for (int i = 1; i <= 30; ++i) {
    Step(100, [&, i] { HeadlessBackend::MoveTo(window.GetDialogHwnd(), vl::ui::Point{start.x + 3 * i, start.y}); });
  }
  Step(100, [&] { HeadlessBackend::Release(window.GetDialogHwnd(), vl::ui::Point{start.x + 90, start.y}); });
  Step(20, [&] {
    CHistory& history = *application_.GetSession()->GetHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_NE(Value(FourCC("stvN")), before);
    EXPECT_EQ(history.Items()[0].changedValues[0].GetPreviousValue(), before);
  });
  RunWith(window);
}

// A hand on the slider moves the thumb again and again while a render runs: finished previews must still reach
// the screen while the button is held (a render cancelled by every move would show nothing until the release),
// and the one after the release shows the value the thumb was let go at.
TEST_F(VelouretteFilterMobPanelTest, ASliderDragShowsFinishedPreviewsWhileTheButtonIsHeld) {
  PanelWindow window(&application_);
  CImageViewer* viewer = nullptr;
  vl::ui::Point start{};
  int framesAtPress = 0, framesWhileHeld = 0, moves = 0;
  const auto began = std::chrono::steady_clock::now();
  const auto late = [&] { return std::chrono::steady_clock::now() - began > std::chrono::seconds(20); };
  const auto finished = [&] { return viewer->IsPreviewComplete() && !viewer->IsRerunPending(); };
  // Steps take no virtual time to come due: each polling step yields a millisecond of real time to the workers.
  const auto poll = [&](std::function<void()> step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step(16, std::move(step));
  };
  std::function<void()> afterRelease = [&] {
    if (!finished() && !late()) return poll(afterRelease);
    EXPECT_TRUE(finished());
    EXPECT_EQ(viewer->GetCurrentEngine()->GetValues().FindByKey(FourCC("stvN"))->GetValue(), Value(FourCC("stvN")));
    window.EndWithCancel();
  };
  std::function<void()> drag = [&] {
    HeadlessBackend::MoveTo(window.GetDialogHwnd(), vl::ui::Point{start.x + (++moves % 2 ? 40 : 0), start.y});
    framesWhileHeld = viewer->GetFinishedFrameCount() - framesAtPress;
    if (framesWhileHeld < 3 && !late()) return poll(drag);
    HeadlessBackend::Release(window.GetDialogHwnd(), vl::ui::Point{start.x + 20, start.y});
    poll(afterRelease);
  };
  std::function<void()> press = [&] {
    viewer = dynamic_cast<CImageViewer*>(window.GetViewer());
    ASSERT_NE(viewer, nullptr);
    if (!finished() && !late()) return poll(press);
    const RECT rect = window.SliderOf(FourCC("stvN"))->GetWindowRect();
    start = vl::ui::ScreenToClient(window.GetDialogHwnd(), vl::ui::Point{rect.left + 90, (rect.top + rect.bottom) / 2});
    framesAtPress = viewer->GetFinishedFrameCount();
    HeadlessBackend::Press(window.GetDialogHwnd(), start);
    poll(drag);
  };
  Step(100, press);
  window.DoModal(nullptr, u"Velourette 3", true);
  EXPECT_GE(framesWhileHeld, 3) << moves << " moves";
}

TEST_F(VelouretteFilterMobPanelTest, ControlStatesFollowTheMaskSwitchAndThePickingCommands) {
  SetPreference("prMe", 0);
  SetValue(FourCC("vlMk"), 1);
  PanelWindow window(&application_);
  Step(100, [&] {
    window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandPickMenu);
    EXPECT_TRUE(window.colourValuesGroup_->IsExpanded());
    EXPECT_EQ(window.previewPane_.viewer->GetPickerMode(), 1);
    window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandExpandMenu);
    EXPECT_EQ(window.previewPane_.viewer->GetPickerMode(), 2);
    window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandMatteWhiteMenu);
    EXPECT_EQ(window.whiteMatteButton_->GetImageId(), 31004);
    // The mask switched off: its controls disabled, picking over, no matte shown.
    SetValue(FourCC("vlMk"), 0);
    window.NotifyValuesChanged();
    for (CFilterSlider* slider : window.maskSliders_) EXPECT_FALSE(slider->IsEnabled());
    EXPECT_FALSE(window.pickButton_->IsEnabled());
    EXPECT_EQ(window.previewPane_.viewer->GetPickerMode(), 0);
    EXPECT_FALSE(window.colourValuesGroup_->IsExpanded());
    EXPECT_EQ(Value(FourCC("vlSa")), 0);
    // On again: controls back, the white matte shown again.
    SetValue(FourCC("vlMk"), 1);
    window.NotifyValuesChanged();
    EXPECT_TRUE(window.maskSliders_[0]->IsEnabled());
    EXPECT_EQ(Value(FourCC("vlSa")), 1);
    // Enhancements off: their sliders follow, the drop-down too.
    SetValue(FourCC("vlEe"), 0);
    window.NotifyValuesChanged();
    EXPECT_FALSE(window.SliderOf(FourCC("stvM"))->IsEnabled());
    EXPECT_FALSE(window.enhancementDropDown_->IsEnabled());
  });
  RunWith(window);
}

TEST_F(VelouretteFilterMobPanelTest, TheSplitModeGoesThroughTheLayoutButtonsAndBackToThePreferences) {
  SetPreference("prPs", 2);
  PanelWindow window(&application_);
  Step(100, [&] {
    EXPECT_EQ(window.GetSplitMode(), 2);
    EXPECT_EQ(window.previewPane_.viewer->GetSplitMode(), 2);
    EXPECT_TRUE(window.previewPane_.layoutButtons[2]->IsChecked());
    EXPECT_FALSE(window.previewPane_.layoutButtons[0]->IsChecked());
    // Ctrl+Alt+H: split horizontally; the buttons follow.
    window.OnKeyDown(true, false, true, 'H');
    EXPECT_EQ(window.previewPane_.viewer->GetSplitMode(), 1);
    EXPECT_TRUE(window.previewPane_.layoutButtons[1]->IsChecked());
    EXPECT_TRUE(window.IsCommandChecked(CGenericFilterMob::kCommandSplitHorizontally));
  });
  RunWith(window);
  EXPECT_EQ(application_.GetPreferences()->GetPreference(FourCC("prPs")), 1);
}

TEST_F(VelouretteFilterMobPanelTest, PresetDialogsOpenFromThePanelAndReportHowTheyEnded) {
  PanelWindow window(&application_);
  CManagePresetsButton* manage = nullptr;
  Step(100, [&] {
    for (int index = 0; index < window.Controls().Count(); ++index) {
      if (auto* button = dynamic_cast<CManagePresetsButton*>(window.Controls().At(index))) manage = button;
    }
    ASSERT_NE(manage, nullptr);
    Uploader().group = 2;
    manage->OnClick(POINT{5, 5});  // runs the preset manager's loop until Escape
  });
  Step(300, [&] { HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE); });
  Step(300, [&] {
    ASSERT_EQ(Uploader().Names(), std::vector<std::u16string>{u"vl_pr_mn"});
    EXPECT_EQ(Uploader().events[0].second.at(u"dlg"), u"cncl");
    Uploader().events.clear();
    window.OnKeyDown(true, false, false, 'S');  // Save Settings, until Escape
  });
  Step(300, [&] { HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE); });
  Step(300, [&] {
    ASSERT_EQ(Uploader().Names(), std::vector<std::u16string>{u"vl_pr_sv"});
    EXPECT_EQ(Uploader().events[0].second.at(u"dlg"), u"cncl");
    Uploader().group = 0;
  });
  RunWith(window);
}

// The whole window compared with its reviewed picture (testdata/golden/window/, renewed with VL_UPDATE_GOLDEN=1),
// allowing for text and edges that fonts and anti-aliasing draw a pixel aside between library versions.
TEST_F(VelouretteFilterMobPanelTest, TheWholeWindowLooksAsReviewedInBothThemesAtTwoScales) {
  struct Case {
    int theme;
    int dpi;
    const char* name;
  };
  for (const Case& c : {Case{0, 96, "window/window_black_100"}, Case{1, 96, "window/window_silver_100"},
                        Case{0, 144, "window/window_black_150"}, Case{1, 144, "window/window_silver_150"}}) {
    SetPreference("prTm", c.theme);
    SetPreference("prMe", 0);
    vl::gfx::SetLogicalDpiOverride(c.dpi);
    PanelWindow window(&application_);
    vl::gfx::Surface shot;
    Step(200, [&] {
      // The skin-mask section opened (the others fold to make room) and a sampled skin colour in the readout, as
      // while picking.
      if (auto* section = dynamic_cast<CFilterParamGroup*>(window.maskSliders_[0]->GetParent())) {
        section->SetExpanded(true);
      }
      window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandPickMenu);
      const int32_t skin = 0x6A8AD0;
      window.UpdateStatusTexts(&skin);
    });
    Step(300, [&] {
      window.previewPane_.viewer->GetController()->Run(true, CThreadController::kNoKey);
      window.Invalidate(true, true);
    });
    Step(300, [&] {
      shot = vl::ui::CaptureWindow(window.GetDialogHwnd());
      window.EndWithOk();
    });
    window.DoModal(nullptr, u"Velourette 3", true);
    ASSERT_TRUE(shot.IsValid()) << c.name;
    EXPECT_GE(shot.Width(), 1050 * c.dpi / 96 - 2) << c.name;
    const vl::gfx::testing::GoldenResult golden = vl::gfx::testing::CompareWithGolden(shot, c.name, kWindowTolerance);
    EXPECT_TRUE(golden.matches) << golden.message;
  }
}

// The colour-values rows before any pick and with every readout they can show, at 100 % and 150 %. Before a pick
// the area shows its captions on the plain background and nothing else. Measured in its label's font, the widest
// readout fits its field, and so does each row's caption, so that no text runs into the next one or is cut by
// it. The pixels swept are every hue of the colour circle at full saturation (hue values, degrees, "Not a skin
// color", 255s) and every grey (the lightest luminance).
TEST_F(VelouretteFilterMobPanelTest, TheColourValuesShowPlainlyAndTheWidestReadoutsFitAtBothScales) {
  std::vector<int32_t> pixels;
  const auto rgb = [](int red, int green, int blue) { return static_cast<int32_t>(red | green << 8 | blue << 16); };
  for (int step = 0; step < 256; ++step) {
    const int down = 255 - step;
    for (const int32_t pixel : {rgb(255, step, 0), rgb(down, 255, 0), rgb(0, 255, step), rgb(0, down, 255),
                                rgb(step, 0, 255), rgb(255, 0, down), rgb(step, step, step)}) {
      pixels.push_back(pixel);
    }
  }
  const auto widthOf = [](CGenericControl* label, const std::u16string& text) {
    int width = 0, height = 0;
    DrawTextInFont(label, text, label->GetFontKind(), width, height, false);
    return width;
  };
  // A control's rectangle in the window's client pixels.
  const auto clientRect = [](CGenericControl* control) {
    const RECT screen = control->GetScreenRect();
    const vl::ui::Point topLeft = vl::ui::ScreenToClient(control->GetDialogHwnd(), {screen.left, screen.top});
    return RECT{topLeft.x, topLeft.y, topLeft.x + screen.Width(), topLeft.y + screen.Height()};
  };
  for (const int dpi : {96, 144}) {
    SCOPED_TRACE(testing::Message() << dpi << " dpi");
    vl::gfx::SetLogicalDpiOverride(dpi);
    SetPreference("prMe", 0);
    PanelWindow window(&application_);
    Step(200, [&] {
      if (auto* section = dynamic_cast<CFilterParamGroup*>(window.maskSliders_[0]->GetParent())) {
        section->SetExpanded(true);
      }
      window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandPickMenu);
    });
    Step(300, [&] {
      ASSERT_TRUE(window.colourValuesGroup_->IsExpanded());
      const vl::gfx::Surface shot = vl::ui::CaptureWindow(window.GetDialogHwnd());
      const RECT area = clientRect(window.colourValuesGroup_);
      std::vector<RECT> drawn;
      for (CFilterLabel* label : window.valueLabels_) drawn.push_back(clientRect(label->GetParent()->GetFirstChild()));
      if (window.sampleBox_->IsVisible()) drawn.push_back(clientRect(window.sampleBox_));
      const vl::gfx::Color background = shot.ColorAt(area.left, area.top);
      int stray = 0;
      for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
          const bool inDrawn = std::any_of(drawn.begin(), drawn.end(), [&](const RECT& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          });
          if (!inDrawn && shot.ColorAt(x, y) != background) ++stray;
        }
      }
      EXPECT_EQ(stray, 0) << "pixels of bands, lines or dots around the captions";

      for (CFilterLabel* label : window.valueLabels_) {
        CGenericControl* caption = label->GetParent()->GetFirstChild();
        EXPECT_LE(widthOf(caption, caption->GetText()), caption->GetRect().Width())
            << vl::text::Utf16ToUtf8(caption->GetText());
      }
      std::array<std::u16string, 6> widest;
      std::array<int, 6> widestWidth{};
      for (const int32_t pixel : pixels) {
        window.UpdateStatusTexts(&pixel);
        for (size_t index = 0; index < widest.size(); ++index) {
          const std::u16string& text = window.valueLabels_[index]->GetText();
          const int width = widthOf(window.valueLabels_[index], text);
          if (width > widestWidth[index]) std::tie(widest[index], widestWidth[index]) = std::tie(text, width);
        }
      }
      for (size_t index = 0; index < widest.size(); ++index) {
        EXPECT_LE(widestWidth[index], window.valueLabels_[index]->GetRect().Width())
            << vl::text::Utf16ToUtf8(widest[index]);
      }
    });
    RunWith(window);
  }
}

// A host that writes into its own layer: no strip of images, the output options instead.
class OutputOptionsHost final : public CFilterWindowHost {
 public:
  bool AddImageStrip(CFilterParamGroup*) override { return false; }
  int32_t GetImageCount() override { return 1; }
  int32_t GetCurrentImageIndex() override { return 0; }
  int32_t GetStripSelection() override { return 0; }
  bool IsStripIndexVisible(int32_t) override { return false; }
  void PageStrip(bool) override {}
  void UpdateStrip(bool) override {}
  bool SelectImage(int32_t) override { return true; }
  void AddDataProviders() override {}
  std::u16string GetHostText() override { return u"plugin"; }
  bool HasOutputOptions() override { return true; }
  bool MakesNewOutputs() override { return makesNewOutputs; }
  std::u16string GetColourModeText() override { return u"LAB"; }

  bool makesNewOutputs = true;
};

// Same Layer and New Layer choose the output, and Output Mask is offered only where the mask can go to a
// transparency: with the mask on, on a new layer or into a layer that has one.
TEST_F(VelouretteFilterMobPanelTest, TheOutputOptionsUnderThePreviewOfAHostThatWritesIntoItsLayer) {
  OutputOptionsHost host;
  SetValue(FourCC("vlMk"), 1);
  PanelWindow window(&application_);
  window.SetHost(&host);
  CFilterCheckbox* sameLayer = nullptr;
  CFilterCheckbox* newLayer = nullptr;
  Step(200, [&] {
    for (CGenericControl* control : window.GetPanelControls()) {
      auto* box = dynamic_cast<CFilterCheckbox*>(control);
      if (box == nullptr || !box->IsRadio()) continue;
      (box->GetCheckedValue() == 0 ? sameLayer : newLayer) = box;
    }
    ASSERT_NE(sameLayer, nullptr);
    ASSERT_NE(newLayer, nullptr);
    ASSERT_NE(window.outputMaskButton_, nullptr);
    EXPECT_TRUE(sameLayer->IsChecked());
    EXPECT_FALSE(newLayer->IsChecked());
    // The portrait has no transparency: nothing for the mask to go into on the same layer.
    EXPECT_FALSE(window.outputMaskButton_->IsEnabled());
    ClickOn(newLayer);
  });
  Step(10, [&] {
    EXPECT_EQ(Value(FourCC("pdOu")), 1);
    EXPECT_TRUE(newLayer->IsChecked());
    EXPECT_FALSE(sameLayer->IsChecked());
    EXPECT_TRUE(window.outputMaskButton_->IsEnabled());
    SetValue(FourCC("vlMk"), 0);
    window.NotifyValuesChanged();
    EXPECT_FALSE(window.outputMaskButton_->IsEnabled());
    SetValue(FourCC("vlMk"), 1);
    window.NotifyValuesChanged();
    // The image report names the host's selection and colour mode.
    window.LogImageInfo();
    ASSERT_FALSE(Uploader().events.empty());
    EXPECT_EQ(Uploader().events.back().first, u"vl_img_inf");
    EXPECT_EQ(Uploader().events.back().second.at(u"md"), u"LAB");
    EXPECT_EQ(Uploader().events.back().second.at(u"ps_sl"), u"no");
  });
  Step(300, [&] {
    // The pointer off the buttons, so that none is drawn hot.
    HeadlessBackend::MoveTo(window.GetDialogHwnd(), vl::ui::Point{2, 2});
    window.previewPane_.viewer->GetController()->Run(true, CThreadController::kNoKey);
    window.Invalidate(true, true);
  });
  vl::gfx::Surface shot;
  Step(300, [&] {
    shot = vl::ui::CaptureWindow(window.GetDialogHwnd());
    window.EndWithOk();
  });
  window.DoModal(nullptr, u"Velourette 3", true);
  ASSERT_TRUE(shot.IsValid());
  const vl::gfx::testing::GoldenResult golden =
      vl::gfx::testing::CompareWithGolden(shot, "window/window_output_options", kWindowTolerance);
  EXPECT_TRUE(golden.matches) << golden.message;
}

// New Layer in a host where no automation module runs to make the layer: OK warns and leaves the window open (it
// would change nothing); with Same Layer chosen, OK closes it.
TEST_F(VelouretteFilterMobPanelTest, OkWarnsWhenNobodyWillMakeTheNewLayer) {
  OutputOptionsHost host;
  host.makesNewOutputs = false;
  PanelWindow window(&application_);
  window.SetHost(&host);
  Step(200, [&] {
    SetValue(FourCC("pdOu"), 1);
    window.NotifyValuesChanged();
    window.EndWithOk();
    ASSERT_EQ(Backend().MessageBoxes().size(), 1u);
    EXPECT_NE(Backend().MessageBoxes().front().text.find(u"No automation module"), std::u16string::npos);
    EXPECT_TRUE(vl::ui::IsWindow(window.GetDialogHwnd())) << "the window stays open";
    SetValue(FourCC("pdOu"), 0);
    window.NotifyValuesChanged();
    window.EndWithOk();
  });
  EXPECT_TRUE(window.DoModal(nullptr, u"Velourette 3", true)) << "ended with OK";
  EXPECT_EQ(Backend().MessageBoxes().size(), 1u);
}

// A standalone program's strip showing `shown` of its images from `first` on.
class StripHost final : public CFilterWindowHost {
 public:
  bool AddImageStrip(CFilterParamGroup*) override { return true; }
  int32_t GetImageCount() override { return count; }
  int32_t GetCurrentImageIndex() override { return first; }
  int32_t GetStripSelection() override { return first; }
  bool IsStripIndexVisible(int32_t index) override { return index >= first && index < first + shown; }
  void PageStrip(bool) override {}
  void UpdateStrip(bool) override {}
  bool SelectImage(int32_t) override { return true; }
  void AddDataProviders() override {}
  std::u16string GetHostText() override { return u"standalone"; }
  bool HasOutputOptions() override { return false; }
  bool MakesNewOutputs() override { return false; }
  std::u16string GetColourModeText() override { return u"RGB"; }

  int32_t count = 1, first = 0, shown = 6;
};

// Previous and Next always show their arrows in their frames; each is greyed while there is nothing to page to.
TEST_F(VelouretteFilterMobPanelTest, ThePageButtonsShowTheirArrowsAndAreUsableOnlyWhereThereIsMoreToSee) {
  struct Case {
    const char* name;
    int32_t count, first;
    bool previous, next;
  };
  const Case cases[] = {
      {"one image", 1, 0, false, false},
      {"three images, all in view", 3, 0, false, false},
      {"nine images from the first", 9, 0, false, true},
      {"nine images from the middle", 9, 2, true, true},
      {"nine images to the last", 9, 3, true, false},
  };
  StripHost host;
  PanelWindow window(&application_);
  window.SetHost(&host);
  Step(200, [&] {
    ASSERT_NE(window.previousButton_, nullptr);
    ASSERT_NE(window.nextButton_, nullptr);
    for (const Case& c : cases) {
      host.count = c.count;
      host.first = c.first;
      window.UpdatePageButtons();
      for (CGenericControl* button : {window.previousButton_, window.nextButton_}) {
        EXPECT_TRUE(button->IsVisible()) << c.name;
        EXPECT_GT(static_cast<CGenericButton*>(button)->GetDisabledImageId(), 0) << c.name;
      }
      EXPECT_EQ(window.previousButton_->IsEnabled(), c.previous) << c.name;
      EXPECT_EQ(window.nextButton_->IsEnabled(), c.next) << c.name;
    }
  });
  RunWith(window);
}

}  // namespace
