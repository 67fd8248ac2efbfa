/*
 * Tests the standalone application against real image files that the fixture writes to a
 * per-process temporary folder with FreeImage, and against a function and engine that only count
 * their calls. The fixture builds five open images, attaches the function (which builds one record
 * per image) and tears everything down in reverse order: the application first, since it holds a
 * reference to the image vector, then the images, then the folder. The tests cover moving between
 * images with their own values, the start values and the preset from the command line, the source
 * and destination images handed to the engine, the queue of preview loads driven by OnTimer, and
 * the strip's image source.
 */
#include "standalone/standalone_plugin_application.h"

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "controls/win_control_dc.h"
#include "filterui/view/view_image.h"
#include "image/image.h"
#include "platform/gfx/device_context.h"
#include "platform/gfx/surface.h"
#include "platform/text/utf.h"
#include "standalone/strip/img_btn_container.h"

namespace {

// An engine that does no work and reports success; it counts Cancel calls so a test can see how
// often the application stops it.
class FakeEngine : public CGenericImageFilter {
 public:
  bool Process() override { return true; }
  void Cancel() override { ++cancels; }
  bool PrepareSmoothingTables() override { return true; }
  CProcessingParams* GetParameterBlock() override { return nullptr; }
  int cancels = 0;
};

// A function with just the parameters and the preference the tests read by their codes; it counts
// each call of Start and creates no panel.
class FakeFunction : public CApplicationFunction {
 public:
  explicit FakeFunction(CApplication* owner) : CApplicationFunction(owner) {}
  void DefineParameters() override {
    GetOwner()->AddParameter(CSDKValue(FourCC("stvS"), u"Preset", u"Preset", u"", -1, 0x7FFFFFFF, 0, 1, 100, 0, 2,
                                       0, -1, u"stvS", false));
    GetOwner()->AddParameter(CSDKValue(FourCC("vlSx"), u"Smoothing", u"Smoothing", u"", 0, 100, 50, 1, 100, 0, 2, 0,
                                       -1, u"vlSx", false));
  }
  void DefinePreferences() override {
    GetOwner()->AddPreference(CSDKValue(FourCC("prBo"), u"Use Last Params", u"Use Last Params", u"", 0, 1, 0, 1,
                                        100, 0, 0, 0, -1, u"prBo", false));
  }
  CApplicationDialog* CreateFilterPanel() override { return nullptr; }
  // The application asks for its engine here; the test later reaches this object through
  // GetImageFilter and casts it back to read its cancel count.
  CGenericImageFilter* CreateImageFilter() override { return new FakeEngine(); }
  void DefineBuiltInPresets(std::u16string_view) override {}
  void Start() override { ++starts; }
  std::u16string GetErrorMessage() const override { return {}; }
  void SetErrorMessage(std::u16string_view) override {}
  void ApplyValues(const CSDKValueDataList&) override {}
  void ShowAbout() override {}
  void OpenHelp() override {}
  void ShowPreferences() override {}
  int starts = 0;
};

// Keeps the indices of finished preview loads in the order they were reported, so a test can check
// the queue's order.
class RecordingHandler : public CImageLoadHandler {
 public:
  void OnImageLoaded(int index) override { loaded.push_back(index); }
  std::vector<int> loaded;
};

class StandaloneApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps test processes that run side by side out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() / ("vl_standalone_app_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    FreeImage_Initialise(FALSE);
    // 0: 16-bit TIFF 300 x 280, 1: 8-bit PNG 320 x 300, 2: missing, 3: 8-bit PNG 200 x 300.
    FIBITMAP* deep = FreeImage_AllocateT(FIT_RGB16, 300, 280, 48);
    for (int line = 0; line < 280; ++line) {
      auto* samples = reinterpret_cast<uint16_t*>(FreeImage_GetScanLine(deep, line));
      // Each sample is (channel + 1) * 0x1111 plus the row, so on row 0 red is 0x1111, green
      // 0x2222 and blue 0x3333, and the values grow down the rows; the 8-bit checks below rely on
      // this.
      for (int i = 0; i < 300 * 3; ++i) samples[i] = static_cast<uint16_t>((i % 3 + 1) * 0x1111 + line);
    }
    Save(deep, FIF_TIFF, "deep.tif");
    Save(FreeImage_Allocate(320, 300, 24), FIF_PNG, "wide.png");
    Save(FreeImage_Allocate(200, 300, 24), FIF_PNG, "narrow.png");
    // FreeImage is shut down again here; the application reads the files itself.
    FreeImage_DeInitialise();
    // The name missing.png is never written, so image 2 cannot load; wide.png appears twice, so
    // images 1 and 4 share one file.
    for (const char* name : {"deep.tif", "wide.png", "missing.png", "narrow.png", "wide.png"}) {
      auto* image = new CFileStandaloneImage();
      image->SetPath(vl::text::Utf8ToUtf16((folder_ / name).string()));
      images_.push_back(image);
    }
    // The fixture's application is given no preset (-1) and a dialog.
    application_ = std::make_unique<CStandalonePluginApplication>(images_, -1, false);
    auto function = std::make_unique<FakeFunction>(application_.get());
    function_ = function.get();
    // Attaching the function makes the records and makes the first image current (see the first
    // test).
    ASSERT_TRUE(application_->AttachFunction(std::move(function)));
  }
  void TearDown() override {
    application_.reset();
    for (CFileStandaloneImage* image : images_) delete image;
    std::filesystem::remove_all(folder_);
  }
  // The bitmap is freed after it is written; an ASSERT here ends only this helper, not the test.
  void Save(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const char* name) {
    ASSERT_TRUE(FreeImage_Save(format, bitmap, (folder_ / name).c_str(), 0));
    FreeImage_Unload(bitmap);
  }
  // A reference to the live parameter; it is valid only while application_ lives.
  CSDKValue& Smoothing() { return *application_->FindParameter(FourCC("vlSx")); }
  // Ticks until no preview load is queued (the loader thread needs real time to read the file).
  void LoadQueuedPreviews() {
    // A nonzero timer id means a preview load is still queued or running. The cap of 20000 ticks,
    // each with at least 1 ms of sleep, keeps a stuck load from hanging the test.
    for (int tick = 0; tick < 20000 && application_->GetId() != 0; ++tick) {
      application_->OnTimer();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(application_->GetId(), 0u);
  }

  std::filesystem::path folder_;
  std::vector<CFileStandaloneImage*> images_;
  std::unique_ptr<CStandalonePluginApplication> application_;
  FakeFunction* function_ = nullptr;
};

TEST_F(StandaloneApplicationTest, AttachingMakesOneRecordPerImageAndSelectsTheFirst) {
  EXPECT_EQ(application_->GetRecordCount(), 5);
  EXPECT_EQ(application_->GetDataProvider(), application_->GetRecord(0)->fullImageProvider.get());
  // An image added after the function was attached gets no record until AddDataProviders is
  // called.
  images_.push_back(new CFileStandaloneImage());
  application_->AddDataProviders();
  EXPECT_EQ(application_->GetRecordCount(), 6);
  EXPECT_EQ(application_->GetRecord(5)->previewProvider->GetKind(), CImageStandaloneDataProvider::kPreview);
}

TEST_F(StandaloneApplicationTest, ValuesStayWithTheirImage) {
  ASSERT_TRUE(images_[0]->Load());
  Smoothing().SetValue(10);
  // A history entry is pushed so the check below can show that switching images leaves nothing to
  // undo.
  application_->GetSession()->GetHistory()->Push(CHistoryEntry());
  application_->SelectImage(1, true);
  EXPECT_EQ(application_->GetCurrentImageIndex(), 1);
  EXPECT_FALSE(images_[0]->IsLoaded()) << "the image left is freed";
  EXPECT_EQ(Smoothing().GetValue(), 10) << "a never-shown image takes the live values";
  // The switch to image 1 ran the function's start exactly once.
  EXPECT_EQ(function_->starts, 1);
  EXPECT_FALSE(application_->GetSession()->GetHistory()->CanUndo());
  Smoothing().SetValue(70);
  application_->SelectImage(0, true);
  // Returning to image 0 restores the 10 saved when it was left, not the 70 in use on image 1.
  EXPECT_EQ(Smoothing().GetValue(), 10);
  application_->SelectImage(1, true);
  EXPECT_EQ(Smoothing().GetValue(), 70);
  // A file that cannot be read cannot be selected.
  application_->SelectImage(2, true);
  EXPECT_EQ(application_->GetCurrentImageIndex(), 1);
  EXPECT_TRUE(images_[1]->IsLoaded());
  // Index 7 is past the five records, so the switch fails and nothing changes.
  application_->SelectImage(7, true);
  EXPECT_EQ(application_->GetCurrentImageIndex(), 1);
  // One cancel for each of the three switches that succeeded (to 1, 0 and 1); the failed switches
  // to 2 and 7 stopped nothing.
  EXPECT_EQ(static_cast<FakeEngine*>(application_->GetImageFilter())->cancels, 3);
}

TEST_F(StandaloneApplicationTest, SettingsTakeTheCommandLinesPresetAndKeepTheStartValues) {
  // The last-used values come from an empty settings tree of this test.
  const std::string configHome = (folder_ / "config").string();
  setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  // A preset selector of 7 with no dialog: LoadLastUsed must set the preset parameter to 7 and
  // make the application silent.
  CStandalonePluginApplication application(images_, 7, true);
  ASSERT_TRUE(application.AttachFunction(std::make_unique<FakeFunction>(&application)));
  application.FindParameter(FourCC("vlSx"))->SetValue(33);
  application.LoadLastUsed();
  EXPECT_TRUE(application.IsSilent());
  EXPECT_EQ(application.FindParameter(FourCC("stvS"))->GetValue(), 7);
  const CSDKValueData* start = application.GetSession()->GetStoredValues()->FindByKey(FourCC("vlSx"));
  ASSERT_NE(start, nullptr);
  // The start values stored by LoadLastUsed are the live ones from before it ran (33), not those
  // of the empty settings tree.
  EXPECT_EQ(start->GetValue(), 33);
  unsetenv("XDG_CONFIG_HOME");
}

// The retouch function is kept typed beside the application's own hold of it: a function attached in its place
// must clear that, or the start and the render would reach the one deleted.
TEST_F(StandaloneApplicationTest, AFunctionAttachedAgainClearsTheRetouchFunctionKept) {
  CStandalonePluginApplication application(images_, -1, true);
  // A real retouch function attached through the typed path, so CurrentStartSettings has something
  // to read.
  ASSERT_TRUE(application.AttachRetouchFunction(std::make_unique<VLAPIEX::CVLFunction>(&application)));
  EXPECT_TRUE(application.CurrentStartSettings().has_value());
  ASSERT_TRUE(application.AttachFunction(std::make_unique<FakeFunction>(&application)));
  // The plain function replaced the retouch one, so AttachFunction cleared the typed pointer and
  // no start settings remain.
  EXPECT_FALSE(application.CurrentStartSettings().has_value());
}

TEST_F(StandaloneApplicationTest, UseLastParamsGivesNeverShownImagesTheStartValues) {
  ASSERT_TRUE(images_[0]->Load());
  Smoothing().SetValue(30);
  // The stored start values become 30; the live value is then moved to 80 with Use Last Params on.
  application_->GetSession()->GetStoredValues()->AssignFromValues(*application_->GetSession()->GetParameters());
  application_->GetPreferences()->FindByKey(FourCC("prBo"))->SetValue(1);
  Smoothing().SetValue(80);
  application_->SelectImage(1, true);
  EXPECT_EQ(Smoothing().GetValue(), 30);
}

// Image 0 is the 16-bit TIFF of 300 x 280, current from the start.
TEST_F(StandaloneApplicationTest, SourceImagesShowTheFullImageAndTheDestinationWritesTheOutput) {
  ASSERT_TRUE(images_[0]->Load());
  std::unique_ptr<VLAPIEX::CImage> source(application_->GetSourceImage(false, false, nullptr, false));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->GetTypeCode(), VLAPIEX::kImageTypeRgb16);
  EXPECT_EQ(source->GetWidth(), 300);
  EXPECT_FALSE(source->IsBottomUp());
  EXPECT_GT(source->GetTileCount(), 0);
  // The source holds current pixels; the render hands that on to the destination's tiles.
  EXPECT_TRUE(source->GetTile(0)->IsValid());
  const CSharedPixelBuffer& full = images_[0]->GetFullImage();
  // The loaded pixels themselves, not a copy.
  EXPECT_EQ(source->GetBuffer(), full.ReadPixels());
  EXPECT_EQ(source->GetRowStride(), static_cast<int32_t>(full.GetStride()));

