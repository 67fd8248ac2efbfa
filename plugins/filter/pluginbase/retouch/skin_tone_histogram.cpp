// Filling the skin-tone histogram and reading the five settings out of it.
#include "retouch/skin_tone_histogram.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

#include "processing/hsl16_conversion.h"

CSkinToneHistogram::CSkinToneHistogram() : cells_(kCells, 0) {}

void CSkinToneHistogram::Start(bool centreWeighted, int32_t centreX, int32_t centreY, int32_t radius,
                               const FaceFalloff& face) {
  std::fill(cells_.begin(), cells_.end(), 0);
  centreWeighted_ = centreWeighted;
  centreX_ = centreX;
  centreY_ = centreY;
  radius_ = radius;
  face_ = face;
}

bool CSkinToneHistogram::AddSample(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y) {
  // The samples are judged in the same hue and saturation as the mask kernels judge pixels.
  const VLAPIEX::Hsl16 hsl = VLAPIEX::RgbToHsl16(red, green, blue);
  const int32_t hueBin = hsl.hue >> 8;
  if (hueBin >= 32) return false;
  const int32_t saturationBin = hsl.saturation >> 8;
  const int32_t luminanceBin = std::min(255, static_cast<int32_t>(hsl.lightness / 255.0 + 0.5));
  const int32_t cell = hueBin * 1024 + (saturationBin >> 3) * 32 + (luminanceBin >> 3);

  double weight = 1.0;
  if (centreWeighted_) {
    const double dx = x - centreX_, dy = y - centreY_;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // A region without extent is all centre.
    double falloff = 1.0;
    if (radius_ > 0) falloff = 1.0 - 2.0 * std::min(static_cast<double>(radius_), distance) / (3.0 * radius_);
    // The last hue bin, at the yellow end of the range, counts for less.
    if (hueBin > 30) falloff *= (32 - hueBin) / 30.0;
    const double luminance = (luminanceBin >> 3) / 32.0;
    weight = luminance * luminance * falloff;
  }
  if (face_.radius > 0) {
    // The region grown around a face takes in hair, background and clothes, often more of them than skin; the
    // face's middle is skin, so the samples count by how near it they lie and those beyond the circle that the
    // face box holds not at all.
    const double dx = x - face_.centreX, dy = y - face_.centreY;
    weight *= std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / face_.radius);
  }
  cells_[static_cast<size_t>(cell)] += static_cast<int64_t>(weight * kSampleScale * kSampleScale * kSampleScale);
  return true;
}

int64_t CSkinToneHistogram::ReshapedWeight(int32_t cell, int64_t weight) {
  const int32_t hue = cell / 1024, luminance = cell % 32;
  // Hues at either end of the skin range keep less of their bright share; then the further from bin 16 the less a
  // cell weighs, down to nothing at bin 0.
  if (hue < 6) {
    const int64_t dark = (128 - luminance) * weight / 128;
    weight = dark + (weight - dark) * hue / 6;
  } else if (hue > 26) {
    const int64_t dark = (128 - luminance) * weight / 128;
    weight = dark + (weight - dark) * (32 - hue) / 6;
  }
  return weight - int64_t{(16 - hue) * (16 - hue)} * weight / 256;
}

std::vector<int32_t> CSkinToneHistogram::OrderCells(const std::vector<int64_t>& weights) {
  // The bins that the cells with weight span.
  int32_t low[3] = {INT_MAX, INT_MAX, INT_MAX}, high[3] = {INT_MIN, INT_MIN, INT_MIN};
  for (int32_t index = 0; index < kCells; ++index) {
    if (weights[static_cast<size_t>(index)] == 0) continue;
    const int32_t bins[3] = {index / 1024, (index / 32) % 32, index % 32};
    for (int k = 0; k < 3; ++k) low[k] = std::min(low[k], bins[k]), high[k] = std::max(high[k], bins[k]);
  }
  // How far an empty cell lies outside that span, counted as the latitude counts each spread (a hue bin 4/3, a
  // saturation bin 1/2, a luminance bin 1), in sixths; 0 inside the span, and for every cell when no cell has
  // weight.
  auto outside = [&](int32_t index) {
    if (low[0] > high[0]) return 0;
    const int32_t bins[3] = {index / 1024, (index / 32) % 32, index % 32};
    constexpr int32_t kSixths[3] = {8, 3, 6};
    int32_t distance = 0;
    for (int k = 0; k < 3; ++k) {
      distance = std::max({distance, (low[k] - bins[k]) * kSixths[k], (bins[k] - high[k]) * kSixths[k]});
    }
    return distance;
  };
  std::vector<int32_t> order(kCells);
  std::iota(order.begin(), order.end(), 0);
  std::vector<int32_t> distance(kCells, 0);
  for (int32_t index = 0; index < kCells; ++index) {
    if (weights[static_cast<size_t>(index)] == 0) distance[static_cast<size_t>(index)] = outside(index);
  }
  // Heaviest first. Cells that no sample reached all weigh 0, and when fewer than kSpreadCells cells have weight
  // (always, for a face region) some of them enter the spreads. In index order they would bring hue bins 0 to 4
  // and every saturation and luminance bin, driving the latitude to its ceiling whatever was sampled; so the
  // empty cells inside the span of the sampled bins come first (they widen no spread), then the others by how much
  // they would widen it. Cells still alike keep their index order.
  std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
    const int64_t weightA = weights[static_cast<size_t>(a)], weightB = weights[static_cast<size_t>(b)];
    if (weightA != weightB) return weightA > weightB;
    return distance[static_cast<size_t>(a)] < distance[static_cast<size_t>(b)];
  });
  return order;
}

