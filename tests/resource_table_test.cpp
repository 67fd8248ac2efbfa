/*
 * Checks the program's resource table through FindResource, AllResources and PNG decoding. Each
 * themed control image must decode in its dark and light form with equal widths and, for distinct
 * ids, some differing pixel. The cursors must be 32×32 with hotspots inside the image. Every entry
 * must be found again by type and id, or by name when its id is negative. A contact sheet of every
 * decodable image on both theme backgrounds is written for a person to look at.
 */
#include "resources/resource_table.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "platform/gfx/device_context.h"
#include "platform/gfx/golden_image.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/image_decode.h"

namespace vl::resources {
namespace {

// The themed image pairs (dark, light) the toolkit draws, and further control images by id.
constexpr std::pair<int, int> kThemedPairs[] = {
    {10001, 11001}, {10002, 11002}, {2108, 2208},   {10023, 11023}, {10003, 11003}, {10004, 11004},
    {10005, 11005}, {10006, 11006}, {10007, 11007}, {10008, 10008}, {10009, 10009}, {10012, 10012},
    {10018, 11018}, {10020, 11020}, {10024, 11024}, {10025, 11025}, {203, 10203},
};
constexpr int kOtherImages[] = {2206,  2207,  10010, 10011, 11008, 11009, 20004,
                                 20005, 20006, 20007, 20008, 20009, 30004, 31004};
constexpr int kCursors[] = {128, 129, 130, 132, 133, 134, 136, 137, 138, 139, 140, 141};

// A resource that is not found yields an empty Surface, so the IsValid checks below report it by
// id instead of dereferencing null.
gfx::Surface Decode(const Resource* resource) {
  return resource ? gfx::DecodePng(resource->bytes) : gfx::Surface();
}

TEST(ResourceTableTest, EveryControlImageIsAPngInBothThemes) {
  for (auto [dark, light] : kThemedPairs) {
    gfx::Surface darkImage = Decode(FindResource("PNG", dark));
    gfx::Surface lightImage = Decode(FindResource("PNG", light));
    ASSERT_TRUE(darkImage.IsValid()) << dark;
    ASSERT_TRUE(lightImage.IsValid()) << light;
    EXPECT_EQ(darkImage.Width(), lightImage.Width()) << dark;
    // A pair naming one id for both themes, such as {10008, 10008}, is a single image, so there is
    // nothing to compare.
    if (dark == light) continue;
    // The themes differ: some pixel is drawn differently.
    bool differs = false;
    // Both loops stop at the first pixel that differs.
    for (int y = 0; y < darkImage.Height() && !differs; ++y) {
      for (int x = 0; x < darkImage.Width() && !differs; ++x) differs = darkImage.PixelAt(x, y) != lightImage.PixelAt(x, y);
    }
    // Id 10002 is the one pair allowed to look the same in both themes.
    EXPECT_TRUE(differs || dark == 10002) << dark;
  }
  for (int id : kOtherImages) EXPECT_TRUE(Decode(FindResource("PNG", id)).IsValid()) << id;
}

TEST(ResourceTableTest, CursorsAndTheProgramIcon) {
  for (int id : kCursors) {
    const Resource* cursor = FindResource("CURSOR", id);
    ASSERT_NE(cursor, nullptr) << id;
    gfx::Surface image = Decode(cursor);
    ASSERT_TRUE(image.IsValid()) << id;
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.Height(), 32);
    EXPECT_GE(cursor->hotspotX, 0);
    EXPECT_LT(cursor->hotspotX, 32);
    EXPECT_GE(cursor->hotspotY, 0);
    EXPECT_LT(cursor->hotspotY, 32);
  }
  EXPECT_TRUE(Decode(FindResource("ICON", 101)).IsValid());
}

TEST(ResourceTableTest, LookupsByTypeIdAndName) {
  EXPECT_EQ(FindResource("PNG", 5), nullptr);
  EXPECT_EQ(FindResource("BITMAP", 10004), nullptr);  // the type is part of the key
  EXPECT_EQ(FindResource("CURSOR", 10004), nullptr);
  EXPECT_EQ(FindResource("PNG", -1), nullptr);
  EXPECT_EQ(FindResource("PNG", std::string_view()), nullptr);
  std::set<std::pair<std::string_view, int>> keys;
  for (const Resource& resource : AllResources()) {
    // Entries with a negative id are exempt from the duplicate check on (type, id). They are
    // looked up by their name instead.
    EXPECT_TRUE(keys.emplace(resource.type, resource.id).second || resource.id < 0)
        << "duplicate " << resource.type << " " << resource.id;
    if (resource.id < 0) EXPECT_EQ(FindResource(resource.type, resource.name), &resource);
    else EXPECT_EQ(FindResource(resource.type, resource.id), &resource);
  }
}

// A sheet of every image and cursor on the dark and the light theme's background, for a person to look at.
TEST(ResourceTableTest, ContactSheetForReview) {
  constexpr int kCell = 56;
  int count = static_cast<int>(AllResources().size());
  // With kCell 56 the sheet is 896 px wide: 8 cells on the dark half, then 8 on the light half.
  // The row count is rounded up, so 20 resources give 3 rows, 168 px high.
  gfx::Surface sheet(2 * 8 * kCell, ((count + 7) / 8) * kCell);
  gfx::DeviceContext dc(&sheet);
  dc.FillRect({0, 0, 8 * kCell, sheet.Height()}, gfx::MakeRgb(48, 48, 48));
  dc.FillRect({8 * kCell, 0, sheet.Width(), sheet.Height()}, gfx::MakeRgb(224, 224, 224));
  gfx::Graphics graphics(dc);
  int index = 0;
  for (const Resource& resource : AllResources()) {
    gfx::Surface image = Decode(&resource);
    // An undecodable resource is skipped without taking a cell, so index counts only the images
    // that are drawn.
    if (!image.IsValid()) continue;
    for (int half = 0; half < 2; ++half) {
      // Each image is centred in its cell at the same column on both halves. One wider than a cell
      // is scaled to 56 px with its proportions kept, so 64×32 is drawn as 56×28.
      int left = half * 8 * kCell + (index % 8) * kCell + (kCell - std::min(image.Width(), kCell)) / 2;
      int top = (index / 8) * kCell + (kCell - std::min(image.Height(), kCell)) / 2;
      int width = std::min(image.Width(), kCell), height = image.Height() * width / image.Width();
      graphics.DrawImage(image, {left, top, left + width, top + height});
    }
    ++index;
  }
  // An empty result from WriteTestOutput fails the test.
  EXPECT_FALSE(gfx::testing::WriteTestOutput(sheet, "resources/contact_sheet").empty());
}

}  // namespace
}  // namespace vl::resources
