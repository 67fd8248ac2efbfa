/*
 * Tests the filter function through an in-memory application: the pure helpers for thread count,
 * detection level and pyramid depth; the images and mask pyramid that acquisition leaves; how the
 * mask mode and applied values set the session's parameters; the window operations routed through
 * installed services; and Start on its own, beside a thread waiting for its source, before a
 * render, and as a measure made ahead on another thread. Each test builds its own
 * CMemoryApplication, so no function state carries from one test to the next.
 */
#include "retouch/engine/vl_function.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/testing/one_processor.h"
#include "platform/os/thread.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace VLAPIEX {
namespace {

using vl::testing::CMemoryApplication;
using vl::testing::SyntheticPortrait;

TEST(VLFunctionTest, ThreadCountFromThePreference) {
  struct Case {
    int32_t preference, hardware, expected;
  };
  // Traced against the rule: {0, 12} takes the hardware's 12 threads, which lies outside 1..8 and
  // so gives 2; {0, 4} gives 4; 9 and -1 lie outside 1..8 and give 2 whatever the hardware.
  const Case cases[] = {{0, 12, 2}, {0, 4, 4}, {8, 12, 8}, {1, 4, 1}, {0, 8, 8}, {9, 4, 2}, {-1, 4, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(CVLFunction::ThreadCountFromPreference(c.preference, c.hardware), c.expected) << c.preference;
  }
}

// "Auto" runs as many workers as the process may run on at once (fewer than the machine's processors under
// taskset); a count the user chose stays as chosen.
TEST(VLFunctionTest, AutoThreadCountFollowsTheProcessorsTheProcessMayRunOn) {
  if (vl::os::LogicalProcessorCount() < 2) GTEST_SKIP() << "one processor: nothing to bind to fewer";
  struct Case {
    int32_t preference, expected;
  };
  // Under RunOnOneProcessor, preference 0 must give 1 even on a larger machine, while an explicit
  // 3 is kept.
  const Case cases[] = {{0, 1}, {3, 3}};
  for (const Case& c : cases) {
    CMemoryApplication app;
    app.GetPreferences()->FindByKey(FourCC("prTc"))->SetValue(c.preference);
    vl::os::testing::RunOnOneProcessor([&] { app.Function()->ReadThreadCountPreference(); });
    EXPECT_EQ(app.Function()->GetThreadCount(), c.expected) << c.preference;
  }
}

TEST(VLFunctionTest, FacesAreSearchedOnTheLevelNearestAMegapixel) {
  using Sizes = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    Sizes sizes;
    int32_t expected;
  };
  // Reference 1048576 pixels, tolerance 157286. The first case picks 1000x750 (750000) as nearest.
  // The second picks level 0 (1200000, only 151424 over). The third skips 1100x1100 (1210000,
  // 161424 over the tolerance) for level 1 although it is nearer. A single level is always chosen.
  const Case cases[] = {
      {{{4000, 3000}, {2000, 1500}, {1000, 750}, {500, 375}}, 2},
      {{{1200, 1000}, {600, 500}}, 0},
      {{{1100, 1100}, {550, 550}}, 1},
      {{{9000, 9000}}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CVLFunction::PickDetectionLevel(c.sizes), c.expected);
}

TEST(VLFunctionTest, PyramidDepthFollowsTheSourceSize) {
  struct Case {
    int32_t width, height, depth;  // 0: no pyramid, the images are refused
  };
  // In these cases the depth tracks the shorter side: 256 and 400 give 6, 768 and 800 give 7, 1024
  // gives 8, and a side of 255 makes AcquireImages refuse, leaving no source.
  const Case cases[] = {{255, 300, 0}, {256, 256, 6}, {400, 3000, 6}, {800, 3000, 7}, {1024, 768, 7}, {1024, 1024, 8}};
  for (const Case& c : cases) {
    CMemoryApplication app;
    vl::testing::MemoryPicture picture;
    picture.width = c.width;
    picture.height = c.height;
    // Three bytes per pixel of mid-grey; only the size matters here.
    picture.pixels.assign(static_cast<size_t>(c.width) * c.height * 3, 128);
    app.SetPicture(picture, 256);
    CVLFunction& function = *app.Function();
    const bool acquired = function.AcquireImages(false, true);
    EXPECT_EQ(acquired, c.depth > 0) << c.width << "x" << c.height;
    if (!acquired) {
      EXPECT_EQ(function.GetSourceImage(), nullptr);
      continue;
    }
    EXPECT_EQ(function.GetSourcePyramid()->GetPyramid()->GetLevelCount(), c.depth) << c.width << "x" << c.height;
    // The source image and the pyramid wrapper must share one pyramid, not two copies.
    EXPECT_EQ(function.GetSourceImage()->GetPyramid(), function.GetSourcePyramid()->GetPyramid());
  }
}

TEST(VLFunctionTest, HostMaskPyramidHasFourLevels) {
  CMemoryApplication app;
  vl::testing::MemoryPicture picture = SyntheticPortrait(2000, 1000);
  picture.mask.resize(static_cast<size_t>(2000) * 1000);
  // The selection is 255 in the left 1000 columns of each 2000-pixel row and 0 in the right half.
  for (size_t i = 0; i < picture.mask.size(); ++i) picture.mask[i] = static_cast<uint8_t>(i % 2000 < 1000 ? 255 : 0);
  app.SetPicture(picture, 256);
  CVLFunction& function = *app.Function();
  ASSERT_TRUE(function.AcquireImages(false, true));
  CVLFunction::MaskPyramid* pyramid = function.GetAuxPyramid();
  ASSERT_NE(pyramid, nullptr);
  ASSERT_EQ(pyramid->GetLevelCount(), 4);
  // Each level halves both sides of the one before, from 2000x1000 down to 250x125.
  const int32_t expected[4][2] = {{2000, 1000}, {1000, 500}, {500, 250}, {250, 125}};
  for (int level = 0; level < 4; ++level) {
    EXPECT_EQ(pyramid->GetLevel(level)->GetWidth(), expected[level][0]);
    EXPECT_EQ(pyramid->GetLevel(level)->GetHeight(), expected[level][1]);
  }
  // Level 0 of the mask pyramid is the host mask image itself, not a copy.
  EXPECT_EQ(pyramid->GetLevel(0), function.GetHostMaskImage());
  // At full depth the selection is kept without a pyramid.
  ASSERT_TRUE(function.AcquireImages(false, false));
  EXPECT_NE(function.GetHostMaskImage(), nullptr);
  EXPECT_EQ(function.GetAuxPyramid(), nullptr);
}

class MaskModeTest : public ::testing::Test {
 protected:
  // Reads and writes parameters by code in the session; a missing code would dereference null.
  int32_t Value(const char (&code)[5]) { return app_.GetSession()->GetParameters()->FindByKey(FourCC(code))->GetValue(); }
  void Set(const char (&code)[5], int32_t value) { app_.GetSession()->GetParameters()->FindByKey(FourCC(code))->SetValue(value); }
  CMemoryApplication app_;
};

TEST_F(MaskModeTest, AutoWithoutAnEstimateGivesZeros) {
  Set("vlMn", 1);
  app_.Function()->ApplyNewMaskMode();
  // With vlMn at 1 and no estimate for layer -1, each of the five skin values is set to 0 rather
  // than left as it was.
  EXPECT_EQ(Value("vlSh"), 0);
  EXPECT_EQ(Value("vlSs"), 0);
  EXPECT_EQ(Value("vlSt"), 0);
  EXPECT_EQ(Value("vlSr"), 0);
  EXPECT_EQ(Value("vlHw"), 0);
  // Layer -1 is the key the estimate is stored under; the first and fifth fields land in vlSh and
  // vlHw.
  app_.Engine()->autoSkinResults[-1] = AutoSkinToneResult{120, 40, 60, 70, 90};
  app_.Function()->ApplyNewMaskMode();
  EXPECT_EQ(Value("vlSh"), 120);
  EXPECT_EQ(Value("vlHw"), 90);
}

TEST_F(MaskModeTest, LastUsedNeedsAllFourStoredValues) {
  Set("vlMn", 0);
  CSDKValueDataList stored;
  stored.Append(CSDKValueData(FourCC("vlSh"), 33));
  stored.Append(CSDKValueData(FourCC("vlSs"), 33));
  stored.Append(CSDKValueData(FourCC("vlSt"), 33));
  app_.GetSession()->SetStoredValues(stored);
  // With only three of the four stored values present, ApplyNewMaskMode must leave the hue
  // unchanged.
  const int32_t hue = Value("vlSh");
  app_.Function()->ApplyNewMaskMode();
  EXPECT_EQ(Value("vlSh"), hue);
  stored.Append(CSDKValueData(FourCC("vlSr"), 44));
  app_.GetSession()->SetStoredValues(stored);
  app_.Function()->ApplyNewMaskMode();
  // Once vlSr is stored too, all four stored values are applied.
  EXPECT_EQ(Value("vlSh"), 33);
  EXPECT_EQ(Value("vlSr"), 44);
}

TEST_F(MaskModeTest, AppliedValuesReplaceAndAreLimitedToTheirRange) {
  CSDKValueDataList values;
  // 500 is beyond stnS's maximum and must be clamped to it, while vlSt, not in the list, keeps its
  // value.
  values.Append(CSDKValueData(FourCC("stnS"), 500));
  values.Append(CSDKValueData(FourCC("vlSs"), 12));
  const int32_t luminance = Value("vlSt");
  app_.Function()->ApplyValues(values);
  const CSDKValue* smoothing = app_.GetSession()->GetParameters()->FindByKey(FourCC("stnS"));
  EXPECT_EQ(smoothing->GetValue(), smoothing->GetMax());
  EXPECT_EQ(Value("vlSs"), 12);
  EXPECT_EQ(Value("vlSt"), luminance);
}

// Records each service call as a line in log so the test can check the order and arguments of
// every window operation.
class RecordingServices final : public CFilterFunctionServices {
 public:
  class Dialog final : public CApplicationDialog {
   public:
    explicit Dialog(std::vector<std::u16string>& log) : log_(log) {}
    bool DoModal(CApplicationDialog*, const std::u16string& title, bool) override {
      log_.push_back(u"modal " + title);
      return true;
    }
   private:
    std::vector<std::u16string>& log_;
  };
  // Dialogs are heap-allocated because the function and the application take ownership of them.
  CApplicationDialog* CreateFilterPanel(CApplication&, CVLFunction&) override { return new Dialog(log); }
  void ApplyValueList(CApplicationDialog&, const CSDKValueDataList& values) override {
    // Logs only whether one value or several were passed, which is all the test checks.
    log.push_back(u"apply " + std::u16string(values.size() == 1 ? u"1" : u"n"));
  }
  CApplicationDialog* CreateAboutDialog(CApplication&) override { return new Dialog(log); }
  CApplicationDialog* CreatePreferencesDialog(CApplication&, CVLFunction& function) override {
    preferencesFunction = &function;
    return new Dialog(log);
  }
  bool OpenDocument(CApplicationDialog*, const std::u16string& name) override {
    log.push_back(u"open " + name);
    return documentFound;
  }
  void ShowWarningMessage(const std::u16string& text, const std::u16string& caption) override {
    log.push_back(u"warning " + text + u" / " + caption);
  }
  std::vector<std::u16string> log;
  bool documentFound = false;
  // The function the preferences dialog is made for: the one that estimates the skin tone again on its OK.
  const CVLFunction* preferencesFunction = nullptr;
};

TEST(VLFunctionServicesTest, WindowsAreReachedThroughTheServices) {
  RecordingServices services;
  // Installed by hand and removed after the application is gone, so the process-wide pointer never
  // outlives this local object.
  SetFilterFunctionServices(&services);
  {
    CMemoryApplication app;
    CVLFunction& function = *app.Function();
    function.OpenHelp();
    function.ShowAbout();
    function.ShowPreferences();
    // The preferences dialog must be made for this application's function, the one that
    // re-estimates the skin tone.
    EXPECT_EQ(services.preferencesFunction, app.GetFunction());
    // CreateFilterPanel logs nothing itself; the window must be adopted so ApplyValues has a
    // window to pass to ApplyValueList.
    app.AdoptWindow(std::unique_ptr<CApplicationDialog>(function.CreateFilterPanel()));
    CSDKValueDataList values;
    values.Append(CSDKValueData(FourCC("stnS"), 5));
    function.ApplyValues(values);
  }
  SetFilterFunctionServices(nullptr);
  // OpenHelp asks for the guide and, with documentFound false, warns. About and Preferences each
  // run modally once. The single stnS value reaches ApplyValueList as "apply 1".
  const std::vector<std::u16string> expected = {
      u"open Velourette 3PluginUsersGuide.pdf", u"warning Unable to locate help file / Velourette 3",
      u"modal About Velourette 3", u"modal Preferences", u"apply 1"};
  EXPECT_EQ(services.log, expected);
}

TEST(VLFunctionTest, StartEstimatesTheSkinToneAndAppliesTheAutoMask) {
  CMemoryApplication app;
  app.SetPicture(SyntheticPortrait(512, 384), 128);
  app.GetPreferences()->FindByKey(FourCC("prFD"))->SetValue(0);
  app.SetThreadPreference(3);
  // vlMn at 1 makes Start copy the estimated hue into vlSh.
  app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
  app.Function()->Start();
  ASSERT_NE(app.Function()->GetSourceImage(), nullptr);
  // Start acquires the source as 8-bit RGB.
  EXPECT_EQ(app.Function()->GetSourceImage()->GetTypeCode(), kImageTypeRgb8);
  EXPECT_EQ(app.Function()->GetThreadCount(), 3);
  ASSERT_EQ(app.Engine()->autoSkinResults.count(-1), 1u);
  EXPECT_EQ(app.GetSession()->GetParameters()->FindByKey(FourCC("vlSh"))->GetValue(),
            app.Engine()->autoSkinResults[-1].hue);
}

// Work beside a Start on another thread (the window's picture) gets Start's own source, never another, and
// nothing once no Start runs.
TEST(VLFunctionTest, WorkBesideAStartGetsItsSourceAndNothingWithoutOne) {
  CMemoryApplication app;
  app.SetPicture(SyntheticPortrait(512, 384), 128);
  app.GetPreferences()->FindByKey(FourCC("prFD"))->SetValue(0);
  // Before any Start has begun there is nothing to wait for, so the call must return null at once.
  EXPECT_EQ(app.Function()->WaitForStartSource(), nullptr);
  std::atomic<bool> started{false}, ended{false};
  std::thread start([&] {
    started = true;
    app.Function()->Start();
    ended = true;
  });
  std::vector<CImage*> seen;
  while (!started) std::this_thread::yield();
  while (!ended) {
    CImage* source = app.Function()->WaitForStartSource();
    // Keeps only the changes in what the call returns, so the list stays short however long the
    // loop spins.
    if (seen.empty() || seen.back() != source) seen.push_back(source);
  }
  start.join();
  for (CImage* source : seen) {
    if (source != nullptr) {
      // Any non-null source seen must be the one Start kept, which stays in place until the join.
      EXPECT_EQ(source, app.Function()->GetSourceImage());
    }
  }
  // After the join no Start runs, so the wait returns null again.
  EXPECT_EQ(app.Function()->WaitForStartSource(), nullptr);
}

// A render right after Start takes Start's 8-bit images when the photo is 8-bit (the host is read once) and
// renders what a render over freshly read images gives; a 16-bit photo, or another picture put in place since
// Start, is read again.
TEST(VLFunctionTest, ARenderAfterStartReadsTheHostAgainOnlyWhenItMust) {
  struct Case {
    bool sixteenBit;
    bool providerChanged;
    int readsByTheRender;
  };
  // An unchanged 8-bit photo reuses Start's images, costing no read. A 16-bit photo or a replaced
  // provider costs one.
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}}) {
    CMemoryApplication app;
    app.SetPicture(SyntheticPortrait(512, 384), 128);
    app.SetSixteenBit(c.sixteenBit);
    app.SetThreadPreference(2);
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
    app.Function()->Start();
    // The application owns its provider: the one replaced is the test's to free.
    std::unique_ptr<CImageDataProvider> replaced;
    if (c.providerChanged) {
      // TakeDataProvider hands over the old provider, so startProvider_ no longer matches and the
      // render must read again.
      replaced = app.TakeDataProvider();
      app.SetDataProvider(std::make_unique<vl::testing::CMemoryDataProvider>());
    }
    // Counted after Start so only the render's own reads are compared.
    const int readsAtStart = app.sourceReads;
    ASSERT_TRUE(app.Function()->Run(true));
    EXPECT_EQ(app.sourceReads - readsAtStart, c.readsByTheRender) << c.sixteenBit << c.providerChanged;
    EXPECT_EQ(app.Function()->GetSourceImage()->GetTypeCode(), c.sixteenBit ? kImageTypeRgb16 : kImageTypeRgb8);
    const auto rendered = CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage());
    // After FreeImages the second render must read the host once, and its pixels must match the
    // first render's, showing reused images give the same result.
    app.Function()->FreeImages();
    ASSERT_TRUE(app.Function()->Run(true));
    EXPECT_EQ(app.sourceReads - readsAtStart, c.readsByTheRender + 1);
    EXPECT_EQ(CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()).pixels, rendered.pixels);
  }
}

