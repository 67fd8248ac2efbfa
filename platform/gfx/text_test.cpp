/*
 * Tests font resolution and sizing, then how DrawText measures, breaks, aligns and clips text.
 * Measuring goes through a helper that calls DrawText with kTextCalcRect and reads the rectangle
 * back. Drawing checks paint white text and find the glyphs with InkBounds, as the pixels that are
 * not fully transparent.
 */
#include <gtest/gtest.h>

#include "platform/gfx/device_context.h"
#include "platform/gfx/font.h"
#include "platform/gfx/test_support.h"

namespace vl::gfx {
namespace {

using testing::InkBounds;

// The rectangle starts at (10, 20) with zero height and the given width. With kTextCalcRect,
// DrawText rewrites its right and bottom in place, as the tests below check. The 4x4 surface only
// gives the context a target.
Rect Measure(const Font& font, std::u16string_view text, unsigned flags, int width = 0, float scale = 1.0f) {
  Surface surface(4, 4);
  DeviceContext dc(&surface);
  // A world scale other than 1 lets a test check that measures stay in logical units.
  dc.SetWorldScale(scale, scale);
  dc.SelectFont(&font);
  // Top equals bottom, so the height read back is the text's height alone.
  Rect rect{10, 20, 10 + width, 20};
  dc.DrawText(text, rect, flags | kTextCalcRect);
  return rect;
}

TEST(FontTest, TrebuchetMapsToTheInstalledSansFace) {
  EXPECT_EQ(ResolveFontFamily("Trebuchet MS"), "Carlito");
}

// A negative height is the character height in pixels; a positive one, as with `cell` below, is
// the whole line (cell) height.
TEST(FontTest, NegativeHeightIsTheCharacterHeightInPixels) {
  struct Case {
    int height;
    int weight;
  } cases[] = {{-12, 400}, {-11, 700}, {-16, 400}, {-24, 700}};
  for (const Case& c : cases) {
    Font font("Trebuchet MS", c.height, c.weight);
    EXPECT_DOUBLE_EQ(font.PixelSize(), -c.height);
    // A line is a little taller than the character height (ascent plus descent).
    EXPECT_GE(font.LineHeight(), -c.height);
    // The bound uses integer arithmetic: for -11 it is 33 / 2 = 16, for -12 it is 18.
    EXPECT_LE(font.LineHeight(), -c.height * 3 / 2);
  }
  Font cell("Trebuchet MS", 14, 400);
  EXPECT_EQ(cell.LineHeight(), 14);
  // A face whose ascent and descent make up its em (Carlito) fills the cell with its pixel size.
  EXPECT_LE(cell.PixelSize(), 14);
}

TEST(FontTest, BoldTextIsWiderThanRegular) {
  Font regular("Trebuchet MS", -12, 400);
  Font bold("Trebuchet MS", -12, 700);
  // Same text and size, so only the weight can make the width differ.
  EXPECT_GT(Measure(bold, u"Brightness", kTextSingleLine).Width(),
            Measure(regular, u"Brightness", kTextSingleLine).Width());
}

TEST(DrawTextTest, MeasuringASingleLineSetsRightAndBottom) {
  Font font("Trebuchet MS", -12, 400);
  Rect rect = Measure(font, u"Cancel", kTextSingleLine);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_GT(rect.Width(), 25);
  EXPECT_LT(rect.Width(), 50);
  EXPECT_EQ(rect.Height(), font.LineHeight());
  // An empty string gives no line, so its height is 0 even though the font has a line height.
  EXPECT_EQ(Measure(font, u"", kTextSingleLine).Height(), 0);
}

TEST(DrawTextTest, AmpersandsAreDrawnLiterally) {
  Font font("Trebuchet MS", -12, 400);
  // A plain `&` is not a prefix marker that disappears, and `&&` is not collapsed into one
  // character; both cases measure wider.
  EXPECT_GT(Measure(font, u"A&B", kTextSingleLine).Width(), Measure(font, u"AB", kTextSingleLine).Width());
  EXPECT_GT(Measure(font, u"Skin && Tone", kTextSingleLine).Width(),
            Measure(font, u"Skin & Tone", kTextSingleLine).Width());
}

TEST(DrawTextTest, LogicalMeasuresDoNotDependOnTheScale) {
  Font font("Trebuchet MS", -12, 400);
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    // The tolerance of 1 allows for widths being rounded up at each scale.
    EXPECT_NEAR(Measure(font, u"Main Preview Background Color", kTextSingleLine, 0, scale).Width(),
                Measure(font, u"Main Preview Background Color", kTextSingleLine).Width(), 1)
        << scale;
  }
}

TEST(DrawTextTest, WordBreakSplitsAtSpacesAndLineFeeds) {
  Font font("Trebuchet MS", -12, 400);
  int line = font.LineHeight();
  // `word` is the single-line width of one "Silver". The widths below add room for the spaces, so
  // that three, two or one word fit on each line.
  int word = Measure(font, u"Silver", kTextSingleLine).Width();
  struct Case {
    std::u16string text;
    int width;
    int lines;
  } cases[] = {
      {u"Silver Silver Silver", word * 3 + 20, 1},
      {u"Silver Silver Silver", word * 2 + 8, 2},
      {u"Silver Silver Silver", word + 2, 3},
      {u"Same\nLayer", 400, 2},
      {u"Same\r\nLayer", 400, 2},
      {u"Silverlining", word, 1},  // a word wider than the rectangle keeps one line
  };
  for (const Case& c : cases) {
    Rect rect = Measure(font, c.text, kTextWordBreak, c.width);
    // Each line adds exactly one line height, so the height counts the lines.
    EXPECT_EQ(rect.Height(), c.lines * line) << c.width;
  }
  // The rectangle keeps its width unless a word does not fit.
  EXPECT_EQ(Measure(font, u"Silver Silver", kTextWordBreak, 300).Width(), 300);
  // "Silverlining" is wider than `word`, so its rectangle grows past the given width.
  EXPECT_GT(Measure(font, u"Silverlining", kTextWordBreak, word).Width(), word);
  // A single line ignores line feeds; without either flag only line feeds break lines.
  EXPECT_EQ(Measure(font, u"Same\nLayer", kTextSingleLine).Height(), line);
  // With flag 0 and width `word`, "Silver Silver" is wider than the rectangle yet stays one line;
  // only the line feed breaks it.
  EXPECT_EQ(Measure(font, u"Silver Silver\nSilver", 0, word).Height(), 2 * line);
}

TEST(DrawTextTest, AlignmentAndVerticalCentring) {
  Font font("Trebuchet MS", -16, 400);
  struct Case {
    unsigned flags;
    const char* name;
  } cases[] = {{kTextLeft, "left"}, {kTextCenter, "centre"}, {kTextRight, "right"}};
  Rect bounds[3];
  for (int i = 0; i < 3; ++i) {
    // The 200x60 surface gives the expected edges: near x = 0, around x = 100, past x = 195, and
    // around y = 30.
    Surface surface(200, 60);
    DeviceContext dc(&surface);
    dc.SelectFont(&font);
    dc.SetTextColor(MakeRgb(255, 255, 255));
    Rect rect{0, 0, 200, 60};
    dc.DrawText(u"OK", rect, cases[i].flags | kTextSingleLine | kTextVCenter);
    bounds[i] = InkBounds(surface);
    ASSERT_FALSE(bounds[i].IsEmpty()) << cases[i].name;
  }
  EXPECT_LT(bounds[0].left, 5);
  // The midpoint of the ink lies within 3 pixels of the centre, x = 100.
  EXPECT_NEAR((bounds[1].left + bounds[1].right) / 2, 100, 3);
  EXPECT_GT(bounds[2].right, 195);
  // Centred vertically: the glyphs sit around the middle of the 60-pixel rectangle.
  EXPECT_NEAR((bounds[0].top + bounds[0].bottom) / 2, 30, 4);
}

TEST(DrawTextTest, TextIsClippedToItsRectangleUnlessAskedNotTo) {
  Font font("Trebuchet MS", -16, 400);
  for (bool noClip : {false, true}) {
    Surface surface(200, 40);
    DeviceContext dc(&surface);
    dc.SelectFont(&font);
    dc.SetTextColor(MakeRgb(255, 255, 255));
    // The rectangle is 20 pixels wide, far narrower than the text, so any ink right of x = 20
    // shows that clipping was off.
    Rect rect{0, 0, 20, 40};
    dc.DrawText(u"Thumbnail Background", rect, kTextSingleLine | (noClip ? kTextNoClip : 0u));
    EXPECT_EQ(InkBounds(surface).right > 20, noClip);
  }
}

}  // namespace
}  // namespace vl::gfx
