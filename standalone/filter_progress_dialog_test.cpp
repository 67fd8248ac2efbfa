#include "standalone/filter_progress_dialog.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "controls/base/text_tables.h"
#include "controls/filter_label.h"
#include "controls/generic_progress.h"
#include "platform/os/event.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_paint.h"
#include "standalone/standalone_plugin_application.h"

namespace {

TEST(FilterProgressDialogTest, OverallProgressMovesImageByImage) {
  struct Case {
    int32_t count, index, percent, overall;
  };
  const Case cases[] = {
      {1, 0, 37, 37}, {2, 0, 100, 50}, {2, 1, 0, 50}, {2, 1, 50, 75}, {2, 1, 100, 100},
      {3, 1, 50, 49},  // 100 / 3 + 50 / 3, each division whole
      {5, 3, 100, 80}, {5, 4, 99, 99},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CFilterProgressDialog::OverallProgress(c.count, c.index, c.percent), c.overall)
        << c.count << " " << c.index << " " << c.percent;
  }
}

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

class NullEngine : public CGenericImageFilter {
 public:
  bool Process() override { return true; }
  void Cancel() override {}
  bool PrepareSmoothingTables() override { return true; }
  CProcessingParams* GetParameterBlock() override { return nullptr; }
};

class NullFunction : public CApplicationFunction {
 public:
  explicit NullFunction(CApplication* owner) : CApplicationFunction(owner) {}
  void DefineParameters() override {
    GetOwner()->AddParameter(CSDKValue(FourCC("vlSx"), u"Smoothing", u"Smoothing", u"", 0, 100, 50, 1, 100, 0, 2, 0,
                                       -1, u"vlSx", false));
  }
  void DefinePreferences() override {}
  CApplicationDialog* CreateFilterPanel() override { return nullptr; }
  CGenericImageFilter* CreateImageFilter() override { return new NullEngine(); }
  void DefineBuiltInPresets(std::u16string_view) override {}
  void Start() override {}
  std::u16string GetErrorMessage() const override { return {}; }
  void SetErrorMessage(std::u16string_view) override {}
  void ApplyValues(const CSDKValueDataList&) override {}
  void ShowAbout() override {}
  void OpenHelp() override {}
  void ShowPreferences() override {}
};

// A photo whose load, while `holdLoad` says so, waits (boundedly) until the batch abandons it, as a long decode would.
class HeldLoadImage : public CFileStandaloneImage {
 public:
  bool Load(std::u16string* failure, const std::atomic<bool>* abandon) override {
    if (holdLoad && holdLoad()) {
      holding = true;
      for (int wait = 0; wait < 1000 && !(abandon && abandon->load()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      abandonedWhileHeld = abandon && abandon->load();
    }
    return CFileStandaloneImage::Load(failure, abandon);
  }
  std::function<bool()> holdLoad;
  std::atomic<bool> holding{false}, abandonedWhileHeld{false};
};

// Renders by marking the output's first byte and reporting two tiles; the render of `blockedIndex` reports
// `runningPercent` as its tiles' progress (when set) and waits for the gate, so that a test can act while it runs.
// The render of `failingIndex` writes its output and fails.
class ScriptedBatchApplication : public CStandalonePluginApplication {
 public:
  using CStandalonePluginApplication::CStandalonePluginApplication;
  bool RenderCurrentImage() override {
    const int32_t index = GetCurrentImageIndex();
    rendered.push_back(index);
    if (whileRendering) whileRendering(index);
    auto* dialog = dynamic_cast<CFilterProgressDialog*>(GetWindow());
    progressAtStart.push_back(dialog ? dialog->GetProgress() : -1);
    if (index == blockedIndex) {
      if (runningPercent >= 0) OnRenderProgress(runningPercent);
      blockedStarted.Set();
      gate.Wait(-1);
    }
    ImageAt(index)->GetOutput().WriteRow(0)[0] = 77;
    if (index == failingIndex) return false;
    GetDataProvider()->ReportProgress(0, 2);
    GetDataProvider()->ReportProgress(1, 2);
    return true;
  }
  std::vector<int32_t> rendered;
  std::vector<int32_t> progressAtStart;
  std::function<void(int32_t)> whileRendering;
  int32_t blockedIndex = -1;
  int32_t runningPercent = -1;
  int32_t failingIndex = -1;
  vl::os::Event blockedStarted{vl::os::Event::ResetMode::Manual};
  vl::os::Event gate{vl::os::Event::ResetMode::Manual};
};

class BatchTest : public ::testing::Test {
 protected:
  // The batch's timer runs on virtual time (the clock the dialog reads is the session's) unless the test needs
  // its ticks as seldom as a person sees them.
  explicit BatchTest(bool realTime = false) {
    vl::ui::HeadlessBackend::Options options;
    options.virtualTime = !realTime;
    // The renders run in real time, during which the timer may run through many virtual ticks on a busy machine:
    // a long idle limit keeps the session from ending the loop under them.
    options.maxIdleVirtualMilliseconds = 24 * 3600 * 1000;
    session_.emplace(options);
  }
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("vl_batch_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    FreeImage_Initialise(FALSE);
    for (const char* name : {"a.png", "b.png", "c.png"}) {
      FIBITMAP* bitmap = FreeImage_Allocate(300, 280, 24);
      ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, (folder_ / name).c_str(), 0));
      FreeImage_Unload(bitmap);
      auto* image = new HeldLoadImage();
      image->SetPath(vl::text::Utf8ToUtf16((folder_ / name).string()));
      images_.push_back(image);
      before_.push_back(Read(name));
    }
    application_ = std::make_unique<ScriptedBatchApplication>(images_, -1, true);
    ASSERT_TRUE(application_->AttachFunction(new NullFunction(application_.get())));
  }
  void TearDown() override {
    application_.reset();
    for (CFileStandaloneImage* image : images_) delete image;
    images_.clear();
    before_.clear();
    FreeImage_DeInitialise();
    std::filesystem::remove_all(folder_);
  }
  std::string Read(const char* name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
  }