  // Forced to 8 bits: the high bytes, red-green-blue turned into blue-green-red.
  std::unique_ptr<VLAPIEX::CImage> eight(application_->GetSourceImage(false, true, nullptr, false));
  ASSERT_TRUE(eight);
  const uint16_t* deep = reinterpret_cast<const uint16_t*>(full.ReadRow(0));
  // On row 0, byte 0 of the 8-bit image is the high byte of blue: 0x3333 >> 8 = 0x33; byte 2 is
  // the high byte of red, 0x11.
  EXPECT_EQ(eight->GetBuffer()[0], deep[2] >> 8);
  EXPECT_EQ(eight->GetBuffer()[2], deep[0] >> 8);
  const uint16_t* deepLast = reinterpret_cast<const uint16_t*>(full.ReadRow(279));
  // Row 279 keeps its place: blue there is 0x3333 + 279 = 0x344A, high byte 0x34, which differs
  // from row 0's 0x33, so the rows were not flipped.
  EXPECT_EQ(eight->GetBuffer()[eight->GetRowStride() * 279], deepLast[2] >> 8);

  std::unique_ptr<VLAPIEX::CImage> destination(application_->GetSourceImage(true, false, nullptr, false));
  ASSERT_TRUE(destination);
  EXPECT_EQ(destination->GetBuffer(), images_[0]->GetOutput().ReadPixels());
  EXPECT_FALSE(destination->GetTile(0)->IsValid());
  // The destination writes into the image's own output buffer, apart from the full image, so the
  // render cannot change its input.
  EXPECT_FALSE(images_[0]->GetOutput().SharesPixelsWith(full));
  destination->GetBuffer()[0] = 0xEE;
  EXPECT_NE(full.ReadRow(0)[0], 0xEE);

