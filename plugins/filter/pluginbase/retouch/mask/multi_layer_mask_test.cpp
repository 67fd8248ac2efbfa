/*
 * Tests the multi-layer skin mask: which template member the factory picks for a source format,
 * and how a layer's raw, smoothing and enhancement masks are rendered and kept. Most tests render
 * a layer with UpdateLayer and read its masks back through FindLayer and the Get accessors.
 * Several compare each mask pixel for pixel with a Reference that rebuilds it step by step: the
 * colour-to-mask kernel, then the two Gaussian blurs, then the Use Mask step. EngineValues
 * supplies the parameter lists, MakeSource supplies repeatable images, and Plane turns channel 0
 * of an image into a vector so whole masks compare with one EXPECT_EQ. Other tests cover range
 * limits, repeated updates, released scratch, half-size sources, threading, failing inputs and the
 * optional ellipse.
 */
#include "retouch/mask/multi_layer_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "platform/os/thread.h"
#include "processing/scale_up2_bicubic_processor.h"
#include "processing/testing/image_fixtures.h"
#include "retouch/params/engine_parameter_table.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::FillRandom;
using testing::MakeImageLike;
using testing::MakeTiledImage;
using testing::Pixel;

// An image whose tiles are plain tiles of the given pixel info; used here for sources and masks
// alike.
template <class Info>
using Plain = CGenericImage<CPlainTile<Info>>;
// Fixes both image types of CMultiLayerMask to plain tiles, so each test only chooses the pixel
// infos and the two numeric template arguments; Mask8 is the member most tests use.
template <class SourceInfo, class MaskInfo, int CellShift, int BlockSize>
using Mask = CMultiLayerMask<Plain<SourceInfo>, Plain<MaskInfo>, CellShift, BlockSize>;
using Mask8 = Mask<RRGGBB8Info, M8_Info, 1, 128>;

// The engine-internal parameter table with its defaults and some values changed.
struct EngineValues {
  // Each parameter's definition; Set writes new values here first.
  CSDKValueList definitions;
  // The data list handed to the mask and to the Clamped* readers; it only follows definitions
  // after AssignFromValues.
  CSDKValueDataList values;
  EngineValues() { DefineEngineParameters(definitions, values); }
  // FindByKey's result is used without a check, so code must be a defined key. Returning *this
  // lets calls chain, as in Set("gb01", 50).Set("vlPx", 100).
  EngineValues& Set(const char (&code)[5], int32_t value) {
    definitions.FindByKey(FourCC(code))->SetValue(value);
    // Recopies every definition's value, so values always matches definitions after each Set.
    values.AssignFromValues(definitions);
    return *this;
  }
};

// Reads channel 0 row by row with x varying fastest, so entry y * width + x holds pixel (x, y); a
// 200 x 130 mask gives 26000 entries. Two planes compare equal only if their sizes and every value
// match.
template <class Info>
std::vector<int32_t> Plane(const CImage& image) {
  std::vector<int32_t> plane;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    for (int32_t x = 0; x < image.GetWidth(); ++x) plane.push_back(Pixel<Info>(image, x, y, 0));
  }
  return plane;
}

// A source with skin-coloured areas, edges and noise: 8-bit channels around the default skin tone.
template <class Info>
std::unique_ptr<Plain<Info>> MakeSource(int32_t width, int32_t height, int32_t tileSize, uint32_t seed) {
  // Square tiles of tileSize; a width that is not a multiple leaves narrower tiles at the right,
  // e.g. 300 with 128 gives 128, 128 and 44.
  auto source = MakeTiledImage<Info>(width, height, tileSize, tileSize);
  // The seed makes the image repeatable: sources made with the same arguments hold the same
  // pixels.
  FillRandom<Info>(*source, seed);
  // Colour values are written on an 8-bit scale; 16-bit formats multiply them by 257, so 255
  // becomes 65535.
  const int32_t scale = kIs8BitFormat<Info> ? 1 : 257;
  Fill<Info>(*source, [&](int32_t x, int32_t y, int channel) {
    // Splits the image into 23 x 17 blocks; a block whose column plus row index is a multiple of 3
    // gets the other colour. Pixel (0, 0) is in block 0 + 0 and is not skin; (23, 0) is in block 1
    // + 0 and is.
    const bool skin = ((x / 23) + (y / 17)) % 3 != 0;
    const int32_t skinTone[4] = {214, 160, 130, 255};
    // Non-skin pixels vary with position: red runs 40 to 89 along x and blue 200 down to 141 along
    // y. Channel 3 is 255 in both arrays, for formats with alpha.
    const int32_t other[4] = {40 + (x % 50), 90, 200 - (y % 60), 255};
    // Skin pixels add (x * y) % 9, at most 8, as noise; at (23, 5) that is 115 % 9 = 7, so red is
    // 221.
    return (skin ? skinTone[channel] + (x * y) % 9 : other[channel]) * scale;
  });
  return source;
}

// The expected masks, computed from the parts: the colour-to-mask kernel, the two blurs and the Use Mask step.
template <class SourceInfo, class MaskInfo, int K, int N>
struct Reference {
  // Channel-0 planes of the expected raw, smoothing and enhancement masks, laid out as Plane lays
  // them out.
  std::vector<int32_t> raw, smoothing, enhancement;

