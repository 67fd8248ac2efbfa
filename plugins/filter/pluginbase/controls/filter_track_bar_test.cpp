/*
 * Tests the slider and the track bar through direct calls and through a scripted headless dialog.
 * The direct tests check the fixed column layout, stepping and reset with clamping, the
 * enable-allowed gate on Enable and on mouse input, and the undo command state. The scripted tests
 * create the slider inside DoModal through the dialog's build callback and queue key, mouse and
 * wheel input as steps. Afterwards they check the stored value and how many change reports went
 * out. The last test covers the group factory that makes sliders from a value list.
 */
#include "controls/filter_track_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "controls/clipboard_text.h"
#include "app/values/sdk_value.h"
#include "app/values/sdk_value_list.h"
#include "controls/filter_param_group.h"
#include "controls/push_button.h"
#include "controls/static_box.h"
#include "controls/dialog_test_support.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"

namespace {

using namespace vl::ui;

// Only the range and the current value vary between tests; every other constructor argument is the
// same each time.
CSDKValue Definition(int32_t min, int32_t max, int32_t value) {
  CSDKValue definition(FourCC("vlSa"), u"Amount", u"Amount", u"", min, max, 0, 1, 100, 0, 2, -1, -1, u"", false);
  definition.SetValue(value);
  return definition;
}

// Counts each change report and checks that every report carries source 0, immediate false and
// flag true; canUndo is what CanUndo answers, so a test can switch undo off.
class NoticeDialog : public controls_testing::BuiltDialog<NoticeDialog> {
 public:
  int notices = 0;
  bool canUndo = true;
  void OnValuesChanged(int source, bool immediate, bool flag) override {
    ++notices;
    EXPECT_EQ(source, 0);
    EXPECT_FALSE(immediate);
    EXPECT_TRUE(flag);
  }
  bool CanUndo() override { return canUndo; }
};

// Creates the control with the text "Amount", passes it to AddChild and casts what AddChild
// returns back to the control type before placing it in the parent's coordinates.
template <typename Control>
Control* AddBound(CGenericContainer& parent, CSDKValue& definition, int style, RECT rect) {
  auto* control = static_cast<Control*>(parent.AddChild(new Control(&parent, u"Amount", &definition, style)));
  control->SetRect(rect);
  return control;
}

TEST(FilterSliderTest, ComponentsTakeFixedColumnsAndThePercentColumnStaysReserved) {
  struct Case {
    int style;
    bool percent;
  };
  // Styles 1 and 3 carry the percent label and 0 and 2 do not, yet the layout is the same for all
  // four because the percent column is reserved either way.
  for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}}) {
    SCOPED_TRACE(c.style);
    CSDKValue definition = Definition(0, 100, 10);
    CFilterSlider slider(nullptr, u"Amount", &definition, c.style);
    // For a 300 by 26 rect the caption spans 0..80 (the default label width), the bar
    // 80..300-66=234, the edit box 300-59=241..300-19=281 and the percent column 300-12=288..300;
    // the child rects are relative to the slider, not to its position 10,40.
    slider.SetRect(RECT{10, 40, 310, 66});
    EXPECT_EQ(slider.GetHeight(), 26);
    EXPECT_EQ(slider.GetCaptionLabel()->GetRect(), (RECT{0, 0, 80, 26}));
    EXPECT_EQ(slider.GetBar()->GetRect(), (RECT{80, 0, 234, 26}));
    EXPECT_EQ(slider.GetEditBox()->GetRect(), (RECT{241, 0, 281, 26})) << "40 wide, 19 before the right edge";
    ASSERT_EQ(slider.GetPercentLabel() != nullptr, c.percent);
    if (c.percent) {
      EXPECT_EQ(slider.GetPercentLabel()->GetRect(), (RECT{288, 0, 300, 26}));
      EXPECT_EQ(*slider.GetPercentLabel()->GetText(), u"%");
      EXPECT_EQ(slider.GetPercentLabel()->GetAlignment(), 0);
    }
    EXPECT_EQ(*slider.GetCaptionLabel()->GetText(), u"Amount") << "the caption shows the control's text";
    EXPECT_TRUE(slider.IsTabStop());
    EXPECT_TRUE(slider.IsValueBound());
  }
}

