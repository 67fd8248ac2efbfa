/*
 * Drives a CEditDropDown through scripted keyboard and mouse input in a headless modal dialog, and
 * checks its filtering, its list navigation and how it stores items. Each Run builds a new dialog
 * with three items and focuses the field. It then runs the given steps one after another and ends
 * with a cancel, so every step sees the state the step before it left. A separate test with no
 * dialog checks sorting, clearing and the bounded copy of the field text into a caller's buffer.
 */
#include "controls/edit_drop_down.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "controls/dialog_test_support.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/input.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window.h"
#include "platform/ui/window_focus.h"

namespace {

using vl::ui::HeadlessBackend;

class EditDialog : public controls_testing::BuiltDialog<EditDialog> {};

class EditDropDownTest : public controls_testing::ScriptedDialogTest {
 protected:
  // An edit drop-down with the items Alpha, beta and Alps, its field focused; each step runs 600 ms of virtual
  // time after the one before in the dialog's modal loop.
  void Run(std::vector<std::function<void(CEditDropDown&)>> steps) {
    EditDialog dialog;
    CEditDropDown* edit = nullptr;
    // The build callback sets edit by reference, because the control only exists once DoModal
    // builds the dialog.
    dialog.build = [&](EditDialog& d) {
      edit = static_cast<CEditDropDown*>(d.AddChild(new CEditDropDown(&d, u"Name")));
      edit->SetRect(RECT{20, 20, 320, 42});
      for (const char16_t* text : {u"Alpha", u"beta", u"Alps"}) edit->AddItem(text);
    };
    // Focus goes to the control first so that the typed keys land in its field, which the checks
    // on GetFocus rely on.
    Step(600, [&edit] { edit->SetFocus(); });
    // Each step is copied into the lambda, but edit is captured by reference because it is still
    // null when this line runs.
    for (auto& step : steps) Step(600, [&edit, step] { step(*edit); });
    // The last step ends the modal loop, so DoModal returns only after every earlier step has run.
    Step(600, [&dialog] { dialog.EndWithCancel(); });
    dialog.DoModal(nullptr, u"Edit drop-down", false);
    // This fails if the modal loop ended before the backend used up every scripted step.
    EXPECT_TRUE(Backend().ScriptDone());
  }
};

// Reads the list as it stands, so after filtering it holds only the matching items.
std::vector<std::u16string> Items(CEditDropDown& edit) {
  std::vector<std::u16string> items;
  for (int i = 0; i < edit.GetItemCount(); ++i) items.push_back(edit.GetItemText(i));
  return items;
}

// Each letter as a keyboard sends it: the key goes down, the character arrives, the key comes up.
std::function<void(CEditDropDown&)> Type(std::u16string_view text) {
  return [text](CEditDropDown&) {
    for (char16_t c : text) {
      // A lower-case letter is sent as its upper-case key code, for example 'l' as 'L' and 'x' as
      // 'X'; other characters are sent with their own code.
      const uint32_t key = (c >= u'a' && c <= u'z') ? static_cast<uint32_t>(c - u'a' + u'A') : c;
      vl::ui::InjectKey(key, true);
      // The character must reach the field before the key comes up, because filtering runs on key
      // release and reads the field's text.
      HeadlessBackend::Type(std::u16string(1, c));
      vl::ui::InjectKey(key, false);
    }
  };
}

// For non-letter keys such as Backspace, Down, Enter and Escape.
std::function<void(CEditDropDown&)> Key(uint32_t key) {
  return [key](CEditDropDown&) { HeadlessBackend::KeyPress(key); };
}

// After "al" only Alpha and Alps stay, since the match ignores case and beta does not start with
// al. Two Backspaces empty the field, which matches all three items. Then "x" matches none, so the
// list closes and the full list comes back.
TEST_F(EditDropDownTest, TypingFiltersByPrefixAndAMissClosesTheList) {
  Run({
      Type(u"al"),
      [](CEditDropDown& edit) {
        EXPECT_TRUE(edit.IsOpen());
        EXPECT_TRUE(edit.IsFiltered());
        EXPECT_EQ(Items(edit), (std::vector<std::u16string>{u"Alpha", u"Alps"}));
        EXPECT_EQ(vl::ui::GetFocus(), edit.GetEditBox()->GetHwnd()) << "typing goes on in the field";
      },
      Key(vl::ui::VK_BACK),
      Key(vl::ui::VK_BACK),
      [](CEditDropDown& edit) {
        EXPECT_TRUE(edit.IsOpen()) << "an empty text matches every item";
        EXPECT_EQ(Items(edit), (std::vector<std::u16string>{u"Alpha", u"beta", u"Alps"}));
      },
      Type(u"x"),
      [](CEditDropDown& edit) {
        EXPECT_FALSE(edit.IsOpen());
        EXPECT_FALSE(edit.IsFiltered());
        EXPECT_EQ(Items(edit), (std::vector<std::u16string>{u"Alpha", u"beta", u"Alps"})) << "the full list is back";
      },
  });
}

TEST_F(EditDropDownTest, EnterTakesTheHighlightedItemOrOnlyCloses) {
  struct Case {
    const char* name;
    int downs;  // Down presses after the list opened with one Down
    std::u16string text;
  };
  // With no extra Down the list is open but nothing is highlighted, so Enter only closes it and
  // the field keeps "typed". Two more Downs highlight the second item, beta, and Enter copies its
  // text into the field.
  const Case cases[] = {{"nothing highlighted", 0, u"typed"}, {"the second item highlighted", 2, u"beta"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text is set straight on the field's window with no key release, so no filtering runs and
    // the list stays closed and full until Down.
    std::vector<std::function<void(CEditDropDown&)>> steps = {
        [](CEditDropDown& edit) { vl::ui::SetWindowText(edit.GetEditBox()->GetHwnd(), u"typed"); },
        Key(vl::ui::VK_DOWN),
        [](CEditDropDown& edit) { EXPECT_TRUE(edit.IsOpen()) << "Down opens a closed list"; },
    };
    for (int i = 0; i < c.downs; ++i) steps.push_back(Key(vl::ui::VK_DOWN));
    steps.push_back([](CEditDropDown& edit) {
      EXPECT_EQ(vl::ui::GetFocus(), edit.GetEditBox()->GetHwnd()) << "the list never takes the field's keys";
    });
    steps.push_back(Key(vl::ui::VK_RETURN));
    // Capturing c by reference is sound here because Run finishes the whole script before the loop
    // moves on to the next case.
    steps.push_back([&c](CEditDropDown& edit) {
      EXPECT_FALSE(edit.IsOpen());
      EXPECT_EQ(edit.GetFieldText(), c.text);
      EXPECT_EQ(edit.GetTree()->GetSelectedItem(), nullptr);
    });
    Run(steps);
  }
}

// The click falls on the third item, Alps. Its text goes into the field and the list closes
// without keeping the clicked item as a selection.
TEST_F(EditDropDownTest, AClickOnAnItemPutsItsTextIntoTheFieldAndCloses) {
  Run({
      Key(vl::ui::VK_DOWN),
      [](CEditDropDown& edit) { HeadlessBackend::Click(edit.GetTree()->GetHwnd(), vl::ui::Point{40, 50}); },
      [](CEditDropDown& edit) {
        EXPECT_EQ(edit.GetFieldText(), u"Alps");
        EXPECT_FALSE(edit.IsOpen());
        EXPECT_EQ(edit.GetTree()->GetSelectedItem(), nullptr) << "the list keeps no choice";
      },
  });
}

// Code-unit order puts the upper-case letters before the lower-case ones, and the two b items keep
// their order. The user data 7 set on the first b does not follow it: index 3, where the stable
// order places that b, reads 0.
TEST(EditDropDownItemsTest, SortingIsStableByCodeUnitsAndReadingIsBounded) {
  CEditDropDown edit(nullptr, u"");
  for (const char16_t* text : {u"b", u"B", u"a", u"b", u"A"}) edit.AddItem(text);
  edit.GetTree()->Root().GetChild(0)->SetUserData(7);
  edit.SortItems();
  EXPECT_EQ(Items(edit), (std::vector<std::u16string>{u"A", u"B", u"a", u"b", u"b"}));
  EXPECT_EQ(edit.GetTree()->Root().GetChild(3)->GetUserData(), 0);
  edit.ClearItems();
  EXPECT_EQ(edit.GetItemCount(), 0);
  // Index 0 is out of range once the list is cleared.
  EXPECT_EQ(edit.GetItemText(0), u"");

  struct Case {
    int size;
    std::u16string expected;
  };
  edit.SetText(u"Portrait");
  // Size 1 leaves room only for the terminator. Size 5 takes "Port" and a terminator, and size 20
  // holds all eight characters of Portrait.
  for (const Case& c : {Case{1, u""}, Case{5, u"Port"}, Case{20, u"Portrait"}}) {
    SCOPED_TRACE(c.size);
    // The buffer starts filled with '#', so c_str() stops at the terminator ReadIntoBuffer writes
    // and any character beyond the bound would show.
    std::u16string buffer(25, u'#');
    edit.SetTextBuffer(buffer.data(), c.size);
    edit.ReadIntoBuffer();
    EXPECT_EQ(std::u16string(buffer.c_str()), c.expected);
  }
  std::u16string untouched(4, u'#');
  // Size 0 leaves no room even for a terminator, so all four '#' must stay.
  edit.SetTextBuffer(untouched.data(), 0);
  edit.ReadIntoBuffer();
  EXPECT_EQ(untouched, u"####");
}

}  // namespace