  // Mirrors the mask's pipeline from the same clamped values: the tone mask and opacity drive the
  // kernel that writes rawImage, and raw is then blurred twice with radii from gb01 and vlPx.
  // Smoothing is the mode-1 blur. Enhancement is the mode-0 blur passed through the Use Mask step.
  Reference(CImage& source, const EngineValues& values, int32_t useMaskAmount) {
    CColorToneMask toneMask;
    toneMask.Reset();
    // The Clamped* readers limit each value to its range before scaling, so out-of-range input
    // builds the same tone mask as the range's end.
    toneMask.Build(ClampedHueValue(values.values, values.definitions),
                   ClampedScaledValue(FourCC("vlSs"), values.values, values.definitions),
                   ClampedScaledValue(FourCC("vlSt"), values.values, values.definitions),
                   ClampedScaledValue(FourCC("vlSr"), values.values, values.definitions),
                   ClampedScaledValue(FourCC("vlHw"), values.values, values.definitions));
    // The kernel gets its tone mask and opacity through this record; toneMask is a local and stays
    // alive until the kernel run ends.
    MaskContext record;
    record.toneMask = &toneMask;
    record.opacity = ClampedScaledValue(FourCC("vlSo"), values.values, values.definitions);
    auto rawImage = MakeImageLike<MaskInfo>(source);
    CMaskImageProcessor<CPlainTile<SourceInfo>, CPlainTile<MaskInfo>> kernel;
    // A sequential run; ThreadedRunsEqualTheSequentialRun checks that threaded renders give the
    // same pixels.
    kernel.RunSequential(&source, rawImage.get(), &record, false);
    raw = Plane<MaskInfo>(*rawImage);
    // Scaled gb01 50 and vlPx 100 are 64 and 192, which give radii of 64 for smoothing and 256 for
    // enhancement.
    const MaskBlurRadii radii =
        ComputeMaskBlurRadii(ClampedScaledValue(FourCC("gb01"), values.values, values.definitions),
                             ClampedScaledValue(FourCC("vlPx"), values.values, values.definitions));
    // The blurs take radii divided by 14.0; a smoothing radius of 64 becomes about 4.571.
    smoothing = Plane<MaskInfo>(*Blur<1>(*rawImage, radii.smoothing / 14.0));
    // Enhancement radius 256 becomes about 18.29; this blur uses mode 0, while the smoothing blur
    // uses mode 1.
    auto blurred = Blur<0>(*rawImage, radii.enhancement / 14.0);
    CUseMaskProcessor<CPlainTile<MaskInfo>> useMask;
    // Runs in place, with the blurred image as both input and output; the amount is read through a
    // pointer. Amount 128 leaves the blurred mask as it is, and 0 makes an 8-bit mask all 255.
    useMask.RunSequential(blurred.get(), blurred.get(), &useMaskAmount, false);
    enhancement = Plane<MaskInfo>(*blurred);
  }

  // Blurs input into a new image of the same layout. Input and output are wrapped in virtual
  // images with cell shift K; tile 0 of such a view reaches the whole image, so one ProcessTile
  // call blurs everything. The context from Prepare must be passed to ProcessTile and freed
  // afterwards with FreeContext.
  template <int Mode>
  static std::unique_ptr<CImage> Blur(CImage& input, double radius) {
    std::unique_ptr<CImage> output = MakeImageLike<MaskInfo>(input);
    std::unique_ptr<CImage> from(CreateVirtualImage<MaskInfo, K>(input));
    std::unique_ptr<CImage> to(CreateVirtualImage<MaskInfo, K>(*output));
    CGaussianBlurProcessor<Mode, CPlainTile<MaskInfo>, CViewTile<MaskInfo, K>, CViewTile<MaskInfo, K>, N, 1> blur;
    GaussianBlurParams parameters;
    parameters.radius = radius;
    parameters.threadCount = 3;
    void* context = blur.Prepare(from.get(), to.get(), &parameters);
    blur.ProcessTile(from->GetTile(0), to->GetTile(0), context, nullptr);
    blur.FreeContext(context);
    return output;
  }
};

TEST(CreateMultiLayerMask, PicksTheMemberForTheMaskSource) {
  struct Case {
    int32_t depth;
    bool alpha;
    int32_t shift;
    bool oversize;
    std::function<bool(CMultiLayerInterface*)> isMember;
  };
  // Makes a predicate from a typed null pointer: decltype(typed) is the pointer type, and
  // dynamic_cast checks whether the created mask is exactly that member.
  const auto member = [](auto* typed) {
    return [](CMultiLayerInterface* mask) { return dynamic_cast<decltype(typed)>(mask) != nullptr; };
  };
  // In the table, depth 2 gives 16-bit members and depths 1 and 3 give 8-bit ones, and alpha picks
  // the RRGGBBAA formats. With 16-bit sources every shift gives cell shift 1; with 8-bit ones,
  // shifts 0 and 1 give 1, and 2 and 3 give 2. Oversize doubles the block size: 256 instead of 128
  // for cell shift 1, and 128 instead of 64 for cell shift 2.
  const Case cases[] = {
      {2, false, 0, true, member(static_cast<Mask<RRGGBB16Info, M16_Info, 1, 256>*>(nullptr))},
      {2, false, 3, false, member(static_cast<Mask<RRGGBB16Info, M16_Info, 1, 128>*>(nullptr))},
      {2, true, 0, true, member(static_cast<Mask<RRGGBBAA16Info, M16_Info, 1, 256>*>(nullptr))},
      {2, true, 2, false, member(static_cast<Mask<RRGGBBAA16Info, M16_Info, 1, 128>*>(nullptr))},
      {1, false, 0, true, member(static_cast<Mask<RRGGBB8Info, M8_Info, 1, 256>*>(nullptr))},
      {1, false, 1, false, member(static_cast<Mask<RRGGBB8Info, M8_Info, 1, 128>*>(nullptr))},
      {1, true, 1, true, member(static_cast<Mask<RRGGBBAA8Info, M8_Info, 1, 256>*>(nullptr))},
      {1, true, 0, false, member(static_cast<Mask<RRGGBBAA8Info, M8_Info, 1, 128>*>(nullptr))},
      {1, false, 2, true, member(static_cast<Mask<RRGGBB8Info, M8_Info, 2, 128>*>(nullptr))},
      {3, false, 2, false, member(static_cast<Mask<RRGGBB8Info, M8_Info, 2, 64>*>(nullptr))},
      {1, true, 3, true, member(static_cast<Mask<RRGGBBAA8Info, M8_Info, 2, 128>*>(nullptr))},
      {1, true, 2, false, member(static_cast<Mask<RRGGBBAA8Info, M8_Info, 2, 64>*>(nullptr))},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CMultiLayerInterface> mask(CreateMultiLayerMask(c.depth, c.alpha, c.shift, c.oversize));
    ASSERT_NE(mask, nullptr);
    // The streamed arguments name the failing row, since all rows run in one loop.
    EXPECT_TRUE(c.isMember(mask.get())) << c.depth << " " << c.alpha << " " << c.shift << " " << c.oversize;
    // A new mask holds no layers until UpdateLayer adds one.
    EXPECT_TRUE(mask->GetLayers().empty());
  }
}

