/*
 * Drives CScrollBar through the Bar fixture, which binds a CSDKValue as the position through a
 * CValueHolder and gives the bar a rectangle 17 thick. Table cases check the five parts' geometry
 * across lengths, ranges and both orientations, the step sizes and clamping of arrow and track
 * presses, and how the thumb drag maps back onto 0..maximum. Presses are followed by a release to
 * show the pressed state clears and the value stays, and a bar without range must ignore presses.
 */
#include "controls/scroll_bar.h"

#include <gtest/gtest.h>

#include "app/values/sdk_value.h"
#include "controls/value_holder.h"

namespace {

// A bar over a position of `maximum` with page `page`, `length` pixels long (17 thick).
struct Bar {
  Bar(int32_t maximum, int32_t page, int length, bool horizontal = true) : bar(&owner, &holder, horizontal) {
    position.SetMax(maximum);
    position.SetStep(page);
    holder.SetDefinition(&position);
    bar.SetRect(horizontal ? RECT{0, 0, length, 17} : RECT{0, 0, 17, length});
  }
  // The index follows the order of ComputeParts' arguments, named by the enum below.
  RECT Part(int index) {
    RECT parts[5];
    bar.ComputeParts(parts[0], parts[1], parts[2], parts[3], parts[4]);
    return parts[index];
  }
  CSDKValue position;
  CValueHolder holder;
  CGenericControl owner;
  CScrollBar bar;
};

enum { kFirst, kSecond, kBefore, kAfter, kThumb };

TEST(ScrollBarTest, PartsFollowTheRangeThePageAndTheLength) {
  struct Case {
    const char* name;
    int32_t maximum, page, value;
    int length;
    bool horizontal;
    int arrow;       // each arrow's length
    int thumbStart;  // along the bar; -1 = no thumb
    int thumbLength;
  };
  // Traces: 52 px has a track of 18 and 18*52/1052 = 0, raised to 8; at the end the offset is
  // 1000*151/1000 = 151; the small range gives 183*217/227 = 174 and an offset of 5*(183-174)/10 =
  // 4.
  const Case cases[] = {
      {"30 px: arrows only", 100, 10, 0, 30, true, 15, -1, 0},
      {"track of 17 px: no thumb", 100, 10, 0, 51, true, 17, -1, 0},
      {"track of 18 px: a thumb of 8", 1000, 10, 0, 52, true, 17, 17, 8},
      {"217 px at 0", 1000, 100, 0, 217, true, 17, 17, 32},
      {"217 px at 500", 1000, 100, 500, 217, true, 17, 17 + 75, 32},
      {"217 px at the end", 1000, 100, 1000, 217, true, 17, 17 + 151, 32},
      {"vertical 217 px at 500", 1000, 100, 500, 217, false, 17, 17 + 75, 32},
      {"small range: a long thumb", 10, 200, 5, 217, true, 17, 17 + 4, 174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bar bar(c.maximum, c.page, c.length, c.horizontal);
    bar.position.SetValue(c.value);
    auto start = [&](const RECT& r) { return c.horizontal ? r.left : r.top; };
    auto end = [&](const RECT& r) { return c.horizontal ? r.right : r.bottom; };
    EXPECT_EQ(start(bar.Part(kFirst)), 0);
    EXPECT_EQ(end(bar.Part(kFirst)), c.arrow);
    EXPECT_EQ(start(bar.Part(kSecond)), c.length - c.arrow);
    EXPECT_EQ(end(bar.Part(kSecond)), c.length);
    const RECT thumb = bar.Part(kThumb);
    if (c.thumbStart < 0) {
      EXPECT_EQ(thumb, (RECT{0, 0, 0, 0}));
      EXPECT_EQ(bar.Part(kBefore), (RECT{0, 0, 0, 0}));
      EXPECT_EQ(bar.Part(kAfter), (RECT{0, 0, 0, 0}));
      continue;
    }
    EXPECT_EQ(start(thumb), c.thumbStart);
    EXPECT_EQ(end(thumb) - start(thumb), c.thumbLength);
    EXPECT_EQ(start(bar.Part(kBefore)), c.arrow);
    EXPECT_EQ(end(bar.Part(kBefore)), start(thumb));
    EXPECT_EQ(start(bar.Part(kAfter)), end(thumb));
    EXPECT_EQ(end(bar.Part(kAfter)), c.length - c.arrow);
  }
}

TEST(ScrollBarTest, ArrowsStepAQuarterPageTheTrackAWholePageClamped) {
  struct Case {
    const char* name;
    int32_t page, value;
    int x;
    int32_t expected;
  };
  // 217 px over 0..1000: the thumb at value 500 spans 92..124.
  const Case cases[] = {
      {"right arrow, page 100", 100, 500, 210, 525},
      {"left arrow, page 100", 100, 500, 5, 475},
      {"right arrow, page 3", 3, 500, 210, 501},
      {"left arrow, page 7", 7, 500, 5, 499},
      {"track before the thumb", 100, 500, 50, 400},
      {"track after the thumb", 100, 500, 150, 600},
      {"left arrow at 0 stays", 100, 0, 5, 0},
      {"track before near the end", 100, 950, 20, 850},
      {"track after near the end is clamped", 100, 950, 195, 1000},
      {"right arrow at the end stays", 100, 1000, 210, 1000},
      {"the thumb itself moves nothing", 100, 500, 100, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bar bar(1000, c.page, 217);
    bar.position.SetValue(c.value);
    // y 8 is the middle of the bar's thickness, so only x decides the part.
    bar.bar.OnMouseDown(POINT{c.x, 8});
    EXPECT_EQ(bar.position.GetValue(), c.expected);
    EXPECT_TRUE(bar.bar.IsPressed());
    bar.bar.OnMouseUp(POINT{c.x, 8});
    EXPECT_FALSE(bar.bar.IsPressed());
    EXPECT_EQ(bar.position.GetValue(), c.expected) << "release changes nothing";
  }
}

TEST(ScrollBarTest, TheThumbDragMapsTheTrackOntoTheRange) {
  struct Case {
    int grabX;
    int moveX;
    int32_t expected;
  };
  // Thumb of 32 px at 17..49 for value 0; movable span 151 px.
  const Case cases[] = {{20, 20, 0}, {20, 95, 496}, {20, 171, 1000}, {20, 400, 1000}, {20, -50, 0}, {48, 48 + 1, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moveX);
    Bar bar(1000, 100, 217);
    bar.bar.OnMouseDown(POINT{c.grabX, 8});
    bar.bar.OnMouseMove(POINT{c.moveX, 8});
    EXPECT_EQ(bar.position.GetValue(), c.expected);
    bar.bar.OnMouseUp(POINT{c.moveX, 8});
    // After the release the thumb flag is clear, so this move must not drag.
    bar.bar.OnMouseMove(POINT{c.grabX, 8});
    EXPECT_EQ(bar.position.GetValue(), c.expected) << "no drag after the release";
  }
}

TEST(ScrollBarTest, ABarWithoutRangeIgnoresPresses) {
  // With maximum 0 the press returns before any flag is set or any step is taken.
  Bar bar(0, 100, 217);
  bar.bar.OnMouseDown(POINT{210, 8});
  EXPECT_FALSE(bar.bar.IsPressed());
  EXPECT_EQ(bar.position.GetValue(), 0);
}

}  // namespace
