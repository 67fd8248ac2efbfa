/*
 * Tests AppendReceivedFiles, and through it DistinctImagePaths, against the fake image layer.
 * Paths that lead to no file count apart by their text. Real files in a fresh temporary folder
 * count once under every spelling, because they are matched by device and inode.
 */
#include "standalone/entry/open_image_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/text/utf.h"

#include "standalone/entry/testing/fake_image_files.h"

namespace {

using Paths = std::vector<std::u16string>;

// Reads each object's path field straight from the fake, in the order of the list.
Paths PathsOf(const std::vector<CFileStandaloneImage*>& openImages) {
  Paths paths;
  for (const CFileStandaloneImage* image : openImages) paths.push_back(image->path);
  return paths;
}

TEST(OpenImageFiles, ReceivedPathsAreAppendedOnceEachInOrder) {
  CFakeImageFiles images;
  std::vector<CFileStandaloneImage*> openImages{images.CreateImage()};
  images.SetPath(openImages[0], u"/p/a.jpg");
  // Letter case counts; a path twice in one message is added once.
  EXPECT_EQ(AppendReceivedFiles(openImages, {u"/p/b.jpg", u"/p/a.jpg", u"/p/A.jpg", u"/p/b.jpg", u"/p/c.jpg"}, images), 3u);
  // Of the five paths, /p/a.jpg is already open and the second /p/b.jpg repeats the first, so 3
  // remain; no such files exist, so A.jpg counts apart by its text.
  EXPECT_EQ(PathsOf(openImages), (Paths{u"/p/a.jpg", u"/p/b.jpg", u"/p/A.jpg", u"/p/c.jpg"}));
  // Both are open now, so none is appended.
  EXPECT_EQ(AppendReceivedFiles(openImages, {u"/p/c.jpg", u"/p/a.jpg"}, images), 0u);
  EXPECT_EQ(openImages.size(), 4u);
  // Received images get their path, not a load.
  EXPECT_TRUE(images.loaded.empty());
  DeleteOpenImageFiles(openImages, images);
  EXPECT_TRUE(openImages.empty());
  // Every object the fake created, including the first one, was deleted.
  EXPECT_EQ(images.deleted, images.created);
}

TEST(OpenImageFiles, AReceivedPhotoAlreadyOpenUnderAnotherSpellingIsNotAdded) {
  // A real folder makes the paths lead to files, so they count by device and inode.
  char pattern[] = "/tmp/vl_open_images_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::ofstream(folder / "t.jpg") << "photo";
  std::ofstream(folder / "u.jpg") << "another photo";
  std::filesystem::create_symlink(folder / "t.jpg", folder / "link.jpg");
  // A name that is not UTF-8 is not the photo its lossy conversion would spell.
  std::ofstream(folder / "caf\xEF\xBF\xBD.jpg") << "a third photo";
  // This name is not UTF-8, so it counts by its text and is not the file written just above.
  const std::u16string notUtf8 = vl::text::BytesToUtf16((folder / "caf\xE9.jpg").native());
  const auto wide = [](const std::filesystem::path& path) { return vl::text::Utf8ToUtf16(path.native()); };
  CFakeImageFiles images;
  std::vector<CFileStandaloneImage*> openImages{images.CreateImage()};
  images.SetPath(openImages[0], wide(folder / "t.jpg"));
  // Of the six paths, ./t.jpg and link.jpg lead to the open t.jpg, and the ../ spelling leads to
  // u.jpg, which was taken just before it; 3 remain.
  EXPECT_EQ(AppendReceivedFiles(openImages, {wide(folder / "." / "t.jpg"), wide(folder / "link.jpg"), wide(folder / "u.jpg"),
                                 wide(folder / ".." / folder.filename() / "u.jpg"), wide(folder / "caf\xEF\xBF\xBD.jpg"),
                                 notUtf8},
                                images),
            3u);
  EXPECT_EQ(PathsOf(openImages),
            (Paths{wide(folder / "t.jpg"), wide(folder / "u.jpg"), wide(folder / "caf\xEF\xBF\xBD.jpg"), notUtf8}));
  DeleteOpenImageFiles(openImages, images);
  std::filesystem::remove_all(folder);
}

}  // namespace
