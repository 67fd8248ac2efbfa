/*
 * Tests for CVelouretteFilterMob that run against an in-memory application and a headless UI
 * backend. Each test builds a BareWindow, which has only a root group and OK/Cancel buttons. Step
 * queues actions with delays on the backend, and DoModal then runs the window's loop, which
 * carries them out. RunWith queues a final OK so that the loop returns. The fixture fixes the
 * logical DPI at 96, turns backend stalls into failures and loads the presets. Checks read
 * parameter values back from the application and read the sent usage events from the recording
 * uploader.
 */
#include "filterui/window/velourette_filter_mob.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/application_dialog.h"
#include "app/history.h"
#include "app/preset.h"
#include "app/testing/recording_usage_uploader.h"
#include "app/testing/settings_root.h"
#include "controls/push_button.h"
#include "platform/gfx/display.h"
#include "platform/text/decimal.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_messages.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/table/parameter_codes.h"

namespace {

using vl::ui::HeadlessBackend;

using FakeUploader = vl::testing::RecordingUsageUploader;

// The window without its panel: every control reference stays null, as a host that leaves controls out has it.
class BareWindow final : public CVelouretteFilterMob {
 public:
  // Hands the application's own function to the window, so tests can read engine estimates such as
  // GetAutoSkinHue from the same object.
  explicit BareWindow(vl::testing::CMemoryApplication* application)
      : CVelouretteFilterMob(application, application->Function()) {}
  void BuildContent() override {
    // The button bar is set only when CreateRootGroup returns a group. The OK and Cancel buttons
    // are added either way, at fixed rectangles.
    if (CFilterParamGroup* root = CreateRootGroup()) SetButtonBar(root);
    AddOkButton()->SetRect(RECT{800, 700, 890, 722});
    AddCancelButton()->SetRect(RECT{900, 700, 990, 722});
  }
  // Counts each timer-driven refresh before the base handler runs, so the history test can count
  // the refreshes that a burst of changes produces.
  void OnPostUpdateTimer() override {
    ++historyRefreshes;
    CVelouretteFilterMob::OnPostUpdateTimer();
  }
  // Marks the code as shown on the panel. After this, GetValueCopy reads the code's common value
  // instead of its indexed one.
  void ShowCode(FourCharCode code) { panelCodes_.insert(code); }
  int historyRefreshes = 0;
};

// Short names for the parameter codes the cases check.
constexpr FourCharCode kMaskOn = ParameterCode::kMaskOn;
constexpr FourCharCode kMatte = ParameterCode::kMatte;
constexpr FourCharCode kPreset = ParameterCode::kFilterSettings;
constexpr FourCharCode kHue = ParameterCode::kMaskHue;
constexpr FourCharCode kSaturation = ParameterCode::kMaskSaturation;
constexpr FourCharCode kLuminance = ParameterCode::kMaskLuminance;
constexpr FourCharCode kLatitude = ParameterCode::kMaskLatitude;

class VelouretteFilterMobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the DPI pinned, layout does not depend on the display. TearDown passes 0 to clear the
    // override.
    vl::gfx::SetLogicalDpiOverride(96);
    // A stall of the headless backend is reported as a non-fatal failure that carries the
    // backend's reason.
    Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    // Loads the presets that the preset tests look up by id (setA to setG).
    application_.LoadPresets(true);
  }
  void TearDown() override { vl::gfx::SetLogicalDpiOverride(0); }

  HeadlessBackend& Backend() { return session_.Backend(); }
  void Step(int64_t delay, std::function<void()> action) { Backend().Step(delay, std::move(action)); }
  // Runs the window modally through the scripted steps, then closes it with OK.
  void RunWith(CVelouretteFilterMob& window) {
    // Queued after the test's own steps, so DoModal returns only once those steps have run.
    Step(10, [&] { window.EndWithOk(); });
    window.DoModal(nullptr, u"Velourette 3", true);
  }
  // Assumes that the uploader the application returns is the recording one.
  FakeUploader& Uploader() { return *static_cast<FakeUploader*>(application_.GetUsageUploader()); }
  // The code must name a parameter the application holds, because the result of FindParameter is
  // dereferenced directly.
  int32_t Value(FourCharCode code) { return application_.FindParameter(code)->GetCommonValue(); }
  void SetValue(FourCharCode code, int32_t value) { application_.FindParameter(code)->SetCommonValue(value); }
  // Takes a four-character literal, whose array of five includes the terminator, and converts it
  // with FourCC.
  void SetPreference(const char (&code)[5], int32_t value) {
    application_.GetPreferences()->FindByKey(FourCC(code))->SetValue(value);
  }
  // The preset's value of a code.
  int32_t PresetValue(FourCharCode preset, FourCharCode code) {
    return application_.FindPresetById(preset)->FindByKey(code)->GetValue();
  }
  // Presses the modifiers, presses the key, then releases the modifiers in the same order.
  static void Chord(std::initializer_list<uint32_t> modifiers, uint32_t key) {
    for (uint32_t modifier : modifiers) vl::ui::InjectKey(modifier, true);
    HeadlessBackend::KeyPress(key);
    for (uint32_t modifier : modifiers) vl::ui::InjectKey(modifier, false);
  }

  // Members are built in declaration order, so the settings root, session and services exist
  // before application_ and are destroyed after it.
  vl::testing::ScopedSettingsRoot settings_;
  vl::ui::HeadlessSession session_;
  vl::testing::RecordingApplicationServices services_{0};
  vl::testing::ScopedApplicationServices installer_{&services_};
  vl::testing::CMemoryApplication application_;
};

