#include "standalone/entry/open_image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/utf.h"

#include "standalone/entry/testing/fake_image_files.h"

namespace {

using Paths = std::vector<std::u16string>;

Paths OpenPaths() {
  Paths paths;
  for (const CFileStandaloneImage* image : OpenImageFiles) paths.push_back(image->path);
  return paths;
}

TEST(OpenImageFiles, ReceivedPathsAreAppendedOnceEachInOrder) {
  CFakeImageFiles images;
  OpenImageFiles.push_back(images.CreateImage());
  images.SetPath(OpenImageFiles[0], u"/p/a.jpg");
  // Letter case counts; a path twice in one message is added once.
  EXPECT_EQ(AppendReceivedFiles({u"/p/b.jpg", u"/p/a.jpg", u"/p/A.jpg", u"/p/b.jpg", u"/p/c.jpg"}, images), 3u);
  EXPECT_EQ(OpenPaths(), (Paths{u"/p/a.jpg", u"/p/b.jpg", u"/p/A.jpg", u"/p/c.jpg"}));
  EXPECT_EQ(AppendReceivedFiles({u"/p/c.jpg", u"/p/a.jpg"}, images), 0u);
  EXPECT_EQ(OpenImageFiles.size(), 4u);
  // Received images get their path, not a load.
  EXPECT_TRUE(images.loaded.empty());
  DeleteOpenImageFiles(images);
  EXPECT_TRUE(OpenImageFiles.empty());
  EXPECT_EQ(images.deleted, images.created);
}

TEST(OpenImageFiles, AReceivedPhotoAlreadyOpenUnderAnotherSpellingIsNotAdded) {
  char pattern[] = "/tmp/vl_open_images_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "t.jpg") << "photo";
  std::ofstream(folder / "u.jpg") << "another photo";
  std::filesystem::create_symlink(folder / "t.jpg", folder / "link.jpg");
  // A name that is not UTF-8 is not the photo its lossy conversion would spell.
  std::ofstream(folder / "caf\xEF\xBF\xBD.jpg") << "a third photo";
  const std::u16string notUtf8 = vl::text::BytesToUtf16((folder / "caf\xE9.jpg").native());
  const auto wide = [](const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.native()); };
  CFakeImageFiles images;
  OpenImageFiles.push_back(images.CreateImage());
  images.SetPath(OpenImageFiles[0], wide(folder / "t.jpg"));
  EXPECT_EQ(AppendReceivedFiles({wide(folder / "." / "t.jpg"), wide(folder / "link.jpg"), wide(folder / "u.jpg"),
                                 wide(folder / ".." / folder.filename() / "u.jpg"), wide(folder / "caf\xEF\xBF\xBD.jpg"),
                                 notUtf8},
                                images),
            3u);
  EXPECT_EQ(OpenPaths(),
            (Paths{wide(folder / "t.jpg"), wide(folder / "u.jpg"), wide(folder / "caf\xEF\xBF\xBD.jpg"), notUtf8}));
  DeleteOpenImageFiles(images);
  std::filesystem::remove_all(folder);
}

}  // namespace
