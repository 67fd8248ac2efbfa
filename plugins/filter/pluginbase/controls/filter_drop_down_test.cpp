/*
 * Checks the value drop-down box on its own, the drop-down control over a choice definition, and
 * the caption label. FakePresenter registers itself as the value menu presenter for its lifetime
 * and answers with a fixed command id, so opening a list returns at once with that choice. The
 * last dialog test instead uses the toolkit services and clicks a headless list inside a scripted
 * modal dialog.
 */
#include "controls/filter_drop_down.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/values/sdk_value.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_label.h"
#include "controls/toolkit_services.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/virtual_keys.h"

namespace {

using namespace vl::ui;

class NoticeDialog : public controls_testing::BuiltDialog<NoticeDialog> {
 public:
  int notices = 0;
  // Counts every value-change notice the drop-down sends to its dialog.
  void OnValuesChanged(int, bool, bool) override { ++notices; }
};

// Answers with a given command id and remembers what it was shown.
class FakePresenter : public CValueMenuPresenter {
 public:
  // Registering in the constructor and clearing in the destructor ties the presenter to the one
  // case that creates it.
  explicit FakePresenter(int answer) : answer_(answer) { SetValueMenuPresenter(this); }
  ~FakePresenter() override { SetValueMenuPresenter(nullptr); }
  // Records where the list was shown and what it held, then returns the fixed id as the chosen
  // command.
  int Show(CGenericControl*, POINT point, const std::vector<ValueMenuEntry>& entries) override {
    shownAt = point;
    shown = entries;
    return answer_;
  }
  POINT shownAt{};
  std::vector<ValueMenuEntry> shown;

