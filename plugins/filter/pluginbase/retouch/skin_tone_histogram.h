// The weighted colour histogram of the skin-tone estimate and the statistics drawn from it. A cell packs three
// 5-bit bins, hue bin x 1024 + saturation bin x 32 + luminance bin; the 32 hue bins cover the first 32/256 of the
// colour circle (red through orange), so only skin-hued samples are counted.
#pragma once

#include <cstdint>
#include <vector>

#include "retouch/auto_skin_tone.h"

class CSkinToneHistogram {
 public:
  static constexpr int32_t kCells = 32768;
  // Cells visited by the statistics, and of them those whose bins give the spreads.
  static constexpr int32_t kVisitedCells = 10000;
  static constexpr int32_t kSpreadCells = 5000;
  // 1 x 100 x 100 x 100: an unweighted sample.
  static constexpr double kSampleScale = 100.0;

  CSkinToneHistogram();

  // Empties the cells. With centre weighting, samples weigh less away from (centreX, centreY): 1 at the centre,
  // 1/3 at radius and beyond, times the square of their luminance bin / 32.
  void Start(bool centreWeighted, int32_t centreX, int32_t centreY, int32_t radius);
  // Counts the 16-bit sample at picture position (x, y) when its hue is skin-like; false when it is not.
  bool AddSample(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y);

  int64_t GetCell(int32_t index) const { return cells_[static_cast<size_t>(index)]; }

  // The five settings from the heaviest cells. In face-region mode the latitude is raised by a quarter of its
  // distance to 100 and the fuzziness is 100; the latitude never falls below latitudeFloor.
  AutoSkinToneResult Evaluate(bool faceRegion, int32_t latitudeFloor) const;
  // The cell indices in the order the statistics visit them: by decreasing weight, the empty cells ordered so that
  // they widen the spreads as little as they can.
  std::vector<int32_t> OrderCells() const;

 private:
  std::vector<int64_t> cells_;
  bool centreWeighted_ = false;
  int32_t centreX_ = 0;
  int32_t centreY_ = 0;
  int32_t radius_ = 0;
};
