// The program as a photographer runs it from a terminal: "Velourette3 -h" over copies of the test portrait saved
// as JPEG (with an Exif block and a colour profile) and as TIFF (with a profile), in a folder of the test's own.
// The whole path runs: command line, image files, the batch with its progress dialog on the headless window
// system, the engine and the save over each file. Results go under VL_TEST_OUTPUT/standalone for a person to look
// at.
#include <FreeImage.h>
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/testing/settings_root.h"
#include "controls/generic_dialog.h"
#include "image/testing/photo_files.h"
#include "platform/gfx/test_support.h"
#include "platform/net/local_http_server.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "standalone/entry/open_image_files.h"
#include "standalone/files/testing/image_file_fixture.h"
#include "standalone/files/testing/tiff_fixture.h"
#include "standalone/standalone_program_host.h"
#include "tests/standalone/program_folder.h"

namespace {

namespace fs = std::filesystem;

using vl::testing::TestData;

fs::path TestOutput(const std::string& name) { return vl::testing::TestOutput("standalone", name); }

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // rows top first
  std::vector<uint8_t> profile;
  double At(int x, int y, int c) const { return rgb[(static_cast<size_t>(y) * width + x) * 3 + c]; }
};

Picture Decode(const fs::path& path) {
  vl::testing::RgbPicture read = vl::testing::ReadRgbPicture(path.string());
  return Picture{read.width, read.height, std::move(read.rgb), std::move(read.profile)};
}

// Energy of the luminance between box means of radius 1 and 3 over the sitter's cheek: the skin's texture.
double CheekTexture(const Picture& picture) {
  auto luma = [&](int x, int y) { return 0.299 * picture.At(x, y, 0) + 0.587 * picture.At(x, y, 1) + 0.114 * picture.At(x, y, 2); };
  auto box = [&](int x, int y, int radius) {
    double sum = 0;
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) sum += luma(x + dx, y + dy);
    return sum / ((2 * radius + 1) * (2 * radius + 1));
  };
  double energy = 0;
  for (int y = 122; y < 142; ++y)
    for (int x = 248; x < 268; ++x) {
      const double band = box(x, y, 1) - box(x, y, 3);
      energy += band * band;
    }
  return energy;
}

// Mean absolute change per channel away from the head.
double MeanChangeOutsideFace(const Picture& before, const Picture& after) {
  double sum = 0;
  int64_t count = 0;
  for (int y = 0; y < before.height; ++y)
    for (int x = 0; x < before.width; ++x) {
      if (x >= 160 && x < 310 && y >= 40 && y < 220) continue;
      for (int c = 0; c < 3; ++c) sum += std::abs(before.At(x, y, c) - after.At(x, y, c));
      count += 3;
    }
  return sum / static_cast<double>(count);
}

class StandaloneProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vl::testing::MakeProgramFolder("vl_program");
    ASSERT_FALSE(folder_.empty());
    FreeImage_Initialise(FALSE);
    FIBITMAP* portrait = FreeImage_Load(FIF_PNG, TestData("portrait.png").c_str(), 0);
    ASSERT_NE(portrait, nullptr);
    portrait_ = FreeImage_ConvertTo24Bits(portrait);
    FreeImage_Unload(portrait);
    profile_ = vl::gfx::testing::WideGamutDisplayProfile();
  }
  void TearDown() override {
    if (portrait_) FreeImage_Unload(portrait_);
    FreeImage_DeInitialise();
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(folder_);
  }

  // The portrait as a JPEG with the profile and an Exif block whose original date must survive the save.
  fs::path MakeJpeg(const std::string& name) {
    const fs::path path = folder_ / name;
    FIBITMAP* copy = FreeImage_Clone(portrait_);
    FreeImage_CreateICCProfile(copy, profile_.data(), static_cast<long>(profile_.size()));
    EXPECT_TRUE(FreeImage_Save(FIF_JPEG, copy, path.c_str(), 95));
    FreeImage_Unload(copy);
    const vl::testing::TiffFixture tiff(true);
    const std::vector<uint8_t> exif =
        tiff.Build({vl::testing::TiffFixture::Ascii(271, "Makerless")},
                   {vl::testing::TiffFixture::Ascii(36867, "2019:05:06 07:08:09")});
    WriteBytes(path, vl::testing::WithExifSegment(ReadBytes(path), exif));
    return path;
  }
  fs::path MakeTiff(const std::string& name) {
    const fs::path path = folder_ / name;
    FIBITMAP* copy = FreeImage_Clone(portrait_);
    FreeImage_CreateICCProfile(copy, profile_.data(), static_cast<long>(profile_.size()));
    EXPECT_TRUE(FreeImage_Save(FIF_TIFF, copy, path.c_str(), TIFF_LZW));
    FreeImage_Unload(copy);
    return path;
  }

  // Last-used values with smoothing and enhancements at zero: the render changes no pixel.
  static void UseNoEffects(const vl::testing::ScopedSettingsRoot& root) {
    std::u16string lastUsed;
    for (const FourCharCode code : {FourCC("stnS"), FourCC("vlEe")}) {
      const std::u16string number = vl::text::Utf8ToUtf16(std::to_string(FourCCDocumentNumber(code)));
      lastUsed += u"<hwv:VM_" + number + u"><rdf:Seq><rdf:_1>-1,0</rdf:_1></rdf:Seq></hwv:VM_" + number + u">";
    }
    fs::create_directories(root.SettingsFolder());
    vl::testing::WriteFileBytes(root.SettingsFolder() / "LastUsed.xml", vl::testing::Utf16LeBytes(lastUsed));
  }

  int Run(const std::vector<fs::path>& files, std::vector<std::u16string> options = {u"-h"},
          const std::function<void(vl::ui::HeadlessBackend&)>& script = {}) {
    std::vector<std::u16string> arguments{u"Velourette3"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    for (const fs::path& file : files) arguments.push_back(vl::text::Utf8ToUtf16(file.string()));
    // The progress dialog runs on a window system without a display, in real time: the renders take real time.
    vl::ui::HeadlessSession session(vl::ui::HeadlessBackend::Options{.virtualTime = false});
    if (script) script(session.Backend());
    CInstanceHandover::Settings handover;
    handover.folder = folder_ / "run" / "handover";
    // The hand-over's private folder: the user's alone.
    fs::create_directories(handover.folder);
    fs::permissions(handover.folder, fs::perms::owner_all, fs::perm_options::replace);
    const int status = RunVelouretteProgram(arguments, host_, handover);
    EXPECT_TRUE(OpenImageFiles.empty());
    return status;
  }

  std::string Problems() const {
    std::string all;
    for (const std::u16string& problem : host_.GetProblems()) all += vl::text::Utf16ToUtf8(problem) + "\n";
    return all;
  }

  fs::path folder_;
  FIBITMAP* portrait_ = nullptr;
  std::vector<uint8_t> profile_;
  CStandaloneProgramHost host_;
};

TEST_F(StandaloneProgramTest, RetouchesJpegAndTiffInPlaceKeepingProfileAndExif) {
  const fs::path jpeg = MakeJpeg("portrait.jpg");
  const fs::path tiff = MakeTiff("portrait.tif");
  const Picture jpegBefore = Decode(jpeg);
  const Picture tiffBefore = Decode(tiff);
  fs::copy_file(jpeg, TestOutput("before.jpg"), fs::copy_options::overwrite_existing);

  EXPECT_EQ(Run({jpeg, tiff}), 0) << Problems();
  EXPECT_TRUE(host_.GetProblems().empty()) << Problems();

  struct Case {
    const char* name;
    fs::path path;
    const Picture& before;
    double outsideLimit;  // the JPEG is encoded once more: its blocks move a little everywhere
  };
  for (const Case& c : {Case{"jpeg", jpeg, jpegBefore, 4.0}, Case{"tiff", tiff, tiffBefore, 3.0}}) {
    const Picture after = Decode(c.path);
    ASSERT_EQ(after.width, 512) << c.name;
    ASSERT_EQ(after.height, 512) << c.name;
    EXPECT_EQ(after.profile, profile_) << c.name;
    // The skin is smoothed, the rest of the picture stays.
    EXPECT_LT(CheekTexture(after), 0.85 * CheekTexture(c.before)) << c.name;
    EXPECT_LT(MeanChangeOutsideFace(c.before, after), c.outsideLimit) << c.name;
    fs::copy_file(c.path, TestOutput(std::string("after.") + (c.name == std::string("jpeg") ? "jpg" : "tif")),
                  fs::copy_options::overwrite_existing);
  }
  const std::string bytes = ReadBytes(jpeg);
  EXPECT_NE(bytes.find("2019:05:06 07:08:09"), std::string::npos) << "the Exif block is kept";
  EXPECT_NE(bytes.find("Makerless"), std::string::npos);
  // Nothing is left beside the files.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 4);
  // The settings tree holds no folder that nothing was written into.
  for (const auto& entry : fs::recursive_directory_iterator(folder_ / "home")) {
    if (!entry.is_directory()) continue;
    EXPECT_FALSE(fs::is_empty(entry.path())) << entry.path();
  }
}

