/*
 * Checks CSliderBarTouch and CSliderBar against worked numbers: where the thumb sits for a value,
 * which value lies under an x position, when a press grabs the thumb or jumps, and how far the hit
 * area reaches. Each case builds a fresh Bar with a holder, an owner and a bar of the owner's
 * size. The tests write value directly and read it back through the holder.
 */
#include "controls/slider_bar.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "controls/value_holder.h"

namespace {

struct Bar {
  explicit Bar(int32_t min, int32_t max, RECT rect = RECT{0, 0, 214, 26}) : holder(&value, 0), bar(&owner, &holder) {
    holder.SetRawMin(min);
    holder.SetRawMax(max);
    owner.SetRect(rect);
    bar.SetRect(RECT{0, 0, rect.Width(), rect.Height()});
  }
  int32_t value = 0;
  CGenericControl owner;
  CValueHolder holder;
  CSliderBarTouch bar;
};

TEST(SliderBarTest, TouchGeometryKeepsHalfAThumbAtBothEnds) {
  struct Case {
    int32_t min, max, value;
    int width;
    int thumb;
  };
  // The touch track runs from 7 to width - 7, half of the 14-pixel thumb at each end. For 0..3 at
  // 1: 7 + 1/3 × 200 = 73.67, rounded to 74. For width 150 at 33: 7 + 0.33 × 136 = 51.88, so 52.
  // An empty range, or widths 10 and 14 that leave no track, put the thumb at 7.
  const Case cases[] = {
      {0, 100, 0, 214, 7},     {0, 100, 50, 214, 107},  {0, 100, 100, 214, 207}, {-100, 100, 0, 214, 107},
      {0, 3, 1, 214, 74},      {0, 3, 2, 214, 140},     {0, 40, 1, 214, 12},     {0, 100, 33, 150, 52},
      {5, 5, 5, 214, 7},       {0, 100, 50, 10, 7},     {0, 100, 100, 14, 7},
      // A bar over a whole int variable: differences of values do not overflow.
      {INT32_MIN, INT32_MAX, 0, 214, 107}, {INT32_MIN, INT32_MAX, INT32_MAX, 214, 207},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " = " << c.value << " on " << c.width);
    Bar bar(c.min, c.max, RECT{0, 0, c.width, 26});
    bar.value = c.value;
    EXPECT_EQ(bar.bar.ThumbPosition(), c.thumb);
  }
  Bar moved(0, 100, RECT{0, 0, 214, 26});
  // Only the bar's own rectangle moves, so the thumb is 20 + 107.
  moved.bar.SetRect(RECT{20, 0, 234, 26});
  moved.value = 50;
  EXPECT_EQ(moved.bar.ThumbPosition(), 127) << "from the bar's left edge";
}

TEST(SliderBarTest, PositionToValueRoundsHalfUpAndClamps) {
  struct Case {
    int32_t min, max;
    int width;
    int x;
    int32_t expected;
  };
  // Rounding is half up. x 8 gives 1/200 × 100 = 0.5, so 1. On 0..3, x 41 gives 34/200 × 3 = 0.51,
  // so 1, while x 40 gives 0.495, so 0. Positions outside 7..207 clamp to the ends, and widths
  // without a track return the minimum.
  const Case cases[] = {
      {0, 100, 214, 7, 0},     {0, 100, 214, 107, 50},  {0, 100, 214, 207, 100}, {0, 100, 214, -40, 0},
      {0, 100, 214, 400, 100}, {0, 3, 214, 41, 1},      {0, 3, 214, 40, 0},      {-100, 100, 214, 108, 1},
      {0, 100, 214, 8, 1},     {0, 100, 214, 200, 97},  {5, 5, 214, 100, 5},     {0, 100, 14, 100, 0},
      {0, 100, 10, 100, 0},
      {INT32_MIN, INT32_MAX, 214, 7, INT32_MIN}, {INT32_MIN, INT32_MAX, 214, 207, INT32_MAX},
      {INT32_MIN, INT32_MAX, 214, 4000, INT32_MAX}, {INT32_MIN, INT32_MAX, 214, -4000, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.x << " on " << c.width);
    Bar bar(c.min, c.max, RECT{0, 0, c.width, 26});
    EXPECT_EQ(bar.bar.PositionToValue(c.x), c.expected);
  }
}

TEST(SliderBarTest, APressNearTheThumbGrabsItAndAFarPressJumps) {
  struct Case {
    const char* name;
    int press;
    int32_t afterPress;
    int grabOffset;
    int moveTo;
    int32_t afterMove;
  };
  // The thumb sits at 107 and the grab width is 18. A press within 9 pixels, 9 included, holds the
  // thumb with offset press - 107, and a move then puts the thumb at x - offset: 132 - 5 = 127
  // gives 60. A press 10 or more pixels away sets the value there and leaves the offset 0.
  const Case cases[] = {
      {"5 pixels right of the centre holds the thumb", 112, 50, 5, 132, 60},
      {"9 pixels left is still on the thumb", 98, 50, -9, 88, 45},
      {"exactly on the centre", 107, 50, 0, 117, 55},
      {"20 pixels away jumps there", 127, 60, 0, 137, 65},
      {"10 pixels away jumps there", 97, 45, 0, 97, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bar bar(0, 100);
    bar.value = 50;
    bar.bar.OnMouseDown(POINT{c.press, 13});
    EXPECT_EQ(bar.value, c.afterPress);
    EXPECT_EQ(bar.bar.GetGrabOffset(), c.grabOffset);
    bar.bar.OnMouseMove(POINT{c.moveTo, 13});
    EXPECT_EQ(bar.value, c.afterMove);
    bar.bar.OnMouseUp(POINT{c.moveTo, 13});
    EXPECT_EQ(bar.bar.GetGrabOffset(), 0);
  }
}

TEST(SliderBarTest, HitTestIsWidenedByHalfTheGrabWidth) {
  struct Case {
    POINT point;
    bool hit;
  };
  // The bar spans 0..214 by 0..26. Half of the 18-pixel grab width widens x to -9..223, while y
  // stays 0..26 with both edges included.
  const Case cases[] = {{{-9, 10}, true}, {{-10, 10}, false}, {{223, 10}, true}, {{224, 10}, false},
                        {{100, 0}, true}, {{100, 26}, true},  {{100, 27}, false}};
  Bar bar(0, 100);
  EXPECT_EQ(bar.bar.ThumbWidth(), 18);
  for (const Case& c : cases) EXPECT_EQ(bar.bar.HitTest(c.point), c.hit) << c.point.x << "," << c.point.y;
}

// The plain bar keeps no margins, so 0..200 maps straight onto 0..100, and its hit area widens by
// 4, half of 8.
TEST(SliderBarTest, ThePlainBarMapsTheWholeWidth) {
  int32_t value = 50;
  CGenericControl owner;
  CValueHolder holder(&value, 0);
  holder.SetRawMax(100);
  CSliderBar bar(&owner, &holder);
  bar.SetRect(RECT{0, 0, 200, 20});
  EXPECT_EQ(bar.ThumbWidth(), 8);
  EXPECT_EQ(bar.ThumbPosition(), 100);
  EXPECT_EQ(bar.PositionToValue(150), 75);
  EXPECT_EQ(bar.PositionToValue(-3), 0);
  EXPECT_TRUE(bar.HitTest(POINT{-4, 5}));
  EXPECT_FALSE(bar.HitTest(POINT{-5, 5}));
  EXPECT_EQ(bar.GetBedColor(0), 0xFFFFFFu);
  EXPECT_EQ(bar.GetBedColor(1), 0x404040u);
}

}  // namespace
