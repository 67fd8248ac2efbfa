// The enhancement preset drop-down: a chosen preset code is selected, applied and reported; "Custom" (0) and a
// disabled drop-down change nothing.
#include "filterui/controls/filter_enh_preset_drop_down.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preset.h"
#include "app/session.h"
#include "app/values/sdk_value.h"
#include "controls/dialog_test_support.h"

namespace {

// Counts OnValuesChanged calls and checks the exact arguments that SyncValue passes.
class NoticeDialog : public controls_testing::BuiltDialog<NoticeDialog> {
 public:
  int notices = 0;
  void OnValuesChanged(int source, bool immediate, bool updateControls) override {
    ++notices;
    EXPECT_EQ(source, 0);
    EXPECT_FALSE(immediate);
    EXPECT_TRUE(updateControls);
  }
};

TEST(FilterEnhPresetDropDownTest, ChoosingAPresetAppliesIt) {
  struct Case {
    const char* name;
    FourCharCode chosen;
    bool enabled;
    int32_t selector;
    int32_t warmth;
    int notices;
  };
  // The selector starts at 7, so 7 afterwards means nothing was selected. Warmth becomes 35 only
  // when the chosen code has a preset. "setX" has none, yet it still selects and reports once.
  const Case cases[] = {
      {"a built-in preset", FourCC("setG"), true, static_cast<int32_t>(FourCC("setG")), 35, 1},
      {"a code without a preset still selects and reports", FourCC("setX"), true, static_cast<int32_t>(FourCC("setX")),
       0, 1},
      {"Custom", 0, true, 7, 0, 0},
      {"disabled", FourCC("setG"), false, 7, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh application in each case keeps parameter values and presets from carrying over.
    CApplication application;
    application.GetSession()->SetOwner(&application);
    application.AddParameter(
        CSDKValue(FourCC("stvS"), u"Preset", u"Preset", u"", 0, 40, 0, 0, 0, 0, 0, -1, -1, u"", false));
    application.AddParameter(
        CSDKValue(FourCC("st4V"), u"Warmth", u"Warmth", u"", -100, 100, 0, 1, 100, 2, 2, -1, -1, u"", false));
    // This is the starting selector value that the Custom and disabled cases expect to find
    // unchanged.
    application.FindParameter(FourCC("stvS"))->SetValue(7);
    CPreset glamour(&application, u"Glamour", u"Generic Presets", u"");
    glamour.SetId(FourCC("setG"));
    // The only value the Glamour preset sets: Warmth to 35.
    glamour.Append(CSDKValueData(FourCC("st4V"), 35));
    application.GetPresets()->push_back(glamour);

    NoticeDialog dialog;
    dialog.SetApplication(&application);
    int32_t code = 0;
    auto* dropDown =
        static_cast<CFilterEnhPresetDropDown*>(dialog.AddChild(new CFilterEnhPresetDropDown(&dialog, u"", &code)));
    dropDown->AddValueItem(u"Glamour", static_cast<int>(FourCC("setG")), true);
    dropDown->AddValueItem(u"Custom", 0, false);
    dropDown->Enable(c.enabled);
    // The drop-down is bound to this integer, so writing it directly stands in for choosing an
    // item.
    code = static_cast<int32_t>(c.chosen);
    dropDown->SyncValue();
    EXPECT_EQ(application.FindParameter(FourCC("stvS"))->GetValue(), c.selector);
    EXPECT_EQ(application.FindParameter(FourCC("st4V"))->GetValue(), c.warmth);
    EXPECT_EQ(dialog.notices, c.notices);
  }
}

}  // namespace
