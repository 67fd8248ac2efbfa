#include "retouch/engine/testing/memory_application.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/thread.h"

namespace {

using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;

MemoryPicture NoisePicture(int32_t width, int32_t height, int32_t channels) {
  MemoryPicture picture;
  picture.width = width;
  picture.height = height;
  picture.channels = channels;
  picture.pixels.resize(static_cast<size_t>(width) * height * channels);
  uint32_t seed = 7;
  for (uint8_t& value : picture.pixels) {
    seed = seed * 1664525u + 1013904223u;
    value = static_cast<uint8_t>(seed >> 24);
  }
  return picture;
}

// The host's source tiles are filled on several threads: every pixel lands in its own tile whatever the number
// of threads, on sizes that leave partial tiles at the right and bottom, in every format the host hands out.
TEST(MemoryApplication, SourceHoldsThePictureForAnyThreadCount) {
  struct Case {
    int32_t width, height, channels, tileSize;
    bool sixteenBit;
  };
  for (const Case& c : {Case{301, 263, 3, 128, false}, Case{257, 385, 4, 100, false}, Case{300, 259, 3, 256, true},
                        Case{263, 301, 4, 64, true}}) {
    const MemoryPicture picture = NoisePicture(c.width, c.height, c.channels);
    for (int threads : {1, 3, 8}) {
      vl::os::ScopedLogicalProcessorCount processors(threads);
      CMemoryApplication app;
      app.SetSixteenBit(c.sixteenBit);
      app.SetPicture(picture, c.tileSize);
      std::unique_ptr<VLAPIEX::CImage> source(app.GetSourceImage(false, false, nullptr, false));
      ASSERT_NE(source, nullptr);
      const MemoryPicture read = CMemoryApplication::ReadPicture(*source);
      EXPECT_EQ(read.pixels, picture.pixels) << c.width << "x" << c.height << " tiles " << c.tileSize << ", "
                                             << threads << " threads";
    }
  }
}

}  // namespace
