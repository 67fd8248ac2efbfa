// The program as a photographer runs it from a terminal: "Velourette3 -h" over copies of the test portrait saved
// as JPEG (with an Exif block and a colour profile) and as TIFF (with a profile), in a folder of the test's own.
// The whole path runs: command line, image files, the batch with its progress dialog on the headless window
// system, the engine and the save over each file. Results go under VL_TEST_OUTPUT/standalone for a person to look
// at.
#include <FreeImage.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/testing/settings_root.h"
#include "controls/generic_dialog.h"
#include "filterui/viewer/image_viewer.h"
#include "filterui/window/velourette_filter_mob.h"
#include "image/testing/photo_files.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/testing/tiff_fixture.h"
#include "platform/gfx/test_support.h"
#include "platform/net/local_http_server.h"
#include "platform/os/event.h"
#include "platform/os/temporary_files.h"
#include "platform/os/testing/posix_acl.h"
#include "platform/text/utf.h"
#include "platform/ui/headless_backend.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/vl_function.h"
#include "standalone/entry/open_image_files.h"
#include "standalone/files/testing/image_file_fixture.h"
#include "standalone/image_standalone_data_provider.h"
#include "standalone/standalone_plugin_application.h"
#include "standalone/standalone_program_host.h"
#include "standalone/strip/img_btn_container.h"
#include "tests/standalone/program_folder.h"

namespace {

namespace fs = std::filesystem;

using vl::testing::TestData;

fs::path TestOutput(const std::string& name) { return vl::testing::TestOutput("standalone", name); }

// The value of a file's extended attribute; empty when it has none.
std::string Attribute(const fs::path& path, const char* name) {
  char value[256];
  const ssize_t length = ::getxattr(path.c_str(), name, value, sizeof(value));
  return length > 0 ? std::string(value, static_cast<size_t>(length)) : std::string();
}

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

// The program's host with the filter's own function, whose engine meets, for the photo named, what a machine can
// meet during a render: `beforeRender` runs on the rendering thread as that photo's render begins (a test may
// rewrite its file there, or wait), and when it answers false the render fails after it has run.
class CTestProgramHost final : public CStandaloneProgramHost {
 public:
  std::function<bool(const std::u16string& name)> beforeRender;

 protected:
  std::unique_ptr<VLAPIEX::CVLFunction> MakeFunction(CApplication& application) override {
    return std::make_unique<CHookedFunction>(&application, *this);
  }

 private:
  class CHookedEngine final : public VLAPIEX::CImageVLFilterMob {
   public:
    CHookedEngine(CApplication* owner, VLAPIEX::CVLFunction* function, const CTestProgramHost& host)
        : CImageVLFilterMob(owner, function), owner_(owner), host_(host) {}
    bool Process() override {
      bool succeeds = true;
      auto* provider = dynamic_cast<CImageStandaloneDataProvider*>(owner_->GetDataProvider());
      if (host_.beforeRender && provider && provider->GetImage())
        succeeds = host_.beforeRender(provider->GetImage()->GetDisplayName());
      return CImageVLFilterMob::Process() && succeeds;
    }

   private:
    CApplication* owner_;
    const CTestProgramHost& host_;
  };
  class CHookedFunction final : public VLAPIEX::CVLFunction {
   public:
    CHookedFunction(CApplication* owner, const CTestProgramHost& host) : CVLFunction(owner), host_(host) {}
    CGenericImageFilter* CreateImageFilter() override { return new CHookedEngine(GetOwner(), this, host_); }

