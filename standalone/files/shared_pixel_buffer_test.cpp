/*
 * Checks that rows are padded to 16 bytes, that row indices outside the height give null, that bad
 * sizes leave the buffer empty, and that a copied buffer shares its pixels until one side writes.
 */
#include "standalone/files/shared_pixel_buffer.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedPixelBuffer, RowsArePaddedTo16BytesAndCheckedForRange) {
  const struct {
    int width, bytesPerSample;
    size_t stride;
  } cases[] = {{1, 1, 16}, {5, 1, 16}, {6, 1, 32}, {5, 2, 32}, {16, 2, 96}};
  for (const auto& c : cases) {
    CSharedPixelBuffer buffer(c.width, 3, c.bytesPerSample);
    EXPECT_EQ(buffer.GetStride(), c.stride) << c.width;
    EXPECT_NE(buffer.ReadRow(2), nullptr);
    EXPECT_EQ(buffer.ReadRow(3), nullptr);
    EXPECT_EQ(buffer.ReadRow(-1), nullptr);
  }
  EXPECT_TRUE(CSharedPixelBuffer(0, 3, 1).IsEmpty());
  EXPECT_TRUE(CSharedPixelBuffer(3, 3, 4).IsEmpty());
}

TEST(SharedPixelBuffer, WritingSeparatesOnlyASharedBody) {
  CSharedPixelBuffer full(4, 2, 1);
  full.WriteRow(1)[0] = 7;
  // The copy shares the body, so the 7 written through `full` reads back through `output`.
  CSharedPixelBuffer output = full;
  EXPECT_TRUE(output.SharesPixelsWith(full));
  EXPECT_EQ(output.ReadRow(1)[0], 7);
  // Writing through the shared copy separates it, leaving `full` still holding 7.
  output.WriteRow(1)[0] = 9;
  EXPECT_FALSE(output.SharesPixelsWith(full));
  EXPECT_EQ(full.ReadRow(1)[0], 7);
  EXPECT_EQ(output.ReadRow(1)[0], 9);
  // A sole handle writes in place.
  const uint8_t* before = output.ReadPixels();
  EXPECT_EQ(output.WritePixels(), before);
}

}  // namespace
