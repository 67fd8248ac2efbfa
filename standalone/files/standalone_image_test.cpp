#include "standalone/files/standalone_image.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/gfx/test_support.h"
#include "platform/text/utf.h"

namespace {

TEST(StandaloneImage, DisplayNameIsTheTextAfterTheLastSlash) {
  const struct {
    std::u16string path, name;
  } cases[] = {{u"/photos/a/b.jpg", u"b.jpg"}, {u"b.jpg", u"b.jpg"}, {u"", u"b.jpg"}};
  CFileStandaloneImage image;
  for (const auto& c : cases) {
    image.SetPath(c.path);
    EXPECT_EQ(image.GetDisplayName(), c.name);
  }
}

// What the metadata keeps for a save, seen from a test.
class InspectedImage : public CFileStandaloneImage {
 public:
  const CImageFileMetadata& Metadata() const { return metadata_; }
};

TEST(StandaloneImage, OutputSharesTheLoadedPixelsUntilWrittenAndFreeingEmptiesBoth) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vl_standalone_image_" + std::to_string(::getpid()) + ".png");
  FreeImage_Initialise(FALSE);
  FIBITMAP* bitmap = FreeImage_Allocate(300, 260, 32);
  for (int line = 0; line < 260; ++line)
    for (int x = 0; x < 300; ++x) FreeImage_GetScanLine(bitmap, line)[4 * x + FI_RGBA_ALPHA] = 77;
  ASSERT_TRUE(FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0));
  FreeImage_Unload(bitmap);

  InspectedImage image;
  image.SetPath(vl::text::Utf8ToUtf16(path.string()));
  EXPECT_FALSE(image.Save());
  ASSERT_TRUE(image.Load());
  EXPECT_TRUE(image.GetOutput().SharesPixelsWith(image.GetFullImage()));
  image.GetOutput().WriteRow(0)[0] = 200;
  EXPECT_FALSE(image.GetOutput().SharesPixelsWith(image.GetFullImage()));
  EXPECT_EQ(image.GetFullImage().ReadRow(0)[0], 0);
  ASSERT_TRUE(image.Save());
  image.FreeFullImage();
  EXPECT_FALSE(image.IsLoaded());
  EXPECT_TRUE(image.GetFullImage().IsEmpty() && image.GetOutput().IsEmpty());
  // The alpha channel kept for the save goes with the pixels, and comes back with them.
  EXPECT_TRUE(image.Metadata().GetAlpha().IsEmpty());
  ASSERT_TRUE(image.Load());
  EXPECT_EQ(image.GetFullImage().ReadRow(0)[0], 200);
  ASSERT_TRUE(image.Save());
  FIBITMAP* written = FreeImage_Load(FIF_PNG, path.c_str(), 0);
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(FreeImage_GetScanLine(written, 0)[FI_RGBA_ALPHA], 77);
  FreeImage_Unload(written);
  FreeImage_DeInitialise();

  image.LoadPreview();
  EXPECT_TRUE(image.IsPreviewLoaded());
  EXPECT_EQ(image.GetPreview().GetWidth(), 300);
  image.FreePreview();
  EXPECT_TRUE(image.GetPreview().IsEmpty());
  std::filesystem::remove(path);
}

// The preview loads on its own thread and reads the file again; what it finds must not replace the metadata that
// the loaded full image will be saved with.
TEST(StandaloneImage, APreviewNeverReplacesTheMetadataOfTheLoadedImage) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vl_standalone_meta_" + std::to_string(::getpid()) + ".tif");
  auto write = [&](bool withProfile) {
    FreeImage_Initialise(FALSE);
    FIBITMAP* bitmap = FreeImage_Allocate(40, 30, 24);
    std::vector<uint8_t> profile = vl::gfx::testing::WideGamutDisplayProfile();
    if (withProfile) FreeImage_CreateICCProfile(bitmap, profile.data(), static_cast<long>(profile.size()));
    ASSERT_TRUE(FreeImage_Save(FIF_TIFF, bitmap, path.c_str(), 0));
    FreeImage_Unload(bitmap);
    FreeImage_DeInitialise();
  };
  write(true);
  CFileStandaloneImage image;
  image.SetPath(vl::text::Utf8ToUtf16(path.string()));
  ASSERT_TRUE(image.Load());
  ASSERT_TRUE(image.HasColourProfile());
  write(false);
  image.LoadPreview();
  EXPECT_TRUE(image.HasColourProfile());
  uint8_t pixel[4] = {10, 200, 30, 0};
  EXPECT_TRUE(image.ApplyColourTransform(pixel, 1, 1, 4));
  // Not loaded, the image takes what its preview found.
  image.FreeFullImage();
  image.FreePreview();
  image.LoadPreview();
  EXPECT_FALSE(image.HasColourProfile());
  std::filesystem::remove(path);
}