  // The images keep their pixels while the engine holds them, even once the open image let its own go.
  const std::vector<uint8_t> row7(full.ReadRow(7), full.ReadRow(7) + 300 * 6);
  // The open image lets go of its full image; the source still holds the pixels, as the comparison
  // of row 7 shows.
  images_[0]->FreeFullImage();
  EXPECT_EQ(std::memcmp(source->GetBuffer() + source->GetRowStride() * 7, row7.data(), row7.size()), 0);
  EXPECT_EQ(destination->GetBuffer()[0], 0xEE);

  // An 8-bit photo asked for in 8 bits is in its own form too.
  application_->SelectImage(1, true);
  std::unique_ptr<VLAPIEX::CImage> narrow(application_->GetSourceImage(false, true, nullptr, false));
  ASSERT_TRUE(narrow);
  EXPECT_EQ(narrow->GetBuffer(), images_[1]->GetFullImage().ReadPixels());
}

// A side of 255 is refused in either direction; 256 x 256 is the smallest size accepted.
TEST_F(StandaloneApplicationTest, SourceImagesNeedBothSidesOfAtLeast256Pixels) {
  struct Case {
    int width, height;
    bool source;
  };
  const Case cases[] = {{255, 300, false}, {300, 255, false}, {256, 256, true}};
  std::vector<CFileStandaloneImage*> images;
  FreeImage_Initialise(FALSE);
  for (const Case& c : cases) {
    const std::string name = "side_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    Save(FreeImage_Allocate(c.width, c.height, 24), FIF_PNG, name.c_str());
    images.push_back(new CFileStandaloneImage());
    images.back()->SetPath(vl::text::Utf8ToUtf16((folder_ / name).string()));
  }
  FreeImage_DeInitialise();
  {
    CStandalonePluginApplication application(images, -1, false);
    ASSERT_TRUE(application.AttachFunction(std::make_unique<FakeFunction>(&application)));
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
      SCOPED_TRACE(i);
      application.SelectImage(i, true);
      // A photo that is too small can still be selected; only GetSourceImage refuses it.
      ASSERT_EQ(application.GetCurrentImageIndex(), i);
      // The load must succeed, so that a null source can come only from the size rule.
      ASSERT_TRUE(images[i]->Load());
      std::unique_ptr<VLAPIEX::CImage> source(application.GetSourceImage(false, false, nullptr, false));
      EXPECT_EQ(source != nullptr, cases[i].source);
    }
  }
  // The images are deleted only after the application that refers to their vector has gone.
  for (CFileStandaloneImage* image : images) delete image;
}