// Renders the default layer -1 with the source as both source and target, enhancements on, and no
// ellipse or controller, then compares all three masks with the Reference.
template <class SourceInfo, class MaskInfo, int CellShift, int BlockSize>
void ExpectLayerMatchesItsParts(int32_t width, int32_t height, int32_t tileSize, const EngineValues& values,
                                int32_t useMaskAmount) {
  auto source = MakeSource<SourceInfo>(width, height, tileSize, 4);
  Mask<SourceInfo, MaskInfo, CellShift, BlockSize> mask;
  // Arguments are layer id, source, target, value list, definition list, Use Mask amount,
  // enhancements flag, ellipse and thread controller.
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, useMaskAmount,
                               true, nullptr, nullptr));
  const Reference<SourceInfo, MaskInfo, CellShift, BlockSize> expected(*source, values, useMaskAmount);
  EXPECT_EQ(Plane<MaskInfo>(*mask.FindLayer(-1)->rawMask), expected.raw);
  EXPECT_EQ(Plane<MaskInfo>(*mask.GetSmoothingMask(-1)), expected.smoothing);
  EXPECT_EQ(Plane<MaskInfo>(*mask.GetEnhancementMask(-1)), expected.enhancement);
  // These two checks make the equalities above meaningful: the blur changed the mask, and the raw
  // mask is not all zero.
  EXPECT_NE(expected.raw, expected.smoothing);
  EXPECT_NE(expected.raw, std::vector<int32_t>(expected.raw.size(), 0));
}

TEST(MultiLayerMask, RendersTheRawFeatheredAndWeightedMasks) {
  EngineValues values;
  // Four members with different tile sizes and Use Mask amounts; the 300-wide source and the 260 x
  // 130 16-bit source with 128 tiles both have partial tiles.
  values.Set("gb01", 50).Set("vlPx", 100).Set("vlSo", 90);
  ExpectLayerMatchesItsParts<RRGGBB8Info, M8_Info, 1, 128>(300, 200, 128, values, 64);
  ExpectLayerMatchesItsParts<RRGGBBAA8Info, M8_Info, 2, 64>(200, 150, 64, values, 100);
  ExpectLayerMatchesItsParts<RRGGBB16Info, M16_Info, 1, 256>(260, 130, 128, values, 32);
  EngineValues other;
  // A second value set also changes vlSh, vlHw and vlSr, so the 16-bit alpha member renders a
  // differently built tone mask.
  other.Set("gb01", 100).Set("vlPx", 30).Set("vlSh", 96).Set("vlHw", 60).Set("vlSr", 80);
  ExpectLayerMatchesItsParts<RRGGBBAA16Info, M16_Info, 1, 128>(150, 260, 64, other, 128);
}

TEST(MultiLayerMask, FeatheringRadiiFollowFeatheringAndPortraitSize) {
  struct Case {
    int32_t feathering, portraitSize;  // scaled gb01 and vlPx
    int32_t smoothing, enhancement;
  };
  // Every row fits enhancement = 128 + 2 * portraitSize / 3 and smoothing = feathering *
  // enhancement / 256, truncated; for {5, 100}, 128 + 66 = 194 and 5 * 194 / 256 = 3.79, which
  // truncates to 3.
  const Case cases[] = {
      {0, 96, 0, 192},  {0, 192, 0, 256},   {64, 192, 64, 256}, {64, 96, 48, 192},
      {128, 0, 64, 128}, {128, 192, 128, 256}, {5, 100, 3, 194},
  };
  for (const Case& c : cases) {
    const MaskBlurRadii radii = ComputeMaskBlurRadii(c.feathering, c.portraitSize);
    EXPECT_EQ(radii.smoothing, c.smoothing) << c.feathering << " " << c.portraitSize;
    EXPECT_EQ(radii.enhancement, c.enhancement) << c.feathering << " " << c.portraitSize;
  }
  // gb01 50 and vlPx 100 scale to 64 and 192; out-of-range values read as the range's ends.
  struct ValueCase {
    const char* code;
    int32_t value, scaled;
  };
  // gb01 scales 50 to 64 and caps at 128; vlPx scales 50 to 96 and 100 to 192 and floors at 0;
  // vlSo 300 reads as 128.
  for (const ValueCase c : {ValueCase{"gb01", 50, 64}, ValueCase{"gb01", 1000, 128}, ValueCase{"vlPx", 100, 192},
                            ValueCase{"vlPx", 50, 96}, ValueCase{"vlPx", -9, 0}, ValueCase{"vlSo", 300, 128}}) {
    EngineValues values;
    // Set needs a five-character array reference, and c.code is a pointer, so the code is copied
    // with a terminating zero.
    const char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
    values.Set(code, c.value);
    EXPECT_EQ(ClampedScaledValue(FourCC(code), values.values, values.definitions), c.scaled) << c.code;
  }
}

