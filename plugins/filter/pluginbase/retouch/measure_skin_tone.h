// One skin-tone measurement: the region to sample (the whole picture, or a region around a face), the sampling
// of a whole-image view of one pixel format into the histogram, and the settings read from it.
#pragma once

#include <cstdint>

#include "image/virtual_image.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/skin_tone_histogram.h"

struct SkinSampleRegion {
  FaceRect rect;           // sampled, clamped to the picture
  int32_t centreX = 0;     // centre and radius of the centre weighting
  int32_t centreY = 0;
  int32_t radius = 0;
  int32_t latitudeFloor = 0;
  int32_t step = 1;        // every step-th pixel in each direction
  FaceFalloff face;        // around a face: how samples count by their distance from its centre
};

// The whole picture: step 4, latitude at least 40.
SkinSampleRegion WholePictureRegion(int32_t width, int32_t height);
// A region around a face: a step from 1 to 4 by its share of the picture, latitude at least 60; its samples count
// by their distance from the middle of the face box (all alike when the box is empty).
SkinSampleRegion FaceSampleRegion(const FaceRect& rect, int32_t width, int32_t height, const FaceRect& face);

// Adds every step-th pixel of the region to the histogram (started for the region's centre weighting).
template <class Info>
void SampleSkinTone(VLAPIEX::CVirtualImage<Info, 0>& view, const SkinSampleRegion& region, bool centreWeighted,
                    CSkinToneHistogram& histogram) {
  using Sample = typename Info::Sample;
  constexpr int kShift = sizeof(Sample) == 1 ? 8 : 0;
  constexpr int kRedOffset = Info::ChannelOffset(VLAPIEX::kRed);
  constexpr int kGreenOffset = Info::ChannelOffset(VLAPIEX::kGreen);
  constexpr int kBlueOffset = Info::ChannelOffset(VLAPIEX::kBlue);
  histogram.Start(centreWeighted, region.centreX, region.centreY, region.radius, region.face);
  auto* tile = view.GetTypedTile(0);
  if (tile == nullptr) return;
  const auto& cells = tile->GetBuffer();
  for (int32_t y = region.rect.y0; y < region.rect.y1; y += region.step) {
    for (int32_t x = region.rect.x0; x < region.rect.x1; x += region.step) {
      const Sample* pixel = cells.GetPixelAddress(x, y);
      if (pixel == nullptr) continue;
      histogram.AddSample(int32_t{pixel[kRedOffset]} << kShift, int32_t{pixel[kGreenOffset]} << kShift,
                          int32_t{pixel[kBlueOffset]} << kShift, x, y);
    }
  }
}

// Measures the whole view, or with faceRegion the region rect (clamped to the view) grown around the face box
// face. False, and the outputs untouched, without a view or with faceRegion and an all-zero rect.
template <class Info>
bool MeasureSkinTone(bool faceRegion, bool centreWeighted, VLAPIEX::CVirtualImage<Info, 0>* view,
                     const FaceRect& rect, const FaceRect& face, int32_t& hue, int32_t& saturation,
                     int32_t& luminance, int32_t& latitude, int32_t& fuzziness) {
  if (view == nullptr || (faceRegion && rect.IsZero())) return false;
  const SkinSampleRegion region = faceRegion ? FaceSampleRegion(rect, view->GetWidth(), view->GetHeight(), face)
                                             : WholePictureRegion(view->GetWidth(), view->GetHeight());
  CSkinToneHistogram histogram;
  SampleSkinTone<Info>(*view, region, centreWeighted, histogram);
  const AutoSkinToneResult result = histogram.Evaluate(faceRegion, region.latitudeFloor);
  hue = result.hue;
  saturation = result.saturation;
  luminance = result.luminance;
  latitude = result.latitude;
  fuzziness = result.fuzziness;
  return true;
}