AutoSkinToneResult CSkinToneHistogram::Evaluate(bool faceRegion, int32_t latitudeFloor) const {
  std::vector<int64_t> reshaped(kCells);
  double total = 0;
  for (int32_t index = 0; index < kCells; ++index) {
    reshaped[static_cast<size_t>(index)] = ReshapedWeight(index, cells_[static_cast<size_t>(index)]);
    total += static_cast<double>(reshaped[static_cast<size_t>(index)]);
  }
  // Around a face the cells are taken by the weight they count with, and the spreads come from the heaviest cells
  // that hold half of it: a face region holds far fewer than 5,000 cells, so by count every cell a stray pixel of
  // an eye, a tooth or a strand of hair reached would stretch the spreads to their ceiling, the mask's latitude
  // with them. Greys (hue bin 0) count for nothing there, as they do in the means.
  const std::vector<int32_t> order = OrderCells(faceRegion ? reshaped : cells_);
  const double spreadWeight = faceRegion ? kFaceSpreadShare * total : 0.0;

  int32_t lowHue = INT_MAX, highHue = INT_MIN, lowSaturation = INT_MAX, highSaturation = INT_MIN;
  int32_t lowLuminance = INT_MAX, highLuminance = INT_MIN;
  double sum = 0, hueSum = 0, saturationSum = 0, luminanceSum = 0;
  for (int32_t i = 0; i < kVisitedCells; ++i) {
    const int32_t index = order[static_cast<size_t>(i)];
    const int32_t hue = index / 1024, saturation = (index / 32) % 32, luminance = index % 32;
    const int64_t weight = reshaped[static_cast<size_t>(index)];
    if (i < kSpreadCells && (!faceRegion || i == 0 || sum < spreadWeight)) {
      lowHue = std::min(lowHue, hue), highHue = std::max(highHue, hue);
      lowSaturation = std::min(lowSaturation, saturation), highSaturation = std::max(highSaturation, saturation);
      lowLuminance = std::min(lowLuminance, luminance), highLuminance = std::max(highLuminance, luminance);
    }
    sum += static_cast<double>(weight);
    hueSum += static_cast<double>(weight * hue);
    saturationSum += static_cast<double>(weight * saturation);
    luminanceSum += static_cast<double>(weight * luminance);
  }
  if (sum > 0) {
    hueSum /= sum;
    saturationSum /= sum;
    luminanceSum /= sum;
  }

  AutoSkinToneResult result;
  // The mean bins' centres in the units the mask reads the settings in: a hue bin is 256 hue units and vlSh's
  // engine value is its setting x 76.8 - 4608; a saturation or luminance bin is 2048 units and vlSs's and vlSt's
  // engine values are their settings x 573.44. (Read as fractions of 200 and 100 instead, the hue would land up
  // to 26 degrees away from the samples' and the saturation and luminance an eighth below them.)
  result.hue = static_cast<int32_t>(((hueSum + 0.5) * 256.0 + kHueOffset) / kHueUnitsPerStep + 0.5);
  result.saturation = std::min(100, static_cast<int32_t>((saturationSum + 0.5) * 2048.0 / kLevelUnitsPerStep + 0.5));
  result.luminance = std::min(100, static_cast<int32_t>((luminanceSum + 0.5) * 2048.0 / kLevelUnitsPerStep + 0.5));

  const int32_t hueSpread = (highHue - lowHue) * 25600 / 19200;
  const float spread = std::max({static_cast<float>(hueSpread), (highSaturation - lowSaturation) / 2.0f,
                                 static_cast<float>(highLuminance - lowLuminance)});
  int32_t latitude = std::min(100, static_cast<int32_t>(2.0f * spread));
  if (faceRegion) latitude += (100 - latitude) / 4;
  latitude = std::max(latitude, latitudeFloor);
  result.latitude = latitude;

  result.fuzziness = 100;
  if (!faceRegion && hueSpread < latitude / 2) {
    const int32_t edge = latitude / 10;
    const auto fuzziness = static_cast<int32_t>(static_cast<float>(hueSpread - edge) * 100.0f /
                                                static_cast<float>(latitude / 2 - edge));
    result.fuzziness = std::clamp(fuzziness, 20, 100);
  }
  return result;
}