   private:
    const CTestProgramHost& host_;
  };
};

// The first control of kind T under `control`, depth first.
template <class T>
T* FindControl(CGenericControl* control) {
  if (auto* found = dynamic_cast<T*>(control)) return found;
  for (int index = 0; control && index < control->GetChildCount(); ++index) {
    if (T* found = FindControl<T>(control->GetChildAt(index))) return found;
  }
  return nullptr;
}

CStandalonePluginApplication* RunningApplication() {
  return dynamic_cast<CStandalonePluginApplication*>(TheApplication);
}

// The filter window while it is shown (not the progress window after it).
CVelouretteFilterMob* FilterWindow() {
  return TheApplication ? dynamic_cast<CVelouretteFilterMob*>(TheApplication->GetWindow()) : nullptr;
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
    backend_ = &session.Backend();
    if (script) script(session.Backend());
    CInstanceHandover::Settings handover;
    handover.folder = folder_ / "run" / "handover";
    // The hand-over's private folder: the user's alone.
    fs::create_directories(handover.folder);
    fs::permissions(handover.folder, fs::perms::owner_all, fs::perm_options::replace);
    const int status = RunVelouretteProgram(arguments, host_, handover);
    messageBoxes_ = session.Backend().MessageBoxes();
    backend_ = nullptr;
    return status;
  }
  // A run with the window whose script, on the user-interface thread, is asked again and again until it answers
  // true. Steps of a session in real time follow one another at once: a millisecond's rest between them keeps the
  // asking from taking a processor from the program.
  int RunWithWindow(const std::vector<fs::path>& files, const std::function<bool()>& script,
                    std::vector<std::u16string> options = {}) {
    vl::ui::HeadlessBackend* backend = nullptr;
    std::function<void()> ask = [&] {
      if (script()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      backend->Step(1, ask);
    };
    return Run(files, std::move(options), [&](vl::ui::HeadlessBackend& session) {
      backend = &session;
      session.Step(1, ask);
    });
  }
  // Presses OK in the filter window once it is shown.
  static bool PressOk() {
    CVelouretteFilterMob* window = FilterWindow();
    if (window) window->EndWithOk();
    return window != nullptr;
  }
  std::string MessageTexts() const {
    std::string all;
    for (const vl::ui::MessageBoxRequest& box : messageBoxes_) all += vl::text::Utf16ToUtf8(box.text) + "\n--\n";
    return all;
  }

  // The portrait in other colours (shifted by the given levels) and at another size, as a JPEG: a photo whose
  // skin tone and faces are its own.
  fs::path MakeOtherPhoto(const std::string& name, int redShift, int blueShift, int side) {
    FIBITMAP* copy = FreeImage_Rescale(portrait_, side, side, FILTER_BILINEAR);
    for (int y = 0; y < side; ++y) {
      BYTE* row = FreeImage_GetScanLine(copy, y);
      for (int x = 0; x < side; ++x) {
        row[x * 3 + FI_RGBA_RED] = static_cast<BYTE>(std::clamp(row[x * 3 + FI_RGBA_RED] + redShift, 0, 255));
        row[x * 3 + FI_RGBA_BLUE] = static_cast<BYTE>(std::clamp(row[x * 3 + FI_RGBA_BLUE] + blueShift, 0, 255));
      }
    }
    const fs::path path = folder_ / name;
    EXPECT_TRUE(FreeImage_Save(FIF_JPEG, copy, path.c_str(), 95));
    FreeImage_Unload(copy);
    return path;
  }

  std::string ProblemsSince(size_t first) const {
    std::string all;
    for (size_t index = first; index < host_.GetProblems().size(); ++index)
      all += vl::text::Utf16ToUtf8(host_.GetProblems()[index]) + "\n";
    return all;
  }
  std::string Problems() const { return ProblemsSince(0); }

  fs::path folder_;
  FIBITMAP* portrait_ = nullptr;
  std::vector<uint8_t> profile_;
  CTestProgramHost host_;
  // The messages the last run showed, and the window system while a run lasts.
  std::vector<vl::ui::MessageBoxRequest> messageBoxes_;
  vl::ui::HeadlessBackend* backend_ = nullptr;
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

// A retouched photo keeps its permission bits, ACL and extended attributes; the files beside it stay, however
// much their names look like temporary files, beside a photo that is retouched and beside one that is refused.
TEST_F(StandaloneProgramTest, ARunKeepsThePhotosAccessAndTouchesNothingBesideIt) {
  const fs::path photo = MakeJpeg("a.jpg");
  const fs::path readOnly = MakeJpeg("ro.jpg");
  ASSERT_EQ(::chmod(photo.c_str(), 0640), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const std::string nobodyMayWrite = vl::os::testing::NobodyMayWriteAcl();
  const bool acl =
      ::setxattr(photo.c_str(), "system.posix_acl_access", nobodyMayWrite.data(), nobodyMayWrite.size(), 0) == 0;
  const bool attributes = ::setxattr(photo.c_str(), "user.comment", "keep", 4, 0) == 0;
  const std::string aclBefore = acl ? Attribute(photo, "system.posix_acl_access") : "";
  WriteBytes(folder_ / "notes.txt", "notes");
  const char* besides[] = {"notes.txt.tmp-draft1", "a.jpg.tmp-backup", "ro.jpg.tmp-x1y2z3",
                           "a.jpg.tmp-velourette3-AbCdEf123456"};
  const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const char* name : besides) {
    WriteBytes(folder_ / name, "precious");
    ASSERT_EQ(::utimensat(AT_FDCWD, (folder_ / name).c_str(), anHourAgo, 0), 0);
  }
  const std::string before = ReadBytes(photo);
  struct stat status {};
  ASSERT_EQ(::stat(photo.c_str(), &status), 0);
  const mode_t mode = status.st_mode & 07777;

  EXPECT_EQ(Run({photo, readOnly}), kExitFileProblem);

  EXPECT_TRUE(ReadBytes(photo) != before);
  EXPECT_NE(Problems().find("ro.jpg"), std::string::npos) << Problems();
  EXPECT_EQ(Problems().find("a.jpg"), std::string::npos) << Problems();
  ASSERT_EQ(::stat(photo.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, mode);
  if (acl) {
    EXPECT_EQ(Attribute(photo, "system.posix_acl_access"), aclBefore);
  }
  if (attributes) {
    EXPECT_EQ(Attribute(photo, "user.comment"), "keep");
  }
  for (const char* name : besides) EXPECT_EQ(ReadBytes(folder_ / name), "precious") << name;
}

// A file the user names is theirs, however much it is one of the program's stale temporary files: named on the
// command line (alone, or after a photo whose opening clears their folder of such files) or in a list file, it is
// refused as a temporary file and stays as it was.
TEST_F(StandaloneProgramTest, ANamedTemporaryFileOfTheProgramIsRefusedAndKept) {
  struct Case {
    const char* what;
    bool afterAPhoto;
    bool inAListFile;
  };
  const Case cases[] = {{"alone", false, false}, {"after a photo", true, false}, {"in a list file", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own: each folder is cleared once per process.
    fs::create_directories(folder_ / c.what);
    const fs::path photo = MakeJpeg(std::string(c.what) + "/a.jpg");
    const fs::path temporary = folder_ / c.what / "a.jpg.tmp-velourette3-AbCdEf123456";
    fs::copy_file(photo, temporary);
    if (::setxattr(temporary.c_str(), vl::os::kTemporaryMark, "a.jpg", 5, 0) != 0)
      GTEST_SKIP() << "the file system keeps no extended attributes";
    // Left by a run killed an hour ago.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, temporary.c_str(), anHourAgo, 0), 0);
    const std::string before = ReadBytes(temporary);
    std::vector<fs::path> files{temporary};
    if (c.afterAPhoto) files.insert(files.begin(), photo);
    const size_t problems = host_.GetProblems().size();
    int status = 0;
    if (c.inAListFile) {
      const fs::path list = folder_ / c.what / "list.txt";
      WriteBytes(list, photo.string() + "\n" + temporary.string() + "\n");
      status = Run({}, {u"-h", u"-l", vl::text::Utf8ToUtf16(list.string())});
    } else {
      status = Run(files);
    }
    EXPECT_EQ(status, kExitFileProblem);
    EXPECT_TRUE(ReadBytes(temporary) == before) << "the named file is as it was";
    const std::string said = ProblemsSince(problems);
    const size_t named = said.find(temporary.filename().string() + "\"");
    EXPECT_NE(named, std::string::npos) << said;
    EXPECT_NE(said.find("it is a temporary file Velourette 3 made while saving a photo", named), std::string::npos)
        << said;
  }
}

// Two names of one file (hard links) in one batch: the photo is retouched once and saved under the first name, and
// the other name, left with the old picture, is named on standard error and, after the window, in the end-of-batch
// message. A symbolic link to the photo leads to the retouched picture and is not named.
TEST_F(StandaloneProgramTest, AnotherNameOfASavedPhotoIsNamedAsLeftWithTheOldPicture) {
  for (const bool withWindow : {false, true}) {
    SCOPED_TRACE(withWindow ? "with the window" : "with -h");
    const std::string subfolder = withWindow ? "window" : "terminal";
    fs::create_directories(folder_ / subfolder);
    const fs::path photo = MakeJpeg(subfolder + "/a.jpg");
    const fs::path other = folder_ / subfolder / "b.jpg";
    const fs::path link = folder_ / subfolder / "c.jpg";
    fs::create_hard_link(photo, other);
    fs::create_symlink("a.jpg", link);
    const std::string before = ReadBytes(photo);
    const size_t problems = host_.GetProblems().size();

    const std::vector<fs::path> files{photo, other, link};
    EXPECT_EQ(withWindow ? RunWithWindow(files, PressOk) : Run(files), 0) << Problems();

    EXPECT_TRUE(ReadBytes(photo) != before);
    EXPECT_TRUE(ReadBytes(other) == before);
    const std::string said = ProblemsSince(problems);
    EXPECT_NE(said.find("\"" + other.string() + "\" names the same file as \"" + photo.string() +
                        "\" (a hard link): the retouched photo was saved under \"" + photo.string() +
                        "\" only, and \"" + other.string() + "\" was left with the old picture."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find(link.string()), std::string::npos) << said;
    ASSERT_EQ(messageBoxes_.size(), withWindow ? 1u : 0u) << MessageTexts();
    if (withWindow) {
      const std::string message = vl::text::Utf16ToUtf8(messageBoxes_[0].text);
      EXPECT_TRUE(message.starts_with("Saved 1 of 1 photos.")) << message;
      EXPECT_NE(message.find("Left with the old picture (hard links: other names of a file saved under the first):\n" +
                             other.string() + ": another name of \"" + photo.string() + "\"."),
                std::string::npos)
          << message;
    }
  }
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

// Retouched with the default preset, whose smoothing leaves a grey photo's channels a level apart here and there,
// grey photos come back grey in their own format and depth, and alpha channels stay, opaque ones too.
TEST_F(StandaloneProgramTest, GreyPhotosComeBackGreyAndAlphaChannelsStay) {
  FIBITMAP* grey = FreeImage_ConvertToGreyscale(portrait_);
  FIBITMAP* grey16 = FreeImage_ConvertToType(grey, FIT_UINT16);
  // An alpha channel opaque everywhere, with the portrait's grey or colour: FreeImage writes neither, the program's
  // PNG coder both.
  CFreeImageBitmap withAlpha(FreeImage_ConvertTo32Bits(portrait_));
  const auto writePng = [&](const fs::path& path, bool asGrey) {
    CPixelBytes encoded;
    ASSERT_TRUE(EncodePngWithAlpha(withAlpha.Get(), asGrey, encoded));
    WriteBytes(path, std::string(encoded.begin(), encoded.end()));
  };
  const struct {
    const char* name;
    int bitsPerPixel;
    bool alpha;
    int pngColourType;  // of a PNG's header: 0 grey, 4 grey with alpha, 6 colour with alpha
  } cases[] = {{"grey.jpg", 8, false, -1}, {"grey.png", 8, false, 0}, {"grey16.png", 16, false, 0},
               {"grey.tif", 8, false, -1}, {"grey_alpha.png", 32, true, 4}, {"rgba.png", 32, true, 6}};
  std::vector<fs::path> files;
  std::vector<std::string> before;
  for (const auto& c : cases) {
    files.push_back(folder_ / c.name);
    const std::string name = c.name;
    if (name == "grey_alpha.png" || name == "rgba.png") {
      writePng(files.back(), name == "grey_alpha.png");
    } else {
      const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(c.name);
      // The TIFF carries an RGB profile, which describes none of its grey pixels.
      CFreeImageBitmap copy(FreeImage_Clone(c.bitsPerPixel == 16 ? grey16 : grey));
      if (format == FIF_TIFF)
        FreeImage_CreateICCProfile(copy.Get(), profile_.data(), static_cast<long>(profile_.size()));
      ASSERT_TRUE(FreeImage_Save(format, copy.Get(), files.back().c_str(), format == FIF_JPEG ? 95 : 0)) << c.name;
    }
    before.push_back(ReadBytes(files.back()));
  }
  FreeImage_Unload(grey16);
  FreeImage_Unload(grey);

  EXPECT_EQ(Run(files), 0) << Problems();
  EXPECT_EQ(Problems(), "\"" + files[3].string() +
                            "\" was saved without its colour profile, an RGB one, which does not describe the grey "
                            "pixels it holds.\n");

  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::string after = ReadBytes(files[i]);
    EXPECT_TRUE(after != before[i]) << "retouched";
    FIBITMAP* written = FreeImage_Load(FreeImage_GetFileType(files[i].c_str(), 0), files[i].c_str(), 0);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(static_cast<int>(FreeImage_GetBPP(written)), c.bitsPerPixel);
    if (!c.alpha) {
      EXPECT_EQ(FreeImage_GetColorType(written), FIC_MINISBLACK);
    }
    FreeImage_Unload(written);
    if (c.pngColourType >= 0) {
      ASSERT_GT(after.size(), 26u);
      EXPECT_EQ(after[25], c.pngColourType);
    }
  }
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

// Each way a photo can fail, in one batch between two photos that are retouched. Each is named with its reason on
// the terminal and, when the batch followed the window, once more in one message at its end (started from a
// desktop, nobody reads the terminal); its file is left as the batch found it, one rewritten by another program
// while its photo rendered with that program's bytes; the status is 1. A render that failed is never saved,
// though it wrote its output.
TEST_F(StandaloneProgramTest, EachWayAPhotoFailsIsToldAndLeavesItsFileAsItIs) {
  const std::string rewritten = ReadBytes(MakeOtherPhoto("other.jpg", 30, -20, 400));
  struct Way {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* reason;
  };
  const Way ways[] = {
      {"missing.jpg", [](const fs::path&) {}, "there is no such file"},
      {"fake.jpg", [](const fs::path& path) { WriteBytes(path, "not a picture"); },
       "it is not a photo in a format the program reads"},
      {"tiny.jpg",
       [&](const fs::path& path) {
         FIBITMAP* small = FreeImage_Rescale(portrait_, 200, 150, FILTER_BILINEAR);
         EXPECT_TRUE(FreeImage_Save(FIF_JPEG, small, path.c_str(), 90));
         FreeImage_Unload(small);
       },
       "it is 150 pixels on its shorter side; photos need at least 256 pixels a side to be retouched"},
      {"render_fails.jpg", [&](const fs::path& path) { MakeJpeg(path.filename().string()); }, "the render failed"},
      {"read_only.jpg",
       [&](const fs::path& path) {
         MakeJpeg(path.filename().string());
         fs::permissions(path, fs::perms::owner_read | fs::perms::group_read, fs::perm_options::replace);
       },
       "the file is read-only"},
      {"changed.jpg", [&](const fs::path& path) { MakeJpeg(path.filename().string()); },
       "the file was changed, replaced or moved after it was opened"},
  };
  host_.beforeRender = [&](const std::u16string& name) {
    if (name == u"changed.jpg") WriteBytes(folder_ / "changed.jpg", rewritten);
    return name != u"render_fails.jpg";
  };
  for (const bool withWindow : {false, true}) {
    SCOPED_TRACE(withWindow ? "with the window" : "with -h");
    std::vector<fs::path> files{MakeJpeg("first.jpg")};
    std::vector<std::string> before;
    for (const Way& way : ways) {
      files.push_back(folder_ / way.name);
      fs::remove(files.back());
      way.make(files.back());
      before.push_back(fs::exists(files.back()) ? ReadBytes(files.back()) : std::string());
    }
    files.push_back(MakeTiff("last.tif"));
    const std::string firstBefore = ReadBytes(files.front()), lastBefore = ReadBytes(files.back());
    const size_t problemsBefore = host_.GetProblems().size();

    EXPECT_EQ(withWindow ? RunWithWindow(files, PressOk) : Run(files), kExitFileProblem);

    const std::string problems = ProblemsSince(problemsBefore);
    ASSERT_EQ(messageBoxes_.size(), withWindow ? 1u : 0u) << MessageTexts();
    const std::string message = withWindow ? vl::text::Utf16ToUtf8(messageBoxes_[0].text) : std::string();
    if (withWindow) {
      EXPECT_EQ(messageBoxes_[0].title, u"Velourette 3");
      EXPECT_TRUE(message.starts_with("Saved 2 of 8 photos.")) << message;
    }
    for (size_t index = 0; index < std::size(ways); ++index) {
      const Way& way = ways[index];
      SCOPED_TRACE(way.name);
      const fs::path& path = files[index + 1];
      EXPECT_NE(problems.find("\"" + path.string() + "\" was not retouched: " + way.reason), std::string::npos)
          << problems;
      if (withWindow) {
        EXPECT_NE(message.find(path.string() + ": " + way.reason + "."), std::string::npos) << message;
      }
      const std::string expected = way.name == std::string("changed.jpg") ? rewritten : before[index];
      EXPECT_EQ(fs::exists(path), !expected.empty());
      EXPECT_TRUE(!fs::exists(path) || ReadBytes(path) == expected);
    }
    for (const fs::path& retouched : {files.front(), files.back()}) {
      EXPECT_EQ(problems.find(retouched.filename().string()), std::string::npos) << problems;
      EXPECT_EQ(message.find(retouched.filename().string() + ":"), std::string::npos) << message;
    }
    EXPECT_TRUE(ReadBytes(files.front()) != firstBefore);
    EXPECT_TRUE(ReadBytes(files.back()) != lastBefore);
  }
}

// A photo named first that cannot be opened is in the strip in its place, struck out, and the window opens on the
// next; the message at the end of the batch names it with the reason. When none can be opened, a message says so
// for each, with its reason, and nothing else is shown.
TEST_F(StandaloneProgramTest, PhotosThatCannotBeOpenedStayInTheStripOrAreNamedInAMessage) {
  const fs::path broken = folder_ / "broken.jpg";
  WriteBytes(broken, "not a picture");
  const fs::path missing = folder_ / "missing.jpg";
  const fs::path good = MakeJpeg("good.jpg");
  int32_t count = -1, current = -1;
  std::u16string problem;
  EXPECT_EQ(RunWithWindow({broken, good},
                          [&] {
                            CStandalonePluginApplication* application = RunningApplication();
                            if (FilterWindow() == nullptr || application == nullptr) return false;
                            count = application->GetImageCount();
                            current = application->GetCurrentImageIndex();
                            problem = application->GetImageProblem(0);
                            return PressOk();
                          }),
            kExitFileProblem);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(current, 1);
  EXPECT_EQ(problem, u"it is not a photo in a format the program reads");
  ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
  EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text),
            "Saved 1 of 2 photos.\n\nNot saved (their files were not touched):\n" + broken.string() +
                ": it is not a photo in a format the program reads.");
  EXPECT_EQ(ReadBytes(broken), "not a picture");

  const size_t first = host_.GetProblems().size();
  EXPECT_EQ(RunWithWindow({broken, missing}, [] { return FilterWindow() == nullptr; }), kExitFileProblem);
  ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
  EXPECT_EQ(messageBoxes_[0].title, u"Velourette 3");
  EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text), "None of the photos could be opened:\n" + broken.string() +
                                                              ": it is not a photo in a format the program reads.\n" +
                                                              missing.string() + ": there is no such file.");
  EXPECT_EQ(ProblemsSince(first), "Cannot open the image \"" + broken.string() +
                                      "\": it is not a photo in a format the program reads.\nCannot open the image \"" +
                                      missing.string() + "\": there is no such file.\n");
  EXPECT_EQ(RunWithWindow({broken}, [] { return FilterWindow() == nullptr; }), kExitFileProblem);
  ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
  EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text), "The photo could not be opened:\n" + broken.string() +
                                                              ": it is not a photo in a format the program reads.");
  // Without the window nobody needs a message box: standard error names them.
  EXPECT_EQ(Run({broken, missing}), kExitFileProblem);
  EXPECT_TRUE(messageBoxes_.empty()) << MessageTexts();
}

