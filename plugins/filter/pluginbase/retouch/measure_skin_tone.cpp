// The regions a skin-tone measurement samples.
#include "retouch/measure_skin_tone.h"

#include <algorithm>

// Example: 800 x 600 gives centre (400, 300) and radius min(400, 300) / 2 = 150, and the sampled
// rectangle is the whole picture.
SkinSampleRegion WholePictureRegion(int32_t width, int32_t height) {
  SkinSampleRegion region;
  region.rect = {0, 0, width, height};
  region.centreX = width / 2;
  region.centreY = height / 2;
  region.radius = std::min(width / 2, height / 2) / 2;
  region.latitudeFloor = 40;
  region.step = 4;  // coverage 100 %
  return region;
}

SkinSampleRegion FaceSampleRegion(const FaceRect& rect, int32_t width, int32_t height, const FaceRect& face) {
  SkinSampleRegion region;
  // Each edge is clamped only on its own side, so a rect that reaches past the picture shrinks to
  // the part inside it.
  region.rect = {std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, width), std::min(rect.y1, height)};
  const FaceRect& clamped = region.rect;
  const auto halfWidth = static_cast<int32_t>(clamped.Width() * 0.5);
  const auto halfHeight = static_cast<int32_t>(clamped.Height() * 0.5);
  region.centreX = clamped.x0 + halfWidth;
  region.centreY = clamped.y0 + halfHeight;
  // The larger half-extent is used, so the weighting circle reaches the longer sides of the box;
  // the halves are truncated, so a box 101 wide gives 50.
  region.radius = std::max(halfWidth, halfHeight);
  region.latitudeFloor = 60;
  // An empty face box leaves region.face at its defaults.
  if (face.Width() > 0 && face.Height() > 0) {
    region.face.centreX = (face.x0 + face.x1) * 0.5;
    region.face.centreY = (face.y0 + face.y1) * 0.5;
    region.face.radius = std::min(face.Width(), face.Height()) * 0.5;
  }
  // A small region is sampled densely, one covering the picture like the whole picture.
  if (width <= 0 || height <= 0) return region;
  const float coverage = static_cast<float>(static_cast<double>(clamped.Width()) * clamped.Height() /
                                            (static_cast<double>(width) * height) * 100.0);
  // The step is coverage * 4 / 100 rounded, and at least 1. A region of 6.25 % gives 0.75, so the
  // step is 1; 100 % gives 4.5, so the step is 4.
  region.step = std::max(1, static_cast<int32_t>(coverage * 4 / 100 + 0.5f));
  return region;
}
