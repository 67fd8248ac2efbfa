/*
 * Tests display images and their tiles: rows padded to 4 bytes, the format a new image reports,
 * and the inherited tile factory with and without the view flag. Further tests cover interleaved
 * tiles answering null for an alpha plane, ownership rules of bitmap slots, the keep list of
 * ReleaseTileBitmaps, and AsViewImage telling display images from plain ones. Images are laid out
 * through BuildTileLayout, and bitmaps are small surfaces handed over to the tiles, which then own
 * them.
 */
#include "filterui/view/view_image.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/gfx/surface.h"

namespace VLAPIEX {
namespace {

// A small throwaway bitmap; whoever receives it through SetBitmap takes ownership, so tests never
// delete it themselves.
vl::gfx::Surface* NewBitmap() { return new vl::gfx::Surface(2, 2, vl::gfx::PixelFormat::kRgb24); }

// Null when the layout fails; view false gives tiles their own pixels, view true gives rectangles
// only.
template <class Image>
std::unique_ptr<Image> LaidOut(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight, bool view) {
  auto image = std::make_unique<Image>();
  image->SetSize(width, height);
  if (!image->BuildTileLayout(tileWidth, tileHeight, view)) return nullptr;
  return image;
}

TEST(ViewImage, RowsArePaddedToFourBytes) {
  struct Case {
    int32_t width;
    int channels;
    int32_t stride;
  };
  // Stride is width times channels rounded up to a multiple of 4: 5 RGB pixels need 15 bytes and
  // get 16, 7 need 21 and get 24, 1 needs 3 and gets 4, while 4 RGB pixels and any RGBA row
  // already end on a boundary.
  const Case cases[] = {{5, 3, 16}, {4, 3, 12}, {1, 3, 4}, {7, 3, 24}, {5, 4, 20}, {1, 4, 4}};
  for (const Case& c : cases) {
    std::unique_ptr<CImage> image = CreateViewImage(c.channels);
    image->SetSize(c.width, 3);
    ASSERT_TRUE(image->BuildTileLayout(c.width, 3, false));
    CImageTile* tile = image->GetTile(0);
    const int32_t stride = c.channels == 3 ? static_cast<CViewImageTileRGB8*>(tile)->GetRowStride()
                                           : static_cast<CViewImageTileRGBA8*>(tile)->GetRowStride();
    const int32_t bytesPerPixel = c.channels == 3 ? static_cast<CViewImageTileRGB8*>(tile)->GetBytesPerPixel()
                                                  : static_cast<CViewImageTileRGBA8*>(tile)->GetBytesPerPixel();
    EXPECT_EQ(stride, c.stride) << c.width << " x " << c.channels;
    EXPECT_EQ(bytesPerPixel, c.channels);
    // The first pixel must also start on a 4-byte boundary for rows to be aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tile->GetData()) % 4, 0u);
  }
}

// Even the RGBA instantiation starts out described as 3-channel 24-bit RGB until its owner sets
// the format.
TEST(ViewImage, NewImagesAreDescribedAsEightBitRgb) {
  CViewImageRGBA8 image;
  EXPECT_EQ(image.GetTypeCode(), kImageTypeRgb8);
  EXPECT_EQ(image.GetPixelSize(), 24);
  EXPECT_EQ(image.GetChannelCount(), 3);
  EXPECT_FALSE(image.HasWholeImageBuffer());
}

TEST(ViewImage, TileFactoryCases) {
  // An empty image or no prototypes: no tile, still a success.
  CViewImageRGB8 empty;
  // With no image type, the factory makes no tile from the prototype yet still reports success.
  empty.SetTypeCode(kImageTypeNone);
  CTileList made;
  CTileList prototypes;
  prototypes.push_back(std::make_unique<CImageTile>(&empty));
  prototypes.back()->SetRect(0, 0, 8, 8);
  EXPECT_TRUE(empty.CreateTiles(made, prototypes, 1, false));
  EXPECT_TRUE(made.empty());
  CViewImageRGB8 image;
  EXPECT_TRUE(image.CreateTiles(made, prototypes, 0, false));
  EXPECT_TRUE(made.empty());

  // Own pixels: a buffer per tile, invalid until written.
  auto owning = LaidOut<CViewImageRGB8>(300, 200, 128, 128, false);
  ASSERT_NE(owning, nullptr);
  ASSERT_EQ(owning->GetTileCount(), 4);
  for (int32_t i = 0; i < owning->GetTileCount(); ++i) {
    EXPECT_NE(owning->GetTile(i)->GetData(), nullptr);
    EXPECT_TRUE(owning->GetTile(i)->OwnsData());
    EXPECT_FALSE(owning->GetTile(i)->IsValid());
  }

  // Rectangles only.
  auto rectangles = LaidOut<CViewImageRGBA8>(300, 200, 128, 128, true);
  ASSERT_NE(rectangles, nullptr);
  EXPECT_EQ(rectangles->GetTile(3)->GetData(), nullptr);
  EXPECT_EQ(rectangles->GetTile(3)->GetX1(), 300);
  EXPECT_FALSE(rectangles->GetTile(3)->IsValid());

}

TEST(ViewImage, GetAlphaDataIsNullForInterleavedTiles) {
  for (int channels : {3, 4}) {
    std::unique_ptr<CImage> image = CreateViewImage(channels);
    // The format is set here because the image starts out described as 3-channel RGB.
    image->SetFormat(kImageTypeRgb8, channels, 8 * channels);
    image->SetSize(10, 10);
    ASSERT_TRUE(image->BuildTileLayout(10, 10, false));
    auto* tile = dynamic_cast<CViewImageTileBase*>(image->GetTile(0));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->GetAlphaData(), nullptr) << channels;
    // The host interface and the image's tile report the same first pixel.
    EXPECT_EQ(tile->GetData(), image->GetTile(0)->GetData());
    EXPECT_EQ(tile->GetWidth(), 10);
    EXPECT_EQ(tile->GetHeight(), 10);
  }
}

TEST(ViewImage, BitmapSlots) {
  auto image = LaidOut<CViewImageRGB8>(16, 16, 16, 16, false);
  ASSERT_NE(image, nullptr);
  CViewImageTileRGB8* tile = image->GetTypedTile(0);
  vl::gfx::Surface* b = NewBitmap();
  // Storing at index 3 grows the list to four slots, with slots 0 to 2 empty.
  tile->SetBitmap(3, b);
  EXPECT_EQ(tile->GetBitmapCount(), 4);
  EXPECT_EQ(tile->GetBitmap(0), nullptr);
  EXPECT_EQ(tile->GetBitmap(1), nullptr);
  EXPECT_EQ(tile->GetBitmap(2), nullptr);
  EXPECT_EQ(tile->GetBitmap(3), b);
  EXPECT_EQ(tile->GetBitmap(7), nullptr);
  EXPECT_EQ(tile->GetBitmap(-1), nullptr);

  // Replacing deletes the old bitmap; storing the same one again keeps it alive.
  vl::gfx::Surface* c = NewBitmap();
  tile->SetBitmap(3, c);
  EXPECT_EQ(tile->GetBitmap(3), c);
  tile->SetBitmap(3, c);
  EXPECT_EQ(tile->GetBitmap(3), c);
  EXPECT_TRUE(tile->GetBitmap(3)->IsValid());
  // A bitmap moved to another slot is held once.
  tile->SetBitmap(0, c);
  EXPECT_EQ(tile->GetBitmap(0), c);
  EXPECT_EQ(tile->GetBitmap(3), nullptr);
  // Refused indices take the bitmap and delete it.
  tile->SetBitmap(-2, NewBitmap());
  tile->SetBitmap(CViewBitmapList::kMaxIndex + 1, NewBitmap());
  EXPECT_EQ(tile->GetBitmapCount(), 4);

  tile->ReleaseBitmaps();
  EXPECT_EQ(tile->GetBitmapCount(), 0);
  EXPECT_EQ(tile->GetBitmap(0), nullptr);
  // The tile deletes what it still holds when it goes.
  tile->SetBitmap(1, NewBitmap());
}

TEST(ViewImage, ReleaseTileBitmapsKeepsTheListedTiles) {
  struct Case {
    std::vector<int32_t> keep;
    bool useList;
    std::vector<bool> kept;
  };
  // The cases keep tiles 0 and 2, keep none through an empty list, keep none through null, and
  // keep all four through a list that also names tile 9, which does not exist; in every case the
  // call returns 4.
  const Case cases[] = {
      {{0, 2}, true, {true, false, true, false}},
      {{}, true, {false, false, false, false}},
      {{}, false, {false, false, false, false}},
      {{0, 1, 2, 3, 9}, true, {true, true, true, true}},
  };
  for (const Case& c : cases) {
    auto image = LaidOut<CViewImageRGBA8>(64, 64, 32, 32, false);
    ASSERT_EQ(image->GetTileCount(), 4);
    for (int32_t i = 0; i < 4; ++i) image->GetTypedTile(i)->SetBitmap(0, NewBitmap());
    CViewImageBase* base = AsViewImage(image.get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->ReleaseTileBitmaps(c.useList ? &c.keep : nullptr), 4);
    for (int32_t i = 0; i < 4; ++i) {
      EXPECT_EQ(image->GetTypedTile(i)->GetBitmap(0) != nullptr, c.kept[static_cast<size_t>(i)]) << i;
    }
  }
}

// A plain CImage and null both give null, and a new display image gives a non-null interface.
TEST(ViewImage, OnlyDisplayImagesHaveTheDisplayInterface) {
  CImage plain;
  EXPECT_EQ(AsViewImage(&plain), nullptr);
  EXPECT_EQ(AsViewImage(nullptr), nullptr);
  EXPECT_NE(AsViewImage(CreateViewImage(3).get()), nullptr);
}

}  // namespace
}  // namespace VLAPIEX
