// Both drop-downs in a filter window on the headless backend, with their lists open and the pictures of the rows
// rendered from a portrait, in both colour themes. The pictures are written under VL_TEST_OUTPUT/presets/ for a
// person to look at.
#include <gtest/gtest.h>

#include <string>

#include "app/history.h"
#include "app/values/four_char_code.h"
#include "controls/base/text_tables.h"
#include "filterui/presets/filter_preset_drop_down.h"
#include "filterui/presets/preset_thumbnails.h"
#include "filterui/presets/testing/drop_down_test_support.h"
#include "filterui/presets/undo_redo_drop_down.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/window_paint.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

// A minimal filter window that hosts the preset drop-down and the undo/redo drop-down, both
// drawing row pictures through the application's function object.
class PictureWindow final : public CGenericFilterMob {
 public:
  explicit PictureWindow(CMemoryApplication* application)
      : CGenericFilterMob(application), function_(application->Function()) {}
  void BuildContent() override {
    // The drop-down is bound to the stvS parameter, whose value SetUp sets to the custom preset's
    // id, 4242.
    presets = new CFilterPresetDropDown(this, u"PRESET", GetApplication()->FindParameter(FourCC("stvS")), nullptr);
    AddChild(presets);
    presets->SetLabelWidth(50);
    presets->SetInnerButtonKind(4);
    presets->SetFontKind(7);
    presets->GetSelectionButton()->SetDefaultText(T8[Text8::kCustom]);
    presets->SetRect(RECT{10, 10, 260, 42});
    // With the function as picture source, each row can render a picture from the loaded portrait.
    presets->SetPictureSource(function_);
    history = new CUndoRedoDropDown(this, u"", nullptr);
    AddChild(history);
    history->SetButtonsFrameKind(4);
    history->SetButtonsDrawMode(0);
    history->SetRect(RECT{280, 10, 380, 44});
    history->SetPictureSource(function_);
  }
  // Preview, enabled and checked states are stubbed, so every command is enabled and none is
  // checked.
  void PassValuesToPreview(const CSDKValueDataList&) override {}
  bool IsCommandEnabled(int) override { return true; }
  bool IsCommandChecked(int) override { return false; }

  CFilterPresetDropDown* presets = nullptr;
  CUndoRedoDropDown* history = nullptr;

 private:
  VLAPIEX::CVLFunction* function_;
};

// Every pixel of the capture that reads as skin (red well above blue): the rows' pictures of the portrait.
int SkinPixels(const vl::gfx::Surface& shot) {
  int count = 0;
  for (int y = 0; y < shot.Height(); ++y) {
    for (int x = 0; x < shot.Width(); ++x) {
      const uint32_t pixel = shot.PixelAt(x, y);
      const int red = (pixel >> 16) & 0xFF, blue = pixel & 0xFF;
      if (red > blue + 40) ++count;
    }
  }
  return count;
}

