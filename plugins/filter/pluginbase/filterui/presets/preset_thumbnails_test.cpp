#include "filterui/presets/preset_thumbnails.h"

#include <gtest/gtest.h>

#include "app/values/four_char_code.h"
#include "filterui/presets/testing/drop_down_test_support.h"
#include "filterui/presets/thumbnail_drop_down.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

// A portrait loaded into the filter function, as the window's drop-downs find it.
class ThumbnailTest : public ::testing::Test {
 protected:
  void Load(int width, int height, int channels = 3) {
    app_.SetPicture(SyntheticPortrait(width, height, channels), 256);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
  }
  VLAPIEX::CImage* Source() { return app_.Function()->GetSourceImage(); }
  const CSDKValueList& Definitions() { return *app_.GetSession()->GetParameters(); }
  // A list holding one value, as a preset of one setting.
  CSDKValueDataList Values(FourCharCode code, int32_t value) {
    CSDKValueDataList list;
    CSDKValueData data = *Definitions().FindByKey(code);
    data.SetValue(value);
    list.Append(data);
    return list;
  }
  bool PumpUntil(const std::function<bool()>& condition) { return presets_testing::PumpUntil(session_, condition); }

  vl::ui::HeadlessSession session_;
  CMemoryApplication app_;
};

TEST_F(ThumbnailTest, SourceIsTheReducedPictureAndOnlyEightBitRgbIsTaken) {
  Load(1024, 768);
  std::unique_ptr<ThumbnailSource> source = MakeThumbnailSource(Source(), 256);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->width, 256);
  EXPECT_EQ(source->height, 192);
  // The oval's centre is skin: red well above blue, as in the picture.
  const uint8_t* centre = &source->rgb[(static_cast<size_t>(192 * 45 / 100) * 256 + 128) * 3];
  EXPECT_GT(centre[0], centre[2] + 40);
  // Pictures too small to render keep their placeholders; no picture at all likewise.
  EXPECT_EQ(MakeThumbnailSource(Source(), 60), nullptr);
  EXPECT_EQ(MakeThumbnailSource(nullptr, 256), nullptr);
}

TEST_F(ThumbnailTest, FitKeepsTheAspectAndNeverEnlarges) {
  struct Case {
    int width, height, boxWidth, boxHeight, expectedWidth, expectedHeight;
  };
  const Case cases[] = {
      {256, 192, 64, 48, 64, 48}, {256, 128, 64, 48, 64, 32}, {128, 256, 64, 48, 24, 48}, {40, 30, 64, 48, 40, 30},
  };
  for (const Case& c : cases) {
    ThumbnailSource picture;
    picture.width = c.width;
    picture.height = c.height;
    picture.rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 0);
    // A left half of pure red: the fitted picture's left column must stay red, in blue-green-red order.
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width / 2; ++x) picture.rgb[(static_cast<size_t>(y) * c.width + x) * 3] = 255;
    }
    const ThumbnailPicture fitted = FitThumbnail(picture, c.boxWidth, c.boxHeight);
    EXPECT_EQ(fitted.width, c.expectedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(fitted.height, c.expectedHeight) << c.width << "x" << c.height;
    EXPECT_EQ(fitted.bgrRows.size(), static_cast<size_t>(fitted.Stride()) * fitted.height);
    EXPECT_EQ(fitted.Stride() % 4, 0);
    EXPECT_EQ(fitted.bgrRows[2], 255);
    EXPECT_EQ(fitted.bgrRows[0], 0);
  }
}

TEST_F(ThumbnailTest, EngineRendersTheValuesIntoThePicture) {
  Load(1024, 768);
  std::unique_ptr<ThumbnailSource> source = MakeThumbnailSource(Source(), 256);
  ASSERT_NE(source, nullptr);
  const ThumbnailPicture plain = FitThumbnail(*source, 64, 48);
  CSDKValueList brighter = Definitions();
  brighter.FindByKey(FourCC("st4V"))->SetValue(brighter.FindByKey(FourCC("st4V"))->GetMax());
  ThumbnailPicture rendered;
  ASSERT_TRUE(RenderThumbnail(*source, brighter, 64, 48, rendered, nullptr));
  EXPECT_EQ(rendered.width, 64);
  EXPECT_EQ(rendered.height, 48);
  EXPECT_NE(rendered.bgrRows, plain.bgrRows);
  // A stop requested before the render leaves it unrendered.
  std::atomic<uint8_t> stop{1};
  ThumbnailPicture stopped;
  EXPECT_FALSE(RenderThumbnail(*source, brighter, 64, 48, stopped, &stop));
}