// With every effect at zero the render changes nothing: a PNG comes back with its pixels, a JPEG within the noise
// of one more encoding, with no shift of its colours.
TEST_F(StandaloneProgramTest, WithEveryEffectAtZeroPhotosComeBackAsTheyWent) {
  vl::testing::ScopedSettingsRoot root;
  UseNoEffects(root);
  const fs::path jpeg = folder_ / "portrait.jpg";
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, portrait_, jpeg.c_str(), 95 | JPEG_SUBSAMPLING_444));
  const fs::path png = folder_ / "portrait.png";
  fs::copy_file(TestData("portrait.png"), png);
  const Picture jpegBefore = Decode(jpeg), pngBefore = Decode(png);
  // The portrait's sRGB profile, in an iCCP chunk.
  auto profileChunk = [](const std::string& file) {
    const size_t at = file.find("iCCP");
    return at == std::string::npos ? std::string() : file.substr(at, 3168);
  };
  const std::string pngProfile = profileChunk(ReadBytes(png));
  ASSERT_FALSE(pngProfile.empty());

  EXPECT_EQ(Run({jpeg, png}), 0) << Problems();

  EXPECT_EQ(Decode(png).rgb, pngBefore.rgb);
  EXPECT_TRUE(profileChunk(ReadBytes(png)) == pngProfile);
  const Picture jpegAfter = Decode(jpeg);
  ASSERT_EQ(jpegAfter.rgb.size(), jpegBefore.rgb.size());
  double shift[3] = {}, change = 0;
  for (size_t i = 0; i < jpegBefore.rgb.size(); ++i) {
    const double difference = double(jpegAfter.rgb[i]) - jpegBefore.rgb[i];
    shift[i % 3] += difference * 3 / static_cast<double>(jpegBefore.rgb.size());
    change += std::abs(difference) / static_cast<double>(jpegBefore.rgb.size());
  }
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(shift[c], 0, 0.1) << "channel " << c;
  EXPECT_LT(change, 1.0);
}

// Values that cannot be saved for the next start (a full disk; here a file where the settings folder should be)
// are named: the photo is retouched and the status says so; what was there stays.
TEST_F(StandaloneProgramTest, SettingsThatCannotBeSavedAreNamed) {
  vl::testing::ScopedSettingsRoot root;
  const fs::path blocked = root.SettingsFolder();
  fs::create_directories(blocked.parent_path());
  vl::testing::WriteFileBytes(blocked, "not a folder");
  const fs::path png = folder_ / "portrait.png";
  fs::copy_file(TestData("portrait.png"), png);

  EXPECT_EQ(Run({png}), 0) << Problems();

  EXPECT_NE(ReadBytes(png), ReadBytes(TestData("portrait.png")));
  ASSERT_EQ(host_.GetProblems().size(), 1u) << Problems();
  EXPECT_NE(Problems().find("settings used could not be saved"), std::string::npos) << Problems();
  EXPECT_EQ(ReadBytes(blocked), "not a folder");
}

// A TIFF of the 24-bit bitmap's pixels with the orientation tag, as a camera or scanner stores it.
bool WriteTiff(const fs::path& path, FIBITMAP* bitmap, uint16_t orientation) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return false;
  const unsigned width = FreeImage_GetWidth(bitmap), height = FreeImage_GetHeight(bitmap);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, orientation);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
  bool written = true;
  std::vector<uint8_t> row(width * 3);
  for (unsigned y = 0; y < height; ++y) {
    const BYTE* line = FreeImage_GetScanLine(bitmap, static_cast<int>(height - 1 - y));
    for (unsigned x = 0; x < width; ++x) {
      row[3 * x] = line[3 * x + FI_RGBA_RED];
      row[3 * x + 1] = line[3 * x + FI_RGBA_GREEN];
      row[3 * x + 2] = line[3 * x + FI_RGBA_BLUE];
    }
    written = written && TIFFWriteScanline(tiff, row.data(), y, 0) == 1;
  }
  TIFFClose(tiff);
  return written;
}

