/*
 * Checks a photo's shorter side against the minimum retouch size and words the refusal.
 */
#include "standalone/retouch_size.h"

#include <algorithm>

#include "platform/text/decimal.h"

std::optional<std::u16string> RetouchSizeProblem(const CSharedPixelBuffer& pixels) {
  const int shorterSide = std::min(pixels.GetWidth(), pixels.GetHeight());
  // A 200 x 900 photo reports 200; 256 or more on both sides gives none.
  if (shorterSide >= kMinRetouchSide) return std::nullopt;
  return u"it is " + vl::text::FormatInteger(shorterSide) + u" pixels on its shorter side; photos need at least " +
         vl::text::FormatInteger(kMinRetouchSide) + u" pixels a side to be retouched";
}