TEST_F(ThumbnailTest, PicturesArriveLaterWithoutHoldingTheCallerAndAreRenderedOnce) {
  Load(1024, 768);
  int arrivals = 0;
  CPresetThumbnails thumbnails([&arrivals] { ++arrivals; });
  ASSERT_TRUE(thumbnails.SetSource(Source()));
  const CSDKValueDataList glamour = Values(FourCC("st4V"), 20);
  // The first asks return at once with nothing to draw: the render is queued once.
  EXPECT_EQ(thumbnails.Get(7, glamour, Definitions()), nullptr);
  EXPECT_EQ(thumbnails.Get(7, glamour, Definitions()), nullptr);
  EXPECT_EQ(thumbnails.GetPendingCount(), 1);
  ASSERT_TRUE(PumpUntil([&] { return arrivals == 1; }));
  const ThumbnailPicture* picture = thumbnails.Get(7, glamour, Definitions());
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, CPresetThumbnails::kWidth);
  EXPECT_EQ(thumbnails.GetPendingCount(), 0);
  // The same id with other values (an undo state replaced by a new one) is another picture.
  EXPECT_EQ(thumbnails.Get(7, Values(FourCC("st4V"), -20), Definitions()), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return arrivals == 2; }));
  EXPECT_NE(thumbnails.Get(7, Values(FourCC("st4V"), -20), Definitions())->bgrRows, picture->bgrRows);
}

TEST_F(ThumbnailTest, WithoutAUsablePictureEveryRowKeepsItsPlaceholder) {
  app_.SetSixteenBit(true);
  Load(512, 384);
  ASSERT_TRUE(app_.Function()->AcquireImages(false, false));
  CPresetThumbnails thumbnails(nullptr);
  EXPECT_FALSE(thumbnails.SetSource(Source()));
  EXPECT_EQ(thumbnails.Get(1, Values(FourCC("st4V"), 20), Definitions()), nullptr);
  EXPECT_EQ(thumbnails.GetPendingCount(), 0);
}

TEST_F(ThumbnailTest, DropDownsRenderFromTheFunctionsPictureAndStartAnewWhenItIsReplaced) {
  CApplication* previous = TheApplication;
  TheApplication = &app_;
  CThumbnailDropDown dropDown(nullptr);
  dropDown.SetPictureSource(app_.Function());
  // No picture yet: no thumbnails, and no rendering.
  EXPECT_EQ(dropDown.GetThumbnails(), nullptr);
  Load(1024, 768);
  CPresetThumbnails* thumbnails = dropDown.GetThumbnails();
  ASSERT_NE(thumbnails, nullptr);
  const CSDKValueDataList warm = Values(FourCC("st4V"), 20);
  EXPECT_EQ(thumbnails->Get(3, warm, Definitions()), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return thumbnails->GetPendingCount() == 0; }));
  ASSERT_NE(thumbnails->Get(3, warm, Definitions()), nullptr);
  // Another image of the standalone program: the same object, its pictures made again from the new one.
  app_.SetPicture(SyntheticPortrait(768, 1024, 3, 11), 256);
  ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
  EXPECT_EQ(dropDown.GetThumbnails(), thumbnails);
  EXPECT_EQ(thumbnails->Get(3, warm, Definitions()), nullptr);
  ASSERT_TRUE(PumpUntil([&] { return thumbnails->GetPendingCount() == 0; }));
  const ThumbnailPicture* upright = thumbnails->Get(3, warm, Definitions());
  ASSERT_NE(upright, nullptr);
  EXPECT_EQ(upright->height, CPresetThumbnails::kHeight);
  EXPECT_EQ(upright->width, 36);
  TheApplication = previous;
}

}  // namespace