TEST(MultiLayerMask, FeatheringZeroCopiesTheRawMaskIntoTheSmoothingMask) {
  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 2);
  // Feathering 0 gives a smoothing radius of 0 at any portrait size, as the radius table shows,
  // and the smoothing mask must then equal the raw mask exactly.
  for (int32_t size : {0, 50, 100}) {
    EngineValues values;
    values.Set("gb01", 0).Set("vlPx", size);
    Mask8 mask;
    ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 128, true,
                                 nullptr, nullptr));
    EXPECT_EQ(Plane<M8_Info>(*mask.GetSmoothingMask(-1)), Plane<M8_Info>(*mask.FindLayer(-1)->rawMask)) << size;
  }
}

TEST(MultiLayerMask, UseMaskAndEnhancementsOnlyTouchTheEnhancementMask) {
  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 6);
  EngineValues values;
  values.Set("gb01", 60);
  Mask8 mask;
  // Use Mask 0: the enhancements apply everywhere.
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 0, true,
                               nullptr, nullptr));
  // Use Mask 0 makes every pixel of the 8-bit enhancement mask 255.
  const std::vector<int32_t> full(200 * 130, 255);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetEnhancementMask(-1)), full);
  const std::vector<int32_t> firstSmoothing = Plane<M8_Info>(*mask.GetSmoothingMask(-1));
  // Enhancements off: the smoothing mask follows the new values, the enhancement mask is not written.
  values.Set("gb01", 10).Set("vlSo", 60);
  // A null source and target re-render the existing layer from the images it already holds; with
  // enhancements off, only the smoothing mask is rebuilt.
  ASSERT_TRUE(mask.UpdateLayer(-1, nullptr, nullptr, &values.values, &values.definitions, 128, false, nullptr,
                               nullptr));
  EXPECT_EQ(Plane<M8_Info>(*mask.GetEnhancementMask(-1)), full);
  EXPECT_NE(Plane<M8_Info>(*mask.GetSmoothingMask(-1)), firstSmoothing);
  // The smoothing mask matching a Reference built from the source with the new values shows that
  // the re-render used the layer's own source.
  const Reference<RRGGBB8Info, M8_Info, 1, 128> expected(*source, values, 128);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetSmoothingMask(-1)), expected.smoothing);
  // The amount and the off flag are stored on the layer even though the enhancement mask was left
  // as it was.
  EXPECT_EQ(mask.FindLayer(-1)->useMaskAmount, 128);
  EXPECT_EQ(mask.FindLayer(-1)->enhancementsOn, 0);
  // Use Mask 128 leaves the blurred mask as it is.
  ASSERT_TRUE(mask.UpdateLayer(-1, nullptr, nullptr, &values.values, &values.definitions, 128, true, nullptr,
                               nullptr));
  // With enhancements on again, the enhancement mask is rebuilt from the current values with
  // amount 128.
  EXPECT_EQ(Plane<M8_Info>(*mask.GetEnhancementMask(-1)), expected.enhancement);
}

// Out-of-range values (from presets or scripts) render like the ends of their ranges.
TEST(MultiLayerMask, ValuesAreLimitedToTheirRanges) {
  auto source = MakeSource<RRGGBB16Info>(150, 100, 64, 9);
  EngineValues inRange, outOfRange;
  inRange.Set("vlSo", 100).Set("vlPx", 100).Set("gb01", 100).Set("vlSh", 0).Set("vlSs", 100);
  // The out-of-range list must render like the in-range one: gb01 at 1 << 30 like 100, vlSh -70
  // like 0, vlSs 101 like 100, and vlSo 4000 and vlPx 900 like 100.
  outOfRange.Set("vlSo", 4000).Set("vlPx", 900).Set("gb01", 1 << 30).Set("vlSh", -70).Set("vlSs", 101);
  Mask<RRGGBB16Info, M16_Info, 1, 128> first, second;
  // Use Mask 500 on the first mask against 128 on the second; equal masks and the stored 128 show
  // the amount is capped at 128.
  ASSERT_TRUE(first.UpdateLayer(-1, source.get(), source.get(), &inRange.values, &inRange.definitions, 500, true,
                                nullptr, nullptr));
  ASSERT_TRUE(second.UpdateLayer(-1, source.get(), source.get(), &outOfRange.values, &outOfRange.definitions, 128,
                                 true, nullptr, nullptr));
  EXPECT_EQ(Plane<M16_Info>(*first.FindLayer(-1)->rawMask), Plane<M16_Info>(*second.FindLayer(-1)->rawMask));
  EXPECT_EQ(Plane<M16_Info>(*first.GetSmoothingMask(-1)), Plane<M16_Info>(*second.GetSmoothingMask(-1)));
  EXPECT_EQ(Plane<M16_Info>(*first.GetEnhancementMask(-1)), Plane<M16_Info>(*second.GetEnhancementMask(-1)));
  EXPECT_EQ(first.FindLayer(-1)->useMaskAmount, 128);
}