TEST_F(VelouretteFilterMobTest, MatteFollowsCommandsKeysAndTheMaskSwitch) {
  BareWindow window(&application_);
  using vl::ui::VK_CONTROL;
  using vl::ui::VK_SHIFT;
  // Each case holds the expected states of the none, white and black matte buttons and the kMatte
  // value after its action. For example, Ctrl+Shift+W gives white 1 and matte 1, a second press
  // gives none 1 and matte 0, and Ctrl+Shift+B gives black 1 and matte 2.
  struct Case {
    std::function<void()> action;
    int none, white, black, matte;
  };
  const Case cases[] = {
      {[&] {
         Chord({VK_CONTROL, VK_SHIFT}, 'W');
       },
       0, 1, 0, 1},
      {[&] {
         Chord({VK_CONTROL, VK_SHIFT}, 'W');
       },
       1, 0, 0, 0},  // twice: off again
      {[&] {
         Chord({VK_CONTROL, VK_SHIFT}, 'B');
       },
       0, 0, 1, 2},
      {[&] { window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandMatteWhiteMenu); }, 0, 1, 0, 1},
      // The lower-case code is F8's: no matte change.
      {[&] {
         Chord({VK_CONTROL, VK_SHIFT}, 'w');
       },
       0, 1, 0, 1},
      // The mask switched off shows no matte, though the white button stays on ...
      {[&] {
         SetValue(kMaskOn, 0);
         window.NotifyValuesChanged();
       },
       0, 1, 0, 0},
      // ... and switched on again shows it.
      {[&] {
         SetValue(kMaskOn, 1);
         window.NotifyValuesChanged();
       },
       0, 1, 0, 1},
      {[&] {
         Chord({VK_CONTROL, VK_SHIFT}, 'N');
       },
       1, 0, 0, 0},
  };
  // Each case takes two steps: the action, then a check 10 later, once injected key messages have
  // been handled.
  for (size_t index = 0; index < std::size(cases); ++index) {
    Step(100, [&, index] { cases[index].action(); });
    // Keys arrive through the window's loop.
    Step(10, [&, index] {
      EXPECT_EQ(window.GetMatteNone(), cases[index].none) << index;
      EXPECT_EQ(window.GetMatteWhite(), cases[index].white) << index;
      EXPECT_EQ(window.GetMatteBlack(), cases[index].black) << index;
      EXPECT_EQ(Value(kMatte), cases[index].matte) << index;
      // The white menu command is expected to be checked exactly when the white button is on.
      EXPECT_EQ(window.IsCommandChecked(CVelouretteFilterMob::kCommandMatteWhiteMenu), cases[index].white == 1);
    });
  }
  RunWith(window);
}

