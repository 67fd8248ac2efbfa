// Button faces as the filter panel sets them up: every frame kind with a text, with a fill colour, and with
// themed images at several image margins and insets, enabled and disabled, in both colour themes at 96 and 144
// DPI, compared with reviewed images.
#include <gtest/gtest.h>

#include <iterator>

#include "controls/component_test_support.h"
#include "controls/push_button.h"
#include "controls/testing/golden_themes.h"

namespace {

class LookButton : public CPushButton {
 public:
  LookButton(CGenericContainer* parent, const char16_t* text) : CPushButton(parent, text) {}
  bool IsChecked() override { return checked; }
  bool checked = false;
};

struct Look {
  const char16_t* text;
  COLORREF fill;
  int image;
  int disabledImage;
  int imageMargin;
  int imageInset;
  bool checked;
  bool hot;
  bool enabled;
};

// Ids of both themes appear: 10018 and 10003 turn into their light-theme images, 11024 into its dark-theme one.
constexpr Look kLooks[] = {
    {u"On", kNoTextColor, 0, 0, 2, 3, false, false, true},
    {u"On", 0x000000u, 0, 0, 2, 3, false, false, true},
    {u"OK", 0xFFFFFFu, 0, 0, 2, 3, true, false, true},
    {u"", kNoTextColor, 10018, 0, 0, 3, false, false, true},
    {u"", kNoTextColor, 10003, 0, 2, 3, false, false, true},
    {u"", kNoTextColor, 11024, 0, 2, 3, false, true, true},
    {u"", kNoTextColor, 10020, 0, 3, 0, false, false, true},
    {u"", 0x000000u, 30004, 20004, 2, 3, true, false, true},
    {u"", 0xFFFFFFu, 31004, 20004, 2, 3, true, false, true},
    {u"", kNoTextColor, 10008, 20008, 0, 3, false, false, false},
    {u"", kNoTextColor, 10009, 0, 0, 3, false, false, false},
};
constexpr int kFrameKinds[] = {0, 1, 3, 4};
constexpr int kCell = 46;
constexpr int kSize = 38;

TEST(ButtonLooksGoldenTest, FrameKindsWithFillColoursAndImagesInBothThemes) {
  auto build = [](CGenericDialog& dialog) {
    int row = 0;
    for (int kind : kFrameKinds) {
      // A control holds at most 40 children: one line per frame kind.
      auto* line = static_cast<CGenericContainer*>(dialog.AddChild(new CGenericContainer(&dialog)));
      int column = 0;
      for (const Look& look : kLooks) {
        auto* button = static_cast<LookButton*>(line->AddChild(new LookButton(line, look.text)));
        button->SetFrameKind(kind);
        button->SetTextColor(look.fill);
        button->SetImageId(look.image);
        button->SetDisabledImageId(look.disabledImage);
        button->SetDrawMode(look.imageMargin);
        button->SetPadding(look.imageInset);
        button->SetFontKind(7);
        button->checked = look.checked;
        button->SetHot(look.hot);
        button->Enable(look.enabled);
        const int left = 6 + column * kCell;
        const int top = 6 + row * kCell;
        button->SetRect(RECT{left, top, left + kSize, top + kSize});
        ++column;
      }
      ++row;
    }
  };
  const int width = 6 + kCell * static_cast<int>(std::size(kLooks));
  const int height = 6 + kCell * static_cast<int>(std::size(kFrameKinds));
  controls_testing::ExpectGoldenInBothThemes(
      "button_looks", [&](int theme, int dpi) { return controls_testing::PaintDialog(theme, dpi, width, height, build); },
      width);
}

}  // namespace