// The parameter is the colour theme, 0 for the black pictures and 1 for the silver ones.
class DropDownsPictureTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    vl::gfx::SetLogicalDpiOverride(96);
    // The drawing reads the colour theme from the running application.
    previous_ = TheApplication;
    TheApplication = &app_;
    app_.SetPicture(SyntheticPortrait(768, 512), 256);
    // The rows' pictures need the portrait loaded into the function, so a failure stops the test
    // here.
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(GetParam());
    app_.Function()->DefineBuiltInPresets(T7[Text7::kGenericPresets]);
    CPreset mine(&app_, u"Window light", u"My Looks", u"Soft, for portraits by a window");
    mine.SetId(4242);
    CSDKValueData warmth = *app_.FindParameter(FourCC("st4V"));
    warmth.SetValue(15);
    mine.Append(warmth);
    // The preset goes straight into the list with id 4242 and st4V at 15; no file is written.
    app_.GetPresets()->push_back(mine);
    app_.FindParameter(FourCC("stvS"))->SetValue(4242);
    CHistory& history = *app_.GetSession()->GetHistory();
    // The history's base is the values before any state below is pushed.
    history.GetBaseValues().AssignFromValues(*app_.GetSession()->GetParameters());
    // Three states: one value, two groups, a preset.
    struct Change {
      FourCharCode code;
      int32_t from, to;
      const char16_t* name;
      const char16_t* group;
    };
    const std::vector<std::vector<Change>> states = {
        {{FourCC("stvN"), 0, 8, u"Fine", u"Detail Smoothing"}},
        {{FourCC("stvN"), 8, -4, u"Fine", u"Detail Smoothing"}, {FourCC("st4V"), 0, 12, u"Warmth", u"Enhancements"}},
        {{FourCC("stvS"), 0, 4242, u"", u""}},
    };
    for (const auto& changes : states) {
      session_.Backend().Clock().Advance(1000);
      CHistoryEntry entry;
      for (const Change& change : changes) {
        CSDKValueData value = *app_.FindParameter(change.code);
        value.SetValue(change.to);
        // The live parameter changes too, so each entry's snapshot holds every change made so far.
        // The second state therefore carries stvN at -4 and st4V at 12.
        app_.FindParameter(change.code)->SetValue(change.to);
        // Each changed value keeps its old value and the names shown in the history list.
        entry.changedValues.emplace_back(value, change.from, change.name, change.group);
      }
      entry.values.AssignFromValues(*app_.GetSession()->GetParameters());
      history.Push(entry);
    }
  }
  void TearDown() override {
    TheApplication = previous_;
    vl::gfx::SetLogicalDpiOverride(0);
  }

  // Opens the list, waits for every row's picture, captures the pop-up and closes it again.
  vl::gfx::Surface OpenList(CGenericDropDown& dropDown, CThumbnailDropDown& thumbnails) {
    dropDown.ShowDropDown(true);
    presets_testing::PumpBriefly(session_);
    // GetThumbnails can be null until the list has asked for pictures, so the wait lasts until it
    // exists and has no pending picture.
    EXPECT_TRUE(presets_testing::PumpUntil(session_, [&] {
      CPresetThumbnails* pictures = thumbnails.GetThumbnails();
      return pictures != nullptr && pictures->GetPendingCount() == 0;
    }));
    // A full repaint after the pictures arrive makes the capture show them rather than empty rows.
    dropDown.Popup().Invalidate(true, false);
    presets_testing::PumpBriefly(session_);
    vl::gfx::Surface shot = vl::ui::CaptureWindow(dropDown.Popup().GetDialogHwnd());
    // The list is closed before returning, so the next drop-down opens with no pop-up already
    // showing.
    dropDown.ShowDropDown(false);
    return shot;
  }

  vl::ui::HeadlessSession session_;
  CMemoryApplication app_;
  CApplication* previous_ = nullptr;
};

TEST_P(DropDownsPictureTest, BothListsOpenWithTheirRowsPictures) {
  const std::string theme = GetParam() == 0 ? "black" : "silver";
  PictureWindow window(&app_);
  ASSERT_TRUE(window.Show(nullptr, u"Velourette 3", false));
  window.SetClientSize(400, 60, false);
  // Both lists start 4 below the pop-up's top edge.
  EXPECT_EQ(window.presets->GetTree()->GetTop(), 4);
  EXPECT_EQ(window.history->GetTree()->GetTop(), 4);
  window.presets->Fill();
  window.history->Fill();
  window.history->UpdateButtonStates();
  vl::ui::ShowWindow(window.GetDialogHwnd(), vl::ui::SW_SHOWNOACTIVATE);
  presets_testing::PumpBriefly(session_);

  const vl::gfx::Surface closed = vl::ui::CaptureWindow(window.GetDialogHwnd());
  ASSERT_TRUE(closed.IsValid());
  // WriteTestOutput is expected to return a non-empty path for a written picture.
  EXPECT_NE(vl::gfx::testing::WriteTestOutput(closed, "presets/drop_downs_closed_" + theme), "");

  // The drop-down is passed twice, once as the drop-down to open and once as the source of its
  // pictures.
  const vl::gfx::Surface presetList = OpenList(*window.presets, *window.presets);
  ASSERT_TRUE(presetList.IsValid());
  EXPECT_NE(vl::gfx::testing::WriteTestOutput(presetList, "presets/preset_list_" + theme), "");
  // More than 500 skin-coloured pixels means the rows show portrait pictures, not just text.
  EXPECT_GT(SkinPixels(presetList), 500);

  const vl::gfx::Surface historyList = OpenList(*window.history, *window.history);
  ASSERT_TRUE(historyList.IsValid());
  EXPECT_NE(vl::gfx::testing::WriteTestOutput(historyList, "presets/history_list_" + theme), "");
  EXPECT_GT(SkinPixels(historyList), 500);
}

// Runs the whole test once for each colour theme.
INSTANTIATE_TEST_SUITE_P(Themes, DropDownsPictureTest, ::testing::Values(0, 1));

}  // namespace