TEST(MultiLayerMask, ALaterUpdateRendersFromTheImagesTheLayerWasMadeWith) {
  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 1);
  auto other = MakeSource<RRGGBB8Info>(200, 130, 64, 2);
  // Replaces every channel with x % 256, so any mask rendered from other would differ from the
  // first raw mask.
  Fill<RRGGBB8Info>(*other, [](int32_t x, int32_t, int) { return x % 256; });
  EngineValues values;
  Mask8 mask;
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 64, true,
                               nullptr, nullptr));
  const std::vector<int32_t> raw = Plane<M8_Info>(*mask.FindLayer(-1)->rawMask);
  ASSERT_TRUE(mask.UpdateLayer(-1, other.get(), other.get(), &values.values, &values.definitions, 64, true, nullptr,
                               nullptr));
  // The layer keeps the source and target it was created with; images passed to later updates are
  // ignored.
  EXPECT_EQ(mask.FindLayer(-1)->source, source.get());
  EXPECT_EQ(mask.FindLayer(-1)->target, source.get());
  EXPECT_EQ(Plane<M8_Info>(*mask.FindLayer(-1)->rawMask), raw);
}

TEST(MultiLayerMask, AccessorsOfTheDefaultLayer) {
  Mask8 mask;
  EXPECT_EQ(mask.GetDefaultLayerId(), -1);
  // Checks every accessor for an id with no layer; each must return null rather than fail.
  const auto expectAllNull = [&](int64_t id) {
    EXPECT_EQ(mask.FindLayer(id), nullptr);
    EXPECT_EQ(mask.GetSmoothingMask(id), nullptr);
    EXPECT_EQ(mask.GetEnhancementMask(id), nullptr);
    EXPECT_EQ(mask.GetSmoothingMaskScaled(id), nullptr);
    EXPECT_EQ(mask.GetEnhancementMaskScaled(id), nullptr);
    EXPECT_EQ(mask.GetSmoothingMaskView(id), nullptr);
    EXPECT_EQ(mask.GetEnhancementMaskView(id), nullptr);
    EXPECT_EQ(mask.GetLayerValues(id), nullptr);
    EXPECT_EQ(mask.GetLayerDefinitions(id), nullptr);
    EXPECT_EQ(mask.GetLayerEllipse(id), nullptr);
  };
  expectAllNull(-1);
  // Removing a layer that does not exist is allowed and changes nothing.
  mask.RemoveLayer(-1);

  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 3);
  EngineValues values;
  // Gives the value list an id, so the layer's copy can be told from the list that was passed in.
  values.values.SetId(77);
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 64, true,
                               nullptr, nullptr));
  expectAllNull(5);
  // Source and target of equal width: the scaled accessors give the mask-resolution masks and their views.
  EXPECT_EQ(mask.GetSmoothingMaskScaled(-1), mask.GetSmoothingMask(-1));
  EXPECT_EQ(mask.GetEnhancementMaskScaled(-1), mask.GetEnhancementMask(-1));
  EXPECT_EQ(mask.GetSmoothingMaskView(-1), mask.FindLayer(-1)->smoothingMaskView.get());
  EXPECT_EQ(mask.GetEnhancementMaskView(-1), mask.FindLayer(-1)->enhancementMaskView.get());
  EXPECT_EQ(mask.FindLayer(-1)->smoothingMaskScaled, nullptr);
  // The views reach the masks' own pixels.
  auto* view = dynamic_cast<Mask8::MaskView*>(mask.GetSmoothingMaskView(-1));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWidth(), 200);
  // The view's pixel address equals the mask's, so the view shares the mask's buffer instead of
  // holding a copy.
  EXPECT_EQ(view->GetTypedTile(0)->GetBuffer().GetPixelAddress(130, 70),
            &Pixel<M8_Info>(*mask.GetSmoothingMask(-1), 130, 70, 0));
  // The layer's lists are its own copies: the definitions as given, one value per definition.
  ASSERT_NE(mask.GetLayerValues(-1), nullptr);
  EXPECT_EQ(mask.GetLayerValues(-1)->GetId(), 77);
  // The layer's value list has one entry per definition and keeps the id 77 given above.
  EXPECT_EQ(mask.GetLayerValues(-1)->size(), values.definitions.size());
  EXPECT_NE(mask.GetLayerDefinitions(-1), &values.definitions);
  // UpdateLayer was given no ellipse, so the stored ellipse is empty.
  EXPECT_TRUE(mask.GetLayerEllipse(-1)->IsEmpty());
  EXPECT_EQ(mask.GetLayers().size(), 1u);
  // Tiles of the masks share the source's layout and start not valid; the mask keeps them so.
  EXPECT_EQ(mask.GetSmoothingMask(-1)->GetTileCount(), source->GetTileCount());
  mask.RemoveLayer(-1);
  expectAllNull(-1);
  EXPECT_TRUE(mask.GetLayers().empty());
}

