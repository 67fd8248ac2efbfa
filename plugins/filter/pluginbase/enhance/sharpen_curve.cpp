// The sharpening table, computed in double precision and truncated: entry 65534 is 20,479.
#include "enhance/sharpen_curve.h"

#include <cmath>
#include <vector>

namespace VLAPIEX {

const int32_t* SharpenCurve() {
  // A function-local static: the compiler's one-time initialisation lets exactly one thread build it while the
  // others wait.
  static const std::vector<int32_t> curve = [] {
    std::vector<int32_t> table(kSharpenCurveSize);
    for (int32_t k = 0; k < kSharpenCurveSize; ++k) {
      table[k] = static_cast<int32_t>(std::trunc(2000.0 * std::pow(k / 2000.0, 2.0 / 3.0)));
    }
    return table;
  }();
  return curve.data();
}

}  // namespace VLAPIEX
