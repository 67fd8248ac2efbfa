// The batch without a window, as "-h" runs it where no screen is: the order of the renders and the saves, the share
// of the batch each photo adds, a cancel, the ways a photo fails and the order they are named in, and the work
// done beside a render. The fixture's renders are scripted; the photos are real files.
#include "standalone/image_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/utf.h"
#include "standalone/testing/batch_fixture.h"

namespace {

TEST(ImageBatchTest, OverallProgressMovesImageByImage) {
  struct Case {
    int32_t count, index, percent, overall;
  };
  const Case cases[] = {
      {1, 0, 37, 37}, {2, 0, 100, 50}, {2, 1, 0, 50}, {2, 1, 50, 75}, {2, 1, 100, 100},
      {3, 1, 50, 49},  // 100 / 3 + 50 / 3, each division whole
      {5, 3, 100, 80}, {5, 4, 99, 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CImageBatch::OverallProgress(c.count, c.index, c.percent), c.overall)
        << c.count << " " << c.index << " " << c.percent;
  }
}

// Without the window: the application runs the batch itself, no progress window is made.
class BatchWithoutWindowTest : public vl::testing::BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    application_->SetSilent(true);
  }
};

TEST_F(BatchWithoutWindowTest, EveryImageIsRenderedAndSavedAndTheBarNeverMovesBack) {
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 1, 2}));
  // Each image's render starts where the bar stood after the one before: a third, then two thirds.
  EXPECT_EQ(application_->progressAtStart, (std::vector<int32_t>{0, 33, 66}));
  for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_NE(Read(name), before_[0]) << name;
  EXPECT_TRUE(application_->GetBatchFailures().empty());
  EXPECT_EQ(application_->GetBatchSaved(), Paths({0, 1, 2}));
  for (CFileStandaloneImage* image : images_) EXPECT_FALSE(image->IsLoaded()) << "freed after its save";
  EXPECT_EQ(application_->windowWhileRendering, (std::vector<CApplicationDialog*>(3, nullptr)));
  EXPECT_EQ(application_->GetWindow(), nullptr);
  EXPECT_EQ(application_->GetRunningBatch(), nullptr);
}

// Cancelled while the second of three photos renders: that render finishes unsaved, the first stays saved and the
// third is never rendered.
TEST_F(BatchWithoutWindowTest, CancelDuringTheSecondImageKeepsTheFirstSavedAndTheOthersUnchanged) {
  application_->whileRendering = [&](int32_t index) {
    if (index == 1) application_->GetRunningBatch()->Cancel();
  };
  EXPECT_FALSE(application_->RunBatch());
  ExpectCancelledDuringTheSecondImage();
  for (CFileStandaloneImage* image : images_) EXPECT_FALSE(image->IsLoaded());
}