TEST_F(VelouretteFilterMobTest, PickingModesExcludeEachOtherAndEndWithTheMask) {
  BareWindow window(&application_);
  struct Case {
    int command;
    int pick, expand;
  };
  // Pick gives pick 1. Expand turns pick off and gives expand 1. Pick after expand gives pick 1
  // again. Pick a second time turns both modes off. Expand from there gives expand 1.
  const Case cases[] = {
      {CVelouretteFilterMob::kCommandPickMenu, 1, 0},   {CVelouretteFilterMob::kCommandExpandMenu, 0, 1},
      {CVelouretteFilterMob::kCommandPickMenu, 1, 0},   {CVelouretteFilterMob::kCommandPickMenu, 0, 0},
      {CVelouretteFilterMob::kCommandExpandMenu, 0, 1},
  };
  Step(100, [&] {
    // The mask is switched on before the commands run, so picking starts from an active mask.
    SetValue(kMaskOn, 1);
    for (const Case& c : cases) {
      window.OnCommand(nullptr, 0, c.command);
      EXPECT_EQ(window.GetPickColorMode(), c.pick) << c.command;
      EXPECT_EQ(window.GetExpandColorMode(), c.expand) << c.command;
      EXPECT_EQ(window.IsCommandChecked(CVelouretteFilterMob::kCommandPickMenu), c.pick == 1);
      EXPECT_EQ(window.IsCommandChecked(CVelouretteFilterMob::kCommandExpandMenu), c.expand == 1);
      // Colour mode counts as active only when exactly one of pick and expand is on.
      EXPECT_EQ(window.IsColourModeActive(), c.pick + c.expand == 1);
    }
    // Switching the mask off must end the expand mode that the last case left on.
    SetValue(kMaskOn, 0);
    window.NotifyValuesChanged();
    EXPECT_EQ(window.GetExpandColorMode(), 0);
    EXPECT_TRUE(window.IsNoColourModeActive());
  });
  RunWith(window);
}

// Three non-immediate changes 20 apart must not refresh the history. One refresh follows once the
// changes stop, an immediate change refreshes at once, and nothing further is pending after that.
TEST_F(VelouretteFilterMobTest, HistoryListIsRefreshedOncePerBurstOfChanges) {
  BareWindow window(&application_);
  int afterOpen = 0;
  Step(100, [&] {
    // Refreshes made while the window opens are counted first and become the baseline.
    afterOpen = window.historyRefreshes;
    SetValue(FourCC("stvN"), 10);
    window.OnValuesChanged(0, false, true);
  });
  Step(20, [&] { window.OnValuesChanged(0, false, true); });
  Step(20, [&] {
    window.OnValuesChanged(0, false, true);
    EXPECT_EQ(window.historyRefreshes, afterOpen);
  });
  Step(100, [&] {
    EXPECT_EQ(window.historyRefreshes, afterOpen + 1);
    window.OnValuesChanged(0, true, true);  // immediate: at once
    EXPECT_EQ(window.historyRefreshes, afterOpen + 2);
  });
  Step(100, [&] { EXPECT_EQ(window.historyRefreshes, afterOpen + 2); });
  RunWith(window);
}

TEST_F(VelouretteFilterMobTest, PresetSelectionFollowsTheValues) {
  BareWindow window(&application_);
  const FourCharCode setA = FourCC("setA"), setB = FourCC("setB"), setC = FourCC("setC"), setF = FourCC("setF");
  // Edits that give every value a smoothing preset holds, as a user could make them one by one.
  auto takeSmoothing = [&](FourCharCode preset) {
    // Copies every value the preset holds into the session, which leaves the values matching that
    // preset.
    for (const CSDKValueData& value : *application_.FindPresetById(preset)) SetValue(value.GetCode(), value.GetValue());
  };
  Step(100, [&] {
    // The drop-down applies a preset: the selection is the preset's, and its smoothing code shows.
    ASSERT_TRUE(application_.GetSession()->ApplyPreset(setC));
    // The selection parameter holds the preset's id cast to int32_t.
    SetValue(kPreset, static_cast<int32_t>(setC));
    window.OnPresetApplied();
    EXPECT_EQ(window.GetSmoothingPresetCode(), setC);
    EXPECT_TRUE(window.MatchesSelectedPreset());
    EXPECT_EQ(Value(kPreset), setC);
    // An edit away from it: Custom.
    SetValue(FourCC("stvN"), PresetValue(setC, FourCC("stvN")) + 1);
    window.NotifyValuesChanged();
    EXPECT_EQ(window.GetSmoothingPresetCode(), 0);
    EXPECT_FALSE(window.MatchesSelectedPreset());
    // setF is the code that the selection takes for Custom.
    EXPECT_EQ(Value(kPreset), setF);
    // Edited onto another built-in smoothing: that preset becomes the selection.
    takeSmoothing(setB);
    window.NotifyValuesChanged();
    EXPECT_TRUE(window.MatchesBuiltInPreset(setB));
    EXPECT_FALSE(window.MatchesBuiltInPreset(FourCC("setD")));
    EXPECT_EQ(Value(kPreset), setB);
    // The default preset keeps its name through edits.
    SetValue(kPreset, static_cast<int32_t>(setA));
    SetValue(FourCC("stvN"), PresetValue(setB, FourCC("stvN")) + 2);
    window.NotifyValuesChanged();
    EXPECT_EQ(Value(kPreset), setA);
  });
  RunWith(window);
}