TEST(StandaloneImage, AFailedPreviewIsABlackPlaceholder) {
  CFileStandaloneImage image;
  image.SetPath(u"/nonexistent/photo.jpg");
  image.LoadPreview();
  EXPECT_TRUE(image.IsPreviewLoaded());
  ASSERT_EQ(image.GetPreview().GetWidth(), 32);
  EXPECT_EQ(image.GetPreview().GetHeight(), 32);
  EXPECT_EQ(image.GetPreview().ReadRow(31)[95], 0);
  EXPECT_FALSE(image.Load());
  uint8_t pixel[4] = {1, 2, 3, 0};
  EXPECT_FALSE(image.ApplyColourTransform(pixel, 1, 1, 4));
}

// A load abandoned from outside (the window closed, the batch cancelled) gives up instead of decoding on, in the
// fast JPEG and TIFF decoders and FreeImage's path alike: it fails without a reason, leaves the image unloaded
// (no placeholder preview), and a later load reads the file in full.
TEST(StandaloneImage, AnAbandonedLoadGivesUpWithoutAReasonAndLeavesTheImageUnloaded) {
  FreeImage_Initialise(FALSE);
  FIBITMAP* bitmap = FreeImage_Allocate(600, 400, 24);
  for (int line = 0; line < 400; ++line)
    for (int x = 0; x < 600; ++x) FreeImage_GetScanLine(bitmap, line)[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(x);
  for (const auto& [format, extension] : {std::pair{FIF_JPEG, ".jpg"}, {FIF_TIFF, ".tif"}, {FIF_PNG, ".png"}}) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("vl_abandoned_" + std::to_string(::getpid()) + extension);
    ASSERT_TRUE(FreeImage_Save(format, bitmap, path.c_str(), 0)) << extension;
    CFileStandaloneImage image;
    image.SetPath(vl::text::Utf8ToUtf16(path.string()));
    const std::atomic<bool> abandon{true};
    std::u16string failure = u"before";
    EXPECT_FALSE(image.Load(&failure, &abandon)) << extension;
    EXPECT_EQ(failure, u"") << extension;
    EXPECT_FALSE(image.IsLoaded()) << extension;
    image.LoadPreview(&abandon);
    EXPECT_FALSE(image.IsPreviewLoaded()) << extension;

    const std::atomic<bool> goOn{false};
    EXPECT_TRUE(image.Load(&failure, &goOn)) << extension;
    EXPECT_EQ(image.GetFullImage().GetWidth(), 600) << extension;
    image.LoadPreview(&goOn);
    EXPECT_TRUE(image.IsPreviewLoaded()) << extension;
    std::filesystem::remove(path);
  }
  FreeImage_Unload(bitmap);
  FreeImage_DeInitialise();
}