TEST(FilterTrackBarTest, StepsClampResetAndReportOnce) {
  struct Case {
    const char* name;
    int32_t min, max, value;
    int step;
    bool reset;
    int32_t expected;
  };
  // Clamping: 95 + 10 = 105 becomes the maximum 100, and -95 - 10 = -105 becomes the minimum -100.
  // A reset picks a minimum above 0 (10 here), else 0, for a negative minimum and for a zero
  // minimum alike.
  const Case cases[] = {
      {"step up", 0, 100, 50, 1, false, 51},
      {"Shift+Up near the maximum", 0, 100, 95, 10, false, 100},
      {"step below the minimum", -100, 100, -95, -10, false, -100},
      {"reset to a positive minimum", 10, 50, 30, 0, true, 10},
      {"reset to 0 inside the range", -100, 100, 30, 0, true, 0},
      {"reset to 0 from a zero minimum", 0, 100, 30, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition = Definition(c.min, c.max, c.value);
    NoticeDialog dialog;
    auto* bar = AddBound<CFilterTrackBar>(dialog, definition, 0, RECT{0, 0, 200, 21});
    EXPECT_EQ(bar->GetHeight(), 21);
    // A double click resets and reports by itself, while StepValue only writes and needs SyncValue
    // to send the report; both paths must end with exactly one notice.
    if (c.reset) {
      bar->OnDoubleClick(POINT{5, 5});
    } else {
      bar->StepValue(c.step);
      bar->SyncValue();
    }
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, 1);
    bar->SyncValue();
    EXPECT_EQ(dialog.notices, 1) << "a second synchronisation without a change sends nothing";
  }
}

TEST(FilterSliderTest, EnablingAndMouseInputNeedTheEnableAllowedFlag) {
  CSDKValue definition = Definition(0, 100, 0);
  NoticeDialog dialog;
  auto* slider = AddBound<CFilterSlider>(dialog, definition, 0, RECT{0, 0, 300, 26});
  // While enabling is not allowed, both Enable(true) and a press are ignored, so the value stays 0
  // and no drag starts.
  slider->SetEnableAllowed(false);
  slider->Enable(true);
  EXPECT_FALSE(slider->IsEnabled());
  slider->OnLButtonDown(POINT{157, 13});
  EXPECT_EQ(definition.GetValue(), 0);
  EXPECT_FALSE(slider->IsDragging());
  slider->SetEnableAllowed(true);
  slider->Enable(true);
  EXPECT_TRUE(slider->IsEnabled());
  // x 157 lies 70 pixels past the first thumb centre at 87, which at 1.4 pixels per unit is 50.
  // The press starts a drag that the release ends, and the jump causes one report.
  slider->OnLButtonDown(POINT{157, 13});
  EXPECT_EQ(definition.GetValue(), 50);
  EXPECT_TRUE(slider->IsDragging());
  slider->OnLButtonUp(POINT{157, 13});
  EXPECT_FALSE(slider->IsDragging());
  EXPECT_EQ(dialog.notices, 1);
}

TEST(FilterTrackBarTest, UndoAndRedoFollowTheDialog) {
  CSDKValue definition = Definition(0, 100, 0);
  NoticeDialog dialog;
  auto* bar = AddBound<CFilterTrackBar>(dialog, definition, 0, RECT{0, 0, 200, 21});
  // With undo off, command 104 follows the dialog and is disabled, while 105 and any other
  // command, such as 7, stay enabled.
  dialog.canUndo = false;
  EXPECT_FALSE(bar->IsMenuItemEnabled(104));
  EXPECT_TRUE(bar->IsMenuItemEnabled(105));
  EXPECT_TRUE(bar->IsMenuItemEnabled(7));
}

class SliderScriptTest : public controls_testing::ScriptedDialogTest {
 protected:
  struct Stroke {
    uint32_t key;
    bool shift = false;
    bool ctrl = false;
  };

  // Holds Shift and Ctrl around one key down and up and releases them in reverse order, so each
  // stroke is a complete chord.
  void Press(const Stroke& stroke) {
    if (stroke.shift) InjectKey(VK_SHIFT, true);
    if (stroke.ctrl) InjectKey(VK_CONTROL, true);
    InjectKey(stroke.key, true);
    InjectKey(stroke.key, false);
    if (stroke.ctrl) InjectKey(VK_CONTROL, false);
    if (stroke.shift) InjectKey(VK_SHIFT, false);
  }
};