// The user chose the photos of the strip as its thumbnails showed them: one whose file was replaced, rewritten in
// place, or rewritten with its modification time put back while the window was open is left as it is now and named
// at the end with the reason, as the photo shown would be; the others are retouched.
TEST_F(StandaloneProgramTest, AStripPhotoChangedWhileTheWindowIsOpenIsLeftAsItIsAndNamed) {
  const std::vector<fs::path> files{MakeJpeg("w9.jpg"), MakeJpeg("w10.jpg"), MakeJpeg("w11.jpg"), MakeJpeg("w12.jpg"),
                                    MakeJpeg("w13.jpg")};
  const std::string before = ReadBytes(files[0]);
  const std::string other = ReadBytes(MakeOtherPhoto("other.jpg", 30, -20, 400));
  const auto changeAll = [&] {
    WriteBytes(folder_ / "w10.jpg.new", other);
    fs::rename(folder_ / "w10.jpg.new", files[1]);
    WriteBytes(files[2], other);
    const fs::file_time_type modified = fs::last_write_time(files[3]);
    WriteBytes(files[3], other);
    fs::last_write_time(files[3], modified);
  };
  bool changed = false;
  const int status = RunWithWindow(files, [&] {
    CVelouretteFilterMob* window = FilterWindow();
    auto* strip = window ? FindControl<CImgBtnContainer>(window) : nullptr;
    CStandalonePluginApplication* application = RunningApplication();
    if (strip == nullptr || application == nullptr) return false;
    for (int32_t index = 1; index < 5; ++index) {
      if (application->IsImageLoaded(index)) continue;
      strip->RequestLoad(index);
      return false;
    }
    if (!changed) {
      // File times move in steps of the kernel's clock tick: a change within the tick of the read would look as old.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      changeAll();
      changed = true;
    }
    return PressOk();
  });
  EXPECT_EQ(status, kExitFileProblem);
  ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
  const std::string reason = ": the file was changed, replaced or moved after it was opened.";
  EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text),
            "Saved 2 of 5 photos.\n\nNot saved (their files were not touched):\n" + files[1].string() + reason + "\n" +
                files[2].string() + reason + "\n" + files[3].string() + reason);
  for (const size_t index : {1, 2, 3}) EXPECT_TRUE(ReadBytes(files[index]) == other) << index;
  for (const size_t index : {0, 4}) EXPECT_TRUE(ReadBytes(files[index]) != before) << index;
}

