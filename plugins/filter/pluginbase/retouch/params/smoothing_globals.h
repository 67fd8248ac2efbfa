// Process-wide settings of the smoothing, set by the image engine before any smoothing runs and only read while
// it runs. Worker threads read them concurrently, so they are atomic.
#pragma once

#include <atomic>
#include <cstdint>

namespace VLAPIEX {

// The divisor of the recombination's edge-steered blend: 64, 48 or 32 by quality. The engine always passes a
// quality outside 0..2, so it is 64 in every run.
extern std::atomic<int32_t> CombineBlendDivisor;

// Sets the process-wide values from the quality (0, 1 or 2; anything else counts as 0).
void SetSmoothingGlobals(int32_t quality);

}  // namespace VLAPIEX
