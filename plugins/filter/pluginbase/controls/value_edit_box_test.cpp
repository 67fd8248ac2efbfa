/*
 * Exercises the numeric edit box: how edited text is parsed, the text each holder style produces,
 * key edits that take effect only inside the holder's range, the lifetime of the shared caret
 * timer, the Auto text, and the caret and selection set by the mouse. One test paints whole slider
 * dialogs at two scales and checks that the value's pixels keep clear of the box frame. Most tests
 * bind the holder to a local int32_t, so the value written by an accepted edit is read straight
 * from that variable. The painting tests record draw calls, except the slider test, which inspects
 * the painted surface's pixels.
 */
#include "controls/value_edit_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/values/sdk_value.h"
#include "controls/component_test_support.h"
#include "controls/filter_track_bar.h"
#include "controls/recording_draw_test_support.h"
#include "controls/testing/golden_themes.h"
#include "controls/value_holder.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_focus.h"

namespace {

using namespace vl::ui;

TEST(ValueEditBoxTest, ParsesOnlyPlainBoundedDecimalIntegers) {
  struct Case {
    const char16_t* text;
    bool ok;
    long long value;
  };
  // An empty text and a sign alone read as 0; a leading zero is accepted, and a 21-character text
  // fails on its length.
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
    // The message narrows each UTF-16 unit to a char to name the failing case.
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
  // The variable-bound holder's constructor turns style -1 into style 0, so 12 prints plainly;
  // style 4 yields an empty text.
  const Case cases[] = {{0, 5, u"5"},  {0, -5, u"-5"}, {1, 0, u"0"},     {2, 1, u"+1"}, {2, 0, u"0"},
                        {3, -3, u"-3"}, {3, 12, u"+12"}, {4, 12, u""},   {-1, 12, u"12"}};
  for (const Case& c : cases) {
    int32_t value = c.value;
    CGenericControl owner;
    CValueHolder holder(&value, c.style);
    CValueEditBox box(&owner, &holder);
    EXPECT_EQ(box.ValueText(), c.text) << c.style << " " << c.value;
    // A three-slot buffer holds two characters and the terminator, so each expected text is cut to
    // its first two characters.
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
  // Each case starts with the caret at 0, so VK_END or VK_HOME places it first; after a refused
  // edit the caret is back where it was before that key, for example 2 after End on "25".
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
    // Without a definition, the raw minimum and maximum set here are the range that the box checks
    // against.
    CValueHolder holder(&value, 0);
    holder.SetRawMin(c.min);
    holder.SetRawMax(c.max);
    CValueEditBox box(&owner, &holder);
    // Every key in these sequences reports itself handled, whether its edit was accepted or
    // refused.
    for (uint32_t key : c.keys) EXPECT_TRUE(box.OnKeyDown(key));
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(box.GetCaret(), c.caret);
  }
  int32_t value = 3;
  CGenericControl owner;
  CValueHolder holder(&value, 0);
  CValueEditBox box(&owner, &holder);
  // Tab, a letter without Ctrl and the main plus key without Shift are all left unhandled and
  // leave the value alone.
  EXPECT_FALSE(box.OnKeyDown(VK_TAB));
  EXPECT_FALSE(box.OnKeyDown('A'));
  EXPECT_FALSE(box.OnKeyDown(VK_OEM_PLUS)) << "the main plus key needs Shift";
  EXPECT_EQ(value, 3);
}

TEST(ValueEditBoxTest, OneSharedCaretTimerLivesWhileABoxExists) {
  // The test needs no other box to be alive at its start, since the timer exists only while the
  // count is above zero.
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
  // Once the last box is gone the slot is empty and the count is back to 0.
  EXPECT_EQ(CValueEditBox::SharedTimer(), nullptr);
  EXPECT_EQ(CValueEditBox::BoxCount(), 0);
}

}  // namespace

