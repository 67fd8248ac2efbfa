// For the preset dialogs' tests: an application in a fresh settings tree with a small parameter table shaped like
// the filter's (the preset selector, three group headers that presets hold, an output group and a console value
// that they do not, and one parameter under each group), the built-in presets and the preference table, on the
// headless backend at 96 DPI.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/application.h"
#include "app/application_meta.h"
#include "app/preset_file.h"
#include "app/testing/settings_root.h"
#include "app/values/four_char_code.h"
#include "controls/generic_dialog.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"

namespace presetdialogs_testing {

inline void DefineTestTable(CApplication& application) {
  auto add = [&](FourCharCode code, const char16_t* name, int32_t level, FourCharCode parent, int32_t flags) {
    CSDKValue value(code, name, name, name, 0, 100, 10, 1, 100, 0, level, parent, -1, name,
                    false);
    value.SetFlags(flags);
    application.AddParameter(value);
  };
  add(FourCC("stvS"), u"Preset", kValueLevelRoot, kNoParentGroup, 0);
  add(2, u"Detail Smoothing", kValueLevelGroup, kNoParentGroup, 0);
  add(FourCC("vlSx"), u"Smoothing", kValueLevelParameter, 2, 0);
  add(3, u"Skin Tones Mask", kValueLevelGroup, kNoParentGroup, 0);
  add(FourCC("vlSh"), u"Hue", kValueLevelParameter, 3, 0);
  add(4, u"Enhancements", kValueLevelGroup, kNoParentGroup, 0);
  add(FourCC("stUM"), u"Sharpness", kValueLevelParameter, 4, 0);
  add(5, u"Output Options", kValueLevelGroup, kNoParentGroup, 0xD90000);
  add(FourCC("st4V"), u"Output", kValueLevelParameter, 5, 0);
  add(FourCC("cnRn"), u"Run From Console", kValueLevelGroup, kNoParentGroup, 0x1FF0000);
}

class PresetDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vl::gfx::SetLogicalDpiOverride(96);
    session_.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
    previous_ = TheApplication;
    TheApplication = &application_;
    application_.AttachFunction(std::make_unique<CVLApplicationMeta>(&application_, DefineTestTable));
    application_.LoadPreferences();
    application_.LoadPresets(true);
  }
  void TearDown() override {
    TheApplication = previous_;
    vl::gfx::SetLogicalDpiOverride(0);
  }

  vl::ui::HeadlessBackend& Backend() { return session_.Backend(); }
  std::filesystem::path SettingsFolder() const { return root_.SettingsFolder(); }
  static std::u16string Text(const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.string()); }
  static std::filesystem::path Path(const std::u16string& text) { return vl::text::Utf16ToUtf8(text); }
  // A custom preset saved into the committed preset folder; its file path is set.
  CPreset& Save(const std::u16string& name, const std::u16string& group, const std::u16string& notes = {}) {
    CSDKValueDataList values;
    values.Append(CSDKValueData(FourCC("vlSx"), 30));
    CPreset* preset = application_.SavePreset(name, group, notes, values);
    EXPECT_NE(preset, nullptr) << "the preset folder must exist";
    return *preset;
  }
  // A preset file written straight into a folder, as another installation would have left it.
  std::filesystem::path WritePresetFile(const std::filesystem::path& folder, const std::u16string& name,
                                        const std::u16string& group) {
    std::filesystem::create_directories(folder);
    CPreset preset(&application_, name, group, u"");
    preset.Append(CSDKValueData(FourCC("vlSh"), 40));
    preset.SetId(1000 + static_cast<int64_t>(name.size()));
    const std::filesystem::path path = folder / (vl::text::Utf16ToUtf8(PresetFileName(group, name)) + ".xml");
    CPresetFile().SaveAs(preset, Text(path));
    return path;
  }

  // Shows the dialog modeless in the colour theme, lets `prepare` set it up, and writes what its window shows under
  // VL_TEST_OUTPUT/presetdialogs for a person to look at.
  void Picture(CGenericDialog& dialog, const char* name, int theme, const std::function<void()>& prepare) {
    application_.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(theme);
    ASSERT_TRUE(dialog.Show(nullptr, u"", false));
    if (prepare) prepare();
    vl::ui::ShowWindow(dialog.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
    vl::ui::Message message;
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
    for (int i = 0; i < dialog.Controls().Count(); ++i) dialog.Controls().At(i)->Invalidate(true, false);
    while (vl::ui::PeekMessage(message, true)) vl::ui::DispatchMessage(message);
    const vl::gfx::Surface shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
    ASSERT_TRUE(shot.IsValid());
    vl::gfx::testing::WriteTestOutput(shot, std::string("presetdialogs/") + name + (theme == 0 ? "_black" : "_silver"));
  }

  vl::testing::ScopedSettingsRoot root_;
  vl::ui::HeadlessSession session_;
  CApplication application_;
  CApplication* previous_ = nullptr;
};

}  // namespace presetdialogs_testing
