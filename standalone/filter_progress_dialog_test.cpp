// The progress window as it follows a batch after the filter window's OK: its status line, bar and painting, its
// Cancel, a key that must not end it, and a loop that ends under the batch. The batch's own order, failures and
// shares are tested without a window (image_batch_test.cpp).
#include "standalone/filter_progress_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/generic_progress.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_paint.h"
#include "standalone/testing/batch_fixture.h"

namespace {

using vl::testing::BatchTest;
using vl::testing::HeldLoadImage;

TEST(FilterProgressDialogTest, DurationsAndTheEstimateOfTheTimeLeft) {
  struct Case {
    int64_t seconds;
    const char16_t* text;
  };
  for (const Case& c : {Case{0, u"0sec."}, Case{59, u"59sec."}, Case{60, u"1min.0sec."}, Case{3599, u"59min.59sec."},
                        Case{3600, u"1hr.0min.0sec."}, Case{3725, u"1hr.2min.5sec."}}) {
    EXPECT_EQ(CGenericProgressDialog::FormatDuration(c.seconds), c.text) << c.seconds;
  }
  EXPECT_EQ(CGenericProgressDialog::EstimateSecondsLeft(25, 30), 90);
  EXPECT_EQ(CGenericProgressDialog::EstimateSecondsLeft(100, 30), 0);
  EXPECT_EQ(CGenericProgressDialog::EstimateSecondsLeft(0, 30), -1);
}

TEST_F(BatchTest, CancelDuringTheSecondImageKeepsTheFirstSavedAndTheOthersUnchanged) {
  application_->blockedIndex = 1;
  OnceBlocked([&] {
    auto* dialog = dynamic_cast<CFilterProgressDialog*>(application_->GetWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(vl::text::Utf16ToUtf8(dialog->GetBatch().GetStatusText()),
              vl::text::Utf16ToUtf8(std::u16string(T7[Text7::kProcessingPrefix]) + u"2/3 b.png..."));
    application_->gate.Set();
    dialog->EndWithCancel();
  });
  EXPECT_FALSE(application_->RunBatch());
  ExpectCancelledDuringTheSecondImage();
  EXPECT_FALSE(images_[1]->IsLoaded());
}

// Enter in the progress window, which has no OK (a key held on from the filter window's OK, say), leaves the batch
// to run to its end.
TEST_F(BatchTest, EnterInTheProgressWindowDoesNotEndTheBatch) {
  application_->blockedIndex = 1;
  OnceBlocked([&] {
    vl::ui::HeadlessBackend::KeyPress(vl::ui::VK_RETURN);
    application_->gate.Set();
  });
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_TRUE(application_->GetBatchFailures().empty());
  EXPECT_EQ(application_->GetBatchSaved(), Paths({0, 1, 2}));
}

// A cancel does not wait for the decode of a photo loaded ahead: that load is abandoned at once.
TEST_F(BatchTest, CancelAbandonsTheLoadOfAPhotoAhead) {
  application_->blockedIndex = 0;
  auto* ahead = static_cast<HeldLoadImage*>(images_[2]);
  ahead->holdLoad = [] { return true; };
  // Cancelled while the first photo renders and the third is being read.
  std::function<void()> cancelOnceLoading = [&] {
    if (!application_->blockedStarted.Wait(0) || !ahead->holding) {
      session_->Backend().Step(500, cancelOnceLoading);
      return;
    }
    application_->gate.Set();
    dynamic_cast<CFilterProgressDialog*>(application_->GetWindow())->EndWithCancel();
  };
  session_->Backend().Step(1000, cancelOnceLoading);
  EXPECT_FALSE(application_->RunBatch());
  EXPECT_TRUE(ahead->abandonedWhileHeld);
  EXPECT_FALSE(ahead->IsLoaded());
  EXPECT_EQ(Read("c.png"), before_[2]);
  EXPECT_TRUE(application_->GetBatchFailures().empty());
}

// The window shows while the batch runs: the file's line, the times, the bar and Cancel are painted, over the
// theme's body colour.
TEST_F(BatchTest, TheWindowIsPaintedWhileAnImageRenders) {
  application_->blockedIndex = 1;
  vl::gfx::Surface shot;
  RECT statusRect{}, cancelRect{};
  std::function<void()> captureNow = [&] {
    auto* dialog = dynamic_cast<CFilterProgressDialog*>(application_->GetWindow());
    ASSERT_NE(dialog, nullptr);
    shot = vl::ui::CaptureWindow(dialog->GetDialogHwnd());
    statusRect = dialog->GetStatusLabel()->GetRect();
    cancelRect = dialog->GetCancelButton()->GetRect();
    const char* output = std::getenv("VL_TEST_OUTPUT");
    const std::filesystem::path folder =
        std::filesystem::path(output ? output : std::filesystem::temp_directory_path()) / "standalone";
    std::filesystem::create_directories(folder);
    shot.WritePng((folder / "progress_window.png").string());
    application_->gate.Set();
    dialog->EndWithCancel();
  };
  // A second after the render began, as a person would look at it.
  OnceBlocked([&] { session_->Backend().Step(1000, captureNow); });
  application_->RunBatch();
  ASSERT_TRUE(shot.IsValid());
  // Distinct colours in a rectangle: a filled box has one, text or a framed button more.
  auto colours = [&](const RECT& rect) {
    std::set<uint32_t> seen;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) seen.insert(shot.PixelAt(x, y) & 0xFFFFFFu);
    }
    return seen.size();
  };
  EXPECT_GT(colours(statusRect), 2u) << "the file's line is written";
  EXPECT_GT(colours(cancelRect), 2u) << "Cancel is drawn";
  EXPECT_NE(shot.PixelAt(2, shot.Height() / 2) & 0xFFFFFFu, 0u) << "the body is not black";
}

