// The face detector's interface and the part of a detection that does not depend on the classifier: the margin
// around each found face, the ranking by area, the limit of five faces, the scaling from the detection picture
// to the full working image and the result records. A detector lives for one detection: construct, Init, Detect,
// read the map, destroy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "retouch/face_map.h"

namespace fd {

// The cascade resources (type "XML"): the frontal face, and the eyes (which the deliverables do not carry).
inline constexpr int kFaceCascadeResource = 301;
inline constexpr int kEyeCascadeResource = 401;
inline constexpr size_t kMaxFaces = 5;

// A rectangle as a classifier reports it: origin and size in pixels of the picture it searched.
struct DetectedRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// A face box with margin, with the features found inside it, in detection-picture pixels.
struct FaceCandidate {
  FaceRect box;
  std::vector<FaceRect> eyes;
  std::vector<FaceRect> mouths;
};

// True when a's area is greater than b's.
bool CompareFaceArea(const FaceCandidate& a, const FaceCandidate& b);

// The face box around a detection: grown by m = min(w, h) x margin on the left and top and by 2m on the right and
// bottom, kept inside the picture.
FaceRect ExpandFaceBox(const DetectedRect& detection, float margin, int32_t columns, int32_t rows);
// A feature found in a search region whose top-left lies at (originX, originY): grown like a face box, not
// limited.
FaceRect ExpandFeatureBox(int32_t originX, int32_t originY, const DetectedRect& detection, float margin);

// The text of the "XML" resource with that id up to its first NUL byte; empty when there is none or it is empty.
std::string LoadXmlResource(int id);

class CFaceDetectorParams {
 public:
  virtual ~CFaceDetectorParams();
  // The detection on the stored picture; true when at least one face remains.
  virtual bool RunDetection() = 0;
  virtual const std::vector<FaceSummary>& GetFaceList() const;
  virtual const FaceMap& GetFaceMap() const;

  // Positive size and stride, a stride that holds a row, pixels, 24 or 32 bits per pixel, format 1 or 2.
  static bool IsValidImage(const FaceImageDesc& image);

  // Validates and stores the picture and the full image size, runs the detection and returns a copy of the map,
  // or an empty map when anything was invalid or the detection failed.
  FaceMap DetectFaces(const FaceImageDesc& image, int32_t fullWidth, int32_t fullHeight);

  // The end of a detection: ranks the candidates by area (equal areas keep their order), keeps the first five,
  // scales them to the full image and replaces the face list and the map with them.
  void StoreFaces(std::vector<FaceCandidate> candidates);

  FaceImageDesc image;
  std::vector<FaceSummary> faceList;
  FaceMap faceMap;
  bool detectFeatures = false;
  float margin = 0.05f;
  // Smallest face side in percent of the picture's shorter side; the eye and mouth ones of their search region.
  float minFacePercent = 10.0f;
  float minEyePercent = 10.0f;
  float minMouthPercent = 20.0f;
  int32_t fullWidth = 0;
  int32_t fullHeight = 0;
};

// What the filter function works through.
class CFaceDetector {
 public:
  virtual ~CFaceDetector();
  // Loads the face cascade (and with loadFeatures the eye cascade); true when the face cascade loaded.
  virtual bool Init(bool loadFeatures) = 0;
  // Faces of the picture in pixels of a full image of fullWidth x fullHeight.
  virtual FaceMap Detect(const FaceImageDesc& image, int32_t fullWidth, int32_t fullHeight) = 0;
  virtual const FaceMap& GetFaceMap() const = 0;
};

}  // namespace fd