TEST(MultiLayerMask, ReleasingTheRenderingScratchKeepsTheFinishedMasksAndRefusesARender) {
  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 3);
  EngineValues values;
  values.Set("gb01", 50).Set("vlPx", 100);
  Mask8 mask;
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 64, true,
                               nullptr, nullptr));
  const auto smoothing = Plane<M8_Info>(*mask.GetSmoothingMask(-1));
  const auto enhancement = Plane<M8_Info>(*mask.GetEnhancementMask(-1));
  // Frees the raw mask and its view on every layer; the smoothing and enhancement masks and their
  // views stay.
  mask.ReleaseRenderingScratch();
  EXPECT_EQ(mask.FindLayer(-1)->rawMask, nullptr);
  EXPECT_EQ(mask.FindLayer(-1)->rawMaskView, nullptr);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetSmoothingMask(-1)), smoothing);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetEnhancementMask(-1)), enhancement);
  EXPECT_NE(mask.GetSmoothingMaskView(-1), nullptr);
  // Without the raw mask, an update with no new images returns false.
  EXPECT_FALSE(mask.UpdateLayer(-1, nullptr, nullptr, &values.values, &values.definitions, 64, true, nullptr,
                                nullptr));
}

// The engine's half-size source: the masks at mask resolution plus twice-size copies with the target's layout,
// which the engine fills by doubling tile i of a mask into tile i of its copy.
TEST(MultiLayerMask, HalfSizeSourceGetsTwiceSizeMasksWithTheTargetsLayout) {
  auto target = MakeSource<RRGGBB8Info>(300, 200, 128, 5);
  // The 512 argument makes an image half the target's size, 150 x 100 from 300 x 200; the
  // assertion below pins that down.
  auto source = MakeImageLike<RRGGBB8Info>(*target, 512);
  Fill<RRGGBB8Info>(*source, [](int32_t x, int32_t y, int c) { return c == 0 ? 210 : c == 1 ? 150 + x % 40 : 120 + y % 30; });
  ASSERT_EQ(source->GetWidth(), 150);
  EngineValues values;
  Mask8 mask;
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), target.get(), &values.values, &values.definitions, 64, true,
                               nullptr, nullptr));
  // Both scaled masks must match the target's size and tile layout, so tile i of a scaled mask
  // lines up with tile i of the target.
  for (CImage* scaled : {mask.GetSmoothingMaskScaled(-1), mask.GetEnhancementMaskScaled(-1)}) {
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->GetWidth(), 300);
    EXPECT_EQ(scaled->GetHeight(), 200);
    ASSERT_EQ(scaled->GetTileCount(), target->GetTileCount());
    for (int32_t i = 0; i < scaled->GetTileCount(); ++i) {
      EXPECT_EQ(scaled->GetTile(i)->GetX0(), target->GetTile(i)->GetX0());
      EXPECT_EQ(scaled->GetTile(i)->GetY1(), target->GetTile(i)->GetY1());
    }
  }
  EXPECT_NE(mask.GetSmoothingMaskScaled(-1), mask.GetSmoothingMask(-1));
  EXPECT_EQ(mask.GetSmoothingMask(-1)->GetWidth(), 150);

  CImage* small = mask.GetSmoothingMask(-1);
  CImage* large = mask.GetSmoothingMaskScaled(-1);
  // The test doubles the mask itself, as the engine would; the mask only provides the empty
  // twice-size image.
  CScaleUp2BicubicProcessor<1, 1, CPlainTile<M8_Info>, CPlainTile<M8_Info>, 0> doubling;
  doubling.RunSequential(small, large, nullptr, false);
  // Every third pixel: each pixel of the small mask lands at (2x, 2y) in the doubled one.
  for (int32_t y = 0; y < 100; y += 3) {
    for (int32_t x = 0; x < 150; x += 3) {
      ASSERT_EQ(Pixel<M8_Info>(*large, 2 * x, 2 * y, 0), Pixel<M8_Info>(*small, x, y, 0)) << x << "," << y;
    }
  }
  // With a scaled copy present, the view is a cell-shift-0 view over the scaled mask, not over the
  // half-size one.
  auto* view = dynamic_cast<CVirtualImage<M8_Info, 0>*>(mask.GetSmoothingMaskView(-1));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWidth(), 300);
  // The bottom-right pixel (299, 199) of the view is the scaled mask's own pixel.
  EXPECT_EQ(view->GetTypedTile(0)->GetBuffer().GetPixelAddress(299, 199), &Pixel<M8_Info>(*large, 299, 199, 0));
  EXPECT_EQ(mask.GetEnhancementMaskView(-1), mask.FindLayer(-1)->enhancementMaskScaledView.get());
}

TEST(MultiLayerMask, ThreadedRunsEqualTheSequentialRun) {
  auto source = MakeSource<RRGGBBAA8Info>(420, 300, 64, 8);
  EngineValues values;
  values.Set("gb01", 70).Set("vlPx", 60);
  const auto render = [&](int processors, bool withController) {
    // Sets the logical processor count that the render sees until this scope ends.
    vl::os::ScopedLogicalProcessorCount count(processors);
    Mask<RRGGBBAA8Info, M8_Info, 1, 128> mask;
    CImageProcessorThreadController controller;
    controller.SetMaxThreads(3);
    EXPECT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 80, true,
                                 nullptr, withController ? &controller : nullptr));
    return std::vector<std::vector<int32_t>>{Plane<M8_Info>(*mask.FindLayer(-1)->rawMask),
                                             Plane<M8_Info>(*mask.GetSmoothingMask(-1)),
                                             Plane<M8_Info>(*mask.GetEnhancementMask(-1))};
  };
  const auto sequential = render(1, false);
  EXPECT_EQ(render(8, false), sequential);
  EXPECT_EQ(render(3, false), sequential);
  EXPECT_EQ(render(8, true), sequential);
  EXPECT_EQ(render(1, true), sequential);
}

