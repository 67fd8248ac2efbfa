#include "controls/value_edit_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "controls/recording_draw_test_support.h"
#include "controls/value_holder.h"
#include "platform/ui/virtual_keys.h"

namespace {

using namespace vl::ui;

TEST(ValueEditBoxTest, ParsesOnlyPlainBoundedDecimalIntegers) {
  struct Case {
    const char16_t* text;
    bool ok;
    long long value;
  };
  const Case cases[] = {
      {u"42", true, 42},           {u"-42", true, -42},         {u"+42", true, 42},
      {u"", true, 0},              {u"-", true, 0},             {u"007", true, 7},
      {u"2147483647", true, 2147483647LL},                      {u"-2147483648", true, -2147483648LL},
      {u"2147483648", false, 0},   {u"99999999999999999999", false, 0},
      {u"12a", false, 0},          {u" 12", false, 0},          {u"12 ", false, 0},
      {u"1-2", false, 0},          {u"--1", false, 0},          {u"0x10", false, 0},
      {u"1.5", false, 0},          {u"\uff11", false, 0},       {u"000000000000000000001", false, 0},
  };
  for (const Case& c : cases) {
    long long value = -1;
    EXPECT_EQ(ParseEditedNumber(c.text, value), c.ok) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
  }
}

TEST(ValueEditBoxTest, TextFollowsTheHoldersStyle) {
  struct Case {
    int style;
    int32_t value;
    const char16_t* text;
  };
  const Case cases[] = {{0, 5, u"5"},  {0, -5, u"-5"}, {1, 0, u"0"},     {2, 1, u"+1"}, {2, 0, u"0"},
                        {3, -3, u"-3"}, {3, 12, u"+12"}, {4, 12, u""},   {-1, 12, u"12"}};
  for (const Case& c : cases) {
    int32_t value = c.value;
    CGenericControl owner;
    CValueHolder holder(&value, c.style);
    CValueEditBox box(&owner, &holder);
    EXPECT_EQ(box.ValueText(), c.text) << c.style << " " << c.value;
    char16_t out[3];
    box.GetText(out, 3);
    EXPECT_EQ(std::u16string(out), std::u16string(c.text).substr(0, 2));
  }
}

TEST(ValueEditBoxTest, EditsWithoutModifiersApplyOnlyInsideTheRange) {
  struct Case {
    const char* name;
    int32_t min, max, value;
    std::vector<uint32_t> keys;
    int32_t expected;
    int caret;
  };
  const Case cases[] = {
      {"keypad minus on 25 in -100..100", -100, 100, 25, {VK_SUBTRACT}, -25, 0},
      {"main minus without Shift", -100, 100, 25, {VK_OEM_MINUS}, -25, 0},
      {"minus refused in 0..100", 0, 100, 25, {VK_SUBTRACT}, 25, 0},
      {"keypad plus", -100, 100, -25, {VK_ADD}, 25, 0},
      {"digit after the last", 0, 1000, 25, {VK_END, '5'}, 255, 3},
      {"keypad digit at the start", 0, 1000, 25, {VK_HOME, VK_NUMPAD0 + 1}, 125, 1},
      {"digit leaving the range is refused", 0, 100, 25, {VK_END, '5'}, 25, 2},
      // The range's ends are values like any other.
      {"exactly the maximum", 0, 100, 10, {VK_END, '0'}, 100, 3},
      {"one past the maximum is refused", 0, 100, 10, {VK_END, '1'}, 10, 2},
      {"exactly the minimum by the sign", -20, 20, 20, {VK_SUBTRACT}, -20, 0},
      {"one past the minimum is refused", -20, 20, -2, {VK_END, '1'}, -2, 2},
      {"exactly the minimum above 0", 10, 100, 1, {VK_END, '0'}, 10, 2},
      {"backspace", 0, 100, 25, {VK_END, VK_BACK}, 2, 1},
      {"backspace at the start", 0, 100, 25, {VK_HOME, VK_BACK}, 25, 0},
      {"delete", 0, 100, 25, {VK_HOME, VK_DELETE}, 5, 0},
      {"delete at the end", 0, 100, 25, {VK_END, VK_DELETE}, 25, 2},
      {"deleting the last digit writes 0", 0, 100, 5, {VK_END, VK_BACK}, 0, 0},
      {"deleting the last digit is refused when 0 is out of range", 1, 100, 5, {VK_END, VK_BACK}, 5, 1},
      {"left and right move the caret only", 0, 100, 25, {VK_END, VK_LEFT, VK_LEFT, VK_LEFT, VK_RIGHT}, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t value = c.value;
    CGenericControl owner;
    CValueHolder holder(&value, 0);
    holder.SetRawMin(c.min);
    holder.SetRawMax(c.max);
    CValueEditBox box(&owner, &holder);
    for (uint32_t key : c.keys) EXPECT_TRUE(box.OnKeyDown(key));
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(box.GetCaret(), c.caret);
  }
  int32_t value = 3;
  CGenericControl owner;
  CValueHolder holder(&value, 0);
  CValueEditBox box(&owner, &holder);
  EXPECT_FALSE(box.OnKeyDown(VK_TAB));
  EXPECT_FALSE(box.OnKeyDown('A'));
  EXPECT_FALSE(box.OnKeyDown(VK_OEM_PLUS)) << "the main plus key needs Shift";
  EXPECT_EQ(value, 3);
}

TEST(ValueEditBoxTest, OneSharedCaretTimerLivesWhileABoxExists) {
  EXPECT_EQ(CValueEditBox::SharedTimer(), nullptr);
  CGenericControl owner;
  CValueHolder holder;
  {
    auto first = std::make_unique<CValueEditBox>(&owner, &holder);
    CValueEditBoxTimer* timer = CValueEditBox::SharedTimer();
    ASSERT_NE(timer, nullptr);
    auto second = std::make_unique<CValueEditBox>(&owner, &holder);
    EXPECT_EQ(CValueEditBox::SharedTimer(), timer);
    EXPECT_EQ(CValueEditBox::BoxCount(), 2);
    first.reset();
    EXPECT_EQ(CValueEditBox::SharedTimer(), timer);
    timer->OnTimer();  // an unfocused owner: the caret stays
    EXPECT_TRUE(second->IsCaretVisible());
  }
  EXPECT_EQ(CValueEditBox::SharedTimer(), nullptr);
  EXPECT_EQ(CValueEditBox::BoxCount(), 0);
}

}  // namespace

namespace {

// An owner whose focus the test sets.
class FocusOwner : public CGenericControl {
 public:
  bool HasFocus() override { return focused; }
  bool focused = false;
};

TEST(ValueEditBoxTest, AutoShowsOnlyWhileTheBoxIsNotEdited) {
  struct Case {
    bool showAuto;
    int32_t value;
    bool focused;
    bool enabled;
    const char16_t* shown;
  };
  const Case cases[] = {
      {true, 0, false, true, u"Auto"}, {true, 0, true, true, u"0"},   {true, 3, false, true, u"3"},
      {false, 0, false, true, u"0"},   {true, 0, true, false, u"Auto"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.showAuto << " " << c.value << " " << c.focused << " " << c.enabled);
    int32_t value = c.value;
    FocusOwner owner;
    owner.focused = c.focused;
    owner.Enable(c.enabled);
    CValueHolder holder(&value, 0);
    CValueEditBox box(&owner, &holder);
    box.SetShowAuto(c.showAuto);
    box.SetRect(RECT{10, 0, 50, 26});
    controls_testing::RecordingDraw draw;
    box.Paint(draw);
    ASSERT_FALSE(draw.texts.empty());
    EXPECT_EQ(draw.texts[0].text, c.shown);
    EXPECT_EQ(draw.texts[0].rect, (RECT{12, 2, 48, 24})) << "inset by 2, right-aligned";
    EXPECT_EQ(draw.texts[0].alignment, 2);
  }
}

TEST(ValueEditBoxTest, TheMouseSetsTheCaretAndDragsASelectionByTheLastPaintsBoundaries) {
  int32_t value = 1234;
  FocusOwner owner;
  owner.focused = true;
  CValueHolder holder(&value, 0);
  holder.SetRawMax(100000);
  CValueEditBox box(&owner, &holder);
  box.SetRect(RECT{10, 0, 50, 26});
  controls_testing::RecordingDraw draw;
  box.Paint(draw);
  // Characters are 6 wide, right-aligned at 48: boundaries 24, 30, 36, 42, 48.
  struct Case {
    int x;
    int index;
  };
  for (const Case& c : {Case{10, 0}, Case{23, 0}, Case{24, 1}, Case{29, 1}, Case{30, 2}, Case{47, 4}, Case{60, 4}}) {
    EXPECT_EQ(box.CharIndexAt(c.x), c.index) << c.x;
  }
  box.OnMouseDown(POINT{31, 5});
  EXPECT_EQ(box.GetCaret(), 2);
  EXPECT_EQ(box.GetAnchor(), -1);
  box.OnMouseMove(POINT{45, 5});
  EXPECT_EQ(box.GetCaret(), 4);
  EXPECT_EQ(box.GetAnchor(), 2);
  box.OnMouseUp(POINT{45, 5});
  box.OnMouseMove(POINT{10, 5});
  EXPECT_EQ(box.GetCaret(), 4) << "no selection drag after the release";

  draw.texts.clear();
  draw.lines.clear();
  box.Paint(draw);
  ASSERT_EQ(draw.texts.size(), 2u);
  EXPECT_EQ(draw.texts[1].text, u"34") << "the selected characters drawn over the selection";
  EXPECT_EQ(draw.texts[1].rect.left, 36);
  ASSERT_EQ(draw.lines.size(), 1u);
  EXPECT_EQ(draw.lines[0], (RECT{47, 0, 47, 25})) << "the caret one pixel before its boundary";

  EXPECT_TRUE(box.OnKeyDown('9'));
  EXPECT_EQ(value, 12) << "a selection that starts past the first character and leaves 2 or 3 characters keeps "
                          "that length: the digit is cut off again";
  value = 1234;
  box.OnMouseDown(POINT{20, 5});
  box.OnMouseMove(POINT{31, 5});
  EXPECT_EQ(box.GetAnchor(), 0);
  EXPECT_TRUE(box.OnKeyDown('9'));
  EXPECT_EQ(value, 934) << "a selection from the first character is replaced by the digit";

  box.OnMouseDown(POINT{31, 5});
  box.OnMouseMove(POINT{45, 5});
  box.OnMouseMove(POINT{31, 5});
  EXPECT_EQ(box.GetAnchor(), -1) << "dragging back to the anchor drops the selection";
}

}  // namespace
