// Pictures of the preset dialogs as they open, with presets in two groups, one checked and one selected, in both
// colour themes, written under VL_TEST_OUTPUT/presetdialogs for a person to look at.
#include <gtest/gtest.h>

#include <functional>

#include "controls/edit_drop_down.h"
#include "filterui/presetdialogs/preset_manager_dialog.h"
#include "filterui/presetdialogs/preset_manager_import_dialog.h"
#include "filterui/presetdialogs/save_parameter_dialog.h"
#include "filterui/presetdialogs/testing/preset_test_application.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/window.h"
#include "platform/ui/window_paint.h"

namespace {

using presetdialogs_testing::PresetDialogTest;

class PresetDialogsPictureTest : public PresetDialogTest {
 protected:
  void SetUp() override {
    PresetDialogTest::SetUp();
    Save(u"Soft skin", u"", u"Gentle smoothing for daylight portraits");
    Save(u"Glow", u"Studio", u"Strong smoothing with a warm tone");
    Save(u"Matte", u"Studio");
    application_.LoadPresets(true);
  }
  // Shows the dialog modeless in the theme, lets `prepare` set it up, and writes what its window shows.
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
};

CTreeItem* Row(CTreeControl& tree, const std::u16string& text) {
  for (CTreeItem& group : tree.Root().Children()) {
    for (CTreeItem& row : group.Children()) {
      if (row.GetText() == text) return &row;
    }
  }
  return nullptr;
}

TEST_F(PresetDialogsPictureTest, EveryDialogInBothThemes) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    {
      CPresetManagerDialog manager(&application_);
      Picture(manager, "preset_manager", theme, [&] {
        CPresetManagerCheckboxTreeControl& tree = *manager.GetTree();
        tree.BuildVisibleRows();
        for (CTreeFilterCheckbox* box : tree.Checkboxes()) {
          if (box->GetItem()->GetText() == u"Glow") box->OnClick(POINT{0, 0});
        }
        tree.SelectItem(Row(tree, u"Soft skin"), true, true);
        EXPECT_TRUE(manager.GetExportButton()->IsEnabled());
      });
    }
    {
      CPresetManagerImportDialog import(&application_);
      Picture(import, "import_presets", theme, nullptr);
      EXPECT_EQ(import.GetTree()->Root().GetChildCount(), 2);
    }
    {
      CSaveParameterDialog save(&application_, u"Glow", u"Studio", u"Strong smoothing with a warm tone");
      Picture(save, "save_settings", theme, [&] { save.GetSubsetButtons()[1]->OnClick(POINT{0, 0}); });
      EXPECT_EQ(save.GetNameField()->GetFieldText(), u"Glow");
    }
  }
}

}  // namespace
