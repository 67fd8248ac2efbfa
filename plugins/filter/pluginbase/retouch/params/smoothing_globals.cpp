/*
 * Holds the process-wide recombination blend divisor and sets it from a quality: 48 for 1, 32 for
 * 2, else 64.
 */
#include "retouch/params/smoothing_globals.h"

namespace VLAPIEX {

std::atomic<int32_t> CombineBlendDivisor{64};

void SetSmoothingGlobals(int32_t quality) {
  int32_t divisor = 64;
  if (quality == 1) divisor = 48;
  if (quality == 2) divisor = 32;
  CombineBlendDivisor.store(divisor, std::memory_order_relaxed);
}

}  // namespace VLAPIEX
