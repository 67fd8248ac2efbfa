// What the batch's tests share: three small photos in a folder of the test's own, an application whose renders
// are scripted (one can be held at a gate, one can fail), photos whose load can be held, and a headless window
// system for the progress window.
#pragma once

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/event.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "standalone/image_batch.h"
#include "standalone/standalone_plugin_application.h"

namespace vl::testing {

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
    CImageBatch* batch = GetRunningBatch();
    progressAtStart.push_back(batch ? batch->GetProgress() : -1);
    windowWhileRendering.push_back(GetWindow());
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
  std::vector<CApplicationDialog*> windowWhileRendering;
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
    ASSERT_TRUE(application_->AttachFunction(std::make_unique<NullFunction>(application_.get())));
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
  // After a cancel while the second of three photos rendered: the first saved, the others as they were, and a
  // cancelled photo is no failure.
  void ExpectCancelledDuringTheSecondImage() const {
    EXPECT_TRUE(application_->IsCancelled());
    EXPECT_EQ(application_->rendered, (std::vector<int32_t>{0, 1}));
    EXPECT_NE(Read("a.png"), before_[0]);
    EXPECT_EQ(Read("b.png"), before_[1]);
    EXPECT_EQ(Read("c.png"), before_[2]);
    EXPECT_TRUE(application_->GetBatchFailures().empty()) << "a cancelled image is not a failure";
    EXPECT_EQ(application_->GetBatchSaved(), Paths({0}));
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

}  // namespace vl::testing
