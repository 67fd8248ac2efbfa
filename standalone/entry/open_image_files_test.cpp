#include "standalone/entry/open_image_files.h"

#include <gtest/gtest.h>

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

}  // namespace