// A custom preset saved with the Glamour enhancements is the selection when the window opens, as the last-used
// settings bring it back. A mask-colour pick moves the values off that preset, and the selection follows them to
// the built-in preset they still match; the undo step is the pick's, named by the four values it changed, and
// never a preset's.
TEST_F(VelouretteFilterMobTest, AStepNamesTheValuesChangedNotTheSelectionThatFollowedThem) {
  const FourCharCode setG = FourCC("setG");
  ASSERT_TRUE(application_.GetSession()->ApplyPreset(setG));
  SetValue(kMaskOn, 1);
  CSDKValueDataList saved;
  // Only parameter-level values go into the saved preset.
  for (const CSDKValue& parameter : *application_.GetSession()->GetParameters()) {
    if (parameter.GetLevel() == kValueLevelParameter) saved.Append(static_cast<const CSDKValueData&>(parameter));
  }
  const CPreset* custom = application_.SavePreset(u"Default", u"", u"", saved);
  ASSERT_NE(custom, nullptr);
  const auto customId = static_cast<int32_t>(custom->GetId());
  // The custom preset is selected before the window opens, as if restored from the last-used
  // settings.
  SetValue(kPreset, customId);
  auto lastStepCodes = [&] {
    std::vector<FourCharCode> codes;
    for (const CHistoryValueData& value : application_.GetSession()->GetHistory()->Items().back().changedValues) {
      codes.push_back(value.GetCode());
    }
    return codes;
  };
  BareWindow window(&application_);
  Step(100, [&] {
    EXPECT_EQ(Value(kPreset), customId) << "the values loaded match the selected preset";
    // Mode 1 is a pick, and it sets the four mask values.
    window.PickMaskColour(0x2000FF, 1, nullptr);
    window.NotifyValuesChanged();
    EXPECT_EQ(Value(kPreset), setG);
    // Exactly one history step is expected, and it is the pick's step.
    ASSERT_EQ(application_.GetSession()->GetHistory()->Items().size(), 1u);
    EXPECT_EQ(lastStepCodes(), (std::vector<FourCharCode>{kHue, kSaturation, kLuminance, kLatitude}));
  });
  RunWith(window);
}

TEST_F(VelouretteFilterMobTest, SkinColourAwayFromTheEstimateMakesTheMaskCustom) {
  BareWindow window(&application_);
  Step(100, [&] {
    // vlMn starts at 1 and must stay 1 after the new mask takes the automatic hue.
    SetValue(FourCC("vlMn"), 1);
    window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandNewMask);
    // The expected hue is the function's own automatic estimate, read with -1.
    const int32_t automaticHue = application_.Function()->GetAutoSkinHue(-1);
    EXPECT_EQ(Value(kHue), automaticHue);
    EXPECT_EQ(Value(FourCC("vlMn")), 1);
    SetValue(kHue, automaticHue + 5);
    window.NotifyValuesChanged();
    // Moving the hue 5 away from the estimate turns vlMn to 2.
    EXPECT_EQ(Value(FourCC("vlMn")), 2);
  });
  RunWith(window);
}

TEST_F(VelouretteFilterMobTest, PanelCodesReadAsTheirCommonValue) {
  BareWindow window(&application_);
  CSDKValue* hue = application_.FindParameter(kHue);
  hue->SetCommonValue(70);
  // Common value 70, value 90 at index 3. With index 3 selected, a code that is not on the panel
  // reads 90.
  hue->SetValueAt(3, 90);
  hue->SetIndex(3);
  EXPECT_EQ(window.GetValueCopy(kHue).GetValue(), 90);
  window.ShowCode(kHue);
  EXPECT_EQ(window.GetValueCopy(kHue).GetValue(), 70);
  // A code the application lacks gives a value whose code is 0.
  EXPECT_EQ(window.GetValueCopy(FourCC("none")).GetCode(), 0);
}