// The feathering blurs keep their work images between updates: a re-render with other values, and a layer of
// another size in between, give the masks of a mask rendered afresh.
TEST(MultiLayerMask, ReRendersEqualFreshRenders) {
  auto large = MakeSource<RRGGBB8Info>(420, 300, 64, 5);
  auto small = MakeSource<RRGGBB8Info>(130, 90, 64, 6);
  const auto planes = [](Mask8& mask, int64_t layer) {
    return std::vector<std::vector<int32_t>>{Plane<M8_Info>(*mask.GetSmoothingMask(layer)),
                                             Plane<M8_Info>(*mask.GetEnhancementMask(layer))};
  };
  EngineValues first, second;
  first.Set("gb01", 70).Set("vlPx", 60);
  second.Set("gb01", 30).Set("vlPx", 90);
  Mask8 kept;
  ASSERT_TRUE(kept.UpdateLayer(-1, large.get(), large.get(), &first.values, &first.definitions, 64, true, nullptr,
                               nullptr));
  // A second layer, 3, of another size is rendered between the two renders of layer -1, so the
  // kept blur work images change size twice.
  ASSERT_TRUE(kept.UpdateLayer(3, small.get(), small.get(), &first.values, &first.definitions, 64, true, nullptr,
                               nullptr));
  ASSERT_TRUE(kept.UpdateLayer(-1, large.get(), large.get(), &second.values, &second.definitions, 64, true, nullptr,
                               nullptr));
  Mask8 freshLarge, freshSmall;
  ASSERT_TRUE(freshLarge.UpdateLayer(-1, large.get(), large.get(), &second.values, &second.definitions, 64, true,
                                     nullptr, nullptr));
  ASSERT_TRUE(freshSmall.UpdateLayer(3, small.get(), small.get(), &first.values, &first.definitions, 64, true,
                                     nullptr, nullptr));
  // Layer -1's re-render matches a fresh render with the second values, and layer 3 is not
  // disturbed by it.
  EXPECT_EQ(planes(kept, -1), planes(freshLarge, -1));
  EXPECT_EQ(planes(kept, 3), planes(freshSmall, 3));
}

TEST(MultiLayerMask, UpdatesThatCannotRenderReportFalseAndKeepNoLayer) {
  EngineValues values;
  auto source = MakeSource<RRGGBB8Info>(200, 130, 64, 3);
  auto sixteen = MakeSource<RRGGBB16Info>(200, 130, 64, 3);
  auto offGrid = MakeSource<RRGGBB8Info>(200, 130, 40, 3);
  Plain<RRGGBB8Info> noTiles;
  // Format and size are set but no tiles are added, so there is no tile data to render from.
  noTiles.SetFormat(kImageTypeRgb8, 3, 24);
  noTiles.SetSize(200, 130);
  // Its tile count differs from that of the 200 x 130 source.
  auto wider = MakeSource<RRGGBB8Info>(400, 260, 64, 3);  // twice the width, but four times the tiles
  struct Case {
    const char* name;
    CImage* source;
    CImage* target;
    bool lists;
  };
  // Each row breaks one input in turn: missing lists, a missing image, no tiles, 16-bit tiles in
  // an 8-bit member, a 40-pixel tile grid, or mismatched tile counts.
  const Case cases[] = {
      {"no value lists", source.get(), source.get(), false},
      {"no source", nullptr, source.get(), true},
      {"no target", source.get(), nullptr, true},
      {"source without tiles", &noTiles, &noTiles, true},
      {"source tiles of another format", sixteen.get(), sixteen.get(), true},
      {"tile origins off the view cells", offGrid.get(), offGrid.get(), true},
      {"target with another tile count", source.get(), wider.get(), true},
  };
  for (const Case& c : cases) {
    Mask8 mask;
    EXPECT_FALSE(mask.UpdateLayer(-1, c.source, c.target, c.lists ? &values.values : nullptr,
                                  c.lists ? &values.definitions : nullptr, 64, true, nullptr, nullptr))
        << c.name;
    // A failed update must not leave a partly built layer behind.
    EXPECT_TRUE(mask.GetLayers().empty()) << c.name;
  }
  Mask8 mask;
  // Rendering or blurring a layer that was never created returns false.
  EXPECT_FALSE(mask.RenderMaskLayer(-1, &values.values, &values.definitions, nullptr));
  EXPECT_FALSE(mask.BlurLayerMasks(-1, nullptr));
}

TEST(MultiLayerMask, SourcesBelowTheMinimumSideStillRender) {
  // The 40 x 30 source fits inside one 64-pixel tile.
  auto source = MakeSource<RRGGBB8Info>(40, 30, 64, 12);
  EngineValues values;
  values.Set("gb01", 80);
  Mask8 mask;
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 90, true,
                               nullptr, nullptr));
  // Even this small mask is rendered without a whole-image buffer, and its masks still match the
  // Reference.
  EXPECT_FALSE(mask.GetSmoothingMask(-1)->HasWholeImageBuffer());
  const Reference<RRGGBB8Info, M8_Info, 1, 128> expected(*source, values, 90);
  EXPECT_EQ(Plane<M8_Info>(*mask.FindLayer(-1)->rawMask), expected.raw);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetSmoothingMask(-1)), expected.smoothing);
  EXPECT_EQ(Plane<M8_Info>(*mask.GetEnhancementMask(-1)), expected.enhancement);
}

