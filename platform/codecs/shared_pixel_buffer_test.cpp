#include "platform/codecs/shared_pixel_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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
  CSharedPixelBuffer output = full;
  EXPECT_TRUE(output.SharesPixelsWith(full));
  EXPECT_EQ(output.ReadRow(1)[0], 7);
  output.WriteRow(1)[0] = 9;
  EXPECT_FALSE(output.SharesPixelsWith(full));
  EXPECT_EQ(full.ReadRow(1)[0], 7);
  EXPECT_EQ(output.ReadRow(1)[0], 9);
  // A sole handle writes in place.
  const uint8_t* before = output.ReadPixels();
  EXPECT_EQ(output.WritePixels(), before);
  EXPECT_EQ(output.OverwritePixels(), before);
  // A writer of every pixel parts a shared body too, leaving the other handles' pixels alone.
  CSharedPixelBuffer destination = full;
  uint8_t* overwritten = destination.OverwritePixels();
  ASSERT_NE(overwritten, nullptr);
  EXPECT_FALSE(destination.SharesPixelsWith(full));
  overwritten[destination.GetStride()] = 3;
  EXPECT_EQ(full.ReadRow(1)[0], 7);
  EXPECT_EQ(destination.ReadRow(1)[0], 3);
}

// Photo-sized bodies are faulted in and copied in slices by several threads, and reuse the memory of freed ones:
// a new one still reads as zero everywhere and a clone is the original byte for byte.
TEST(SharedPixelBuffer, PhotoSizedBodiesStartAsZeroesOrAsExactCopiesWhateverMemoryTheyReuse) {
  const int width = 2001, height = 1500;  // 9 MB of 16-bit samples, rows not a whole number of pages
  for (int round = 0; round < 3; ++round) {
    CSharedPixelBuffer fresh(width, height, 2);
    ASSERT_FALSE(fresh.IsEmpty());
    const size_t bytes = fresh.GetStride() * height;
    const uint8_t* pixels = fresh.ReadPixels();
    EXPECT_TRUE(std::all_of(pixels, pixels + bytes, [](uint8_t value) { return value == 0; })) << round;
    uint8_t* written = fresh.WritePixels();
    for (size_t index = 0; index < bytes; ++index) written[index] = static_cast<uint8_t>(index * 7 + round);
    CSharedPixelBuffer clone = fresh;
    ASSERT_NE(clone.WriteRow(0), nullptr);
    EXPECT_FALSE(clone.SharesPixelsWith(fresh));
    EXPECT_EQ(std::memcmp(clone.ReadPixels(), fresh.ReadPixels(), bytes), 0) << round;
  }
}

}  // namespace