// Through a whole run with every effect at zero, a photo comes back in its own format, orientation, channels and
// depth, sample for sample where its format is lossless.
TEST_F(StandaloneProgramTest, FormatOrientationChannelsAndDepthComeBackThroughARun) {
  vl::testing::ScopedSettingsRoot root;
  UseNoEffects(root);
  FIBITMAP* rgba = FreeImage_ConvertTo32Bits(portrait_);
  for (unsigned line = 0; line < FreeImage_GetHeight(rgba); ++line)
    for (unsigned x = 0; x < FreeImage_GetWidth(rgba); ++x)
      FreeImage_GetScanLine(rgba, static_cast<int>(line))[4 * x + FI_RGBA_ALPHA] = static_cast<BYTE>(x + line);
  FIBITMAP* rgba16 = FreeImage_ConvertToRGBA16(rgba);
  FIBITMAP* grey = FreeImage_ConvertToGreyscale(portrait_);
  FIBITMAP* rgb = FreeImage_Clone(portrait_);
  const struct {
    const char* name;
    FREE_IMAGE_FORMAT format;
    FIBITMAP* bitmap;
    bool lossless;
  } cases[] = {{"rgba.png", FIF_PNG, rgba, true},
               {"rgba16.png", FIF_PNG, rgba16, true},
               {"grey.jpg", FIF_JPEG, grey, false},
               {"png_named.jpg", FIF_PNG, rgb, true},
               {"stored_turned.tif", FIF_TIFF, rgb, true}};
  std::vector<fs::path> files;
  for (const auto& c : cases) {
    files.push_back(folder_ / c.name);
    ASSERT_TRUE(FreeImage_Save(c.format, c.bitmap, files.back().c_str(), c.format == FIF_JPEG ? 95 : 0)) << c.name;
  }
  // The TIFF's pixels are stored turned: a viewer turns them a quarter clockwise.
  ASSERT_TRUE(WriteTiff(files.back(), rgb, 6));
  EXPECT_EQ(Run(files), 0) << Problems();

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(FreeImage_GetFileType(files[i].c_str(), 0), c.format) << c.name;
    FIBITMAP* written = FreeImage_Load(c.format, files[i].c_str(), c.format == FIF_JPEG ? JPEG_ACCURATE : 0);
    ASSERT_NE(written, nullptr) << c.name;
    EXPECT_EQ(FreeImage_GetImageType(written), FreeImage_GetImageType(c.bitmap)) << c.name;
    EXPECT_EQ(FreeImage_GetBPP(written), FreeImage_GetBPP(c.bitmap)) << c.name;
    if (c.lossless && FreeImage_GetImageType(c.bitmap) == FIT_RGBA16) {
      // The engine's luminance/chroma working space holds 8-bit colours exactly, 16-bit ones to a few units.
      int worstColour = 0, worstAlpha = 0;
      for (unsigned line = 0; line < FreeImage_GetHeight(written); ++line) {
        const auto* before = reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(c.bitmap, static_cast<int>(line)));
        const auto* after = reinterpret_cast<const FIRGBA16*>(FreeImage_GetScanLine(written, static_cast<int>(line)));
        for (unsigned x = 0; x < FreeImage_GetWidth(written); ++x) {
          worstColour = std::max({worstColour, std::abs(before[x].red - after[x].red),
                                  std::abs(before[x].green - after[x].green), std::abs(before[x].blue - after[x].blue)});
          worstAlpha = std::max(worstAlpha, std::abs(before[x].alpha - after[x].alpha));
        }
      }
      EXPECT_LE(worstColour, 64) << c.name;
      EXPECT_EQ(worstAlpha, 0) << c.name;
    } else if (c.lossless) {
      EXPECT_TRUE(vl::testing::PixelBytes(written) == vl::testing::PixelBytes(c.bitmap)) << c.name;
    }
    FreeImage_Unload(written);
  }
  TIFF* written = TIFFOpen(files.back().c_str(), "r");
  ASSERT_NE(written, nullptr);
  uint16_t orientation = 0;
  TIFFGetFieldDefaulted(written, TIFFTAG_ORIENTATION, &orientation);
  TIFFClose(written);
  EXPECT_EQ(orientation, 6);
  for (FIBITMAP* bitmap : {rgba, rgba16, grey, rgb}) FreeImage_Unload(bitmap);
}