// Each way a photo can fail, met by the second of three: it is named with its reason, its file is left as the
// batch found it (a render that failed is never saved, though it wrote its output), and the others are saved.
TEST_F(BatchWithoutWindowTest, EachWayAPhotoFailsIsNamedAndItsFileLeftAsItIs) {
  const std::filesystem::path second = folder_ / "b.png";
  const std::string otherPicture = [&] {
    FIBITMAP* bitmap = FreeImage_Allocate(320, 260, 24);
    EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (folder_ / "other.png").c_str(), 0));
    FreeImage_Unload(bitmap);
    return Read("other.png");
  }();
  struct Case {
    const char* name;
    std::function<void()> before;
    std::function<void()> whileRendered;
    bool fails;
    // Whether the photo reaches a render; unset where either is sound.
    std::optional<bool> rendered;
    const char* reason;
  };
  const Case cases[] = {
      {"unreadable", [&] { std::ofstream(second, std::ios::binary) << "not a picture"; }, nullptr, false, false,
       "not a photo in a format the program reads"},
      {"too small",
       [&] {
         FIBITMAP* bitmap = FreeImage_Allocate(300, 200, 24);
         EXPECT_TRUE(FreeImage_Save(FIF_PNG, bitmap, second.c_str(), 0));
         FreeImage_Unload(bitmap);
       },
       nullptr, false, false, "200 pixels on its shorter side; photos need at least 256"},
      {"render failed", nullptr, nullptr, true, true, "the render failed"},
      {"save refused",
       [&] {
         std::filesystem::permissions(second, std::filesystem::perms::owner_read,
                                      std::filesystem::perm_options::replace);
       },
       nullptr, false, std::nullopt, "read-only"},
      {"changed on disk", nullptr, [&] { std::ofstream(second, std::ios::binary) << otherPicture; }, false, true,
       "changed, replaced or moved after it was opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    if (c.before) c.before();
    const std::string found = Read("b.png");
    if (c.fails) application_->failingIndex = 1;
    application_->whileRendering = [&](int32_t index) {
      if (index == 1 && c.whileRendered) c.whileRendered();
    };
    EXPECT_TRUE(application_->RunBatch());
    if (c.rendered) {
      EXPECT_EQ(std::count(application_->rendered.begin(), application_->rendered.end(), 1), *c.rendered ? 1 : 0);
    }
    ASSERT_EQ(application_->GetBatchFailures().size(), 1u);
    EXPECT_EQ(application_->GetBatchFailures()[0].path, images_[1]->GetPath());
    const std::string reason = vl::text::Utf16ToUtf8(application_->GetBatchFailures()[0].reason);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(application_->GetBatchSaved(), Paths({0, 2}));
    EXPECT_TRUE(Read("b.png") == (c.whileRendered ? otherPicture : found));
    EXPECT_NE(Read("a.png"), before_[0]);
    EXPECT_NE(Read("c.png"), before_[2]);
  }
}

// The batch does not wait for a tick: while a photo renders, the one before is saved and freed and the
// next ones loaded (the first render has the two after it loaded), so that each render can follow the last at once.
TEST_F(BatchWithoutWindowTest, WhileAPhotoRendersTheOneBeforeIsSavedAndTheNextLoaded) {
  bool savedAndLoaded = false, twoAhead = false;
  application_->whileRendering = [&](int32_t index) {
    for (int attempt = 0; index == 0 && attempt < 1000 && !twoAhead; ++attempt) {
      twoAhead = images_[1]->IsLoaded() && images_[2]->IsLoaded();
      if (!twoAhead) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (index != 1) return;
    // The file thread needs nothing from this render: wait for it in real time, boundedly.
    for (int attempt = 0; attempt < 1000 && !savedAndLoaded; ++attempt) {
      savedAndLoaded = Read("a.png") != before_[0] && !images_[0]->IsLoaded() && images_[2]->IsLoaded();
      if (!savedAndLoaded) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_TRUE(twoAhead);
  EXPECT_TRUE(savedAndLoaded);
  EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 1, 2}));
  for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_NE(Read(name), before_[0]) << name;
  for (CFileStandaloneImage* image : images_) EXPECT_FALSE(image->IsLoaded());
}

// Failures come to light out of order when photos are loaded ahead; they are named in the order of the photos,
// as one photo after the other would have met them.
TEST_F(BatchWithoutWindowTest, FailuresAreNamedInTheOrderOfThePhotos) {
  std::filesystem::permissions(folder_ / "a.png", std::filesystem::perms::owner_read | std::filesystem::perms::group_read,
                               std::filesystem::perm_options::replace);
  std::ofstream(folder_ / "b.png", std::ios::binary) << "not a picture";
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 2}));
  ASSERT_EQ(application_->GetBatchFailures().size(), 2u);
  EXPECT_EQ(application_->GetBatchFailures()[0].path, images_[0]->GetPath());
  EXPECT_EQ(application_->GetBatchFailures()[1].path, images_[1]->GetPath());
  EXPECT_EQ(Read("a.png"), before_[0]);
  EXPECT_NE(Read("c.png"), before_[2]);
}

}  // namespace
