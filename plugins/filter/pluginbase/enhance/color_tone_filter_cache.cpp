// Building the colour-tone tables of a run once and sharing them between its contexts.
#include "enhance/color_tone_filter_cache.h"

#include <new>

namespace VLAPIEX {

namespace {

// A colour-tone filter with tables of its own built from the four tone amounts, or null when its tables cannot be
// had.
std::unique_ptr<CColorToneFilter> BuildColorToneFilter(int32_t contrast, int32_t brightness, int32_t tint,
                                                       int32_t warmth) {
  std::unique_ptr<CColorToneFilter> filter(new (std::nothrow) CColorToneFilter);
  if (!filter || !filter->Allocate()) return nullptr;
  filter->BuildToneCurves(contrast, brightness);
  filter->SetTint(tint);
  filter->SetWarmth(warmth);
  const int32_t t = tint;
  const int32_t m = warmth * 128;
  // The hue shifts turn orange (around 50 degrees) most; both curves leave 200 to 270 degrees alone.
  filter->BuildHueCurves(2 * t / 3, t, 2 * t / 3, t / 2, 0, 0, t / 2, m / 60, m / 60, m / 40, m / 80, 0, 0, m / 80);
  return filter;
}

}  // namespace

std::unique_ptr<CColorToneFilter> CColorToneFilterCache::Get(int32_t contrast, int32_t brightness, int32_t tint,
                                                             int32_t warmth) {
  const Amounts amounts{contrast, brightness, tint, warmth};
  std::lock_guard<std::mutex> lock(mutex_);
  if (built_ == nullptr || !(amounts == amounts_)) {
    built_.reset();
    built_ = BuildColorToneFilter(contrast, brightness, tint, warmth);
    if (built_ == nullptr) return nullptr;
    amounts_ = amounts;
  }
  std::unique_ptr<CColorToneFilter> filter(new (std::nothrow) CColorToneFilter);
  if (!filter || !filter->ShareTables(*built_)) return nullptr;
  return filter;
}

}  // namespace VLAPIEX