// Cancelled from the progress window while the second of three photos renders: the first stays retouched, the
// others as they were, and the message at the end says which photo was saved and which were not.
TEST_F(StandaloneProgramTest, ACancelledBatchSaysWhichPhotosWereSaved) {
  const std::vector<fs::path> files{MakeJpeg("a.jpg"), MakeJpeg("b.jpg"), MakeJpeg("c.jpg")};
  const std::string before = ReadBytes(files[0]);
  vl::os::Event rendering(vl::os::Event::ResetMode::Manual), gate(vl::os::Event::ResetMode::Manual);
  host_.beforeRender = [&](const std::u16string& name) {
    if (name == u"b.jpg") {
      rendering.Set();
      gate.Wait(-1);
    }
    return true;
  };
  bool okPressed = false;
  const int status = RunWithWindow(files, [&] {
    if (!okPressed) {
      okPressed = PressOk();
      return false;
    }
    if (!rendering.Wait(0)) return false;
    auto* progress = dynamic_cast<CGenericDialog*>(TheApplication->GetWindow());
    gate.Set();
    if (progress) progress->EndWithCancel();
    return true;
  });
  EXPECT_EQ(status, kExitFileProblem);
  EXPECT_TRUE(ReadBytes(files[0]) != before);
  EXPECT_TRUE(ReadBytes(files[1]) == before);
  EXPECT_TRUE(ReadBytes(files[2]) == before);
  ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
  EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text),
            "Cancelled after saving 1 of 3 photos.\n\nSaved:\n" + files[0].string() +
                "\n\nNot saved (their files were not touched):\n" + files[1].string() +
                ": cancelled before it was saved.\n" + files[2].string() + ": cancelled before it was saved.");
  EXPECT_NE(Problems().find("Cancelled after saving 1 of 3 photos (\"" + files[0].string() + "\")"),
            std::string::npos)
      << Problems();
}

