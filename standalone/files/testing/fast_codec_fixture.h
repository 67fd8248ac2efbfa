// For the tests that hold a fast codec path against FreeImage's: a photo loaded either way, and the bytes each
// writer gives for the same pixels.
#pragma once

#include <string>
#include <utility>

#include "standalone/files/image_file.h"
#include "standalone/files/testing/image_file_fixture.h"

namespace vl::testing {

class FastCodecTest : public ImageFileTest {
 protected:
  void TearDown() override {
    SetFastImageCodecsForTesting(true);
    ImageFileTest::TearDown();
  }

  struct Loaded {
    bool ok = false;
    CImageFileMetadata metadata;
    CSharedPixelBuffer pixels;
    std::u16string failure;
  };
  static Loaded Load(const std::u16string& path, bool fast, int bound = 0) {
    SetFastImageCodecsForTesting(fast);
    Loaded loaded;
    loaded.ok = LoadImageFile(path, loaded.metadata, loaded.pixels, bound > 0, bound, &loaded.failure);
    return loaded;
  }

  // A damaged file named `name` with these bytes, loaded both ways: the same verdict and reason.
  std::pair<Loaded, Loaded> DamagedLoadedBothWays(const char* name, const std::string& bytes) {
    const std::u16string damaged = Path(name);
    Write(damaged, bytes);
    std::pair<Loaded, Loaded> loaded{Load(damaged, true), Load(damaged, false)};
    EXPECT_EQ(loaded.first.ok, loaded.second.ok) << name;
    EXPECT_EQ(loaded.first.failure, loaded.second.failure) << name;
    return loaded;
  }

  // The pixels written by the fast writer and by FreeImage's, each over a copy of the photo named `name`, with the
  // metadata read from it: the two files' bytes.
  std::pair<std::string, std::string> WrittenBothWays(const std::u16string& path, const std::string& name,
                                                      const CSharedPixelBuffer& pixels) {
    std::string written[2];
    for (const bool fastWrite : {true, false}) {
      const std::u16string copy = Path(((fastWrite ? "fast_" : "plain_") + name).c_str());
      Write(copy, Read(path));
      const Loaded source = Load(copy, true);
      SetFastImageCodecsForTesting(fastWrite);
      std::u16string failure;
      EXPECT_TRUE(SaveImageFile(copy, source.metadata, pixels, &failure)) << name;
      written[fastWrite ? 0 : 1] = Read(copy);
    }
    return {written[0], written[1]};
  }
};

}  // namespace vl::testing