namespace {

// An owner whose focus the test sets.
class FocusOwner : public CGenericControl {
 public:
  // Lets a test drive IsEditing's focus condition directly; the enabled state comes from Enable.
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
  // A focused but disabled box still shows Auto, because edit mode needs both focus and the
  // enabled state; a focused, enabled box shows "0".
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
    // The box rect 10..50 by 0..26 gives a text rect of 14..46 by 2..24.
    EXPECT_EQ(draw.texts[0].rect, (RECT{14, 2, 46, 24})) << "inset by 4 across and 2 down, right-aligned";
    EXPECT_EQ(draw.texts[0].alignment, 2);
  }
}

// The widest values of a slider, painted in a box being edited (a framed white field) and in a hot box (a thin
// frame), at 100 % and 150 %: the digits show, and keep clear of the frame, which takes two pixels at the right.
TEST(ValueEditBoxTest, TheWidestValuesKeepClearOfTheBoxFrameAtBothScales) {
  struct Case {
    int32_t min, max, value;
    int style;
  };
  const Case cases[] = {{-100, 100, -100, kStyleSigned},
                        {-100, 100, 100, kStyleSigned},
                        {0, 100, 100, kStylePercent},
                        {-20, 20, -20, kStyleSigned}};
  // Two sliders stacked in a 312 by 72 dialog: the first takes the focus, the second is only
  // marked hot.
  constexpr RECT kEdited{6, 6, 306, 32}, kHot{6, 40, 306, 66};
  for (const int dpi : {96, 144}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << dpi << " dpi, value " << c.value);
      CSDKValue definition(0, u"Warmth", u"Warmth", u"", c.min, c.max, 0, 1, 100, 0, 2, -1, -1, u"", false);
      definition.SetValue(c.value);
      CFilterSlider* edited = nullptr;
      CFilterSlider* hot = nullptr;
      auto build = [&](CGenericDialog& d) {
        edited = controls_testing::Place(d, new CFilterSlider(&d, u"Warmth", &definition, c.style), kEdited);
        hot = controls_testing::Place(d, new CFilterSlider(&d, u"Warmth", &definition, c.style), kHot);
      };
      auto prepare = [&](CGenericDialog& d) {
        // The dialog becomes the active window and the first slider's window gets the focus, so
        // that slider's value box paints in edit mode.
        vl::ui::SetActiveWindow(d.GetDialogHwnd());
        vl::ui::SetFocus(edited->GetHwnd());
        hot->SetHot(true);
      };
      const vl::gfx::Surface shot = controls_testing::PaintDialog(0, dpi, 312, 72, build, prepare);
      ASSERT_TRUE(shot.IsValid());
      for (const RECT& slider : {kEdited, kHot}) {
        // The value box lies from W - 59 to W - 19 of the slider.
        const RECT box{slider.right - 59, slider.top, slider.right - 19, slider.bottom};
        const double scale = dpi / 96.0;
        // Rows stay 3 logical pixels inside the top and bottom and are rounded inward after
        // scaling.
        const int top = static_cast<int>(std::ceil((box.top + 3) * scale));
        const int bottom = static_cast<int>(std::floor((box.bottom - 3) * scale));
        // Two pixels left of the frame's two, whole device columns only (the frame's edge may be anti-aliased).
        const int clearFrom = static_cast<int>(std::ceil((box.right - 4) * scale));
        // At 96 dpi the checked columns are 283 and 284; at 144 dpi they run from ceil(424.5) =
        // 425 up to, but not including, floor(427.5) = 427.
        const int clearTo = static_cast<int>(std::floor((box.right - 2) * scale));
        // The reference column is one device pixel right of the scaled left inset: 250 at 96 dpi,
        // ceil(373.5) + 1 = 375 at 144 dpi; any pixel differing from that column's colour on the
        // same row counts.
        const int field = static_cast<int>(std::ceil((box.left + 2) * scale)) + 1;
        int ink = 0, nextToFrame = 0;
        for (int y = top; y < bottom; ++y) {
          const vl::gfx::Color fieldColour = shot.ColorAt(field, y);
          for (int x = field; x < clearTo; ++x) {
            // Differing pixels left of clearFrom are the value's ink; the columns from clearFrom
            // up to clearTo must stay the field's colour.
            if (shot.ColorAt(x, y) != fieldColour) ++(x < clearFrom ? ink : nextToFrame);
          }
        }
        const char* which = slider.top == kEdited.top ? "edited" : "hot";
        EXPECT_GT(ink, 0) << "the value shows in the " << which << " box";
        EXPECT_EQ(nextToFrame, 0) << "text pixels next to the frame of the " << which << " box";
      }
    }
  }
}