TEST_F(StandaloneApplicationTest, PreviewsLoadInRequestOrderWithRepeatedRequestsMovedForward) {
  RecordingHandler handler;
  for (int index : {0, 1, 2, 3, 4}) application_->RequestImageLoad(index, &handler);
  EXPECT_FALSE(application_->IsImageLoaded(0));
  // Repeating a queued request moves it to the front: 0,1,2,3,4 becomes 3,0,1,2,4 and then
  // 0,3,1,2,4, the order expected below.
  application_->RequestImageLoad(3, &handler);
  application_->RequestImageLoad(0, &handler);
  LoadQueuedPreviews();
  EXPECT_EQ(handler.loaded, (std::vector<int>{0, 3, 1, 2, 4}));
  for (int index : {0, 1, 2, 3, 4}) EXPECT_TRUE(application_->IsImageLoaded(index)) << index;
  // A file that cannot be read still ends up loaded, with a 32-pixel-wide placeholder preview.
  EXPECT_EQ(images_[2]->GetPreview().GetWidth(), 32) << "the placeholder of a missing file";
  std::unique_ptr<VLAPIEX::CImage> preview(application_->GetPreviewImage(1));
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->GetTypeCode(), VLAPIEX::kImageTypeRgb8);
  EXPECT_EQ(preview->GetWidth(), 320);
  // An index with no record gives no preview image.
  EXPECT_EQ(application_->GetPreviewImage(9), nullptr);
  // Already loaded: nothing is queued.
  application_->RequestImageLoad(1, &handler);
  EXPECT_TRUE(application_->IsImageLoaded(1));
  // Cancelling a preview that is already loaded frees it.
  application_->CancelImageLoad(1);
  EXPECT_FALSE(images_[1]->IsPreviewLoaded());
}