// A file that cannot be read and one whose format cannot hold the result are named at the end; they stay as they
// were and the others are retouched.
TEST_F(StandaloneProgramTest, FailingFilesAreReportedAndLeftAloneWhileTheOthersAreSaved) {
  const fs::path first = MakeJpeg("first.jpg");
  const fs::path corrupt = folder_ / "corrupt.jpg";
  WriteBytes(corrupt, std::string("\xFF\xD8\xFF\xE0 this is not a picture"));
  const fs::path gif = folder_ / "palette.gif";
  FIBITMAP* quantised = FreeImage_ColorQuantize(portrait_, FIQ_WUQUANT);
  ASSERT_TRUE(FreeImage_Save(FIF_GIF, quantised, gif.c_str(), 0));
  FreeImage_Unload(quantised);
  const fs::path last = MakeTiff("last.tif");
  // A progressive JPEG cut short: its decoder would fill the rest in grey.
  const fs::path cut = folder_ / "cut.jpg";
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, portrait_, cut.c_str(), 95 | JPEG_PROGRESSIVE));
  WriteBytes(cut, ReadBytes(cut).substr(0, 20000));
  const std::string firstBefore = ReadBytes(first), corruptBefore = ReadBytes(corrupt), gifBefore = ReadBytes(gif),
                    lastBefore = ReadBytes(last), cutBefore = ReadBytes(cut);

  EXPECT_EQ(Run({first, corrupt, gif, cut, last}), kExitFileProblem);

  EXPECT_TRUE(ReadBytes(first) != firstBefore);
  EXPECT_TRUE(ReadBytes(last) != lastBefore);
  EXPECT_TRUE(ReadBytes(corrupt) == corruptBefore);
  EXPECT_TRUE(ReadBytes(gif) == gifBefore);
  EXPECT_TRUE(ReadBytes(cut) == cutBefore);
  const std::string problems = Problems();
  EXPECT_NE(problems.find("corrupt.jpg"), std::string::npos) << problems;
  EXPECT_NE(problems.find("palette.gif"), std::string::npos) << problems;
  EXPECT_NE(problems.find("cannot be written back"), std::string::npos) << "refused before its render: " << problems;
  EXPECT_NE(problems.find("cut.jpg\" was not retouched: it is damaged or cut short"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("first.jpg"), std::string::npos) << problems;
  EXPECT_EQ(problems.find("last.tif"), std::string::npos) << problems;
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), {}), 7);
}

// A batch renders and writes each photo as a run of that photo alone does, whatever it loads and saves beside the
// render of another.
TEST_F(StandaloneProgramTest, ABatchWritesWhatOneRunPerPhotoWrites) {
  // The third photo is the portrait mirrored: a photo rendered or saved with another's pixels or values shows.
  const fs::path mirrored = folder_ / "c.jpg";
  FIBITMAP* flipped = FreeImage_Clone(portrait_);
  FreeImage_FlipHorizontal(flipped);
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, flipped, mirrored.c_str(), 90));
  FreeImage_Unload(flipped);
  const fs::path together[] = {MakeJpeg("a.jpg"), MakeTiff("b.tif"), mirrored};
  fs::create_directories(folder_ / "alone");
  for (const fs::path& photo : together) {
    const fs::path alone = folder_ / "alone" / photo.filename();
    fs::copy_file(photo, alone);
    EXPECT_EQ(Run({alone}), 0) << Problems();
  }
  EXPECT_EQ(Run({together[0], together[1], together[2]}), 0) << Problems();
  for (const fs::path& photo : together)
    EXPECT_TRUE(ReadBytes(photo) == ReadBytes(folder_ / "alone" / photo.filename())) << photo;
}

TEST_F(StandaloneProgramTest, AnUnknownPresetIdTouchesNoFile) {
  const fs::path jpeg = MakeJpeg("portrait.jpg");
  const std::string before = ReadBytes(jpeg);
  EXPECT_EQ(Run({jpeg}, {u"-h", u"-p", u"12345"}), kExitWrongCommandLine);
  EXPECT_TRUE(ReadBytes(jpeg) == before);
  EXPECT_NE(Problems().find("12345"), std::string::npos) << Problems();
}