// The user chose each photo as the window first showed it (its thumbnail, or the photo itself before switching to
// another): a load after that reads only that file as it was. One replaced, rewritten in place, or rewritten with its
// size and modification time put back is refused with the reason, and its file is left as it is now.
TEST(StandaloneImage, ALoadAfterTheFirstReadsOnlyTheFileAsItWasThen) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vl_first_read_" + std::to_string(::getpid()) + ".bmp");
  FreeImage_Initialise(FALSE);
  FIBITMAP* bitmap = FreeImage_Allocate(300, 260, 24);
  for (int line = 0; line < 260; ++line)
    for (int x = 0; x < 300; ++x) FreeImage_GetScanLine(bitmap, line)[3 * x] = static_cast<BYTE>(x + line);
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, bitmap, path.c_str(), 0));
  FreeImage_Unload(bitmap);
  FreeImage_DeInitialise();
  std::stringstream read;
  read << std::ifstream(path, std::ios::binary).rdbuf();
  const std::string original = read.str();
  // Another picture of the same size in bytes: an uncompressed one with a pixel changed.
  std::string other = original;
  other[other.size() - 2] = static_cast<char>(other[other.size() - 2] ^ 0x5A);
  const auto write = [](const std::filesystem::path& to, const std::string& bytes) {
    std::ofstream(to, std::ios::binary | std::ios::trunc) << bytes;
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } ways[] = {
      {"unchanged", [] {}},
      {"replaced",
       [&] {
         write(path.string() + ".new", other);
         std::filesystem::rename(path.string() + ".new", path);
       }},
      {"rewritten in place", [&] { write(path, other); }},
      {"rewritten, its size and modification time put back",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(path.c_str(), &before), 0);
         write(path, other);
         const struct timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       }},
  };
  for (const bool byThumbnail : {true, false}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (byThumbnail ? ", first read for the thumbnail" : ", first shown"));
      write(path, original);
      CFileStandaloneImage image;
      image.SetPath(vl::text::Utf8ToUtf16(path.string()));
      if (byThumbnail) {
        image.LoadPreview();
        ASSERT_EQ(image.GetOpenProblem(), u"");
      } else {
        ASSERT_TRUE(image.Load());
        image.FreeFullImage();
      }
      // File times move in steps of the kernel's clock tick: a change made within the same tick would look as old.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      way.change();
      std::u16string failure;
      const bool unchanged = std::string(way.name) == "unchanged";
      EXPECT_EQ(image.Load(&failure), unchanged);
      EXPECT_EQ(failure, unchanged ? u"" : u"the file was changed, replaced or moved after it was opened");
      EXPECT_EQ(image.GetOpenProblem(), failure);
      if (unchanged) {
        EXPECT_TRUE(image.Save());
      } else {
        std::stringstream now;
        now << std::ifstream(path, std::ios::binary).rdbuf();
        EXPECT_TRUE(now.str() == other);
      }
    }
  }
  std::filesystem::remove(path);
}

// A photo that could not be opened shows as struck out, and the user chose it so: a picture put in its place since
// (renamed over it, or written into it, or made where there was no file) is refused too, not retouched unseen.
TEST(StandaloneImage, APhotoThatCouldNotBeOpenedIsNotTakenAfterItsFileChanged) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("vl_struck_" + std::to_string(::getpid()) + ".bmp");
  const std::filesystem::path good = path.string() + ".good";
  FreeImage_Initialise(FALSE);
  FIBITMAP* bitmap = FreeImage_Allocate(300, 260, 24);
  ASSERT_TRUE(FreeImage_Save(FIF_BMP, bitmap, good.c_str(), 0));
  FreeImage_Unload(bitmap);
  FreeImage_DeInitialise();
  const struct {
    const char* name;
    bool fileAtFirst;
    std::function<void()> change;
    const char16_t* failure;
  } ways[] = {
      {"replaced", true,
       [&] {
         std::filesystem::copy_file(good, path.string() + ".new");
         std::filesystem::rename(path.string() + ".new", path);
       },
       u"the file was changed, replaced or moved after it was opened"},
      {"written into", true,
       [&] {
         std::stringstream bytes;
         bytes << std::ifstream(good, std::ios::binary).rdbuf();
         std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.str();
       },
       u"the file was changed, replaced or moved after it was opened"},
      {"made where there was none", false, [&] { std::filesystem::copy_file(good, path); },
       u"a file was put under its name after the program found none it could open there"},
  };
  for (const bool byThumbnail : {true, false}) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (byThumbnail ? ", first read for the thumbnail" : ", first shown"));
      std::filesystem::remove(path);
      if (way.fileAtFirst) std::ofstream(path, std::ios::binary) << "BM not a picture";
      CFileStandaloneImage image;
      image.SetPath(vl::text::Utf8ToUtf16(path.string()));
      if (byThumbnail) {
        image.LoadPreview();
      } else {
        EXPECT_FALSE(image.Load());
      }
      ASSERT_NE(image.GetOpenProblem(), u"");
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      way.change();
      std::u16string failure;
      EXPECT_FALSE(image.Load(&failure));
      EXPECT_EQ(failure, way.failure);
      image.LoadPreview();
      EXPECT_EQ(image.GetOpenProblem(), way.failure);
    }
  }
  std::filesystem::remove(path);
  std::filesystem::remove(good);
}

}  // namespace