// Without a window, Ctrl+C or SIGTERM in the middle of a batch cancels it: the photo in hand and those after it stay
// as they were, and the end names the photos written over, for a script's log that showed no progress line. The
// program then ends by the signal (main), which the host tells it.
TEST_F(StandaloneProgramTest, AnInterruptedBatchWithoutWindowSaysWhichPhotosWereSaved) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::vector<fs::path> files{MakeJpeg("a.jpg"), MakeJpeg("b.jpg"), MakeJpeg("c.jpg")};
    const std::string before = ReadBytes(files[1]);
    host_.beforeRender = [&](const std::u16string& name) {
      if (name == u"b.jpg") std::raise(signal);
      return true;
    };
    const size_t first = host_.GetProblems().size();
    EXPECT_EQ(Run(files), kExitFileProblem);
    EXPECT_EQ(host_.EndingSignal(), signal);
    EXPECT_NE(ReadBytes(files[0]), before);
    EXPECT_EQ(ReadBytes(files[1]), before);
    EXPECT_EQ(ReadBytes(files[2]), before);
    EXPECT_EQ(ProblemsSince(first),
              "Interrupted after saving 1 of 3 photos (\"" + files[0].string() + "\"); the others stay unchanged.\n");
  }
  host_.beforeRender = {};
  EXPECT_EQ(Run({MakeJpeg("d.jpg")}), 0);
  EXPECT_EQ(host_.EndingSignal(), 0) << "a run that was not interrupted ends as usual";
}

