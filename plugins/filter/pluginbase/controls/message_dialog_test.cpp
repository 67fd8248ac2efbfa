/*
 * Tests the message dialog from construction through a scripted modal run to a rendered image.
 * Table tests cover the title prefix of each kind, the line estimate and the label height, the
 * icon of each kind, and the labels and styling of each button set. A scripted run drives the
 * modal loop in two steps, reading the size and title and clicking copy, then closing, and checks
 * the result and the clipboard. A golden test paints a warning in both colour themes.
 */
#include "controls/message_dialog.h"

#include <gtest/gtest.h>

#include "app/application.h"
#include "app/preference_table.h"
#include "app/values/four_char_code.h"
#include "controls/base/text_tables.h"
#include "controls/dialog_test_support.h"
#include "controls/filter_label.h"
#include "controls/testing/golden_themes.h"
#include "platform/gfx/display.h"
#include "platform/gfx/golden_image.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/window_paint.h"

namespace {

using vl::ui::HeadlessBackend;

TEST(MessageDialogTest, TheTitleIsTheKindsPrefixAndTheCaption) {
  struct Case {
    int kind;
    std::u16string expected;
  };
  // Kinds outside 1 to 3, including 7 and -1, keep the bare caption.
  const Case cases[] = {
      {0, u"Velourette 3"},          {1, u"Error: Velourette 3"}, {2, u"Warning: Velourette 3"},
      {3, u"Info: Velourette 3"},    {7, u"Velourette 3"},        {-1, u"Velourette 3"},
  };
  for (const Case& c : cases) {
    CMessageDialog dialog(u"text", u"Velourette 3", c.kind, 0, nullptr, false);
    EXPECT_EQ(dialog.GetTitle(), c.expected) << c.kind;
  }
}

TEST(MessageDialogTest, TheLabelGrowsByTheEstimatedLines) {
  struct Case {
    const char* name;
    std::u16string message;
    int lines;
    int height;
    bool wrap;
  };
  // The expected heights are lines times the label's one-line height of 18, and at most one line
  // keeps 18.
  const Case cases[] = {
      {"empty", u"", 0, 18, true},
      {"one short line", u"Saved.", 1, 18, true},
      {"100 characters", std::u16string(100, u'x'), 2, 36, true},
      {"58 characters fit one line", std::u16string(58, u'x'), 1, 18, true},
      {"59 characters need two", std::u16string(59, u'x'), 2, 36, true},
      {"10 characters with two line feeds", u"abcd\nefg\nh", 3, 54, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The estimate is fed 6 pixels per character. 58 characters make 348 pixels, one line; 59 make
    // 354, two lines; "abcd\nefg\nh" makes 60 pixels, one line, plus two line feeds, three lines.
    EXPECT_EQ(CMessageDialog::EstimateLines(c.message, 6 * static_cast<int>(c.message.size())), c.lines);
    CMessageDialog dialog(c.message, u"Caption", 1, 0, nullptr, false);
    dialog.BuildContent();
    ASSERT_NE(dialog.GetLabel(), nullptr);
    EXPECT_EQ(dialog.GetLabel()->GetHeight(), c.height);
    EXPECT_EQ(dialog.GetLabel()->GetWidth(), 350);
    // Word wrap is expected on in every case, though BuildContent sets it only for more than one
    // line.
    EXPECT_EQ(dialog.GetLabel()->IsWordWrap(), c.wrap);
    EXPECT_EQ(dialog.GetLabel()->GetText(), c.message);
  }
}

TEST(MessageDialogTest, TheKindDecidesTheIcon) {
  struct Case {
    int kind;
    bool icon;
    int imageKey;
    std::u16string tooltip;
  };
  // Kind 5 is no known kind yet still gets an icon, with image 0 and an empty tooltip.
  const Case cases[] = {{0, false, 0, u""}, {1, true, 2108, u"Error"}, {2, true, 10023, u"Warning"},
                        {3, true, 10003, u"Info"}, {5, true, 0, u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CMessageDialog dialog(u"m", u"c", c.kind, 0, nullptr, false);
    dialog.BuildContent();
    ASSERT_EQ(dialog.GetIcon() != nullptr, c.icon);
    if (!c.icon) continue;
    EXPECT_EQ(dialog.GetIcon()->GetImageId(), c.imageKey);
    EXPECT_EQ(dialog.GetIcon()->GetTooltip(POINT{0, 0}), c.tooltip);
    EXPECT_EQ(dialog.GetIcon()->GetFrameKind(), 3);
    EXPECT_EQ(dialog.GetIcon()->GetWidth(), 50);
    EXPECT_EQ(dialog.GetIcon()->GetHeight(), 50);
  }
}

TEST(MessageDialogTest, ButtonSets) {
  struct Case {
    int set;
    std::u16string ok;      // empty: no OK button
    std::u16string cancel;  // empty: no Cancel button
  };
  // Set 3 has only the Cancel side, labelled Close; sets 7 and -1 create no button.
  const Case cases[] = {
      {0, T7[Text7::kOk], u""}, {1, u"", T7[Text7::kCancel]}, {2, T7[Text7::kOk], T7[Text7::kCancel]},
      {3, u"", u"Close"},       {4, u"Yes", u"No"},           {7, u"", u""},
      {-1, u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    CMessageDialog dialog(u"m", u"c", 0, c.set, nullptr, false);
    dialog.BuildContent();
    auto* ok = static_cast<CGenericButton*>(dialog.GetOkButton());
    auto* cancel = static_cast<CGenericButton*>(dialog.GetCancelButton());
    ASSERT_EQ(ok != nullptr, !c.ok.empty());
    ASSERT_EQ(cancel != nullptr, !c.cancel.empty());
    // Every created button carries the bar style and white text.
    for (CGenericButton* button : {ok, cancel}) {
      if (!button) continue;
      EXPECT_EQ(button->GetFrameKind(), 4);
      EXPECT_EQ(button->GetHeight(), 34);
      EXPECT_EQ(button->GetPadding(), 3);
      EXPECT_EQ(button->GetTextColor(), 0x00FFFFFFu);
    }
    if (ok) {
      EXPECT_EQ(ok->GetText(), c.ok);
      EXPECT_EQ(ok->GetTooltip(POINT{0, 0}), c.ok);
    }
    if (cancel) {
      EXPECT_EQ(cancel->GetText(), c.cancel);
    }
  }
  // Override texts replace the defaults of either side.
  CMessageDialog overridden(u"m", u"c", 0, 4, nullptr, false);
  overridden.SetOkText(u"Replace");
  overridden.SetCancelText(u"Keep");
  overridden.BuildContent();
  EXPECT_EQ(overridden.GetOkButton()->GetText(), u"Replace");
  EXPECT_EQ(overridden.GetCancelButton()->GetText(), u"Keep");
}

class MessageDialogRunTest : public controls_testing::ScriptedDialogTest {};

TEST_F(MessageDialogRunTest, SizeResultAndCopy) {
  struct Case {
    const char* name;
    std::u16string message;
    int set;
    bool copy;
    int expectedWidth;
    int expectedHeight;
    int expectedResult;
  };
  // Width 450 is the 350 label plus 100. Height 178 is 18 plus 160, and 196 is two lines of 18
  // plus 160. OK gives 1, Close and No give 2, and closing the window of a dialog without buttons
  // gives 0.
  const Case cases[] = {
      {"one line, OK", u"Done.", 0, false, 450, 178, 1},
      {"Close gives Cancel's result", u"Done.", 3, false, 450, 178, 2},
      {"two lines, Yes and No, copy", std::u16string(100, u'x'), 4, true, 450, 196, 2},
      {"no buttons: closed through the window", u"Done.", 7, false, 450, 178, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The clipboard is seeded so that a copy shows as a change and no copy leaves the old text.
    vl::ui::CurrentClipboard().SetText(u"before");
    CMessageDialog dialog(c.message, u"Velourette 3", 2, c.set, nullptr, c.copy);
    vl::ui::Rect client;
    std::u16string windowTitle;
    // The first step reads the shown window. The copy button is the last bar button, added after
    // OK and Cancel.
    Step(10, [&] {
      vl::ui::GetClientRect(dialog.GetDialogHwnd(), client);
      windowTitle = vl::ui::GetWindowText(dialog.GetDialogHwnd());
      if (c.copy) {
        CGenericControl* copy = dialog.GetButtons().back();
        HeadlessBackend::Click(copy->GetHwnd());
      }
    });
    // The second step closes the dialog through the window, OK or the Cancel side, depending on
    // the set.
    Step(10, [&] {
      if (c.set == 7) {
        vl::ui::PostMessage(dialog.GetDialogHwnd(), vl::ui::WM_CLOSE, 0, 0);
      } else if (c.set == 0) {
        HeadlessBackend::Click(dialog.GetOkButton()->GetHwnd());
      } else {
        HeadlessBackend::Click(dialog.GetCancelButton()->GetHwnd());
      }
    });
    // RunModal runs the scripted steps inside its loop, and ScriptDone confirms that both ran.
    EXPECT_EQ(dialog.RunModal(nullptr, false), c.expectedResult);
    EXPECT_TRUE(Backend().ScriptDone());
    EXPECT_EQ(client.Width(), c.expectedWidth);
    EXPECT_EQ(client.Height(), c.expectedHeight);
    EXPECT_EQ(windowTitle, u"Warning: Velourette 3");
    EXPECT_EQ(vl::ui::CurrentClipboard().GetText().value_or(u""), c.copy ? c.message : u"before");
  }
}

// Paints under a temporary application with the theme preference set and a DPI override, capturing
// the window in the first step and then ending with Cancel.
vl::gfx::Surface PaintMessage(int theme, int dpi) {
  CApplication application;
  DefinePreferenceTable(*application.GetPreferences());
  application.GetPreferences()->FindByKey(FourCC("prTm"))->SetValue(theme);
  CApplication* previous = TheApplication;
  TheApplication = &application;
  vl::ui::HeadlessSession session;
  vl::gfx::SetLogicalDpiOverride(dpi);
  vl::gfx::Surface shot;
  {
    CMessageDialog dialog(u"The preset file could not be read. It may have been written by a newer version.",
                          u"Velourette 3", 2, 2, &application, true);
    session.Backend().Step(10, [&] {
      shot = vl::ui::CaptureWindow(dialog.GetDialogHwnd());
      dialog.EndWithCancel();
    });
    dialog.RunModal(nullptr, false);
  }
  // The dialog has been destroyed at the end of its scope before the DPI override and the global
  // application are restored.
  vl::gfx::SetLogicalDpiOverride(0);
  TheApplication = previous;
  return shot;
}

TEST(MessageDialogGoldenTest, AWarningWithTwoButtonsAndCopyInBothThemes) {
  controls_testing::ExpectGoldenInBothThemes("message_dialog", PaintMessage, 450);
}

}  // namespace