TEST_F(BatchTest, ALoopThatEndsUnderTheBatchIsAFailureNamingWhatWasNotRetouched) {
  application_->blockedIndex = 1;
  // The second render never ends by itself: the session runs out of patience and ends the loop, and only then
  // lets the render go. Its patience is cut short once that render has started (the day it has for the first one
  // took the timer ten seconds of a processor to run through).
  OnceBlocked([&] { session_->Backend().SetMaxIdleVirtualMilliseconds(10'000); });
  session_->Backend().SetStallHandler([&](const std::string&) { application_->gate.Set(); });
  EXPECT_FALSE(application_->RunBatch());
  EXPECT_FALSE(application_->IsCancelled());
  EXPECT_NE(Read("a.png"), before_[0]);
  EXPECT_EQ(Read("b.png"), before_[1]);
  EXPECT_EQ(Read("c.png"), before_[2]);
  ASSERT_EQ(application_->GetBatchFailures().size(), 2u);
  EXPECT_EQ(application_->GetBatchFailures()[0].path, images_[1]->GetPath());
  EXPECT_EQ(application_->GetBatchFailures()[1].path, images_[2]->GetPath());
  EXPECT_FALSE(images_[1]->IsLoaded());
}

// The dialog's timer in real time, ticking as seldom as a person sees it.
class BatchInRealTimeTest : public BatchTest {
 protected:
  BatchInRealTimeTest() : BatchTest(true) {}
};

// The bar shows the share of the batch done, photos finished and the running render's part: as the second of
// three photos begins (its render a fifth done), before any tick of the dialog's timer, the bar says as much as
// the line above it.
TEST_F(BatchInRealTimeTest, TheBarShowsThePhotosFinishedAndTheRunningRendersShare) {
  application_->blockedIndex = 1;
  application_->runningPercent = 20;
  int32_t barAtStart = -1, barWhileRunning = -1;
  std::u16string status;
  CFilterProgressDialog* dialog = nullptr;
  std::chrono::steady_clock::time_point blockedAt;
  // Steps of a session in real time follow one another at once: each looks, and timers that are due run between
  // them. A millisecond's rest keeps the looking from taking a processor from the renders.
  std::function<void()> look = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (dialog == nullptr) {
      if (application_->blockedStarted.Wait(0)) {
        dialog = dynamic_cast<CFilterProgressDialog*>(application_->GetWindow());
        ASSERT_NE(dialog, nullptr);
        status = dialog->GetBatch().GetStatusText();
        barAtStart = dialog->GetBar()->GetPos();
        blockedAt = std::chrono::steady_clock::now();
      }
      session_->Backend().Step(1, look);
      return;
    }
    // The next tick brings the running render's part (ten seconds guard a machine under load).
    if (dialog->GetBar()->GetPos() == barAtStart && std::chrono::steady_clock::now() - blockedAt < std::chrono::seconds(10)) {
      session_->Backend().Step(1, look);
      return;
    }
    barWhileRunning = dialog->GetBar()->GetPos();
    application_->gate.Set();
  };
  session_->Backend().Step(1, look);
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_EQ(vl::text::Utf16ToUtf8(status),
            vl::text::Utf16ToUtf8(std::u16string(T7[Text7::kProcessingPrefix]) + u"2/3 b.png..."));
  // One photo of three finished (a tick may have come since, with the running render's part).
  EXPECT_GE(barAtStart, 33);
  EXPECT_LE(barAtStart, CImageBatch::OverallProgress(3, 1, 20));
  EXPECT_EQ(barWhileRunning, CImageBatch::OverallProgress(3, 1, 20));
}

}  // namespace
