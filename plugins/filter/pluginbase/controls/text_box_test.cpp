/*
 * Tests the edit box on a shown dialog. It checks which window style each pair of password and
 * multi-line flags gives, and that a later flag change reaches only a window made afterwards. It
 * also checks how many characters ReadIntoBuffer and ReadWindowText write for each buffer size.
 */
#include "controls/text_box.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/dialog_test_support.h"
#include "platform/ui/edit_control.h"

namespace {

class BoxDialog : public controls_testing::BuiltDialog<BoxDialog> {};

class TextBoxTest : public controls_testing::ScriptedDialogTest {};

TEST_F(TextBoxTest, TheFlagsChooseTheEditStyleWhenTheWindowIsMade) {
  struct Case {
    const char* name;
    bool password;
    bool multiline;
    uint32_t style;
  };
  // The expected values are the same as in the three NativeClass constants. A set password flag
  // gives the password style whatever the multi-line flag is, because GetNativeClass checks it
  // first.
  const Case cases[] = {
      {"defaults: multi-line", false, true, 0x1004},
      {"single-line", false, false, 0x1080},
      {"password wins over multi-line", true, true, 0x10A0},
      {"password single-line", true, false, 0x10A0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoxDialog dialog;
    CTextBox* box = nullptr;
    dialog.build = [&](BoxDialog& d) {
      box = static_cast<CTextBox*>(d.AddChild(new CTextBox(&d, u"text")));
      box->SetRect(RECT{10, 10, 210, 34});
      box->SetPassword(c.password);
      box->SetMultiline(c.multiline);
    };
    ASSERT_TRUE(dialog.Show(nullptr, u"", false));
    ASSERT_TRUE(box->HasNativeWindow());
    EXPECT_EQ(vl::ui::GetClassName(box->GetHwnd()), u"EDIT");
    // Only the low 16 bits are compared, where those values lie.
    EXPECT_EQ(vl::ui::GetWindowStyle(box->GetHwnd()) & 0xFFFF, c.style);
    EXPECT_TRUE(vl::ui::GetWindowExStyle(box->GetHwnd()) & vl::ui::WS_EX_CLIENTEDGE);
    EXPECT_EQ(vl::ui::GetWindowText(box->GetHwnd()), u"text");
  }
}

TEST_F(TextBoxTest, SettingPasswordLaterLeavesTheWindowUntilItIsMadeAgain) {
  BoxDialog dialog;
  CTextBox* box = nullptr;
  dialog.build = [&](BoxDialog& d) {
    box = static_cast<CTextBox*>(d.AddChild(new CTextBox(&d, u"")));
    box->SetRect(RECT{10, 10, 210, 34});
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  box->SetPassword(true);
  EXPECT_TRUE(box->IsPassword());
  EXPECT_FALSE(vl::ui::GetWindowStyle(box->GetHwnd()) & vl::ui::ES_PASSWORD);
  box->DestroyNativeWindow();
  box->SetControlId(0);  // a fresh window, not the old dialog item
  box->CreateNativeWindow();
  // The new window has the password style and, although the multi-line flag is still true by
  // default, no multi-line style.
  EXPECT_TRUE(vl::ui::GetWindowStyle(box->GetHwnd()) & vl::ui::ES_PASSWORD);
  EXPECT_FALSE(vl::ui::GetWindowStyle(box->GetHwnd()) & vl::ui::ES_MULTILINE);
}

TEST_F(TextBoxTest, ReadIntoBufferCopiesAtMostSizeLessTwoCharacters) {
  BoxDialog dialog;
  CTextBox* box = nullptr;
  dialog.build = [&](BoxDialog& d) {
    box = static_cast<CTextBox*>(d.AddChild(new CTextBox(&d, u"abcdef")));
    box->SetRect(RECT{10, 10, 210, 34});
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  struct Case {
    int size;
    std::u16string expected;
  };
  // Size 7 reads through ReadWindowText(buffer, 6), which copies min(6, 5) = 5 characters,
  // "abcde". Size 2 passes 1 and copies none. Size 1 is cleared directly.
  const Case cases[] = {{1, u""}, {2, u""}, {3, u"a"}, {7, u"abcde"}, {8, u"abcdef"}, {20, u"abcdef"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    char16_t buffer[24];
    // Filling with '#' makes any write past the terminator show up.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    box->BindBuffer(buffer, c.size);
    box->ReadIntoBuffer();
    EXPECT_EQ(std::u16string(buffer), c.expected);
    EXPECT_EQ(buffer[c.size], u'#') << "nothing is written past the bound size";
  }
  // Nothing bound, or a zero size: the buffer is left alone.
  char16_t untouched[4] = {u'x', u'y', 0, 0};
  box->BindBuffer(untouched, 0);
  box->ReadIntoBuffer();
  EXPECT_EQ(untouched[0], u'x');
  box->BindBuffer(nullptr, 10);
  // ReadIntoBuffer returns before reading when the bound buffer is null, whatever the size.
  box->ReadIntoBuffer();
  // ReadWindowText with a maximum below 1 writes nothing.
  EXPECT_EQ(box->ReadWindowText(untouched, 0), 0);
  EXPECT_EQ(untouched[0], u'x');
}

}  // namespace