// A photo that cannot be opened shows so in the strip, its thumbnail's tooltip saying why, and a click on it leaves
// the photo being edited highlighted, with a message that says why: what is highlighted is always what the
// controls change. The photo is broken from the start, or removed once its thumbnail showed.
TEST_F(StandaloneProgramTest, AClickOnAPhotoThatCannotBeOpenedLeavesTheEditedOneHighlighted) {
  struct Case {
    const char* name;
    bool removedLater;
    const char* reason;
  };
  const Case cases[] = {{"fake.jpg", false, "it is not a photo in a format the program reads"},
                        {"gone.jpg", true, "there is no such file"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path first = MakeJpeg("first.jpg");
    const fs::path second = folder_ / c.name;
    if (c.removedLater) {
      MakeJpeg(c.name);
    } else {
      WriteBytes(second, "not a picture");
    }
    int32_t highlighted = -1, current = -1, zoom = -1;
    std::u16string tooltipBefore, tooltip;
    RunWithWindow({first, second}, [&] {
      CVelouretteFilterMob* window = FilterWindow();
      auto* strip = window ? FindControl<CImgBtnContainer>(window) : nullptr;
      CStandalonePluginApplication* application = RunningApplication();
      if (strip == nullptr || application == nullptr) return false;
      if (!application->IsImageLoaded(1)) {
        strip->RequestLoad(1);
        return false;
      }
      strip->GetButton(1)->OnMouseEnter();
      tooltipBefore = strip->GetButton(1)->GetTooltip(POINT{});
      // The window stays as the user left it, its zoom too (a switch fits the new photo into the preview).
      auto* viewer = FindControl<CImageViewer>(window);
      if (viewer) viewer->SetZoomPercent(100, nullptr, false);
      if (c.removedLater) fs::remove(second);
      strip->GetButton(1)->OnClick(POINT{});
      if (viewer) zoom = viewer->GetZoomPercent();
      highlighted = strip->GetSelectedIndex();
      current = application->GetCurrentImageIndex();
      strip->GetButton(1)->OnMouseEnter();
      tooltip = strip->GetButton(1)->GetTooltip(POINT{});
      window->EndWithCancel();
      return true;
    });
    EXPECT_EQ(highlighted, 0);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(zoom, 100);
    const std::string told = std::string(c.name) + " cannot be opened: " + c.reason + ".";
    // A photo broken from the start says so before anyone clicks it.
    EXPECT_EQ(vl::text::Utf16ToUtf8(tooltipBefore), c.removedLater ? std::string(c.name) : told);
    EXPECT_EQ(vl::text::Utf16ToUtf8(tooltip), told);
    ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
    EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text),
              std::string("Cannot open the image \"") + c.name + "\": " + c.reason + ".");
  }
}