TEST_F(StandaloneApplicationTest, ACancelledLoadIsFreedAndReportedToNobody) {
  RecordingHandler handler;
  application_->RequestImageLoad(0, &handler);
  application_->RequestImageLoad(1, &handler);
  // Both loads are cancelled before any tick reaps them, so neither handler call nor preview
  // survives.
  application_->CancelImageLoad(0);
  application_->CancelImageLoad(1);
  LoadQueuedPreviews();
  EXPECT_TRUE(handler.loaded.empty());
  EXPECT_FALSE(images_[0]->IsPreviewLoaded());
  EXPECT_FALSE(images_[1]->IsPreviewLoaded());

  // Stopped before a batch or once the window is closed: the load in progress is abandoned (or has ended), nothing
  // waits and nobody hears of it; an abandoned preview is read again when asked for.
  for (int index : {0, 1, 3}) application_->RequestImageLoad(index, &handler);
  // StopImageLoading stops the timer and leaves image 1, queued behind 0, unloaded.
  application_->StopImageLoading();
  EXPECT_EQ(application_->GetId(), 0u);
  EXPECT_FALSE(application_->IsImageLoaded(1));
  // A tick after the stop has nothing to reap and reports nothing.
  application_->OnTimer();
  EXPECT_TRUE(handler.loaded.empty());
  // Image 0 may have been abandoned part way; asking for it again reads it afresh.
  application_->RequestImageLoad(0, &handler);
  LoadQueuedPreviews();
  EXPECT_TRUE(application_->IsImageLoaded(0));
}