TEST_F(VelouretteFilterMobTest, ReadoutOfASampledPixel) {
  BareWindow window(&application_);
  struct Case {
    uint32_t pixel;  // red in the lowest byte
    std::array<std::u16string, 6> texts;
  };
  // Texts are padded to three characters. The last three are the pixel's red, green and blue
  // bytes; for example, 0x9B00FF reads 255, 0, 155. A pixel that is not a skin colour leaves the
  // second and third texts empty.
  const Case cases[] = {
      // Pure red: hue 0, A = 4608.
      {0x0000FF, {u" 60 (0.0\u00BA)", u"100", u" 56", u"255", u"  0", u"  0"}},
      // Grey: hue 0, no saturation; a skin colour.
      {0x808080, {u" 60 (0.0\u00BA)", u"  0", u" 57", u"128", u"128", u"128"}},
      // Pure green: no skin.
      {0x00FF00, {u"Not a skin color", u"", u"", u"  0", u"255", u"  0"}},
      // Hue8 230, a skin hue whose mask hue lies past the range: 0.
      {0x9B00FF, {u"  0 (324.7\u00BA)", u"100", u" 56", u"255", u"  0", u"155"}},
      // Hue8 250: A = 64000 - 60927 = 3073.
      {0x2000FF, {u" 40 (352.9\u00BA)", u"100", u" 56", u"255", u"  0", u" 32"}},
  };
  Step(100, [&] {
    // Picking mode is switched on before the samples are read out.
    window.OnCommand(nullptr, 0, CVelouretteFilterMob::kCommandPickMenu);
    for (const Case& c : cases) {
      const auto pixel = static_cast<int32_t>(c.pixel);
      window.UpdateStatusTexts(&pixel);
      EXPECT_EQ(window.GetReadoutTexts(), c.texts) << std::hex << c.pixel;
    }
    // With no pixel, all six texts are emptied.
    window.UpdateStatusTexts(nullptr);
    EXPECT_EQ(window.GetReadoutTexts(), (std::array<std::u16string, 6>{}));
  });
  RunWith(window);
}

TEST_F(VelouretteFilterMobTest, PickedColourSetsTheMaskColour) {
  BareWindow window(&application_);
  struct Case {
    uint32_t pixel;
    int mode;
    int defaultLatitude;
    int32_t hue, saturation, luminance, latitude;
  };
  // Each case gives the pick mode, the default latitude preference and the expected hue,
  // saturation, luminance and latitude. The two grey cases differ only in the latitude, which
  // follows the preference (40, then 30).
  const Case cases[] = {
      // Grey: hue 18 x 256 / 76.8; the latitude is raised to the default.
      {0x808080, 1, 40, 60, 0, 57, 40},
      {0x808080, 1, 30, 60, 0, 57, 30},
      // Hue8 250: 268 x 256 - 65535 = 3073.
      {0x2000FF, 1, 40, 40, 100, 56, 40},
  };
  for (const Case& c : cases) {
    // prMl is read as the default latitude that a pick applies.
    SetPreference("prMl", c.defaultLatitude);
    window.PickMaskColour(static_cast<int32_t>(c.pixel), c.mode, nullptr);
    EXPECT_EQ(Value(kHue), c.hue) << std::hex << c.pixel;
    EXPECT_EQ(Value(kSaturation), c.saturation) << std::hex << c.pixel;
    EXPECT_EQ(Value(kLuminance), c.luminance) << std::hex << c.pixel;
    EXPECT_EQ(Value(kLatitude), c.latitude) << std::hex << c.pixel;
  }
  // Blue is no skin colour: nothing changes.
  window.PickMaskColour(0xFF0000, 1, nullptr);
  EXPECT_EQ(Value(kHue), 40);

  // Expanding with the colour the values already hold spreads nothing: the latitude stays.
  SetPreference("prMl", 40);
  // The grey pick sets the base colour first, and the latitude is then raised by hand to 70 to
  // show that expand leaves it alone.
  window.PickMaskColour(0x808080, 1, nullptr);
  SetValue(kLatitude, 70);
  window.PickMaskColour(0x808080, 2, nullptr);
  EXPECT_EQ(Value(kLatitude), 70);
  EXPECT_EQ(Value(kSaturation), 0);
  // Sample 3 of the expand samples holds 18, the grey's hue figure used in the first case's hue
  // derivation.
  EXPECT_EQ(window.GetExpandSamples()[3], 18);
  // A wider colour widens the latitude.
  window.PickMaskColour(0x00F0FF, 2, nullptr);
  EXPECT_GT(Value(kLatitude), 70);

  // Into a list that lacks the latitude: the other three are set, the session is untouched.
  CSDKValueDataList values;
  // The list holds copies of hue, saturation and luminance only, so the pick must write into these
  // and leave the session's values alone.
  for (FourCharCode code : {kHue, kSaturation, kLuminance}) values.Append(*application_.FindParameter(code));
  const int32_t sessionHue = Value(kHue);
  window.PickMaskColour(0x2000FF, 1, &values);
  EXPECT_EQ(values.FindByKey(kHue)->GetCommonValue(), 40);
  EXPECT_EQ(values.FindByKey(kSaturation)->GetCommonValue(), 100);
  EXPECT_EQ(Value(kHue), sessionHue);
}

