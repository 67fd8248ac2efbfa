// Face detection with the carried cascade: the committed portrait has its face found, pictures without faces give
// none, the grey picture weighs the bytes in the order the merged copy lays them out, and a cascade that does
// not read makes Init fail.
#include "retouch/face_detector_cv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/testing/photo_files.h"
#include "processing/image_copy_processor.h"

namespace fd {
namespace {

using VLAPIEX::CImage;

// An 8-bit RGB image (B, G, R in memory) with view tiles over its buffer, filled by bgr(x, y, bytes).
template <class Fill>
std::unique_ptr<CImage> MakeRgb8Image(int32_t width, int32_t height, Fill&& bgr) {
  auto image = std::make_unique<CImage>(VLAPIEX::kImageTypeRgb8, width, height, 3, false);
  if (!image->HasWholeImageBuffer()) return nullptr;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image->GetBuffer() + int64_t{y} * image->GetRowStride();
    for (int32_t x = 0; x < width; ++x) bgr(x, y, row + 3 * x);
  }
  if (!image->BuildTileLayout(256, 256, true)) return nullptr;
  return image;
}

std::unique_ptr<CImage> LoadPortrait() {
  const vl::testing::RgbPicture portrait = vl::testing::ReadRgbPicture(vl::testing::TestData("portrait.png"));
  if (portrait.width == 0) return nullptr;
  return MakeRgb8Image(portrait.width, portrait.height, [&](int32_t x, int32_t y, uint8_t* bgr) {
    const uint8_t* rgb = portrait.At(x, y);
    bgr[0] = rgb[2];
    bgr[1] = rgb[1];
    bgr[2] = rgb[0];
  });
}

// What the filter function does: the picture as one contiguous copy, described for the detector.
struct DetectionPicture {
  std::unique_ptr<CImage> merged;
  FaceImageDesc desc;
};

DetectionPicture MakeDetectionPicture(CImage* image) {
  DetectionPicture picture;
  picture.merged.reset(VLAPIEX::CopyToMergedRgb8Image(image));
  if (picture.merged == nullptr) return picture;
  picture.desc = {picture.merged->GetBuffer(), 2, picture.merged->GetWidth(), picture.merged->GetHeight(), 24,
                  picture.merged->GetRowStride()};
  return picture;
}

bool Contains(const FaceRect& outer, const FaceRect& inner) {
  return outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && outer.x1 >= inner.x1 && outer.y1 >= inner.y1;
}

TEST(FaceDetectorCV, CarriesTheFaceCascadeButNoEyeCascade) {
  const std::string face = LoadXmlResource(kFaceCascadeResource);
  EXPECT_EQ(face.rfind("<?xml", 0), 0u);
  EXPECT_NE(face.find("<opencv_storage>"), std::string::npos);
  EXPECT_NE(face.find("<height>24</height>"), std::string::npos);
  EXPECT_TRUE(LoadXmlResource(kEyeCascadeResource).empty());
  EXPECT_TRUE(LoadXmlResource(12345).empty());
}

TEST(FaceDetectorCV, FindsTheFaceOfThePortrait) {
  std::unique_ptr<CImage> portrait = LoadPortrait();
  ASSERT_NE(portrait, nullptr);
  ASSERT_EQ(portrait->GetWidth(), 512);
  DetectionPicture picture = MakeDetectionPicture(portrait.get());
  ASSERT_NE(picture.merged, nullptr);

  for (const bool loadFeatures : {false, true}) {
    xFaceDetectorCV detector;
    ASSERT_TRUE(detector.Init(loadFeatures));
    // The full image is twice the detection picture.
    const FaceMap map = detector.Detect(picture.desc, 1024, 1024);
    ASSERT_EQ(map.size(), 1u) << loadFeatures;
    // Without an eye cascade only face entries come back, whatever Init was asked.
    ASSERT_EQ(map.at(0).size(), 1u);
    const FaceFeature& face = map.at(0)[0];
    EXPECT_EQ(face.kind, kFaceKindFace);
    // In portrait pixels the box holds the sitter's left eye and cheek, and is a face's size.
    const FaceRect box{face.rect.x0 / 2, face.rect.y0 / 2, face.rect.x1 / 2, face.rect.y1 / 2};
    EXPECT_TRUE(Contains(box, {234, 92, 258, 108})) << box.x0 << ", " << box.y0 << ", " << box.x1 << ", " << box.y1;
    EXPECT_TRUE(Contains(box, {248, 122, 268, 142}));
    EXPECT_TRUE(Contains({120, 20, 340, 240}, box));
    EXPECT_GE(box.Width(), 80);
    EXPECT_EQ(face.area, static_cast<int32_t>(int64_t{face.rect.Width()} * face.rect.Height() * 100 / (1024 * 1024)));
    EXPECT_EQ(detector.GetFaceMap(), map);
    EXPECT_EQ(detector.GetFaceList().size(), 1u);
  }
}

// A classifier read ahead, or kept from a detector before, finds exactly what one read afresh from the text finds,
// for detectors that live one after the other and side by side.
TEST(FaceDetectorCV, AClassifierReadAheadOrKeptFindsWhatAFreshOneFinds) {
  std::unique_ptr<CImage> portrait = LoadPortrait();
  ASSERT_NE(portrait, nullptr);
  DetectionPicture picture = MakeDetectionPicture(portrait.get());
  ASSERT_NE(picture.merged, nullptr);
  xFaceDetectorCV fresh;
  ASSERT_TRUE(fresh.LoadCascades(false, LoadXmlResource(kFaceCascadeResource), std::string()));
  const FaceMap expected = fresh.Detect(picture.desc, 1024, 1024);
  ASSERT_EQ(expected.size(), 1u);

  PreloadFaceCascade();
  for (int round = 0; round < 2; ++round) {
    xFaceDetectorCV first, second;
    ASSERT_TRUE(first.Init(false));
    ASSERT_TRUE(second.Init(false));
    EXPECT_EQ(first.Detect(picture.desc, 1024, 1024), expected) << round;
    EXPECT_EQ(second.Detect(picture.desc, 1024, 1024), expected) << round;
  }
}

TEST(FaceDetectorCV, FindsNoFaceWhereThereIsNone) {
  std::mt19937 random(7);
  struct Case {
    const char* name;
    std::unique_ptr<CImage> image;
  };
  Case cases[] = {
      {"flat grey", MakeRgb8Image(320, 240, [](int32_t, int32_t, uint8_t* bgr) { bgr[0] = bgr[1] = bgr[2] = 128; })},
      {"noise", MakeRgb8Image(320, 240,
                              [&](int32_t, int32_t, uint8_t* bgr) {
                                for (int c = 0; c < 3; ++c) bgr[c] = static_cast<uint8_t>(random() & 255);
                              })},
      {"stripes", MakeRgb8Image(320, 240, [](int32_t x, int32_t, uint8_t* bgr) {
         bgr[0] = bgr[1] = bgr[2] = (x / 16) % 2 ? 230 : 20;
       })},
  };
  for (Case& c : cases) {
    ASSERT_NE(c.image, nullptr) << c.name;
    DetectionPicture picture = MakeDetectionPicture(c.image.get());
    ASSERT_NE(picture.merged, nullptr) << c.name;
    xFaceDetectorCV detector;
    ASSERT_TRUE(detector.Init(false));
    EXPECT_TRUE(detector.Detect(picture.desc, 640, 480).empty()) << c.name;
    EXPECT_FALSE(detector.RunDetection()) << c.name;
    EXPECT_TRUE(detector.GetFaceList().empty()) << c.name;
  }
}

TEST(FaceDetectorCV, APictureSmallerThanTheCascadeWindowHasNoFaces) {
  std::vector<uint8_t> pixels(20 * 20 * 3, 100);
  xFaceDetectorCV detector;
  ASSERT_TRUE(detector.Init(false));
  EXPECT_TRUE(detector.Detect({pixels.data(), 2, 20, 20, 24, 60}, 200, 200).empty());
}

TEST(FaceDetectorCV, DetectsNothingBeforeInit) {
  std::unique_ptr<CImage> portrait = LoadPortrait();
  ASSERT_NE(portrait, nullptr);
  DetectionPicture picture = MakeDetectionPicture(portrait.get());
  xFaceDetectorCV detector;
  EXPECT_TRUE(detector.Detect(picture.desc, 512, 512).empty());
}

TEST(FaceDetectorCV, GreyWeighsBlueGreenRedBytes) {
  // One pixel each of blue, green and red bytes, then white; a second row of black.
  const uint8_t three[2][16] = {{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, {}};
  const uint8_t four[2][16] = {{255, 0, 0, 9, 0, 255, 0, 9, 0, 0, 255, 9, 255, 255, 255, 9}, {}};
  struct Case {
    const uint8_t* pixels;
    int32_t bitsPerPixel;
  };
  for (const Case& c : {Case{&three[0][0], 24}, Case{&four[0][0], 32}}) {
    uint8_t grey[2][8] = {};
    const FaceImageDesc picture{const_cast<uint8_t*>(c.pixels), 2, 4, 2, c.bitsPerPixel, 16};
    ASSERT_TRUE(ConvertToGrey(picture, &grey[0][0], 8)) << c.bitsPerPixel;
    // 0.114 B, 0.587 G, 0.299 R.
    EXPECT_EQ(grey[0][0], 29) << c.bitsPerPixel;
    EXPECT_EQ(grey[0][1], 150) << c.bitsPerPixel;
    EXPECT_EQ(grey[0][2], 76) << c.bitsPerPixel;
    EXPECT_EQ(grey[0][3], 255) << c.bitsPerPixel;
    EXPECT_EQ(grey[1][0], 0) << c.bitsPerPixel;
  }
  uint8_t grey[8];
  EXPECT_FALSE(ConvertToGrey({const_cast<uint8_t*>(&three[0][0]), 2, 4, 1, 24, 16}, grey, 3));
}

TEST(FaceDetectorCV, ACascadeThatDoesNotReadFailsInit) {
  const std::string face = LoadXmlResource(kFaceCascadeResource);
  struct Case {
    const char* name;
    std::string faceCascade;
    std::string eyeCascade;
    bool loadFeatures;
    bool loads;
  };
  const Case cases[] = {
      {"empty", "", "", false, false},
      {"not XML", "no cascade here", "", false, false},
      {"cut short", face.substr(0, face.size() / 2), "", false, false},
      {"unclosed storage", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade>", "", false, false},
      {"storage without a cascade", "<?xml version=\"1.0\"?>\n<opencv_storage>\n<n>3</n>\n</opencv_storage>\n", "",
       false, false},
      {"the carried cascade", face, "", false, true},
      // The eye cascade does not decide.
      {"a broken eye cascade", face, "<?xml version=\"1.0\"?>\n<opencv_storage>", true, true},
  };
  for (const Case& c : cases) {
    xFaceDetectorCV detector;
    EXPECT_EQ(detector.LoadCascades(c.loadFeatures, c.faceCascade, c.eyeCascade), c.loads) << c.name;
    EXPECT_EQ(detector.detectFeatures, c.loadFeatures) << c.name;
  }
}

}  // namespace
}  // namespace fd
