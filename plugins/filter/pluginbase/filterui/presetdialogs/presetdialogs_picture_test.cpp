// Pictures of the preset dialogs as they open, with presets in two groups, one checked and one selected, in both
// colour themes, written under VL_TEST_OUTPUT/presetdialogs for a person to look at.
#include <gtest/gtest.h>

#include "filterui/presetdialogs/preset_manager_dialog.h"
#include "filterui/presetdialogs/preset_manager_import_dialog.h"
#include "filterui/presetdialogs/testing/preset_test_application.h"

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
};

CTreeItem* Row(CTreeControl& tree, const std::u16string& text) {
  for (CTreeItem& group : tree.Root().Children()) {
    for (CTreeItem& row : group.Children()) {
      if (row.GetText() == text) return &row;
    }
  }
  return nullptr;
}

TEST_F(PresetDialogsPictureTest, ManagerAndImportInBothThemes) {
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
  }
}

}  // namespace
