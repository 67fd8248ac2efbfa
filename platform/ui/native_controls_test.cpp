// The progress bar and the rich-text viewer classes, and reading rich text as plain text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/edit_control.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/progress_control.h"
#include "platform/ui/rich_text_control.h"
#include "platform/ui/rtf_text.h"
#include "platform/ui/window_paint.h"

namespace vl::ui {
namespace {

// Each case checks one rule of reading RTF as plain text, from group skipping to escapes and
// broken input.
TEST(RtfTextTest, RichTextReadsAsPlainText) {
  struct Case {
    const char* name;
    std::string rtf;
    std::u16string expected;
  };
  const Case cases[] = {
      {"paragraphs", R"({\rtf1\ansi Hello\par World})", u"Hello\nWorld"},
      {"font and colour tables are left out",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}\f0\fs20 Text})", u"Text"},
      {"starred destinations are left out", R"({\rtf1{\*\generator Writer;}Body})", u"Body"},
      {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", u"a{b}c\\d"},
      {"code page 1252 escapes", R"({\rtf1 caf\'e9 \'93q\'94})", u"caf\u00e9 \u201cq\u201d"},
      {"unicode with its fallback", R"({\rtf1\uc1 \u8364?5})", u"\u20ac5"},
      {"negative unicode values", R"({\rtf1\u-3913?})", u"\uf0b7"},
      {"tabs, lines and named characters", R"({\rtf1 a\tab b\line c\emdash d\bullet})", u"a\tb\nc\u2014d\u2022"},
      {"source line breaks are not text", "{\\rtf1 one\r\ntwo}", u"onetwo"},
      {"a control word's space is eaten", R"({\rtf1\b bold\b0  plain})", u"bold plain"},
      {"unbalanced input still reads", R"({\rtf1 open{ group)", u"open group"},
      {"a trailing backslash", "{\\rtf1 end\\", u"end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RtfToPlainText(c.rtf), c.expected);
  }
  // Only the RTF opening marks the text as rich text.
  EXPECT_TRUE(LooksLikeRtf("{\\rtf1}"));
  EXPECT_FALSE(LooksLikeRtf("plain"));
}

TEST(ProgressControlTest, RangeAndPositionArriveAs16BitValues) {
  HeadlessSession session;
  const WindowHandle host = CreateWindowEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 200, 50,
                                           WindowHandle::None, 0, nullptr);
  const WindowHandle bar =
      CreateWindowEx(0, kProgressClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 102, 16, host, 1, nullptr);
  ASSERT_TRUE(IsWindow(bar));
  // The range packs its low end into the low 16 bits and its high end into the high 16: here 0 to
  // 0x64, that is 100.
  SendMessage(bar, PBM_SETRANGE, 0, 0x00640000);
  // As the results show, wParam 1 asks for the range's low end and 0 for its high end.
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 1, 0), 0);
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 0, 0), 100);
  struct Case {
    intptr_t position;
    intptr_t expected;
  };
  // Positions are clamped into the range: 150 becomes 100 and -5 becomes 0.
  for (const Case& c : {Case{50, 50}, Case{150, 100}, Case{-5, 0}}) {
    SendMessage(bar, PBM_SETPOS, static_cast<uintptr_t>(c.position), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), c.expected);
  }
  // A range given as 16-bit values: 0xFFFF is 65535, not -1.
  SendMessage(bar, PBM_SETRANGE, 0, static_cast<intptr_t>(0xFFFF0000u));
  EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 0, 0), 65535);
  DestroyWindow(host);
}

TEST(RichTextControlTest, ShowsThePlainTextWithIndentsAndZoom) {
  HeadlessSession session;
  const WindowHandle host = CreateWindowEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                           WindowHandle::None, 0, nullptr);
  const WindowHandle viewer =
      CreateWindowEx(0, kRichTextClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, 302, 200, host, 1, nullptr);
  SetWindowText(viewer, u"{\\rtf1{\\fonttbl{\\f0 Arial;}}First paragraph\\par Second}");
  // The window's text reads back as the plain text, without the font table.
  EXPECT_EQ(GetWindowText(viewer), u"First paragraph\nSecond");
  RichTextLayout plain = GetRichTextLayout(viewer);
  EXPECT_EQ(plain.lineCount, 2);
  // Without indents the text starts one pixel in from the viewer's left.
  EXPECT_EQ(plain.left, 1);
  ParaFormat format;
  format.mask = PFM_STARTINDENT | PFM_RIGHTINDENT;
  format.startIndent = 1440;  // one inch
  format.rightIndent = 720;
  // Indents are in twips at 1440 per inch, so at 96 DPI 1440 is 96 pixels and 720 is 48.
  EXPECT_EQ(SendMessage(viewer, EM_SETPARAFORMAT, 0, reinterpret_cast<intptr_t>(&format)), 1);
  // A zoom of 3/4 shrinks the text.
  EXPECT_EQ(SendMessage(viewer, EM_SETZOOM, 3, 4), 1);
  EXPECT_EQ(SendMessage(viewer, EM_SETZOOM, 0, 4), 0) << "a zoom of 0 is refused";
  const RichTextLayout zoomed = GetRichTextLayout(viewer);
  // The indents are not scaled by the zoom: left is 1 + 96, and right is the inner edge 301 (the
  // 302-wide viewer less one pixel) less 48.
  EXPECT_EQ(zoomed.left, 1 + 96);
  EXPECT_EQ(zoomed.right, 301 - 48);
  EXPECT_LT(zoomed.lineHeight, plain.lineHeight);
  // Text that is not rich text stays as it is.
  SetWindowText(viewer, u"just text");
  EXPECT_EQ(GetWindowText(viewer), u"just text");
  DestroyWindow(host);
}