// A start measured ahead on another thread (a batch's next photo) leaves the function as Start does: the same
// skin tone, mask settings, faces and thread count, and a render that gives the same pixels.
TEST(VLFunctionTest, AStartMeasuredAheadLeavesWhatStartLeaves) {
  struct Started {
    std::vector<uint8_t> rendered;
    AutoSkinToneMap skinTone;
    size_t faces = 0;
    int32_t hue = 0;
    int32_t threads = 0;
  };
  auto start = [](bool ahead) {
    CMemoryApplication app;
    app.SetPicture(SyntheticPortrait(640, 480), 128);
    app.SetThreadPreference(3);
    app.GetSession()->GetParameters()->FindByKey(FourCC("vlMn"))->SetValue(1);
    // Results of an earlier photo, which the estimate replaces.
    app.Engine()->autoSkinResults[-1] = AutoSkinToneResult{1, 2, 3, 4, 5};
    if (ahead) {
      const CVLFunction::StartSettings settings = app.Function()->CurrentStartSettings();
      // The 8-bit source is read on this thread, then moved to the measuring thread, which is
      // joined before StartFrom.
      std::unique_ptr<CImage> source(app.GetSourceImage(false, true, nullptr, false));
      std::unique_ptr<CStartMeasure> measure;
      std::thread([&] { measure = CVLFunction::MeasureStart(settings, std::move(source)); }).join();
      EXPECT_NE(measure, nullptr);
      if (measure != nullptr) app.Function()->StartFrom(std::move(measure));
    } else {
      app.Function()->Start();
    }
    Started result;
    result.skinTone = app.Engine()->autoSkinResults;
    result.faces = app.Function()->GetFaceMap().size();
    result.hue = app.GetSession()->GetParameters()->FindByKey(FourCC("vlSh"))->GetValue();
    result.threads = app.Function()->GetThreadCount();
    // Run(true) is where the ahead path acquires its destination, which StartFrom leaves out.
    EXPECT_TRUE(app.Function()->Run(true));
    if (app.Function()->GetDestinationImage() != nullptr)
      result.rendered = CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()).pixels;
    return result;
  };
  const Started plain = start(false), ahead = start(true);
  EXPECT_EQ(ahead.skinTone, plain.skinTone);
  // Proves the estimate actually ran rather than both paths keeping the stale values.
  EXPECT_NE(plain.skinTone.at(-1), (AutoSkinToneResult{1, 2, 3, 4, 5}));
  EXPECT_EQ(ahead.faces, plain.faces);
  EXPECT_EQ(ahead.hue, plain.hue);
  EXPECT_EQ(ahead.threads, 3);
  EXPECT_FALSE(plain.rendered.empty());
  EXPECT_TRUE(ahead.rendered == plain.rendered);
  // A null source yields no measure, the case in which Start fails the same way.
  EXPECT_EQ(CVLFunction::MeasureStart(CVLFunction::StartSettings{}, nullptr), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
