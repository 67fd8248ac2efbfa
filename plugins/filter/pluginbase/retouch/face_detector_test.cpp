// The classifier-independent part of face detection, fed with detections made up in the test: margins, ranking,
// the limit of five, scaling to the full image, the records, and the checks made before any search.
#include "retouch/face_detector.h"

#include <gtest/gtest.h>

#include <vector>

namespace fd {
namespace {

// A detector whose classifier "finds" the given rectangles.
class CInjectedDetector : public CFaceDetectorParams {
 public:
  // Stands in for the classifier. Each injected rectangle is grown by the margin and clamped to
  // the picture through ExpandFaceBox, and StoreFaces then ranks, scales and records the
  // candidates. runs counts the calls, so a test can prove a search never started.
  bool RunDetection() override {
    ++runs;
    // An empty list stands for a search that found nothing. StoreFaces is not called, so the
    // detector keeps its previous map and list.
    if (detections.empty()) return false;
    std::vector<FaceCandidate> candidates;
    for (const DetectedRect& detection : detections) {
      // The two empty lists are the eyes and mouths, so only face entries result.
      candidates.push_back({ExpandFaceBox(detection, margin, image.width, image.height), {}, {}});
    }
    StoreFaces(candidates);
    return !faceList.empty();
  }

  std::vector<DetectedRect> detections;
  int runs = 0;
};

// Only its address is used; it gives each picture the non-null data pointer the checks require,
// which the "no pixels" case removes.
uint8_t pixels[16];

FaceImageDesc Picture(int32_t width, int32_t height) {
  // Format 2, 24 bits, with the row of width x 3 bytes rounded up to a multiple of 16: width 1000
  // gives 3000 bytes and a stride of 3015 / 16 x 16 = 3008.
  return {pixels, 2, width, height, 24, (width * 3 + 15) / 16 * 16};
}

TEST(FaceDetectorParams, StartsWithItsDefaults) {
  CInjectedDetector detector;
  EXPECT_FALSE(detector.detectFeatures);
  EXPECT_FLOAT_EQ(detector.margin, 0.05f);
  EXPECT_FLOAT_EQ(detector.minFacePercent, 10.0f);
  EXPECT_FLOAT_EQ(detector.minEyePercent, 10.0f);
  EXPECT_FLOAT_EQ(detector.minMouthPercent, 20.0f);
  EXPECT_EQ(detector.fullWidth, 0);
  EXPECT_EQ(detector.fullHeight, 0);
}

// With m the truncated shorter side times the margin, the box is x - m, y - m, x + w + 2m, y + h +
// 2m. It is clamped to the picture, then multiplied by full size over picture size and truncated.
// Area and centre are truncated percents of the full image: the first box is 115 x 115 = 13225 of
// 750000 pixels, 1.76 percent, so 1.
TEST(FaceDetectorParams, FaceBoxGrowsByTheMarginAndIsScaledToTheFullImage) {
  struct Case {
    DetectedRect detection;
    int32_t width, height, fullWidth, fullHeight;
    FaceRect box;
    int32_t area, centreX, centreY;
  };
  const Case cases[] = {
      // m = 5: one margin left and top, two right and bottom.
      {{200, 150, 100, 100}, 1000, 750, 1000, 750, {195, 145, 310, 260}, 1, 25, 26},
      // A quarter-size detection picture: every coordinate times 4.
      {{200, 150, 100, 100}, 1000, 750, 4000, 3000, {780, 580, 1240, 1040}, 1, 25, 27},
      // 2000 / 750 is not whole: y coordinates are truncated (386.67, 693.33).
      {{200, 150, 100, 100}, 1000, 750, 3000, 2000, {585, 386, 930, 693}, 1, 25, 26},
      // m = truncation of 61 x 0.05 = 3, from the shorter side.
      {{10, 20, 61, 200}, 1000, 750, 1000, 750, {7, 17, 77, 226}, 1, 4, 16},
      // Touching the top-left and the bottom-right borders: clamped to the picture, then scaled.
      {{2, 3, 100, 100}, 1000, 750, 2000, 1500, {0, 0, 224, 226}, 1, 5, 7},
      {{920, 680, 80, 80}, 1000, 750, 2000, 1500, {1832, 1352, 2000, 1500}, 0, 95, 95},
      // A face filling the picture.
      {{0, 0, 400, 300}, 400, 300, 800, 600, {0, 0, 800, 600}, 100, 50, 50},
  };
  for (const Case& c : cases) {
    CInjectedDetector detector;
    detector.detections = {c.detection};
    const FaceMap map = detector.DetectFaces(Picture(c.width, c.height), c.fullWidth, c.fullHeight);
    ASSERT_EQ(map.size(), 1u) << c.detection.x;
    ASSERT_EQ(map.at(0).size(), 1u);
    const FaceFeature& face = map.at(0)[0];
    EXPECT_EQ(face.rect, c.box) << c.detection.x << " -> " << face.rect.x0 << ", " << face.rect.y0 << ", "
                                << face.rect.x1 << ", " << face.rect.y1;
    // The only face is index 0, and its entry carries the face-entry id -1.
    EXPECT_EQ(face.id, -1);
    EXPECT_EQ(face.kind, kFaceKindFace);
    EXPECT_EQ(face.faceIndex, 0);
    EXPECT_EQ(face.faceIndex32, 0);
    EXPECT_EQ(face.area, c.area) << c.detection.x;
    EXPECT_EQ(face.centreX, c.centreX) << c.detection.x;
    EXPECT_EQ(face.centreY, c.centreY) << c.detection.x;
    // The flat list holds the same box with no eyes or mouth, and GetFaceMap returns what
    // DetectFaces returned.
    ASSERT_EQ(detector.GetFaceList().size(), 1u);
    EXPECT_EQ(detector.GetFaceList()[0].face, c.box);
    EXPECT_TRUE(detector.GetFaceList()[0].eye1.IsZero());
    EXPECT_EQ(detector.GetFaceMap(), map);
  }
}

TEST(FaceDetectorParams, KeepsTheFiveLargestFacesRankedBySize) {
  CInjectedDetector detector;
  // Seven faces in no order of size; sides 40 .. 100 give boxes of side + 3m (m = 2 .. 5).
  const int32_t sides[] = {60, 100, 40, 90, 50, 80, 70};
  // The detections are 120 apart from x = 10, so even the widest box (115) lies inside the
  // picture. No box is clamped, and each width is exactly side + 3m, with m = side / 20.
  for (int i = 0; i < 7; ++i) detector.detections.push_back({10 + i * 120, 10, sides[i], sides[i]});
  const FaceMap map = detector.DetectFaces(Picture(1000, 750), 1000, 750);
  // The two smallest, sides 40 and 50, are dropped; the rest are ranked from largest to smallest.
  ASSERT_EQ(map.size(), 5u);
  const int32_t expectedSides[] = {100, 90, 80, 70, 60};
  for (int64_t index = 0; index < 5; ++index) {
    const FaceFeature& face = map.at(index).at(0);
    const int32_t side = expectedSides[index];
    EXPECT_EQ(face.faceIndex, index);
    EXPECT_EQ(face.rect.Width(), side + 3 * (side / 20)) << index;
    EXPECT_EQ(detector.GetFaceList()[static_cast<size_t>(index)].faceIndex, index);
  }
}

// All three boxes are equal, so the order must be the classifier's; with m = 2 each x0 is its
// detection's x minus 2.
TEST(FaceDetectorParams, EqualAreasKeepTheClassifiersOrder) {
  CInjectedDetector detector;
  detector.detections = {{500, 10, 50, 50}, {100, 10, 50, 50}, {300, 200, 50, 50}};
  const FaceMap map = detector.DetectFaces(Picture(1000, 750), 1000, 750);
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(0)[0].rect.x0, 498);
  EXPECT_EQ(map.at(1)[0].rect.x0, 98);
  EXPECT_EQ(map.at(2)[0].rect.x0, 298);
}

TEST(FaceDetectorParams, InvalidPicturesAreRefusedBeforeAnySearch) {
  struct Case {
    const char* name;
    FaceImageDesc picture;
    int32_t fullWidth, fullHeight;
  };
  const Case cases[] = {
      {"16 bits per pixel", {pixels, 2, 100, 100, 16, 304}, 100, 100},
      {"format 0", {pixels, 0, 100, 100, 24, 304}, 100, 100},
      {"format 3", {pixels, 3, 100, 100, 24, 304}, 100, 100},
      {"zero stride", {pixels, 2, 100, 100, 24, 0}, 100, 100},
      {"stride shorter than a row", {pixels, 2, 100, 100, 24, 299}, 100, 100},
      {"32-bit row in a 24-bit stride", {pixels, 2, 100, 100, 32, 304}, 100, 100},
      {"no pixels", {nullptr, 2, 100, 100, 24, 304}, 100, 100},
      {"zero width", {pixels, 2, 0, 100, 24, 304}, 100, 100},
      {"negative height", {pixels, 2, 100, -1, 24, 304}, 100, 100},
      {"no full width", {pixels, 2, 100, 100, 24, 304}, 0, 100},
      {"no full height", {pixels, 2, 100, 100, 24, 304}, 100, 0},
  };
  for (const Case& c : cases) {
    CInjectedDetector detector;
    detector.detections = {{10, 10, 50, 50}};
    EXPECT_TRUE(detector.DetectFaces(c.picture, c.fullWidth, c.fullHeight).empty()) << c.name;
    // No search ran, and neither the full size nor the picture was stored, so a refused call
    // leaves the detector as it was.
    EXPECT_EQ(detector.runs, 0) << c.name;
    EXPECT_EQ(detector.fullWidth, 0) << c.name;
    EXPECT_EQ(detector.image.data, nullptr) << c.name;
  }
  // Format 1 with an unpadded stride of exactly 300, and a 32-bit row with exactly 400.
  const FaceImageDesc accepted[] = {{pixels, 1, 100, 100, 24, 300}, {pixels, 2, 100, 100, 32, 400}};
  for (const FaceImageDesc& picture : accepted) EXPECT_TRUE(CFaceDetectorParams::IsValidImage(picture));
}

TEST(FaceDetectorParams, NothingFoundGivesAnEmptyMapAndKeepsTheLastResults) {
  CInjectedDetector detector;
  detector.detections = {{10, 10, 50, 50}};
  ASSERT_EQ(detector.DetectFaces(Picture(200, 200), 200, 200).size(), 1u);
  detector.detections.clear();
  // The failed call returns an empty map, while the getters still return the previous call's
  // results.
  EXPECT_TRUE(detector.DetectFaces(Picture(200, 200), 200, 200).empty());
  EXPECT_EQ(detector.GetFaceMap().size(), 1u);
  EXPECT_EQ(detector.GetFaceList().size(), 1u);
}

// Eyes count only when there are exactly two, and a mouth only when there is exactly one. "two
// mouths" keeps the eyes and drops the mouths, and without detectFeatures only the face entry is
// made.
TEST(FaceDetectorParams, FeatureEntriesNeedTwoEyesOrOneMouth) {
  const FaceRect eyeA{20, 20, 30, 30}, eyeB{50, 20, 60, 30}, eyeC{35, 22, 45, 32}, mouth{30, 60, 50, 70};
  struct Case {
    const char* name;
    bool detectFeatures;
    std::vector<FaceRect> eyes, mouths;
    std::vector<int64_t> ids;
  };
  const Case cases[] = {
      {"two eyes and a mouth", true, {eyeA, eyeB}, {mouth}, {-1, 100, 101, 103}},
      {"one eye", true, {eyeA}, {}, {-1}},
      {"three eyes", true, {eyeA, eyeB, eyeC}, {}, {-1}},
      {"two mouths", true, {eyeA, eyeB}, {mouth, mouth}, {-1, 100, 101}},
      {"features not asked for", false, {eyeA, eyeB}, {mouth}, {-1}},
  };
  for (const Case& c : cases) {
    CInjectedDetector detector;
    detector.detectFeatures = c.detectFeatures;
    // StoreFaces is called directly, so the picture and full size DetectFaces would set are given
    // by hand; 100 to 200 doubles every rectangle.
    detector.image = Picture(100, 100);
    detector.fullWidth = 200;
    detector.fullHeight = 200;
    // A second, larger face without features comes first: the feature ids follow the face index.
    detector.StoreFaces({{{10, 10, 90, 90}, c.eyes, c.mouths}, {{0, 0, 100, 100}, {}, {}}});
    // Being 80 wide against 100, the face with features ranks second, at index 1.
    const std::vector<FaceFeature>& entries = detector.GetFaceMap().at(1);
    ASSERT_EQ(entries.size(), c.ids.size()) << c.name;
    for (size_t i = 0; i < entries.size(); ++i) {
      // The table's ids are written for face index 0; adding 1 gives face 1's ids 101, 102 and
      // 104.
      EXPECT_EQ(entries[i].id, c.ids[i] == -1 ? -1 : c.ids[i] + 1) << c.name;
      EXPECT_EQ(entries[i].faceIndex, 1) << c.name;
      // Feature entries carry their face's area and centre.
      EXPECT_EQ(entries[i].area, entries[0].area) << c.name;
      EXPECT_EQ(entries[i].centreX, entries[0].centreX) << c.name;
    }
    const FaceSummary& summary = detector.GetFaceList().at(1);
    // The face's own rectangle, {10, 10, 90, 90}, doubled; the feature rectangles are doubled too,
    // with no margin added.
    EXPECT_EQ(summary.face, (FaceRect{20, 20, 180, 180})) << c.name;
    if (c.ids.size() >= 3) {
      EXPECT_EQ(entries[1].kind, kFaceKindEye);
      EXPECT_EQ(entries[1].rect, (FaceRect{40, 40, 60, 60})) << c.name;
      EXPECT_EQ(entries[2].rect, (FaceRect{100, 40, 120, 60})) << c.name;
      EXPECT_EQ(summary.eye2, entries[2].rect) << c.name;
    } else {
      EXPECT_TRUE(summary.eye1.IsZero() && summary.eye2.IsZero()) << c.name;
    }
    if (c.ids.size() == 4) {
      EXPECT_EQ(entries[3].kind, kFaceKindMouth);
      EXPECT_EQ(entries[3].rect, (FaceRect{60, 120, 100, 140}));
      EXPECT_EQ(summary.mouth, entries[3].rect);
    } else {
      EXPECT_TRUE(summary.mouth.IsZero()) << c.name;
    }
  }
}

// The first arguments are the region's origin, and the rectangle is x, y, width, height within it:
// x0 = 100 + 10 - 1 = 109, x1 = 100 + 10 + 20 + 2 = 132, y1 = 50 + 5 + 30 + 2 = 87.
TEST(FaceDetectorParams, FeatureBoxesGrowLikeFaceBoxesFromTheirRegion) {
  // m = truncation of 20 x 0.05 = 1.
  EXPECT_EQ(ExpandFeatureBox(100, 50, {10, 5, 20, 30}, 0.05f), (FaceRect{109, 54, 132, 87}));
  // Not limited: a feature at the region's corner may start left of it.
  EXPECT_EQ(ExpandFeatureBox(0, 0, {0, 0, 40, 40}, 0.05f), (FaceRect{-2, -2, 44, 44}));
}

}  // namespace
}  // namespace fd