TEST_F(VelouretteFilterMobTest, CloseReportsFollowTheUsageGroupAndTheWayOfClosing) {
  struct Case {
    int group;
    bool closeBox;
    std::vector<std::u16string> names;
    const char16_t* ending;
  };
  // Group 0 and group 6 send nothing. Group 1 sends only vl_app. Group 2 adds the filter and
  // layout reports. Group 3 adds one vl_hw_inf (the OS report), and group 5 sends two (hardware,
  // then OS). No expected list holds vl_img_inf.
  const Case cases[] = {
      {0, false, {}, nullptr},
      {6, false, {}, nullptr},
      {1, false, {u"vl_app"}, u"ok"},
      {2, true, {u"vl_fltrs", u"vl_ui", u"vl_app"}, u"close"},
      {3, false, {u"vl_hw_inf", u"vl_fltrs", u"vl_ui", u"vl_app"}, u"cancel"},
      {5, false, {u"vl_hw_inf", u"vl_hw_inf", u"vl_fltrs", u"vl_ui", u"vl_app"}, u"ok"},
  };
  for (const Case& c : cases) {
    BareWindow window(&application_);
    Uploader().group = c.group;
    Step(100, [&] { Uploader().events.clear(); });
    // Three ways to close: a posted WM_CLOSE, an Escape key press, and EndWithOk. Each is expected
    // to yield its own ending text.
    if (c.closeBox) {
      Step(10, [&] { vl::ui::PostMessage(window.GetDialogHwnd(), vl::ui::WM_CLOSE, 0, 0); });
    } else if (c.ending && std::u16string(c.ending) == u"cancel") {
      Step(10, [&] { HeadlessBackend::KeyPress(vl::ui::VK_ESCAPE); });
    } else {
      Step(10, [&] { window.EndWithOk(); });
    }
    window.DoModal(nullptr, u"Velourette 3", true);
    EXPECT_EQ(Uploader().Names(), c.names) << c.group;
    // Cases that send nothing stop here.
    if (!c.ending) continue;
    EXPECT_EQ(Uploader().events.back().second.at(u"je"), c.ending) << c.group;
    if (c.group < 2) continue;
    // vl_app is always last, so the filter report is third from the end and the layout report
    // second from the end.
    const UsageEventParams& filters = Uploader().events[c.names.size() - 3].second;
    EXPECT_EQ(filters.at(u"stvN"), std::u16string(vl::text::FormatInteger(Value(FourCC("stvN")))));
    // vlSa is expected in the layout report and not in the filter report. stvS must be present
    // among the filters.
    EXPECT_EQ(filters.count(u"vlSa"), 0u);
    EXPECT_EQ(filters.count(u"stvS"), 1u);
    const UsageEventParams& layout = Uploader().events[c.names.size() - 2].second;
    EXPECT_EQ(layout.at(u"vlSa"), u"0");
    EXPECT_EQ(layout.at(u"splt"), u"0");
    EXPECT_EQ(layout.count(u"prFD"), 1u);
    EXPECT_EQ(layout.count(u"clps"), 1u);
  }
}

TEST_F(VelouretteFilterMobTest, ResetSendsTheReportsAndKeepsTheWindowOpen) {
  BareWindow window(&application_);
  Uploader().group = 1;
  Step(100, [&] {
    Uploader().events.clear();
    // Holding Alt down puts the window into reset mode.
    vl::ui::InjectKey(vl::ui::VK_MENU, true);
  });
  Step(10, [&] {
    EXPECT_TRUE(window.IsResetMode());
    // OnCancel returns false in reset mode. It still sends the group's reports, and the window
    // stays open.
    EXPECT_FALSE(window.OnCancel(false));
    EXPECT_EQ(Uploader().Names(), std::vector<std::u16string>{u"vl_app"});
    EXPECT_TRUE(vl::ui::IsWindow(window.GetDialogHwnd()));
    vl::ui::InjectKey(vl::ui::VK_MENU, false);
  });
  RunWith(window);
}

}  // namespace