TEST(MultiLayerMask, FillEllipseMarksThePixelsInsideTheRotatedEllipse) {
  auto source = MakeSource<RRGGBB8Info>(128, 128, 64, 1);
  MaskLayer layer;
  // Builds a layer by hand, with only the ellipse mask and its cell-shift-1 view, so FillEllipse
  // can be tested on its own.
  layer.ellipseMask = mask_detail::CreateMaskImage(*source, kImageTypeMask8);
  ASSERT_NE(layer.ellipseMask, nullptr);
  // Zeroes the mask first, so pixels outside the ellipse read 0.
  Fill<M8_Info>(*layer.ellipseMask, [](int32_t, int32_t, int) { return 0; });
  layer.ellipseMaskView.reset(CreateVirtualImage<M8_Info, 1>(*layer.ellipseMask));
  // Centre (60, 50), 30 pixels along the rotated x axis, 10 along the rotated y axis, turned by 90 degrees: the
  // long axis runs vertically.
  layer.ellipse = MaskEllipse{60, 50, 1.0f, 0.0f, 30.0f, 10.0f};
  Mask8::FillEllipse(layer);
  struct Case {
    int32_t x, y;
    int32_t value;
  };
  // Along the vertical long axis, rows 20 to 79 are inside and 81 is not, so the point exactly 30
  // from the centre counts as inside. Along x, columns 51 and 69 are inside, while 71 and 80 are
  // outside.
  const Case cases[] = {{60, 50, 255}, {60, 79, 255}, {60, 21, 255}, {69, 50, 255}, {60, 81, 0},
                        {71, 50, 0},   {80, 50, 0},   {0, 0, 0},     {60, 20, 255}, {51, 50, 255}};
  for (const Case& c : cases) EXPECT_EQ(Pixel<M8_Info>(*layer.ellipseMask, c.x, c.y, 0), c.value) << c.x << "," << c.y;
  int32_t x0, y0, x1, y1;
  // The bounds are the centre plus and minus the radii along the turned axes: x 60 ± 10 gives 50
  // to 70, and y 50 ± 30 gives 20 to 80.
  layer.ellipse.GetBounds(128, 128, &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 50);
  EXPECT_EQ(y0, 20);
  EXPECT_EQ(x1, 70);
  EXPECT_EQ(y1, 80);
}

TEST(MultiLayerMask, AnEllipseLimitsTheSkinMask) {
  auto source = MakeSource<RRGGBB8Info>(256, 192, 64, 4);
  // Every pixel has the same skin colour, so without the ellipse the raw mask would be the same
  // value everywhere.
  Fill<RRGGBB8Info>(*source, [](int32_t, int32_t, int c) { return c == 0 ? 214 : c == 1 ? 160 : 130; });
  EngineValues values;
  Mask8 mask;
  // Not turned, so the 40-pixel axis runs along x; (160, 90) lies exactly at its end.
  const MaskEllipse ellipse{120, 90, 0.0f, 1.0f, 40.0f, 20.0f};
  ASSERT_TRUE(mask.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 128, true,
                               &ellipse, nullptr));
  const MaskLayer& layer = *mask.FindLayer(-1);
  ASSERT_NE(layer.ellipseMask, nullptr);
  EXPECT_EQ(mask.GetLayerEllipse(-1)->radiusX, 40.0f);
  const int32_t skin = Pixel<M8_Info>(*layer.rawMask, 120, 90, 0);
  EXPECT_GT(skin, 0);
  EXPECT_EQ(Pixel<M8_Info>(*layer.ellipseMask, 120, 90, 0), 255);
  // (10, 10) and (120, 140), 50 pixels below the centre, lie outside the ellipse and read 0.
  EXPECT_EQ(Pixel<M8_Info>(*layer.rawMask, 10, 10, 0), 0);
  EXPECT_EQ(Pixel<M8_Info>(*layer.rawMask, 120, 140, 0), 0);
  // The feathered edge: between the inside and the outside on the long axis.
  const int32_t edge = Pixel<M8_Info>(*layer.ellipseMask, 160, 90, 0);
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  // Every seventh pixel of the centre row: the raw mask is the smaller of the skin value and the
  // ellipse mask.
  for (int32_t x = 0; x < 256; x += 7) {
    ASSERT_EQ(Pixel<M8_Info>(*layer.rawMask, x, 90, 0),
              std::min<int32_t>(skin, Pixel<M8_Info>(*layer.ellipseMask, x, 90, 0)));
  }

  // An ellipse with centre and radii 0 counts as none, whatever its rotation.
  Mask8 plain;
  // Centre and radii are 0; the rotation values 0.5 do not matter.
  const MaskEllipse rotated{0, 0, 0.5f, 0.5f, 0.0f, 0.0f};
  ASSERT_TRUE(plain.UpdateLayer(-1, source.get(), source.get(), &values.values, &values.definitions, 128, true,
                                &rotated, nullptr));
  EXPECT_EQ(plain.FindLayer(-1)->ellipseMask, nullptr);
  // With no ellipse mask, (10, 10) keeps the full skin value read at the centre before.
  EXPECT_EQ(Pixel<M8_Info>(*plain.FindLayer(-1)->rawMask, 10, 10, 0), skin);
}

}  // namespace
}  // namespace VLAPIEX