 private:
  int answer_;
};

// The range is 0 to 5 but there are only three choices, so the values 3 to 5 have no item.
CSDKValue ChoiceDefinition() {
  CSDKValue definition(FourCC("vlMd"), u"Mode", u"Mode", u"", 0, 5, 0, 1, 100, kValueKindChoice, 2, -1, -1, u"",
                       false);
  definition.AddChoice(u"Soft");
  definition.AddChoice(u"Medium");
  definition.AddChoice(u"Strong");
  return definition;
}

TEST(ValueDropDownBoxTest, ItemsValuesAndSelection) {
  int32_t value = 7;
  CGenericControl owner;
  CValueHolder holder(&value, 0);
  // The box writes through the holder into value, which starts at 7.
  CValueDropDownBox box(&owner, &holder);
  // An empty box answers 0 for any item, selects index 0 and has empty selected text.
  EXPECT_EQ(box.GetItemValue(3), 0) << "a box without items answers 0";
  EXPECT_EQ(box.GetSelectedIndex(), 0);
  EXPECT_EQ(box.GetSelectedText(), u"");
  box.AddItem(u"Zero");
  box.AddValueItem(u"Seven", 7, true);
  box.AddSeparator();
  box.AddValueItem(u"Nine", 9, false);
  struct Case {
    int index;
    int value;
  };
  // The separator answers kSeparatorValue. Indices past the end answer the last item's value, 9.
  for (const Case& c : {Case{0, 0}, Case{1, 7}, Case{2, kSeparatorValue}, Case{3, 9}, Case{4, 9}, Case{99, 9}}) {
    EXPECT_EQ(box.GetItemValue(c.index), c.value) << c.index;
  }
  EXPECT_EQ(box.GetItemCount(), 4);
  // The second item holds the current value 7, so it is the one selected.
  EXPECT_EQ(box.GetSelectedIndex(), 1);
  EXPECT_EQ(box.GetSelectedText(), u"Seven");
  // SelectValue writes the value even when no item holds it, and the selection then falls back to
  // index 0.
  box.SelectValue(3);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(box.GetSelectedIndex(), 0) << "no item holds 3";
  box.ClearItems();
  EXPECT_EQ(box.GetItemCount(), 0);
}

TEST(ValueDropDownBoxTest, TheListShowsEnabledItemsChecksTheValueAndNeverChoosesASeparator) {
  struct Case {
    const char* name;
    int answer;
    int32_t expected;
  };
  // Ids 1 and 8 are the ones the list gives Zero and Seven. Answering 0 or the separator's id
  // 65535 leaves the value at 7.
  const Case cases[] = {
      {"an item", 1, 0}, {"another item", 8, 7}, {"nothing chosen", 0, 7}, {"the separator's id", 65535, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePresenter presenter(c.answer);
    int32_t value = 7;
    CGenericControl owner;
    CValueHolder holder(&value, 0);
    CValueDropDownBox box(&owner, &holder);
    box.SetRect(RECT{80, 0, 200, 23});
    box.AddItem(u"Zero");
    box.AddValueItem(u"Seven", 7, true);
    box.AddSeparator();
    box.AddValueItem(u"Nine", 9, false);
    box.OpenList(POINT{100, 10});
    ASSERT_EQ(presenter.shown.size(), 3u) << "the disabled item is left out";
    EXPECT_EQ(presenter.shown[0].commandId, 1);
    EXPECT_FALSE(presenter.shown[0].checked);
    EXPECT_EQ(presenter.shown[1].commandId, 8);
    EXPECT_TRUE(presenter.shown[1].checked);
    EXPECT_TRUE(presenter.shown[2].separator);
    EXPECT_EQ(presenter.shownAt, (POINT{80, 23})) << "below the box's bottom-left corner";
    EXPECT_EQ(value, c.expected);
  }
}

TEST(FilterDropDownTest, AChoiceListBecomesItemsAndKeysWalkTheWholeRange) {
  struct Case {
    const char* name;
    int32_t value;
    std::vector<uint32_t> keys;
    int32_t expected;
  };
  // Keys step over the definition's range 0 to 5, not over its three items.
  const Case cases[] = {
      {"End writes the maximum even without an item for it", 1, {VK_END}, 5},
      {"Home writes the minimum", 2, {VK_HOME}, 0},
      {"Up steps back and stops at the minimum", 1, {VK_UP, VK_UP}, 0},
      {"Down steps on and stops at the maximum", 4, {VK_DOWN, VK_DOWN}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition = ChoiceDefinition();
    definition.SetValue(c.value);
    NoticeDialog dialog;
    auto* dropDown =
        static_cast<CFilterDropDown*>(dialog.AddChild(new CFilterDropDown(&dialog, u"Mode", &definition, 0)));
    EXPECT_EQ(dropDown->GetItemCount(), 3);
    EXPECT_EQ(dropDown->GetBox()->GetItemValue(2), 2);
    EXPECT_EQ(dropDown->GetHeight(), 23);
    for (uint32_t key : c.keys) EXPECT_TRUE(dropDown->OnKeyDown(key));
    // Left is not handled, returns false and writes nothing.
    EXPECT_FALSE(dropDown->OnKeyDown(VK_LEFT));
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, static_cast<int>(c.keys.size())) << "every key writes, clamped or not, and reports";
  }
}

TEST(FilterDropDownTest, TheWheelStepsAgainstItsDirection) {
  CSDKValue definition = ChoiceDefinition();
  definition.SetValue(2);
  CFilterDropDown dropDown(nullptr, u"Mode", &definition, 0);
  // From 2, -120 steps to 3, and two events of +120 then step back to 1.
  dropDown.OnMouseWheel(POINT{}, -120);
  EXPECT_EQ(definition.GetValue(), 3);
  dropDown.OnMouseWheel(POINT{}, 120);
  dropDown.OnMouseWheel(POINT{}, 120);
  EXPECT_EQ(definition.GetValue(), 1);
}

TEST(FilterDropDownTest, PlacementAndALabelOnlyWithText) {
  CSDKValue definition = ChoiceDefinition();
  CFilterDropDown withText(nullptr, u"Mode", &definition, 0);
  withText.SetPadding(2);
  withText.SetLabelWidth(60);
  // In a rect 200 wide and 23 high, the caption takes 0 to 60 and the box 60 to 200, in the
  // control's own coordinates.
  withText.SetRect(RECT{10, 10, 210, 33});
  ASSERT_NE(withText.GetCaptionLabel(), nullptr);
  EXPECT_EQ(withText.GetCaptionLabel()->GetRect(), (RECT{0, 0, 60, 23}));
  EXPECT_EQ(withText.GetBox()->GetRect(), (RECT{60, 0, 200, 23}));
  EXPECT_EQ(withText.GetBox()->GetInset(), 2);
  withText.SetLabelAlignment(2);
  EXPECT_EQ(withText.GetCaptionLabel()->GetAlignment(), 2);

  CFilterDropDown withoutText(nullptr, u"", &definition, 0);
  EXPECT_EQ(withoutText.GetCaptionLabel(), nullptr);
  withoutText.SetRect(RECT{0, 0, 100, 23});
  EXPECT_EQ(withoutText.GetBox()->GetRect(), (RECT{80, 0, 100, 23})) << "the box starts at the label width anyway";

  int32_t variable = 0;
  CFilterDropDown overInt(nullptr, u"", &variable, 0);
  EXPECT_NE(overInt.GetCaptionLabel(), nullptr) << "over an int there is always a caption label";
  // The drop-down keeps the frame kind in its own field, so the base button's kind stays 0.
  overInt.SetFrameKind(4);
  EXPECT_EQ(overInt.GetFrameKind(), 4);
  EXPECT_EQ(overInt.CGenericButton::GetFrameKind(), 0) << "the drop-down keeps its own frame kind";
}

TEST(FilterDropDownTest, AClickOnTheBoxOpensTheListAndReports) {
  FakePresenter presenter(3);
  CSDKValue definition = ChoiceDefinition();
  NoticeDialog dialog;
  auto* dropDown = static_cast<CFilterDropDown*>(dialog.AddChild(new CFilterDropDown(&dialog, u"Mode", &definition, 0)));
  dropDown->SetRect(RECT{0, 0, 200, 23});
  dropDown->SyncValue();
  dialog.notices = 0;
  // x 30 lies inside the 80-pixel caption and x 150 inside the box. The presenter's answer, 3,
  // then picks the item valued 2.
  dropDown->OnClick(POINT{30, 10});
  EXPECT_TRUE(presenter.shown.empty()) << "the caption is no part of the box";
  dropDown->OnClick(POINT{150, 10});
  EXPECT_EQ(presenter.shown.size(), 3u);
  EXPECT_EQ(definition.GetValue(), 2);
  // Only the click that opened the list reports.
  EXPECT_EQ(dialog.notices, 1);
}

class DropDownListDialogTest : public controls_testing::ScriptedDialogTest {};

TEST_F(DropDownListDialogTest, WithTheToolkitServicesAClickOpensTheListAndTheChosenItemIsWritten) {
  struct Case {
    const char* name;
    int item;  // the list position clicked; -1: dismissed with Escape
    int32_t expected;
    int notices;
  };
  // Clicking the third or the first list position writes 2 or 0. Escape leaves the starting value
  // 1 and reports nothing.
  const Case cases[] = {{"third item", 2, 2, 1}, {"first item", 0, 0, 1}, {"Escape", -1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The services are created for each case, so each one's list and presenter end with that case.
    CToolkitApplicationServices services;
    CSDKValue definition = ChoiceDefinition();
    definition.SetValue(1);
    NoticeDialog dialog;
    CFilterDropDown* dropDown = nullptr;
    dialog.build = [&](NoticeDialog& d) {
      dropDown = static_cast<CFilterDropDown*>(d.AddChild(new CFilterDropDown(&d, u"Mode", &definition, 0)));
      dropDown->SetRect(RECT{20, 20, 220, 43});
    };
    size_t listsOpen = 0;
    std::vector<std::u16string> texts;
    // The first step syncs and zeroes the count, then clicks inside the box, past the 80-pixel
    // caption.
    Step(10, [&] {
      dropDown->SyncValue();  // the first report, so that only a change reports again
      dialog.notices = 0;
      HeadlessBackend::Click(dropDown->GetHwnd(), Point{150, 10});
    });
    Step(10, [&] {
      // listsOpen is copied out of the lambda because ASSERT_EQ only returns from the step; the
      // check after DoModal still catches a step that never ran.
      listsOpen = TrackedMenuWindows().size();
      ASSERT_EQ(listsOpen, 1u);
      const WindowHandle list = TrackedMenuWindows().at(0);
      if (c.item >= 0) {
        const Rect item = TrackedMenuItemRect(list, c.item);
        // The click lands 10 pixels into the item at its vertical middle.
        HeadlessBackend::Click(list, Point{item.left + 10, (item.top + item.bottom) / 2});
      } else {
        HeadlessBackend::KeyPress(VK_ESCAPE);
      }
    });
    Step(10, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Drop-down", false);
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(listsOpen, 1u) << "the click on the box opened its list";
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, c.notices);
  }
  EXPECT_EQ(GetValueMenuPresenter(), nullptr) << "the services take their presenter with them";
}

// A label wraps by default, is 18 high and uses its text as tooltip. It answers hit tests only
// once linked, and passes double-clicks on to the linked control.
TEST(FilterLabelTest, WrapsByDefaultShowsItsTextAsTooltipAndPassesDoubleClicksOn) {
  class Target : public CGenericControl {
   public:
    void OnDoubleClick(POINT) override { ++doubleClicks; }
    int doubleClicks = 0;
  };
  CFilterLabel label(nullptr, u"Amount");
  EXPECT_TRUE(label.IsWordWrap());
  EXPECT_EQ(label.GetHeight(), 18);
  EXPECT_EQ(label.GetTooltip(POINT{}), u"Amount");
  EXPECT_FALSE(label.IsHitTestable());
  // With no linked control the double-click has nowhere to go and must do nothing.
  label.OnDoubleClick(POINT{});
  Target target;
  label.SetLinkedControl(&target);
  EXPECT_TRUE(label.IsHitTestable());
  label.OnDoubleClick(POINT{});
  EXPECT_EQ(target.doubleClicks, 1);
  label.SetWordWrap(false);
  EXPECT_FALSE(label.IsWordWrap());
  // Changing the text changes the tooltip with it.
  label.SetTextAndRedraw(u"Radius");
  EXPECT_EQ(label.GetText(), u"Radius");
  EXPECT_EQ(label.GetTooltip(POINT{}), u"Radius");
}

}  // namespace