TEST_F(StandaloneApplicationTest, TheStripsImageSourceGivesNamesThumbnailsAndProviders) {
  CImgBtnImageSource& source = *application_;
  EXPECT_EQ(source.GetImageCount(), 5);
  EXPECT_EQ(source.GetCurrentImageIndex(), 0);
  // The display name is the file's name; an index with no record gives an empty name.
  EXPECT_EQ(source.GetImageDisplayName(1), u"wide.png");
  EXPECT_EQ(source.GetImageDisplayName(9), u"");
  // No preview yet: no thumbnail.
  EXPECT_EQ(source.MakeThumbnail(3, 96), nullptr);
  RecordingHandler handler;
  // Image 1 is 320 x 300 (landscape) and image 3 is 200 x 300 (portrait).
  for (int index : {1, 3}) source.RequestImageLoad(index, &handler);
  LoadQueuedPreviews();
  struct Case {
    int index;
    bool landscape;
  };
  for (const Case& c : {Case{1, true}, Case{3, false}}) {
    std::unique_ptr<VLAPIEX::CImage> thumbnail(source.MakeThumbnail(c.index, 96));
    ASSERT_TRUE(thumbnail) << c.index;
    EXPECT_LE(std::max(thumbnail->GetWidth(), thumbnail->GetHeight()), 96) << c.index;
    // The thumbnail fits the requested 96 pixels on its longer side without shrinking below 80,
    // and keeps the photo's orientation.
    EXPECT_GE(std::max(thumbnail->GetWidth(), thumbnail->GetHeight()), 80) << c.index;
    EXPECT_EQ(thumbnail->GetWidth() > thumbnail->GetHeight(), c.landscape) << c.index;
    CImageDataProvider* provider = source.GetThumbnailProvider(c.index);
    ASSERT_NE(provider, nullptr);
    // The provider draws from the same open image the strip shows at that index.
    EXPECT_EQ(static_cast<CImageStandaloneDataProvider*>(provider)->GetImage(), images_[c.index]);
    // The strip draws the thumbnail's first tile through that provider: the black picture covers the white box.
    auto* tile = dynamic_cast<VLAPIEX::CViewImageTileBase*>(thumbnail->GetTile(0));
    ASSERT_NE(tile, nullptr) << c.index;
    vl::gfx::Surface surface(40, 40);
    surface.Clear(0xFFFFFFFF);
    vl::gfx::DeviceContext target(&surface);
    WinControlDC dc(nullptr);
    dc.SetTarget(&target);
    // DrawPreview returns the context it drew into; the middle of the 40 x 40 surface has turned
    // from white to the photo's black.
    EXPECT_EQ(provider->DrawPreview(&dc, tile, nullptr, ImageRectF{0, 0, 40, 40}, true), &dc) << c.index;
    EXPECT_EQ(surface.ColorAt(20, 20), vl::gfx::MakeRgb(0, 0, 0)) << c.index;
  }
  EXPECT_EQ(source.MakeThumbnail(9, 96), nullptr);
  EXPECT_EQ(source.GetThumbnailProvider(9), nullptr);
}

// A window holding the strip of images, as the filter window does.
class CStripWindow final : public CApplicationDialog {
 public:
  // The strip gets its source and its count when the window is made, before any load is requested.
  explicit CStripWindow(CImgBtnImageSource& source) {
    strip.SetImageSource(&source);
    strip.SetImageCount(source.GetImageCount());
  }
  // The dialog returns at once, so nothing is shown.
  bool DoModal(CApplicationDialog*, const std::u16string&, bool) override { return true; }
  CImgBtnContainer strip{nullptr, u""};
};

// The window's strip asks for previews 1 and 3, and then the application takes ownership of the
// window.
TEST_F(StandaloneApplicationTest, TheWindowAndItsStripGoWhileTheirImageSourceIsWhole) {
  auto window = std::make_unique<CStripWindow>(*application_);
  window->strip.RequestLoad(1);
  window->strip.RequestLoad(3);
  application_->AdoptWindow(std::move(window));
  // The strip withdraws its requests from the application as the window goes; that must reach a whole object.
  application_.reset();
  EXPECT_FALSE(images_[3]->IsPreviewLoaded());
}

}  // namespace
