#include "enhance/color_tone_filter_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace VLAPIEX {
namespace {

struct ToneAmounts {
  int32_t contrast, brightness, tint, warmth;
};

std::unique_ptr<CColorToneFilter> Fresh(const ToneAmounts& a) {
  CColorToneFilterCache cache;
  return cache.Get(a.contrast, a.brightness, a.tint, a.warmth);
}

void ExpectSameTables(const CColorToneFilter& filter, const CColorToneFilter& reference, int step) {
  EXPECT_EQ(filter.GetTint(), reference.GetTint()) << step;
  EXPECT_EQ(filter.GetWarmth(), reference.GetWarmth()) << step;
  const std::pair<int32_t*, int32_t*> tables[] = {{filter.GetHueTable(), reference.GetHueTable()},
                                                  {filter.GetSaturationTable(), reference.GetSaturationTable()},
                                                  {filter.GetSpareTable(), reference.GetSpareTable()},
                                                  {filter.GetToneTable(), reference.GetToneTable()}};
  for (const auto& [table, expected] : tables) {
    ASSERT_NE(table, nullptr) << step;
    EXPECT_TRUE(std::equal(table, table + CColorToneFilter::kTableSize, expected)) << step;
  }
}

// A run of requests as a slider drag makes them: each filter must hold the tables of its own amounts, built once
// per change of amounts, and must keep them after the cache moved on.
TEST(ColorToneFilterCache, FiltersShareTablesWhileTheAmountsStayAndKeepThemAfterAChange) {
  const ToneAmounts steps[] = {{0, 0, 0, 0},  {0, 0, 0, 0},  {40, 10, 0, 0}, {40, 10, 0, 0},
                               {40, 10, 0, 5}, {-60, 10, 0, 5}, {40, 10, 0, 0}, {40, 10, 0, 0}};
  CColorToneFilterCache cache;
  std::vector<std::unique_ptr<CColorToneFilter>> held;
  for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) {
    const ToneAmounts& a = steps[i];
    held.push_back(cache.Get(a.contrast, a.brightness, a.tint, a.warmth));
    ASSERT_NE(held.back(), nullptr);
    EXPECT_TRUE(held.back()->OwnsTables());
    const bool sameAsBefore = i > 0 && a.contrast == steps[i - 1].contrast && a.brightness == steps[i - 1].brightness &&
                              a.tint == steps[i - 1].tint && a.warmth == steps[i - 1].warmth;
    if (i > 0) {
      EXPECT_EQ(held[i]->GetToneTable() == held[i - 1]->GetToneTable(), sameAsBefore) << i;
    }
  }
  // Every filter, including those whose amounts the cache has left, reads what a fresh build gives.
  for (int i = 0; i < static_cast<int>(std::size(steps)); ++i) ExpectSameTables(*held[i], *Fresh(steps[i]), i);
  // Freeing the filters one by one, the first owner included, leaves the others' tables readable (the sanitizer
  // build catches a use after free).
  const std::unique_ptr<CColorToneFilter> last = cache.Get(40, 10, 0, 0);
  held.erase(held.begin() + 6);
  ExpectSameTables(*held.back(), *last, 7);
}

TEST(ColorToneFilterCache, SharingNeedsAFilterWithTablesOfItsOwn) {
  CColorToneFilter empty;
  CColorToneFilter filter;
  EXPECT_FALSE(filter.ShareTables(empty));
  EXPECT_EQ(filter.GetToneTable(), nullptr);
  EXPECT_FALSE(filter.OwnsTables());
  std::vector<int32_t> foreign(CColorToneFilter::kTableSize, 3);
  empty.SetToneTable(foreign.data());
  EXPECT_FALSE(filter.ShareTables(empty));
  EXPECT_EQ(filter.GetToneTable(), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