TEST_F(SliderScriptTest, KeysEditTheValueAndEveryChangeIsReportedOnce) {
  struct Case {
    const char* name;
    int32_t min, max, value;
    std::optional<std::u16string> clipboard;
    std::vector<Stroke> strokes;
    int32_t expected;
    int notices;
    std::optional<std::u16string> clipboardAfter;
  };
  // Columns: range and start value, clipboard text (absent means empty), the strokes, the value
  // afterwards, the reports the strokes caused, and the clipboard expected afterwards when given.
  // Home followed by Shift+End selects the whole text of the box.
  const Case cases[] = {
      {"Up steps by one", 0, 100, 50, {}, {{VK_UP}}, 51, 1, {}},
      {"Shift+Up on 95 reaches 100", 0, 100, 95, {}, {{VK_UP, true}}, 100, 1, {}},
      {"Shift+Down steps by ten", 0, 100, 50, {}, {{VK_DOWN, true}}, 40, 1, {}},
      {"Shift with main plus makes positive", -100, 100, -25, {}, {{VK_OEM_PLUS, true}}, 25, 1, {}},
      {"Shift with main minus is no minus", -100, 100, 25, {}, {{VK_OEM_MINUS, true}}, 25, 0, {}},
      {"select all and type", 0, 100, 25, {}, {{VK_HOME}, {VK_END, true}, {'7'}}, 7, 1, {}},
      {"typed digits one by one", 0, 100, 0, {}, {{VK_HOME}, {VK_END, true}, {'4'}, {VK_END}, {'2'}}, 42, 2, {}},
      {"Ctrl+X with nothing selected", 0, 100, 25, u"keep", {{'X', false, true}}, 25, 0, u"keep"},
      {"Ctrl+C copies the selection", 0, 100, 25, u"keep", {{VK_HOME}, {VK_RIGHT, true}, {'C', false, true}}, 25, 0,
       u"2"},
      {"Ctrl+X cuts the selection", 0, 100, 25, u"keep", {{VK_HOME}, {VK_RIGHT, true}, {'X', false, true}}, 5, 1,
       u"2"},
      {"paste replaces the selection", 0, 100, 25, u"42", {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 42, 1, {}},
      {"paste of letters is refused", 0, 100, 25, u"4a", {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 25, 0, {}},
      {"paste with a space is refused", 0, 100, 25, u" 4", {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 25, 0,
       {}},
      {"paste beyond any int is refused", INT32_MIN, INT32_MAX, 25, u"99999999999",
       {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 25, 0, {}},
      {"paste out of the range is refused", 0, 100, 25, u"500", {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 25,
       0, {}},
      {"paste making more than 20 characters is ignored", INT32_MIN, INT32_MAX, 25, u"0000000000000000001",
       {{VK_END}, {'V', false, true}}, 25, 0, {}},
      {"paste at the caret", 0, 1000, 25, u"1", {{VK_HOME}, {'V', false, true}}, 125, 1, {}},
      {"an empty clipboard changes nothing", 0, 100, 25, {}, {{VK_HOME}, {VK_END, true}, {'V', false, true}}, 25, 0,
       {}},
  };
  // '4' over the selected 0 gives 4, then End and '2' give 42, two reports. Cutting the selected
  // "2" from "25" leaves 5, while copying keeps 25 and puts "2" on the clipboard. Ctrl+X with no
  // selection leaves "keep" there. A paste of "1" at the caret before "25" gives 125, inside
  // 0..1000. The 19-character paste after "25" would make 21 characters and is dropped. Pastes
  // that are not a number in range, or that overflow int32, are refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition = Definition(c.min, c.max, c.value);
    NoticeDialog dialog;
    CFilterSlider* slider = nullptr;
    // The slider is created by build inside DoModal, so every step below runs only after it exists
    // and reaches it through the captured pointer.
    dialog.build = [&](NoticeDialog& d) { slider = AddBound<CFilterSlider>(d, definition, 0, RECT{10, 10, 310, 36}); };
    if (c.clipboard) {
      SetClipboardText(c.clipboard->c_str());
    } else {
      SetClipboardText(u"");
    }
    // The counter is zeroed after this report, so notices counts only what the strokes caused.
    Step(0, [&] {
      slider->SetFocus();
      slider->SyncValue();  // the first report after construction always goes out
      dialog.notices = 0;
    });
    for (const Stroke& stroke : c.strokes) Step(0, [this, stroke] { Press(stroke); });
    // Cancel at the end does not take back what the strokes wrote, as the expected values show.
    Step(0, [&] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Test", false);
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, c.notices);
    // value_or yields a text that no case expects, so a clipboard without text fails the check
    // instead of passing it.
    if (c.clipboardAfter) {
      EXPECT_EQ(GetClipboardText().value_or(u"<none>"), *c.clipboardAfter);
    }
  }
}

TEST_F(SliderScriptTest, EnterAndEscapeEndTheEditOfTheBoxBeforeTheyAreTheDialogs) {
  struct Case {
    const char* name;
    std::vector<Stroke> strokes;
    int32_t expected;
    int result;  // 0: the dialog is still open after the keys
  };
  // Every case first selects all of "25", so the first typed digit replaces it.
  const Stroke selectAll[] = {{VK_HOME}, {VK_END, true}};
  // Escape after "70" returns to 25, the value before the first typed key. A second Enter or
  // Escape reaches the dialog, which ends with result 1 for OK or 2 for Cancel.
  const Case cases[] = {
      {"Enter keeps the typed value", {{'7'}, {VK_RETURN}}, 7, 0},
      {"Escape takes the typed value back", {{'7'}, {'0'}, {VK_ESCAPE}}, 25, 0},
      {"Escape without typing keeps the value", {{VK_ESCAPE}}, 25, 0},
      {"a second Enter is the dialog's OK", {{'7'}, {VK_RETURN}, {VK_RETURN}}, 7, 1},
      {"a second Escape is the dialog's Cancel", {{'7'}, {VK_ESCAPE}, {VK_ESCAPE}}, 25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition = Definition(0, 100, 25);
    NoticeDialog dialog;
    CFilterSlider* slider = nullptr;
    dialog.build = [&](NoticeDialog& d) { slider = AddBound<CFilterSlider>(d, definition, 0, RECT{10, 10, 310, 36}); };
    Step(0, [&] { slider->SetFocus(); });
    for (const Stroke& stroke : selectAll) Step(0, [this, stroke] { Press(stroke); });
    for (const Stroke& stroke : c.strokes) Step(0, [this, stroke] { Press(stroke); });
    bool stillOpen = false;
    // This step runs only if the keys left the dialog open; its close result 7 is never compared,
    // because stillOpen maps to 0.
    Step(0, [&] {
      stillOpen = true;
      dialog.Close(7);
    });
    dialog.DoModal(nullptr, u"Test", false);
    // A case whose keys end the dialog leaves this closing step unrun, so the script is cleared
    // before the next case.
    Backend().ClearScript();
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(stillOpen ? 0 : dialog.GetResult(), c.result);
  }
}

TEST_F(SliderScriptTest, PressingAndDraggingTheBarReachTheValue) {
  struct Case {
    const char* name;
    int pressX;
    std::optional<int> dragX;
    int32_t expected;
    int notices;
  };
  // The bar spans 80..234 of the control: thumb centres from 87 to 227, 1.4 pixels per unit.
  const Case cases[] = {
      {"a press on the middle jumps there", 157, {}, 50, 1},
      {"a press on the thumb moves nothing", 89, {}, 0, 0},
      {"a drag from the thumb follows the pointer", 87, 157, 50, 1},
      {"a drag past the end stops at the maximum", 157, 400, 100, 2},
      {"a press on the caption changes nothing", 20, {}, 0, 0},
  };
  // A press at 89 lands on the thumb at value 0 (centre 87) and moves nothing. A press at 157
  // jumps to 50, and a move to 400 clamps at 100, making two reports. A press at 20 falls in the
  // caption column 0..80.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSDKValue definition = Definition(0, 100, 0);
    NoticeDialog dialog;
    CFilterSlider* slider = nullptr;
    dialog.build = [&](NoticeDialog& d) { slider = AddBound<CFilterSlider>(d, definition, 0, RECT{10, 10, 310, 36}); };
    // Press, move and release go through the headless backend at y 13, the middle of the 26-pixel
    // slider.
    Step(0, [&] {
      slider->SyncValue();
      dialog.notices = 0;
      vl::ui::HeadlessBackend::Press(slider->GetHwnd(), vl::ui::Point{c.pressX, 13});
    });
    if (c.dragX) Step(10, [&] { vl::ui::HeadlessBackend::MoveTo(slider->GetHwnd(), vl::ui::Point{*c.dragX, 13}); });
    Step(10, [&] {
      // The release lands where the pointer last was: the drag target if there is one, else the
      // press point.
      vl::ui::HeadlessBackend::Release(slider->GetHwnd(), vl::ui::Point{c.dragX.value_or(c.pressX), 13});
    });
    // dragging starts true, so a final step that never ran also fails the check.
    bool dragging = true;
    Step(10, [&] {
      dragging = slider->IsDragging();
      dialog.EndWithCancel();
    });
    dialog.DoModal(nullptr, u"Test", false);
    EXPECT_EQ(definition.GetValue(), c.expected);
    EXPECT_EQ(dialog.notices, c.notices);
    EXPECT_FALSE(dragging);
  }
}

TEST_F(SliderScriptTest, TheWheelStepsTheFocusedSlider) {
  CSDKValue definition = Definition(0, 100, 50);
  NoticeDialog dialog;
  CFilterSlider* slider = nullptr;
  dialog.build = [&](NoticeDialog& d) { slider = AddBound<CFilterSlider>(d, definition, 0, RECT{10, 10, 310, 36}); };
  std::vector<int32_t> seen;
  Step(0, [&] { slider->SetFocus(); });
  // The wheel points at 20,10, over the caption column, yet the focused slider steps: +120 adds 1
  // to give 51, and Shift with -120 subtracts 10 to give 41.
  Step(0, [&] { InjectMouseWheel(120, HeadlessBackend::ScreenPoint(slider->GetHwnd(), Point{20, 10})); });
  Step(0, [&] {
    seen.push_back(definition.GetValue());
    InjectKey(VK_SHIFT, true);
    InjectMouseWheel(-120, HeadlessBackend::ScreenPoint(slider->GetHwnd(), Point{20, 10}));
    InjectKey(VK_SHIFT, false);
  });
  Step(0, [&] {
    seen.push_back(definition.GetValue());
    dialog.EndWithCancel();
  });
  dialog.DoModal(nullptr, u"Test", false);
  EXPECT_EQ(seen, (std::vector<int32_t>{51, 41}));
}

TEST(ContainerFactoriesTest, SlidersTakeTheirStyleAndLabelFromTheValue) {
  struct Case {
    const char* name;
    const char16_t* text;
    // A four-character tag plus its terminator.
    const char (&code)[5];
    bool percent;
    bool made;
    int style;
    const char16_t* label;
  };
  // The first value gives style 0 and the second style 2, and percent adds 1. The label is the
  // given text, else the value's name ("Warm" versus "Warmth"). An absent code makes nothing and
  // adds no child.
  const Case cases[] = {
      {"unsigned", nullptr, "stvB", false, true, 0, u"Threshold"},
      {"unsigned percent", nullptr, "stvB", true, true, 1, u"Threshold"},
      {"signed", u"Warm", "st4V", false, true, 2, u"Warm"},
      {"signed percent", nullptr, "st4V", true, true, 3, u"Warmth"},
      {"absent code", nullptr, "vlXX", false, false, 0, nullptr},
  };
  CSDKValueList values;
  values.Append(CSDKValue(FourCC("stvB"), u"Threshold", u"Threshold", u"", 0, 40, 20, 1, 500, 0, 2, -1, -1, u"", false));
  values.Append(CSDKValue(FourCC("st4V"), u"Warmth", u"Warmth", u"", -100, 100, 0, 1, 100, 2, 2, -1, -1, u"", false));
  // A slider of no group, which every call must overwrite in the out pointer.
  CFilterSlider stale(nullptr, u"", values.FindByKey(FourCC("stvB")), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFilterParamGroup group(nullptr, u"");
    // out starts at the stale slider, so EXPECT_EQ(out, slider) shows that the call wrote it, even
    // when it writes null.
    CFilterSlider* out = &stale;
    CFilterSlider* slider = group.AddFilterSlider(&out, c.text, FourCC(c.code), c.percent, &values);
    EXPECT_EQ(out, slider);
    ASSERT_EQ(slider != nullptr, c.made);
    EXPECT_EQ(group.GetChildCount(), c.made ? 1 : 0);
    if (!c.made) continue;
    EXPECT_EQ(slider->GetDefinition(), values.FindByKey(FourCC(c.code)));
    EXPECT_EQ(slider->GetStyle(), c.style);
    EXPECT_EQ(slider->GetPercentLabel() != nullptr, c.percent);
    EXPECT_EQ(slider->GetText(), c.label);
  }
  CFilterParamGroup group(nullptr, u"");
  // Without a value list nothing is made, even for a code the list would hold, and a null out
  // pointer is accepted.
  EXPECT_EQ(group.AddFilterSlider(nullptr, nullptr, FourCC("stvB"), false, nullptr), nullptr);
  // Push buttons and static boxes are appended in call order, and the static box's tooltip is its
  // text at any point.
  CPushButton* button = group.AddPushButton(u"Save");
  CStaticBox* logo = group.AddStaticBox(u"Copyright");
  ASSERT_NE(button, nullptr);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(group.GetChildAt(0), button);
  EXPECT_EQ(group.GetChildAt(1), logo);
  EXPECT_EQ(logo->GetTooltip(POINT{0, 0}), u"Copyright");
}

}  // namespace
