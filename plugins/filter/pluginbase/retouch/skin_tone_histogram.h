// The weighted colour histogram of the skin-tone estimate and the statistics drawn from it. A cell packs three
// 5-bit bins, hue bin x 1024 + saturation bin x 32 + luminance bin; the 32 hue bins cover the first 32/256 of the
// colour circle (red through orange), so only skin-hued samples are counted.
#pragma once

#include <cstdint>
#include <vector>

#include "retouch/auto_skin_tone.h"

// Around a detected face, how samples count by their distance from the face's centre: 1 there, falling in a
// straight line to nothing at radius (the circle the face box holds). A radius of 0 weighs every sample alike.
struct FaceFalloff {
  double centreX = 0.0;
  double centreY = 0.0;
  double radius = 0.0;
};

class CSkinToneHistogram {
 public:
  static constexpr int32_t kCells = 32768;
  // Cells visited by the statistics, and of them those whose bins give the spreads.
  static constexpr int32_t kVisitedCells = 10000;
  static constexpr int32_t kSpreadCells = 5000;
  // 1 x 100 x 100 x 100: an unweighted sample.
  static constexpr double kSampleScale = 100.0;
  // The engine scales of the settings: vlSh's engine value is its setting x 76.8 - 4608 on the 65536-unit hue
  // circle, vlSs's and vlSt's are their settings x 573.44 on 0..65535.
  static constexpr double kHueUnitsPerStep = 76.8;
  static constexpr double kHueOffset = 4608.0;
  static constexpr double kLevelUnitsPerStep = 573.44;
  // Around a face, the spreads come from the heaviest cells that hold this share of the weight.
  static constexpr double kFaceSpreadShare = 0.5;

  CSkinToneHistogram();

  // Empties the cells. With centre weighting, samples weigh less away from (centreX, centreY): 1 at the centre,
  // 1/3 at radius and beyond, times the square of their luminance bin / 32. Around a face they also weigh by the
  // face's falloff.
  void Start(bool centreWeighted, int32_t centreX, int32_t centreY, int32_t radius, const FaceFalloff& face = {});
  // Counts the 16-bit sample at picture position (x, y) when its hue is skin-like; false when it is not.
  bool AddSample(int32_t red, int32_t green, int32_t blue, int32_t x, int32_t y);

  int64_t GetCell(int32_t index) const { return cells_[static_cast<size_t>(index)]; }

  // The five settings from the heaviest cells, hue, saturation and luminance in the units of vlSh, vlSs and vlSt.
  // In face-region mode the spreads come from the heaviest cells holding kFaceSpreadShare of the weight, the
  // latitude is raised by a quarter of its distance to 100 and the fuzziness is 100; the latitude never falls
  // below latitudeFloor.
  AutoSkinToneResult Evaluate(bool faceRegion, int32_t latitudeFloor) const;
  // A cell's weight as the statistics count it: hues away from bin 16 count less, bin 0 (the greys) nothing.
  static int64_t ReshapedWeight(int32_t cell, int64_t weight);
  // The cell indices in the order the statistics visit them: by decreasing weight, the empty cells ordered so that
  // they widen the spreads as little as they can.
  static std::vector<int32_t> OrderCells(const std::vector<int64_t>& weights);

 private:
  std::vector<int64_t> cells_;
  bool centreWeighted_ = false;
  int32_t centreX_ = 0;
  int32_t centreY_ = 0;
  int32_t radius_ = 0;
  FaceFalloff face_;
};
