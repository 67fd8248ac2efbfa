// The classifier-independent half of face detection: margins, ranking, scaling and the result records.
#include "retouch/face_detector.h"

#include <algorithm>
#include <cstring>

#include "resources/resource_table.h"

namespace fd {

namespace {

// Scales a rectangle from the detection picture to the full image; the left and top edges stay at 0 or above,
// the right and bottom ones within the full image.
FaceRect ScaleToFull(const FaceRect& rect, float scaleX, float scaleY, int32_t fullWidth, int32_t fullHeight) {
  // Truncates each scaled coordinate toward zero, so a picture 512 wide on a 1024 full width maps
  // x0 = 10 to 20; the clamps below then hold the bounds whatever the float products give.
  FaceRect scaled{static_cast<int32_t>(static_cast<float>(rect.x0) * scaleX),
                  static_cast<int32_t>(static_cast<float>(rect.y0) * scaleY),
                  static_cast<int32_t>(static_cast<float>(rect.x1) * scaleX),
                  static_cast<int32_t>(static_cast<float>(rect.y1) * scaleY)};
  scaled.x0 = std::max(scaled.x0, 0);
  scaled.y0 = std::max(scaled.y0, 0);
  scaled.x1 = std::min(scaled.x1, fullWidth);
  scaled.y1 = std::min(scaled.y1, fullHeight);
  return scaled;
}

}  // namespace

// Orders larger areas first for the sort in StoreFaces; the 64-bit products keep the comparison
// exact for boxes whose pixel count would overflow 32 bits.
bool CompareFaceArea(const FaceCandidate& a, const FaceCandidate& b) {
  // 64 bits: the same order as 32-bit areas wherever those do not overflow.
  return int64_t{a.box.Width()} * a.box.Height() > int64_t{b.box.Width()} * b.box.Height();
}

FaceRect ExpandFaceBox(const DetectedRect& detection, float margin, int32_t columns, int32_t rows) {
  // Margin unit from the shorter side, e.g. a 100 x 80 detection at (50, 40) with margin 0.05
  // gives m = 4 and a box (46, 36, 158, 128) before the picture limits.
  const auto m = static_cast<int32_t>(static_cast<float>(std::min(detection.width, detection.height)) * margin);
  return {std::max(0, detection.x - m), std::max(0, detection.y - m),
          std::min(columns, detection.x + detection.width + 2 * m),
          std::min(rows, detection.y + detection.height + 2 * m)};
}

// Adds the search region's origin so a feature found in a sub-picture lands in detection-picture
// coordinates; unlike ExpandFaceBox nothing clamps the result.
FaceRect ExpandFeatureBox(int32_t originX, int32_t originY, const DetectedRect& detection, float margin) {
  const auto m = static_cast<int32_t>(static_cast<float>(std::min(detection.width, detection.height)) * margin);
  return {originX + detection.x - m, originY + detection.y - m, originX + detection.x + detection.width + 2 * m,
          originY + detection.y + detection.height + 2 * m};
}

std::string LoadXmlResource(int id) {
  const vl::resources::Resource* resource = vl::resources::FindResource("XML", id);
  if (resource == nullptr || resource->bytes.empty()) return {};
  const auto* text = reinterpret_cast<const char*>(resource->bytes.data());
  // strnlen stops at the buffer's size, so a resource without a terminating NUL still yields only
  // its own bytes.
  return std::string(text, strnlen(text, resource->bytes.size()));
}

CFaceDetectorParams::~CFaceDetectorParams() = default;

const std::vector<FaceSummary>& CFaceDetectorParams::GetFaceList() const { return faceList; }

const FaceMap& CFaceDetectorParams::GetFaceMap() const { return faceMap; }

bool CFaceDetectorParams::IsValidImage(const FaceImageDesc& image) {
  if (image.width <= 0 || image.height <= 0 || image.stride <= 0 || image.data == nullptr) return false;
  if (image.bitsPerPixel != 24 && image.bitsPerPixel != 32) return false;
  if (image.format != 1 && image.format != 2) return false;
  // A stride shorter than a row would make the classifier read rows into each other and past the buffer's end.
  return image.stride >= int64_t{image.width} * (image.bitsPerPixel / 8);
}

// The picture and full size must be stored before RunDetection, which reads them from the members
// and StoreFaces scales by them.
FaceMap CFaceDetectorParams::DetectFaces(const FaceImageDesc& picture, int32_t width, int32_t height) {
  // Without a full size the results could not be scaled, and their percentages would divide by zero.
  if (!IsValidImage(picture) || width <= 0 || height <= 0) return {};
  image = picture;
  fullWidth = width;
  fullHeight = height;
  if (!RunDetection()) return {};
  return faceMap;
}

void CFaceDetectorParams::StoreFaces(std::vector<FaceCandidate> candidates) {
  // Sorting before the cut keeps the five largest faces; stable_sort leaves equal areas in the
  // classifier's order.
  std::stable_sort(candidates.begin(), candidates.end(), CompareFaceArea);
  if (candidates.size() > kMaxFaces) candidates.resize(kMaxFaces);

  // Full over detection size, e.g. a 512-pixel picture in a 1024-pixel image gives 2.0.
  const float scaleX = static_cast<float>(fullWidth) / static_cast<float>(image.width);
  const float scaleY = static_cast<float>(fullHeight) / static_cast<float>(image.height);
  for (FaceCandidate& candidate : candidates) {
    candidate.box = ScaleToFull(candidate.box, scaleX, scaleY, fullWidth, fullHeight);
    // Eyes are scaled only when exactly two and mouths only when exactly one, the same counts that
    // later decide whether they are recorded.
    if (candidate.eyes.size() == 2) {
      for (FaceRect& eye : candidate.eyes) eye = ScaleToFull(eye, scaleX, scaleY, fullWidth, fullHeight);
    }
    if (candidate.mouths.size() == 1) {
      candidate.mouths[0] = ScaleToFull(candidate.mouths[0], scaleX, scaleY, fullWidth, fullHeight);
    }
  }

  // Both results are replaced, so nothing from an earlier detection on this object survives.
  faceList.clear();
  faceMap.clear();
  // 64 bits: a face of more than 21 megapixels times 100 would not fit in 32.
  const int64_t fullArea = int64_t{fullWidth} * fullHeight;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const FaceCandidate& candidate = candidates[i];
    const FaceRect& box = candidate.box;
    const auto index = static_cast<int64_t>(i);
    FaceFeature face;
    face.id = kFaceEntryId;
    face.faceIndex = index;
    face.kind = kFaceKindFace;
    face.rect = box;
    const auto pixels = static_cast<int64_t>(static_cast<float>(box.Width()) * static_cast<float>(box.Height()));
    // Integer percent of the full image, truncated: a 200 x 200 box on 1024 x 1024 gives 40000 x
    // 100 / 1048576 = 3.
    face.area = static_cast<int32_t>(pixels * 100 / fullArea);
    // Centre as a percent of the full side, e.g. x0 = 400, x1 = 600 on 1024 gives 500 x 100 / 1024
    // = 48.
    face.centreX = static_cast<int32_t>(int64_t{(box.x0 + box.x1) / 2} * 100 / fullWidth);
    face.centreY = static_cast<int32_t>(int64_t{(box.y0 + box.y1) / 2} * 100 / fullHeight);
    face.faceIndex32 = static_cast<int32_t>(i);

    // The face record comes first in each entry list, followed by any eyes and then the mouth.
    std::vector<FaceFeature> entries{face};
    FaceSummary summary;
    summary.face = box;
    summary.faceIndex = index;
    if (detectFeatures && candidate.eyes.size() == 2) {
      for (int e = 0; e < 2; ++e) {
        // Feature records copy the face record, so they share its faceIndex, area and centre and
        // differ only in id, kind and rect.
        FaceFeature eye = face;
        eye.id = index + 100 + e;
        eye.kind = kFaceKindEye;
        eye.rect = candidate.eyes[static_cast<size_t>(e)];
        entries.push_back(eye);
      }
      summary.eye1 = candidate.eyes[0];
      summary.eye2 = candidate.eyes[1];
    }
    if (detectFeatures && candidate.mouths.size() == 1) {
      FaceFeature mouth = face;
      mouth.id = index + 103;
      mouth.kind = kFaceKindMouth;
      mouth.rect = candidate.mouths[0];
      entries.push_back(mouth);
      summary.mouth = candidate.mouths[0];
    }
    faceList.push_back(summary);
    // The map key is the face's rank by area, 0 for the largest, matching faceIndex in its records
    // and summary.
    faceMap.emplace(index, std::move(entries));
  }
}

CFaceDetector::~CFaceDetector() = default;

}  // namespace fd
