// The faces one detection found, as the detector hands them to the filter function and the skin-tone estimate:
// rectangles in pixels of the full working image, and per face (ranked by size, 0 = largest) a list of features
// whose first entry is the face itself.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

// Left, top, right, bottom; the right and bottom edges are exclusive.
struct FaceRect {
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;

  int32_t Width() const { return x1 - x0; }
  int32_t Height() const { return y1 - y0; }
  bool IsZero() const { return x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0; }
  friend bool operator==(const FaceRect&, const FaceRect&) = default;
};

// The picture handed to the detector; the detector neither copies nor owns the pixels.
struct FaceImageDesc {
  uint8_t* data = nullptr;    // first pixel row
  int32_t format = 0;         // 1 or 2
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;   // 24 (B, G, R bytes, as CopyToMergedRgb8Image lays them out) or 32
  int32_t stride = 0;         // bytes from one row to the next
};

enum FaceFeatureKind : int32_t { kFaceKindFace = 1, kFaceKindEye = 2, kFaceKindMouth = 3 };

// The id of a face's own entry; its eyes are face index + 100 and + 101, its mouth face index + 103.
inline constexpr int64_t kFaceEntryId = -1;

struct FaceFeature {
  int64_t id = kFaceEntryId;
  int64_t faceIndex = 0;
  int32_t kind = kFaceKindFace;
  FaceRect rect;
  // Of the face, also in its eye and mouth entries: area in percent of the full image, centre in percent of its
  // width and height.
  int32_t area = 0;
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t faceIndex32 = 0;
  friend bool operator==(const FaceFeature&, const FaceFeature&) = default;
};

using FaceMap = std::map<int64_t, std::vector<FaceFeature>>;

// One face of the detector's flat list; eye and mouth rectangles are zero where absent.
struct FaceSummary {
  FaceRect face;
  FaceRect eye1;
  FaceRect eye2;
  FaceRect mouth;
  int64_t faceIndex = 0;
};
