/*
 * Checks that the item drawer measures rows the way the expected-size formulas below rebuild them,
 * in both list and grid layouts. A headless dialog holds a list tree, a grid tree and a drop-down
 * that serves as the drawer's drop-down and as its data provider. Each case adds a row with or
 * without notes and picture, measures it, and compares the result with sizes rebuilt from
 * DrawTextInFont and the drawer's constants.
 */
#include "filterui/presets/thumbnail_drop_down_item_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "controls/combo_drop_down.h"
#include "controls/component_test_support.h"
#include "controls/tree_control.h"
#include "controls/win_control_dc.h"
#include "filterui/presets/preset_thumbnails.h"
#include "filterui/presets/thumbnail_drop_down.h"

namespace {

// A drop-down whose rows stand for nothing: the drawer measures texts and picture room only.
class PlainThumbnailDropDown final : public CComboDropDown,
                                     public CThumbnailDropDown,
                                     public CThumbnailDropDownDataProvider {
 public:
  // The drop-down passes itself as the CThumbnailDropDown's drop-down. Its rows give no values, so
  // the test exercises measuring only.
  explicit PlainThumbnailDropDown(CGenericContainer* parent) : CComboDropDown(parent, u""), CThumbnailDropDown(this) {}
  const CSDKValueDataList* GetItemValues(CTreeItem*) override { return nullptr; }
  int64_t GetItemId(CTreeItem*) override { return 0; }
  std::u16string GetItemName(CTreeItem*) override { return {}; }
  // Set per case, to check that a provider that hides pictures removes their room.
  bool ShowsThumbnails() override { return shows; }
  bool shows = true;
};

struct Measured {
  int width = 0;
  int height = 0;
};

TEST(ThumbnailItemDrawerTest, RowsMeasureTheirTextsAndThePictureRoomInListsAndGrids) {
  vl::ui::HeadlessSession session;
  // A fixed DPI keeps the text measurements the same from run to run; the override is cleared at
  // the end.
  vl::gfx::SetLogicalDpiOverride(96);
  controls_testing::ScopedApplication application;
  controls_testing::PictureDialog dialog;
  CTreeControl* list = nullptr;
  CTreeControl* grid = nullptr;
  PlainThumbnailDropDown* dropDown = nullptr;
  dialog.build = [&](CGenericDialog& d) {
    list = static_cast<CTreeControl*>(d.AddChild(new CTreeControl(&d, u"", true, false)));
    grid = static_cast<CTreeControl*>(d.AddChild(new CTreeControl(&d, u"", false, true)));
    dropDown = new PlainThumbnailDropDown(&d);
    d.AddChild(dropDown);
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  // The same object serves as the drawer's drop-down and as its provider.
  CThumbnailDropDownItemDrawer drawer(dropDown, dropDown);
  // A positive wrap measures text wrapped at that width; 0 or less measures one line.
  auto text = [&](CTreeControl* tree, const std::u16string& value, int font, int wrap) {
    Measured m;
    m.width = wrap;
    DrawTextInFont(tree, value, font, m.width, m.height, wrap > 0);
    return m;
  };
  const std::u16string name = u"Smoothing: Strong";
  const std::u16string notes = u"Slightly more aggressive than Medium, for skin that needs it";
  const Measured nameSize = text(list, name, 3, 0);
  const int thumbnailRoom = CPresetThumbnails::kWidth + CThumbnailDropDownItemDrawer::kThumbnailGap;
  const int pictureHeight = CPresetThumbnails::kHeight + CThumbnailDropDownItemDrawer::kThumbnailPadding;
  ASSERT_GT(nameSize.height, 0);

  struct Case {
    const char* what;
    bool grid, thumbnail, withNotes, shows;
    int available;
  };
  // An available width of -1 means list notes are not wrapped. The grid cases ignore this width.
  const Case cases[] = {
      {"list, name only", false, false, false, true, -1},
      {"list, notes wrapped", false, false, true, true, 180},
      {"list, picture and notes beside it", false, true, true, true, 180},
      {"list, pictures not shown", false, true, true, false, 180},
      {"grid, picture", true, true, true, true, -1},
      {"grid, texts", true, false, true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dropDown->shows = c.shows;
    CTreeControl* tree = c.grid ? grid : list;
    // Each case adds a fresh row; earlier rows stay in the tree but are not measured again.
    CTreeItem* item = tree->Root().AddChild(name, 0);
    if (c.withNotes) item->SetSecondText(notes);
    item->SetThumbnail(c.thumbnail);
    Measured got;
    drawer.Measure(tree, item, c.available, got.width, got.height);
    Measured expected;
    // A picture only counts when the row has one and the provider shows pictures.
    const bool picture = c.thumbnail && c.shows;
    if (c.grid && picture) {
      // A fixed cell: the drop-down's name and note line counts of one-line heights.
      expected.width = 24;
      expected.height = text(tree, u"qt", 3, 0).height * dropDown->GetNameLineCount() +
                        text(tree, u"qt", 7, 0).height * dropDown->GetNotesLineCount() + 16;
    } else if (c.grid) {
      expected.width = std::max(nameSize.width + 8, 16);
      // 36 plus the notes wrapped to the cell's own width.
      expected.height = 36 + text(tree, notes, 7, expected.width).height;
    } else {
      expected.width = nameSize.width;
      expected.height = 20;
      if (c.withNotes) {
        // The notes lose the picture room only when the picture is shown, so "pictures not shown"
        // wraps at the full 180.
        const Measured notesSize = text(tree, notes, 7, c.available - (picture ? thumbnailRoom : 0));
        expected.height += notesSize.height + 4;
        expected.width = std::max(expected.width, notesSize.width);
      }
      if (picture) {
        expected.width += thumbnailRoom;
        expected.height = std::max(expected.height, pictureHeight);
      }
    }
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.height, expected.height);
  }
  vl::gfx::SetLogicalDpiOverride(0);
}

}  // namespace