TEST(RichTextControlTest, ALongTextGetsAScrollBarWhoseTrackAndArrowsScroll) {
  HeadlessSession session;
  session.Backend().SetStallHandler([](const std::string& reason) { ADD_FAILURE() << reason; });
  const WindowHandle host = CreateWindowEx(0, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300,
                                           WindowHandle::None, 0, nullptr);
  // 120 high with a vertical scroll bar style, so a text taller than that can scroll.
  const WindowHandle viewer = CreateWindowEx(0, kRichTextClassName, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0,
                                             302, 120, host, 1, nullptr);
  SetWindowText(viewer, u"short");
  EXPECT_TRUE(GetRichTextLayout(viewer).scrollBar.IsEmpty()) << "a text that fits needs no bar";
  std::u16string text;
  // Forty lines of text, more than fit in 120 pixels.
  for (int i = 0; i < 40; ++i) text += u"line\n";
  SetWindowText(viewer, text);
  const RichTextLayout laid = GetRichTextLayout(viewer);
  ASSERT_FALSE(laid.scrollBar.IsEmpty());
  // The bar lies along the viewer's right edge, inside its one-pixel border.
  EXPECT_EQ(laid.scrollBar.right, 301);
  EXPECT_LE(laid.right, laid.scrollBar.left) << "the text wraps beside the bar";
  // The number of whole lines that fit in the height less one pixel at top and bottom.
  const int visible = (120 - 2) / laid.lineHeight;
  // The bar is drawn: its thumb differs from the white text area.
  UpdateWindow(viewer);
  const vl::gfx::Surface shot = CaptureWindow(viewer);
  const int thumbX = (laid.scrollThumb.left + laid.scrollThumb.right) / 2;
  const int thumbY = (laid.scrollThumb.top + laid.scrollThumb.bottom) / 2;
  // The top byte is masked off so that only the colour is compared with white.
  EXPECT_NE(shot.PixelAt(thumbX, thumbY) & 0x00FFFFFFu, 0x00FFFFFFu);

  std::vector<int> firstLines;
  HeadlessBackend& backend = session.Backend();
  const int x = (laid.scrollBar.left + laid.scrollBar.right) / 2;
  // A click in the track below the thumb scrolls down by one page, so the first line becomes
  // `visible`.
  backend.Step(0, [&] { HeadlessBackend::Click(viewer, Point{x, laid.scrollBar.bottom - 40}); });  // below the thumb
  backend.Step(0, [&] { firstLines.push_back(GetRichTextLayout(viewer).firstLine); });
  // The down arrow adds one line.
  backend.Step(0, [&] { HeadlessBackend::Click(viewer, Point{x, laid.scrollBar.bottom - 3}); });  // down arrow
  backend.Step(0, [&] { firstLines.push_back(GetRichTextLayout(viewer).firstLine); });
  // The up arrow takes one line back.
  backend.Step(0, [&] { HeadlessBackend::Click(viewer, Point{x, laid.scrollBar.top + 3}); });  // up arrow
  backend.Step(0, [&] { firstLines.push_back(GetRichTextLayout(viewer).firstLine); });
  backend.Step(0, [&] {
    const RichTextLayout now = GetRichTextLayout(viewer);
    // Pressed just inside the thumb's top, then moved and released 50 pixels past the bar's end.
    HeadlessBackend::Press(viewer, Point{x, now.scrollThumb.top + 1});  // the thumb dragged to the end
  });
  backend.Step(0, [&] { HeadlessBackend::MoveTo(viewer, Point{x, laid.scrollBar.bottom + 50}); });
  backend.Step(0, [&] { HeadlessBackend::Release(viewer, Point{x, laid.scrollBar.bottom + 50}); });
  backend.Step(0, [&] { firstLines.push_back(GetRichTextLayout(viewer).firstLine); });
  // From the end, the up arrow gives last - 1.
  backend.Step(0, [&] { HeadlessBackend::Click(viewer, Point{x, laid.scrollBar.top + 3}); });
  backend.Step(0, [&] {
    firstLines.push_back(GetRichTextLayout(viewer).firstLine);
    // The quit ends the dispatch loop below once all the steps have run.
    PostQuitMessage(0);
  });
  Message message;
  while (GetMessage(message) > 0) DispatchMessage(message);
  // Dragging past the end stops where the last page shows, at lineCount - visible.
  const int last = laid.lineCount - visible;
  EXPECT_EQ(firstLines, (std::vector<int>{visible, visible + 1, visible, last, last - 1}));
  DestroyWindow(host);
}

}  // namespace
}  // namespace vl::ui