// A photo too small to be retouched is said so when it is shown, not only after OK: before the window when it
// comes first, as the user switches to it otherwise. The preview shows it as it is, and renders nothing.
TEST_F(StandaloneProgramTest, APhotoTooSmallToBeRetouchedIsSaidSoWhenItIsShown) {
  const fs::path tiny = folder_ / "tiny.jpg";
  FIBITMAP* small = FreeImage_Rescale(portrait_, 200, 150, FILTER_BILINEAR);
  ASSERT_TRUE(FreeImage_Save(FIF_JPEG, small, tiny.c_str(), 90));
  FreeImage_Unload(small);
  const fs::path other = MakeJpeg("other.jpg");
  const std::string said =
      "\"tiny.jpg\" cannot be retouched: it is 150 pixels on its shorter side; photos need at least 256 pixels a "
      "side to be retouched. OK leaves its file as it is.";
  struct Case {
    const char* name;
    std::vector<fs::path> files;
    size_t messagesAtTheWindow;
  };
  const Case cases[] = {{"first", {tiny, other}, 1}, {"switched to", {other, tiny}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t atTheWindow = 0;
    int32_t highlighted = -1;
    RunWithWindow(c.files, [&] {
      CVelouretteFilterMob* window = FilterWindow();
      if (window == nullptr) return false;
      atTheWindow = backend_->MessageBoxes().size();
      if (c.files[1] == tiny) {
        auto* strip = FindControl<CImgBtnContainer>(window);
        EXPECT_NE(strip, nullptr);
        if (strip) strip->GetButton(1)->OnClick(POINT{});
        if (strip) highlighted = strip->GetSelectedIndex();
        EXPECT_EQ(RunningApplication()->GetCurrentImageIndex(), 1);
      }
      // The small photo's own picture, nothing of the photo before it (which is freed).
      auto* viewer = FindControl<CImageViewer>(window);
      VLAPIEX::CImage* shown = viewer && viewer->GetBeforePyramid() ? viewer->GetBeforePyramid()->GetLevel(0) : nullptr;
      EXPECT_TRUE(shown != nullptr && shown->GetWidth() == 200 && shown->GetHeight() == 150);
      EXPECT_TRUE(shown != nullptr && shown->GetTileCount() > 0 && shown->GetTile(0)->IsValid());
      EXPECT_TRUE(viewer != nullptr && viewer->GetAfterPyramid() == nullptr && viewer->GetCurrentEngine() == nullptr);
      window->EndWithCancel();
      return true;
    });
    EXPECT_EQ(atTheWindow, c.messagesAtTheWindow);
    ASSERT_EQ(messageBoxes_.size(), 1u) << MessageTexts();
    EXPECT_EQ(vl::text::Utf16ToUtf8(messageBoxes_[0].text), said);
    EXPECT_EQ(messageBoxes_[0].title, u"Velourette 3");
    if (c.files[1] == tiny) {
      EXPECT_EQ(highlighted, 1);
    }
  }
}

// The settings a photo of a batch gets when the window never showed it: with "Use Last Params" off, those in force
// at OK; on, those the program started with (here the command line's preset). Either way its own faces and skin
// tone are measured: on photos that differ, each comes out as a run of that photo alone with those settings.
TEST_F(StandaloneProgramTest, PhotosNeverShownGetTheSettingsUseLastParamsSays) {
  constexpr int32_t kAtStart = 1936028738;  // setB
  constexpr int32_t kAtOk = 1936028739;     // setC, over the same values as setB
  auto preset = [](int32_t id) { return vl::text::Utf8ToUtf16(std::to_string(id)); };
  struct Case {
    bool useLastParams;
    int32_t neverShown;
  };
  for (const Case& c : {Case{false, kAtOk}, Case{true, kAtStart}}) {
    SCOPED_TRACE(c.useLastParams ? "Use Last Params on" : "Use Last Params off");
    const std::vector<fs::path> files{MakeJpeg("shown.jpg"), MakeOtherPhoto("warmer.jpg", 40, -30, 448),
                                      MakeOtherPhoto("cooler.jpg", -30, 30, 384)};
    fs::create_directories(folder_ / "alone");
    std::vector<std::string> alone;
    for (size_t index = 0; index < files.size(); ++index) {
      const fs::path copy = folder_ / "alone" / files[index].filename();
      fs::copy_file(files[index], copy, fs::copy_options::overwrite_existing);
      vl::testing::ScopedSettingsRoot fresh;
      EXPECT_EQ(Run({copy}, {u"-h", u"-p", preset(index == 0 ? kAtOk : c.neverShown)}), 0) << Problems();
      alone.push_back(ReadBytes(copy));
    }
    vl::testing::ScopedSettingsRoot root;
    const std::u16string code = vl::text::Utf8ToUtf16(std::to_string(FourCCDocumentNumber(FourCC("prBo"))));
    vl::testing::WriteFileBytes(root.SettingsFolder() / "Preferences.xml",
                                vl::testing::Utf16LeBytes(u"<hwv:V_" + code + u">" + (c.useLastParams ? u"1" : u"0") +
                                                          u"</hwv:V_" + code + u">"));
    const int status = RunWithWindow(
        files,
        [&] {
          if (FilterWindow() == nullptr) return false;
          EXPECT_TRUE(TheApplication->GetSession()->ApplyPreset(kAtOk));
          return PressOk();
        },
        {u"-p", preset(kAtStart)});
    EXPECT_EQ(status, 0) << Problems();
    for (size_t index = 0; index < files.size(); ++index)
      EXPECT_TRUE(ReadBytes(files[index]) == alone[index]) << files[index].filename();
  }
}

}  // namespace
