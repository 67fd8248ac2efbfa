/*
 * Checks CRichEdit inside a shown dialog: the instance counter follows construction and
 * destruction, the native window has the rich-edit class, a missing resource leaves it empty, and
 * a document put in directly is parsed into two plain-text lines with the start indent applied.
 */
#include "controls/rich_edit.h"

#include <gtest/gtest.h>

#include <string_view>

#include "controls/dialog_test_support.h"
#include "platform/ui/rich_text_control.h"

namespace {

class RichDialog : public controls_testing::BuiltDialog<RichDialog> {};

class RichEditTest : public controls_testing::ScriptedDialogTest {};

TEST_F(RichEditTest, InstancesAreCountedAndADocumentIsShownAsText) {
  const int before = CRichEdit::GetInstanceCount();
  RichDialog dialog;
  CRichEdit* viewer = nullptr;
  dialog.build = [&](RichDialog& d) {
    viewer = static_cast<CRichEdit*>(d.AddChild(new CRichEdit(&d, u"")));
    viewer->SetRect(RECT{10, 10, 310, 210});
    // Named before the window exists, so the lookup happens in CreateNativeWindow during Show.
    viewer->SetRtfResource("MISSING");
  };
  ASSERT_TRUE(dialog.Show(nullptr, u"", false));
  EXPECT_EQ(CRichEdit::GetInstanceCount(), before + 1);
  ASSERT_TRUE(viewer->HasNativeWindow());
  const HWND window = viewer->GetHwnd();
  EXPECT_EQ(vl::ui::GetClassName(window), u"RichEdit20A");
  EXPECT_EQ(vl::ui::GetWindowText(window), u"") << "a missing resource leaves the viewer unchanged";
  constexpr std::string_view kDocument = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}Terms\\par of use}";
  viewer->ShowRtf(std::span(reinterpret_cast<const uint8_t*>(kDocument.data()), kDocument.size()));
  // The window text is what the viewer parsed, not the raw bytes: the control words vanish and
  // \par becomes a line break.
  EXPECT_EQ(vl::ui::GetWindowText(window), u"Terms\nof use");
  const vl::ui::RichTextLayout layout = vl::ui::GetRichTextLayout(window);
  EXPECT_EQ(layout.lineCount, 2);
  EXPECT_GT(layout.left, 1) << "the start indent of 128 twips";
  dialog.DestroyNativeWindow();
  {
    // A viewer with no parent and no window is still counted, and its destruction takes the count
    // back down.
    CRichEdit loose(nullptr, u"");
    EXPECT_EQ(CRichEdit::GetInstanceCount(), before + 2);
  }
  EXPECT_EQ(CRichEdit::GetInstanceCount(), before + 1);
}

}  // namespace
