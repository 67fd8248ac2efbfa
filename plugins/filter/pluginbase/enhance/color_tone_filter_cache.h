// The colour-tone tables of the last amounts a run asked for. Every worker context of a run needs the same four
// tables (a megabyte each set); building them once and handing each context a filter that reads them keeps the
// interface thread from allocating, zeroing and filling a set per worker, and a slider drag that leaves the tone
// amounts alone reuses the set of the pass before.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "enhance/color_tone_filter.h"

namespace VLAPIEX {

class CColorToneFilterCache {
 public:
  // A filter of its own for the amounts (after their limits and the halving of a negative contrast), sharing the
  // tables of every other filter this cache gave out for the same amounts since they last changed. Null when the
  // tables cannot be allocated.
  std::unique_ptr<CColorToneFilter> Get(int32_t contrast, int32_t brightness, int32_t tint, int32_t warmth);

 private:
  struct Amounts {
    int32_t contrast = 0, brightness = 0, tint = 0, warmth = 0;
    bool operator==(const Amounts&) const = default;
  };

  std::mutex mutex_;
  Amounts amounts_;
  // The filter that built the current tables; contexts still reading older tables keep those alive themselves.
  std::unique_ptr<CColorToneFilter> built_;
};

}  // namespace VLAPIEX