// The program makes the standalone deliverable's usage uploader; it sends the usage statistics only when the user
// accepted data collection and the service's key is known. The run shows its window (the filter window, closed
// with OK) so that the usage session opens at all.
TEST_F(StandaloneProgramTest, UsageStatisticsLeaveOnlyWithConsentAndKey) {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  struct Case {
    int dataCollection;
    bool key;
    bool sends;
  };
  const Case cases[] = {{-1, true, false}, {0, true, false}, {1, false, false}, {1, true, true}};
  for (const Case& c : cases) {
    vl::testing::ScopedSettingsRoot root;
    vl::net::testing::LocalHttpServer server([](const vl::net::testing::RecordedRequest& request) {
      return vl::net::testing::ScriptedAnswer{vl::net::testing::ScriptedAnswer::Kind::kAnswer, 200,
                                             request.path.ends_with("/ds") ? "{\"ds\":\"challenge\"}" : "{\"group\":5}"};
    });
    ASSERT_TRUE(server.IsListening());
    UsageServiceSettings service;
    service.host = u"127.0.0.1";
    if (c.key) service.key = UsageKey{1, 2, 3, 4};
    service.port = server.Port();
    service.phaseTimeoutMilliseconds = 2000;
    host_.usageService = service;
    std::u16string document = u"<hwv:V_1886538093>1</hwv:V_1886538093><hwv:V_1886536803>";
    document += vl::text::Utf8ToUtf16(std::to_string(c.dataCollection)) + u"</hwv:V_1886536803>";
    vl::testing::WriteFileBytes(root.SettingsFolder() / "Preferences.xml", vl::testing::Utf16LeBytes(document));
    const fs::path jpeg = MakeJpeg("window.jpg");

    const int status = Run({jpeg}, {}, [](vl::ui::HeadlessBackend& backend) {
      backend.Step(200, [] {
        if (auto* window = dynamic_cast<CGenericDialog*>(TheApplication ? TheApplication->GetWindow() : nullptr))
          window->EndWithOk();
      });
    });
    EXPECT_EQ(status, 0) << Problems();
    EXPECT_EQ(!server.Requests().empty(), c.sends) << c.dataCollection << " " << c.key;
  }
}

// The filter window closed with Cancel: nothing is rendered, the photo stays as it was.
TEST_F(StandaloneProgramTest, CancelInTheFilterWindowLeavesThePhotoUntouched) {
  const fs::path jpeg = MakeJpeg("cancelled.jpg");
  const std::string before = ReadBytes(jpeg);
  bool windowShown = false;
  Run({jpeg}, {}, [&](vl::ui::HeadlessBackend& backend) {
    backend.Step(200, [&] {
      if (auto* window = dynamic_cast<CGenericDialog*>(TheApplication ? TheApplication->GetWindow() : nullptr)) {
        windowShown = true;
        window->EndWithCancel();
      }
    });
  });
  EXPECT_TRUE(windowShown);
  EXPECT_TRUE(ReadBytes(jpeg) == before);
}

// A second start while the first shows its window hands its file over; the first renders it with its own after OK.
TEST_F(StandaloneProgramTest, AFileHandedOverWhileTheWindowIsOpenIsRetouchedToo) {
  const fs::path first = MakeJpeg("first.jpg");
  const fs::path second = MakeTiff("second.tif");
  const std::string firstBefore = ReadBytes(first), secondBefore = ReadBytes(second);
  CInstanceHandover::Settings settings;
  settings.folder = folder_ / "run" / "handover";
  settings.pauseMilliseconds = 0;
  settings.pauseSpreadMilliseconds = 0;
  bool handedOver = false;
  const int status = Run({first}, {}, [&](vl::ui::HeadlessBackend& backend) {
    backend.Step(200, [&] {
      CInstanceHandover::Role role{};
      const std::unique_ptr<CInstanceHandover> copy = CInstanceHandover::Create(settings, role);
      ASSERT_EQ(role, CInstanceHandover::Role::Second);
      handedOver = copy->HandOver({vl::text::Utf8ToUtf16(second.string())});
      if (auto* window = dynamic_cast<CGenericDialog*>(TheApplication ? TheApplication->GetWindow() : nullptr))
        window->EndWithOk();
    });
  });
  EXPECT_TRUE(handedOver);
  EXPECT_EQ(status, 0) << Problems();
  EXPECT_TRUE(ReadBytes(first) != firstBefore);
  EXPECT_TRUE(ReadBytes(second) != secondBefore);
}

}  // namespace