  // Runs `action` in a step of the batch's loop once the render of `blockedIndex` has begun: the renders run in
  // real time, and until then the session looks again every half second.
  void OnceBlocked(std::function<void()> action) {
    onceBlocked_ = [this, action = std::move(action)] {
      if (!application_->blockedStarted.Wait(0)) {
        session_->Backend().Step(500, onceBlocked_);
        return;
      }
      action();
    };
    session_->Backend().Step(1000, onceBlocked_);
  }
  std::vector<std::u16string> Paths(std::initializer_list<int> indexes) const {
    std::vector<std::u16string> paths;
    for (const int index : indexes) paths.push_back(images_[static_cast<size_t>(index)]->GetPath());
    return paths;
  }
  std::optional<vl::ui::HeadlessSession> session_;
  std::function<void()> onceBlocked_;
  std::filesystem::path folder_;
  std::vector<CFileStandaloneImage*> images_;
  std::vector<std::string> before_;
  std::unique_ptr<ScriptedBatchApplication> application_;
};

TEST_F(BatchTest, EveryImageIsRenderedAndSavedAndTheBarNeverMovesBack) {
  EXPECT_TRUE(application_->RunBatch());
  EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 1, 2}));
  // Each image's render starts where the bar stood after the one before: a third, then two thirds.
  EXPECT_EQ(application_->progressAtStart, (std::vector<int32_t>{0, 33, 66}));
  for (const char* name : {"a.png", "b.png", "c.png"}) EXPECT_NE(Read(name), before_[0]) << name;
  EXPECT_TRUE(application_->GetBatchFailures().empty());
  EXPECT_EQ(application_->GetBatchSaved(), Paths({0, 1, 2}));
  for (CFileStandaloneImage* image : images_) EXPECT_FALSE(image->IsLoaded()) << "freed after its save";
  EXPECT_EQ(application_->GetWindow(), nullptr);
}

TEST_F(BatchTest, CancelDuringTheSecondImageKeepsTheFirstSavedAndTheOthersUnchanged) {
  application_->blockedIndex = 1;
  OnceBlocked([&] {
    auto* dialog = dynamic_cast<CFilterProgressDialog*>(application_->GetWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(vl::text::Utf16ToUtf8(dialog->GetStatusText()),
              vl::text::Utf16ToUtf8(std::u16string(T7[Text7::kProcessingPrefix]) + u"2/3 b.png..."));
    application_->gate.Set();
    dialog->EndWithCancel();
  });
  EXPECT_FALSE(application_->RunBatch());
  EXPECT_TRUE(application_->IsCancelled());
  EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 1}));
  EXPECT_NE(Read("a.png"), before_[0]);
  EXPECT_EQ(Read("b.png"), before_[1]);
  EXPECT_EQ(Read("c.png"), before_[2]);
  EXPECT_TRUE(application_->GetBatchFailures().empty()) << "a cancelled image is not a failure";
  EXPECT_EQ(application_->GetBatchSaved(), Paths({0}));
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

// Each way a photo can fail, met by the second of three: it is named with its reason, its file is left as the
// batch found it (a render that failed is never saved, though it wrote its output), and the others are saved.
TEST_F(BatchTest, EachWayAPhotoFailsIsNamedAndItsFileLeftAsItIs) {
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
        status = dialog->GetStatusText();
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
  EXPECT_LE(barAtStart, CFilterProgressDialog::OverallProgress(3, 1, 20));
  EXPECT_EQ(barWhileRunning, CFilterProgressDialog::OverallProgress(3, 1, 20));
}

// The batch does not wait for the dialog's timer: while a photo renders, the one before is saved and freed and the
// next ones loaded (the first render has the two after it loaded), so that each render can follow the last at once.
TEST_F(BatchTest, WhileAPhotoRendersTheOneBeforeIsSavedAndTheNextLoaded) {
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
TEST_F(BatchTest, FailuresAreNamedInTheOrderOfThePhotos) {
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