TEST(ValueEditBoxTest, TheMouseSetsTheCaretAndDragsASelectionByTheLastPaintsBoundaries) {
  int32_t value = 1234;
  FocusOwner owner;
  owner.focused = true;
  CValueHolder holder(&value, 0);
  holder.SetRawMax(100000);
  CValueEditBox box(&owner, &holder);
  box.SetRect(RECT{12, 0, 52, 26});
  controls_testing::RecordingDraw draw;
  // The rect 12..52 gives a text area ending at 48; this paint fills the boundaries that
  // CharIndexAt reads.
  box.Paint(draw);
  // Characters are 6 wide, right-aligned at 48: boundaries 24, 30, 36, 42, 48.
  struct Case {
    int x;
    int index;
  };
  // 23 lies left of the first boundary, 24 enters the first character, and 60 lies past the last
  // boundary, so it gives the length.
  for (const Case& c : {Case{10, 0}, Case{23, 0}, Case{24, 1}, Case{29, 1}, Case{30, 2}, Case{47, 4}, Case{60, 4}}) {
    EXPECT_EQ(box.CharIndexAt(c.x), c.index) << c.x;
  }
  // 31 lies in the span 30..36, so the caret goes to 2 with no anchor.
  box.OnMouseDown(POINT{31, 5});
  EXPECT_EQ(box.GetCaret(), 2);
  EXPECT_EQ(box.GetAnchor(), -1);
  // The move to 45 fixes the anchor at 2 and puts the caret at 4, which selects "34".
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
  // The selection's left edge is the boundary of index 2, which is 36.
  EXPECT_EQ(draw.texts[1].rect.left, 36);
  ASSERT_EQ(draw.lines.size(), 1u);
  // The caret's boundary, 48, less one gives x = 47; the line runs from row 0 to 26 - 1 = 25.
  EXPECT_EQ(draw.lines[0], (RECT{47, 0, 47, 25})) << "the caret one pixel before its boundary";

  // Removing "34" leaves "12", two characters, from a selection starting at index 2, so "129" is
  // cut back to "12".
  EXPECT_TRUE(box.OnKeyDown('9'));
  EXPECT_EQ(value, 12) << "a selection that starts past the first character and leaves 2 or 3 characters keeps "
                          "that length: the digit is cut off again";
  // Resetting the variable restores "1234", the text the boundaries were measured for.
  value = 1234;
  // x = 20 lies left of 24, so the caret goes to 0; the move to 31 gives index 2 with the anchor
  // at 0.
  box.OnMouseDown(POINT{20, 5});
  box.OnMouseMove(POINT{31, 5});
  EXPECT_EQ(box.GetAnchor(), 0);
  // The selection starts at the first character, so "34" gets the digit at index 0, giving "934".
  EXPECT_TRUE(box.OnKeyDown('9'));
  EXPECT_EQ(value, 934) << "a selection from the first character is replaced by the digit";

  box.OnMouseDown(POINT{31, 5});
  box.OnMouseMove(POINT{45, 5});
  // Moving back to index 2, which is the anchor's index, clears the anchor.
  box.OnMouseMove(POINT{31, 5});
  EXPECT_EQ(box.GetAnchor(), -1) << "dragging back to the anchor drops the selection";
}

}  // namespace
