/*
 * Checks the blur bit for bit against ReferenceBlur, a plain rewrite of its recurrence, across
 * block sizes, view kinds, store modes, thread counts and awkward plane sizes. It also checks the
 * coefficient formula against a pole form of the same filter and against the spread of an impulse.
 * Most tests build tiled images with the fixtures, blur tile 0 of whole-image views through
 * BlurMask and read the destination back with Plane. The remaining tests cover small radii, flat
 * areas, stripe layouts, caller work images, scratch images, scale images, the stop flag, reading
 * values from the lists, and the factory.
 */
#include "processing/gaussian_blur_processor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "app/values/four_char_code.h"
#include "app/values/sdk_value_list.h"
#include "image/virtual_image.h"
#include "processing/testing/image_fixtures.h"

namespace VLAPIEX {
namespace {

using testing::Fill;
using testing::MakeTiledImage;
using testing::Pixel;

// The coefficient set built from the recursion's poles instead of from the expanded polynomials the processor
// uses. With w = 1/z the recursion's denominator b0 - b1 w - b2 w^2 - b3 w^3 is, up to a factor that the ratios
// drop, (m0 + q (1 - w)) ((m1 + q (1 - w))^2 + m2^2), with one real pole m0 and the pair m1 +- i m2. The
// expanded polynomials are this product rounded to six digits, so the two sets agree to about 1e-5.
std::array<double, 4> CoefficientsFromThePoles(double q) {
  constexpr double m0 = 1.16680, m1 = 1.10783, m2 = 1.40586;
  // The real factor m0 + q (1 - w) is written as real - q w, and each factor of the pair as
  // pairCentre - q w.
  const double real = m0 + q, pairCentre = m1 + q;
  // The pair's quadratic in w, lowest power first, then the product with the real factor real - q w.
  const double pair[3] = {pairCentre * pairCentre + m2 * m2, -2 * pairCentre * q, q * q};
  // Multiplying by (real - q w) gives the coefficients of w^0 to w^3; since the denominator is b0
  // - b1 w - b2 w^2 - b3 w^3, each b_k for k >= 1 is minus its entry.
  const double denominator[4] = {real * pair[0], real * pair[1] - q * pair[0], real * pair[2] - q * pair[1],
                                 -q * pair[2]};
  const double b0 = denominator[0];
  // The gain at w = 1 is one: B is what the recursion leaves for the input sample.
  return {-denominator[1] / b0, -denominator[2] / b0, -denominator[3] / b0, m0 * (m1 * m1 + m2 * m2) / b0};
}

// The blur written plainly from its recurrence: rows forward then backward, then columns forward then backward,
// each run starting its state from the run's first sample, results rounded and limited, the state unlimited.
// Bit-exact comparison needs the processor's own coefficient set; CoefficientSetsFollowFromThePoles checks it.
std::vector<int32_t> ReferenceBlur(std::vector<int32_t> data, int32_t width, int32_t height, double radius,
                                   bool eightBit) {
  // Below 0.5 the processor's row and column passes do nothing, and a radius of 0 or less copies,
  // so the plane comes back as it was in both cases.
  if (radius < 0.5) return data;
  double set[4];
  // The same arithmetic, in the same order, as the processor's set j = 4095, so the doubles and
  // their fixed-point forms match the constant set exactly.
  GaussianCoefficients(radius * 0.25 * 4095 / 4095, set);
  // Truncates toward zero, as the processor's table fill does.
  const auto fixed = [](double value) { return static_cast<int64_t>(value * 2147483648.0); };
  const int64_t c1 = fixed(set[0]), c2 = fixed(set[1]), c3 = fixed(set[2]), cB = fixed(set[3]);
  const int shift = eightBit ? 22 : 14;
  const int64_t maximum = eightBit ? 255 : 65535;
  const auto run = [&](int32_t start, int32_t step, int32_t count) {
    // The state starts at the run's first sample, already filtered by any earlier run, shifted by
    // F.
    int64_t s1 = int64_t{data[static_cast<size_t>(start)]} << shift, s2 = s1, s3 = s1;
    for (int32_t k = 0; k < count; ++k) {
      int32_t& x = data[static_cast<size_t>(start + k * step)];
      const int64_t acc = cB * (int64_t{x} << shift) + c1 * s1 + c2 * s2 + c3 * s3;
      s3 = s2;
      s2 = s1;
      s1 = acc >> 31;
      // The stored sample is rounded to nearest and limited to the data's range, while s1 keeps
      // the unlimited value for the next step.
      x = static_cast<int32_t>(std::clamp<int64_t>((s1 + (int64_t{1} << (shift - 1))) >> shift, 0, maximum));
    }
  };
  for (int32_t y = 0; y < height; ++y) {
    run(y * width, 1, width);
    // The backward run starts at the row's last pixel and reads the forward run's results.
    run(y * width + width - 1, -1, width);
  }
  for (int32_t x = 0; x < width; ++x) {
    // The columns are filtered only after every row is done, stepping by the width through the
    // row-major vector.
    run(x, width, height);
    run((height - 1) * width + x, -width, height);
  }
  return data;
}

template <class Info>
std::vector<int32_t> Plane(const CImage& image) {
  // Row-major, channel 0 only: pixel (x, y) sits at index y * width + x, which the failure
  // messages decode back into x and y.
  std::vector<int32_t> values;
  for (int32_t y = 0; y < image.GetHeight(); ++y) {
    for (int32_t x = 0; x < image.GetWidth(); ++x) values.push_back(Pixel<Info>(image, x, y, 0));
  }
  return values;
}

// A picture with edges, flat areas and noise, so that both the smoothing and the limits are exercised.
template <class Info>
void FillPicture(CImage& image, uint32_t seed) {
  // A fixed seed keeps each picture the same from run to run.
  std::mt19937 generator(seed);
  const int32_t maximum = kIs8BitFormat<Info> ? 255 : 65535;
  std::uniform_int_distribution<int32_t> noise(0, maximum);
  Fill<Info>(image, [&](int32_t x, int32_t y, int) {
    // Bands at the maximum and stripes at 0 drive results into both ends of the clamp.
    if ((x / 17 + y / 11) % 3 == 0) return maximum;
    if ((x / 23) % 4 == 1) return 0;
    return noise(generator);
  });
}

// Blurs a mask through one tile pair of views with the given member and returns the destination plane.
template <class Processor, class Info, int K>
std::vector<int32_t> BlurMask(CImage& source, CImage& destination, GaussianBlurParams parameters) {
  // Tile 0 of these views is the whole image, so one ProcessTile call blurs the full plane.
  std::unique_ptr<CImage> sourceView(CreateVirtualImage<Info, K>(source));
  std::unique_ptr<CImage> destinationView(CreateVirtualImage<Info, K>(destination));
  Processor processor;
  void* context = processor.Prepare(sourceView.get(), destinationView.get(), &parameters);
  processor.ProcessTile(sourceView->GetTile(0), destinationView->GetTile(0), context, nullptr);
  processor.FreeContext(context);
  return Plane<Info>(destination);
}

// The scale tile type is a plain tile and no scale image is given, so every member made from this
// alias uses the constant set.
template <class Info, int K, int N, int Mode>
using MaskBlur = CGaussianBlurProcessor<Mode, CPlainTile<Info>, CViewTile<Info, K>, CViewTile<Info, K>, N, 1>;

template <class Processor, class Info, int K>
void ExpectMatchesReference(int mode, double radius, int32_t threads, int32_t width, int32_t height) {
  // With 128-pixel tiles, a 300 x 200 image spans several tiles of the underlying image, yet the
  // view still hands the blur a single tile.
  auto source = MakeTiledImage<Info>(width, height, 128, 128);
  auto destination = MakeTiledImage<Info>(width, height, 128, 128);
  // Seeding with width + threads gives each case its own picture.
  FillPicture<Info>(*source, static_cast<uint32_t>(width + threads));
  const std::vector<int32_t> original = Plane<Info>(*source);
  GaussianBlurParams parameters;
  parameters.radius = radius;
  parameters.threadCount = threads;
  const std::vector<int32_t> blurred = BlurMask<Processor, Info, K>(*source, *destination, parameters);
  std::vector<int32_t> expected = ReferenceBlur(original, width, height, radius, kIs8BitFormat<Info>);
  // The store rule of mode 1, applied to the reference: a blurred 100 over an original 200 becomes
  // (300 + 200) >> 2 = 125, while any gain is kept.
  if (mode == 1) {
    for (size_t i = 0; i < expected.size(); ++i) {
      const int32_t b = expected[i], o = original[i];
      expected[i] = std::min(b > o ? b : (3 * b + o) >> 2, kIs8BitFormat<Info> ? 255 : 65535);
    }
  }
  ASSERT_EQ(blurred.size(), expected.size());
  // A single pixel has no neighbour to mix with, so only larger planes are required to change.
  if (width > 1 && height > 1) {
    EXPECT_NE(blurred, original);
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(blurred[i], expected[i]) << "radius " << radius << ", " << threads << " threads, mode " << mode
                                       << ", at " << i % width << "," << i / width;
  }
  // The blur works in a work image of its own, so the source must come out untouched.
  EXPECT_EQ(Plane<Info>(*source), original);
}

TEST(GaussianBlur, CoefficientSetsFollowFromThePoles) {
  struct Case {
    double sigma;
    double q;  // the design's fitted line at sigma (0.98711 sigma - 0.9633 from 2.5 on), worked out by hand
  };
  // Both fitted lines, each near the switch at 2.5, and sigma 0, where the formula still runs (no identity set).
  const Case cases[] = {{0, -0.17398}, {0.5, 0.114771}, {1.5, 0.769456}, {2.49, 1.588635},
                        {2.5, 1.504475}, {6, 4.95936}, {32, 30.62422}};
  for (const Case& c : cases) {
    double set[4];
    GaussianCoefficients(c.sigma, set);
    const std::array<double, 4> derived = CoefficientsFromThePoles(c.q);
    for (int t = 0; t < 4; ++t) EXPECT_NEAR(set[t], derived[t], 2e-5) << "sigma " << c.sigma << ", coefficient " << t;
  }
}

TEST(GaussianBlur, AnImpulseSpreadsLikeTheGaussianOfARadiusQuarter) {
  // Forward and backward over a long line in double precision: the gain is one and the spread is sigma. The
  // approximation's spread runs up to a quarter wider than sigma, never narrower.
  for (double sigma : {0.5, 1.0, 1.5, 3.0, 8.0, 32.0}) {
    double set[4];
    GaussianCoefficients(sigma, set);
    // The impulse sits 2000 samples from either end, so the tails that reach the ends add nothing
    // measurable to the sums.
    std::vector<double> line(4001, 0.0);
    line[2000] = 1.0;
    const auto run = [&](int32_t first, int32_t step) {
      // The state starts from the run's first sample, which is 0 here, far from the impulse.
      double s1 = line[static_cast<size_t>(first)], s2 = s1, s3 = s1;
      for (int32_t i = first; i >= 0 && i < static_cast<int32_t>(line.size()); i += step) {
        const double filtered = set[3] * line[static_cast<size_t>(i)] + set[0] * s1 + set[1] * s2 + set[2] * s3;
        s3 = s2;
        s2 = s1;
        s1 = filtered;
        line[static_cast<size_t>(i)] = filtered;
      }
    };
    run(0, 1);
    run(static_cast<int32_t>(line.size()) - 1, -1);
    double sum = 0, mean = 0, spread = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      sum += line[i];
      mean += line[i] * static_cast<double>(i);
    }
    mean /= sum;
    for (size_t i = 0; i < line.size(); ++i) {
      const double offset = static_cast<double>(i) - mean;
      spread += line[i] * offset * offset;
    }
    const double deviation = std::sqrt(spread / sum);
    // The four coefficients sum to one, so the total weight of the impulse survives both runs.
    EXPECT_NEAR(sum, 1.0, 1e-9) << sigma;
    EXPECT_GE(deviation, sigma) << sigma;
    EXPECT_LE(deviation, 1.25 * sigma) << sigma;
  }
}

TEST(GaussianBlur, MatchesTheRecurrenceAcrossBlockSizesThreadsAndStripes) {
  // 100 threads exceeds the stripe count of a 300 x 200 plane, so the pool is limited to the
  // stripes there are; the results must not depend on this.
  for (int32_t threads : {1, 3, 8, 100}) {
    ExpectMatchesReference<MaskBlur<M8_Info, 1, 128, 0>, M8_Info, 1>(0, 6.0, threads, 300, 200);
    ExpectMatchesReference<MaskBlur<M8_Info, 2, 64, 1>, M8_Info, 2>(1, 6.0, threads, 300, 200);
    ExpectMatchesReference<MaskBlur<M16_Info, 1, 256, 0>, M16_Info, 1>(0, 6.0, threads, 300, 200);
    ExpectMatchesReference<MaskBlur<M16_Info, 1, 128, 1>, M16_Info, 1>(1, 6.0, threads, 300, 200);
  }
  // Radius 128 gives sigma 32; 129 rows leave a second block row holding a single row of the
  // image.
  for (double radius : {0.6, 2.0, 9.7, 128.0}) {
    ExpectMatchesReference<MaskBlur<M8_Info, 2, 128, 0>, M8_Info, 2>(0, radius, 5, 517, 129);
    ExpectMatchesReference<MaskBlur<M16_Info, 1, 128, 0>, M16_Info, 1>(0, radius, 2, 129, 517);
  }
  // A 1 x 1 plane and a plane 3 rows high exercise runs of one and of three samples.
  ExpectMatchesReference<MaskBlur<M8_Info, 1, 256, 1>, M8_Info, 1>(1, 3.0, 8, 1, 1);
  ExpectMatchesReference<MaskBlur<M8_Info, 1, 128, 0>, M8_Info, 1>(0, 3.0, 8, 700, 3);
}

TEST(GaussianBlur, FlatAreasStayFlat) {
  // With the floor of each run instead of rounding a flat 255 would come out 251.
  for (int32_t value : {255, 1, 0}) {
    auto source = MakeTiledImage<M8_Info>(200, 150, 128, 128);
    auto destination = MakeTiledImage<M8_Info>(200, 150, 128, 128);
    Fill<M8_Info>(*source, [&](int32_t, int32_t, int) { return value; });
    GaussianBlurParams parameters;
    parameters.radius = 20;
    const auto blurred = BlurMask<MaskBlur<M8_Info, 1, 128, 0>, M8_Info, 1>(*source, *destination, parameters);
    EXPECT_EQ(blurred, std::vector<int32_t>(blurred.size(), value)) << value;
  }
}

TEST(GaussianBlur, SmallRadiiCopyOrLeaveThePlaneAlone) {
  // Radii 0 and -3 take the copy path; 0.4 loads and stores the data without filtering it. The
  // destination is set to 9 first, so a plane left untouched would show.
  for (double radius : {0.0, -3.0, 0.4}) {
    auto source = MakeTiledImage<M16_Info>(150, 140, 128, 128);
    auto destination = MakeTiledImage<M16_Info>(150, 140, 128, 128);
    FillPicture<M16_Info>(*source, 3);
    Fill<M16_Info>(*destination, [](int32_t, int32_t, int) { return 9; });
    GaussianBlurParams parameters;
    parameters.radius = radius;
    // Mode 1 changes nothing here: when the stored value equals the original, (3 v + v) >> 2 is v
    // again.
    for (int mode : {0, 1}) {
      const auto blurred =
          mode == 0 ? BlurMask<MaskBlur<M16_Info, 1, 128, 0>, M16_Info, 1>(*source, *destination, parameters)
                    : BlurMask<MaskBlur<M16_Info, 1, 128, 1>, M16_Info, 1>(*source, *destination, parameters);
      EXPECT_EQ(blurred, Plane<M16_Info>(*source)) << radius << " mode " << mode;
    }
  }
}

TEST(GaussianBlur, StoreModeOneGivesBackAQuarterOfWhatWasLost) {
  // A 16-bit mask with a single bright pixel loses brightness at that pixel and gains it
  // around; mode 1 keeps the gains and gives back a quarter of the loss.
  auto source = MakeTiledImage<M16_Info>(64, 64, 128, 128);
  Fill<M16_Info>(*source, [](int32_t x, int32_t y, int) { return x == 32 && y == 32 ? 60000 : 1000; });
  auto plain = MakeTiledImage<M16_Info>(64, 64, 128, 128);
  auto kept = MakeTiledImage<M16_Info>(64, 64, 128, 128);
  GaussianBlurParams parameters;
  parameters.radius = 8;
  const auto mode0 = BlurMask<MaskBlur<M16_Info, 1, 128, 0>, M16_Info, 1>(*source, *plain, parameters);
  const auto mode1 = BlurMask<MaskBlur<M16_Info, 1, 128, 1>, M16_Info, 1>(*source, *kept, parameters);
  // Index 32 * 64 + 32 is the bright pixel itself, and 32 * 64 + 34 is two pixels to its right.
  const size_t centre = 32 * 64 + 32, near = 32 * 64 + 34;
  // The centre loses brightness, so mode 1 stores three quarters of the blurred value plus a
  // quarter of the original.
  EXPECT_EQ(mode1[centre], (3 * mode0[centre] + 60000) >> 2);
  EXPECT_GT(mode0[near], 1000);
  EXPECT_EQ(mode1[near], mode0[near]);
}

TEST(GaussianBlur, StripeLayouts) {
  struct Case {
    int32_t blocks, count;
    std::vector<int32_t> starts;
  };
  // 47 / 8 = 5.875 per stripe, truncated at each step: 11.75 gives 11, 17.625 gives 17, and so on
  // up to 41.125, which gives 41.
  const Case cases[] = {
      {47, 8, {0, 5, 11, 17, 23, 29, 35, 41, 47}},
      {3, 3, {0, 1, 2, 3}},
      {5, 1, {0, 5}},
      {64, 64, [] {
         std::vector<int32_t> all;
         for (int32_t i = 0; i <= 64; ++i) all.push_back(i);
         return all;
       }()},
      {0, 8, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(GaussianBlurStripeStarts(c.blocks, c.count), c.starts) << c.blocks;
}

// The engine's use: the luminance plane is blurred in place through a view of it; nothing else is touched.
TEST(GaussianBlur, CallerWorkImageIsBlurredInPlace) {
  struct Case {
    int32_t type, variant;
  };
  // The 16-bit image type is given variant 1 here; the factory picks its 16-bit member whatever
  // the variant is.
  for (const Case& c : {Case{kImageTypeRgb8, 0}, Case{kImageTypeRgb16, 1}, Case{kImageTypeRgb8, 1},
                        Case{kImageTypeRgb8, 2}}) {
    const int32_t shift = c.variant;
    auto output = MakeTiledImage<RRGGBB8Info>(333, 260, 256, 256);
    // A variant of 2 gives 64-pixel blocks, as the test with the mismatched block size also shows;
    // exactly one of the two casts below succeeds.
    std::unique_ptr<CImage> plane(CreateBlockImageY16(shift));
    ASSERT_TRUE(plane->AttachToSource(output.get(), false));
    auto* blocks = dynamic_cast<CBlockImage<Y_16Info, 128>*>(plane.get());
    auto* small = dynamic_cast<CBlockImage<Y_16Info, 64>*>(plane.get());
    std::mt19937 generator(static_cast<uint32_t>(c.variant));
    std::vector<int32_t> original;
    for (int32_t y = 0; y < 260; ++y) {
      for (int32_t x = 0; x < 333; ++x) {
        const auto value = static_cast<uint16_t>(generator() % 43984);
        *(blocks != nullptr ? blocks->GetPixel(x, y) : small->GetPixel(x, y)) = value;
        original.push_back(value);
      }
    }
    // The processor reads and writes through this view of the plane. Because the plane itself is
    // passed as the work image, the load and store passes are skipped and the blur filters the
    // plane's blocks in place.
    std::unique_ptr<CImage> view(plane->CreateVirtualY16Image(c.variant));
    ASSERT_NE(view, nullptr);
    std::unique_ptr<CImageProcessor> processor(CreateGaussianBlurProcessor(c.type, c.variant));
    GaussianBlurParams parameters;
    parameters.radius = 6;
    parameters.strength = 100;
    parameters.threadCount = 4;
    parameters.workImage = plane.get();
    void* context = processor->Prepare(view.get(), view.get(), &parameters);
    processor->ProcessTile(view->GetTile(0), view->GetTile(0), context, nullptr);
    processor->FreeContext(context);
    // The plane is 16-bit data, so the reference uses the 16-bit shift and range.
    const std::vector<int32_t> expected = ReferenceBlur(original, 333, 260, 6, false);
    for (int32_t y = 0; y < 260; ++y) {
      for (int32_t x = 0; x < 333; ++x) {
        const uint16_t value = *(blocks != nullptr ? blocks->GetPixel(x, y) : small->GetPixel(x, y));
        ASSERT_EQ(value, expected[static_cast<size_t>(y * 333 + x)]) << c.type << "/" << c.variant << " " << x << ","
                                                                     << y;
      }
    }
  }
}

// A scratch work image is loaded, filtered and stored like the blur's own, whatever an earlier blur left in it
// (here every cell at the largest value, past the edge too); one of another size is ignored.
TEST(GaussianBlur, AScratchWorkImageGivesTheResultOfAFreshOne) {
  using Member = MaskBlur<M8_Info, 1, 64, 1>;
  struct Case {
    int32_t scratchWidth, scratchHeight;
    bool used;
  };
  for (const Case& c : {Case{201, 131, true}, Case{150, 131, false}}) {
    auto source = MakeTiledImage<M8_Info>(201, 131, 128, 128);
    auto destination = MakeTiledImage<M8_Info>(201, 131, 128, 128);
    FillPicture<M8_Info>(*source, 9);
    // Only the scratch image's width and height vary: 201 x 131 matches the source, while 150 x
    // 131 must be ignored.
    auto sized = MakeTiledImage<M8_Info>(c.scratchWidth, c.scratchHeight, 128, 128);
    std::unique_ptr<CImage> sizedView(CreateVirtualImage<M8_Info, 1>(*sized));
    CBlockImage<M8_Info, 64> scratch;
    scratch.AttachToSource(sizedView.get(), false);
    ASSERT_GT(scratch.GetBlockCount(), 0);
    for (int32_t row = 0; row < scratch.GetBlockRows(); ++row) {
      for (int32_t column = 0; column < scratch.GetBlockColumns(); ++column) {
        // Every cell is set to the largest value, cells past the image edge included, so any cell
        // the load pass did not rewrite would change the result.
        std::fill_n(scratch.GetBlock(column, row), 64 * 64, uint16_t{65535});
      }
    }
    GaussianBlurParams parameters;
    parameters.radius = 9;
    parameters.threadCount = 3;
    // The run without a scratch image gives the result that the run with one must reproduce.
    const auto fresh = BlurMask<Member, M8_Info, 1>(*source, *destination, parameters);
    parameters.scratchImage = &scratch;
    auto again = MakeTiledImage<M8_Info>(201, 131, 128, 128);
    EXPECT_EQ((BlurMask<Member, M8_Info, 1>(*source, *again, parameters)), fresh) << c.scratchWidth;
    // The first cell changes only if the blur actually loaded into the scratch image.
    EXPECT_EQ(scratch.GetBlock(0, 0)[0] != 65535, c.used) << c.scratchWidth;
  }
}

TEST(GaussianBlur, AWorkImageOfAnotherBlockSizeIsIgnored) {
  auto source = MakeTiledImage<Y_16Info>(200, 130, 128, 128);
  auto destination = MakeTiledImage<Y_16Info>(200, 130, 128, 128);
  FillPicture<Y_16Info>(*source, 4);
  // The dynamic cast to the member's 128-pixel block image fails, so the member falls back to a
  // work image of its own.
  std::unique_ptr<CImage> wrongSize(CreateBlockImageY16(2));  // 64-pixel blocks for a 128-pixel member
  ASSERT_TRUE(wrongSize->AttachToSource(source.get(), false));
  auto* wrongBlocks = dynamic_cast<CBlockImage<Y_16Info, 64>*>(wrongSize.get());
  *wrongBlocks->GetPixel(5, 5) = 4321;
  GaussianBlurParams parameters;
  parameters.radius = 5;
  parameters.workImage = wrongSize.get();
  using Member = CGaussianBlurProcessor<0, CViewTile<M8_Info, 0>, CViewTile<Y_16Info, 0>, CViewTile<Y_16Info, 0>,
                                        128, 1>;
  const auto blurred = BlurMask<Member, Y_16Info, 0>(*source, *destination, parameters);
  EXPECT_EQ(blurred, ReferenceBlur(Plane<Y_16Info>(*source), 200, 130, 5, false));
  // The mismatched image is never written, so the marked pixel keeps its value.
  EXPECT_EQ(*wrongBlocks->GetPixel(5, 5), 4321);
}

TEST(GaussianBlur, ScaleImageSelectsTheCoefficientsPerPixel) {
  using Member = CGaussianBlurProcessor<0, CPlainTile<M16_Info>, CViewTile<M16_Info, 1>, CViewTile<M16_Info, 1>,
                                        128, 1>;
  auto source = MakeTiledImage<M16_Info>(150, 100, 128, 128);
  FillPicture<M16_Info>(*source, 6);
  auto full = MakeTiledImage<M16_Info>(150, 100, 150, 100);
  // A 150 x 100 tile covers the whole scale image, so tile 0 supplies a scale pixel for every
  // position of the plane.
  Fill<M16_Info>(*full, [](int32_t, int32_t, int) { return 65535; });
  auto zero = MakeTiledImage<M16_Info>(150, 100, 150, 100);
  Fill<M16_Info>(*zero, [](int32_t, int32_t, int) { return 0; });
  GaussianBlurParams parameters;
  parameters.radius = 7;
  auto withoutScale = MakeTiledImage<M16_Info>(150, 100, 128, 128);
  const auto plain = BlurMask<Member, M16_Info, 1>(*source, *withoutScale, parameters);
  parameters.scaleImage = full.get();
  auto withFull = MakeTiledImage<M16_Info>(150, 100, 128, 128);
  const auto fullSets = BlurMask<Member, M16_Info, 1>(*source, *withFull, parameters);
  // A 16-bit scale pixel of 65535 selects 65535 >> 4 = 4095, the last set, which is the constant
  // set.
  EXPECT_EQ(fullSets, plain);  // set 4095 everywhere
  parameters.scaleImage = zero.get();
  auto withZero = MakeTiledImage<M16_Info>(150, 100, 128, 128);
  const auto zeroSets = BlurMask<Member, M16_Info, 1>(*source, *withZero, parameters);
  // Scale pixel 0 selects set 0, with sigma 0, whose q of -0.17398 still gives a filter that
  // alters the data.
  EXPECT_NE(zeroSets, plain);                    // set 0 is not an identity
  EXPECT_NE(zeroSets, Plane<M16_Info>(*source));
}

TEST(GaussianBlur, StopFlagSetBeforehandLeavesTheDestinationUntouched) {
  auto source = MakeTiledImage<M8_Info>(100, 100, 128, 128);
  auto destination = MakeTiledImage<M8_Info>(100, 100, 128, 128);
  FillPicture<M8_Info>(*source, 8);
  Fill<M8_Info>(*destination, [](int32_t, int32_t, int) { return 77; });
  std::unique_ptr<CImage> sourceView(source->CreateVirtualM8Image64());
  std::unique_ptr<CImage> destinationView(destination->CreateVirtualM8Image64());
  MaskBlur<M8_Info, 1, 128, 0> processor;
  // The flag is set before the call, so both the blur path and the copy path return false before
  // writing anything.
  CancelFlag stop{1};
  for (double radius : {6.0, 0.0}) {
    GaussianBlurParams parameters;
    parameters.radius = radius;
    void* context = processor.Prepare(sourceView.get(), destinationView.get(), &parameters);
    EXPECT_FALSE(processor.ProcessTile(sourceView->GetTile(0), destinationView->GetTile(0), context, &stop));
    processor.FreeContext(context);
  }
  // With no context the copy path is taken, and the stop flag is still checked before the copy
  // starts.
  EXPECT_FALSE(processor.ProcessTile(sourceView->GetTile(0), destinationView->GetTile(0), nullptr, &stop));
  EXPECT_EQ(Plane<M8_Info>(*destination), std::vector<int32_t>(100 * 100, 77));
  // Without a context the pair is copied.
  EXPECT_TRUE(processor.ProcessTile(sourceView->GetTile(0), destinationView->GetTile(0), nullptr, nullptr));
  EXPECT_EQ(Plane<M8_Info>(*destination), Plane<M8_Info>(*source));
}

CSDKValue Definition(const char (&code)[5], int32_t scale) {
  // Only the code and the scale differ between the definitions the test appends.
  return CSDKValue(FourCC(code), u"n", u"n", u"n", 0, 100, 0, 1, scale, 0, 2, -1, -1, u"", false);
}

TEST(GaussianBlur, ParametersFromTheValueLists) {
  CSDKValueList definitions;
  definitions.Append(Definition("gb01", 128));
  definitions.Append(Definition("gb02", 1024));
  definitions.Append(Definition("gb03", 100));
  definitions.Append(Definition("gb04", 100));
  CSDKValueDataList values;
  values.Append(CSDKValueData(FourCC("gb01"), 5));
  values.Append(CSDKValueData(FourCC("gb02"), 10));
  values.Append(CSDKValueData(FourCC("gb03"), 3));
  values.Append(CSDKValueData(FourCC("gb04"), 4));
  const int32_t threads = 6;
  const GaussianBlurParams read = GaussianBlurParamsFromValues(&values, &definitions, &threads);
  EXPECT_EQ(read.fromValueLists, 1);
  // Strength reads as 10 x 1024 / 100 = 102.4, which truncates to 102; threshold reads as 3 x 100
  // / 100 = 3.
  EXPECT_EQ(read.radius, 6.0);  // 5 x 1 x 128 / 100
  EXPECT_EQ(read.strength, 102);
  EXPECT_EQ(read.threshold, 3);
  EXPECT_EQ(read.haloSuppression, 4);
  EXPECT_EQ(read.threadCount, 6);
  EXPECT_EQ(read.workImage, nullptr);

  auto source = MakeTiledImage<M8_Info>(100, 90, 128, 128);
  auto destination = MakeTiledImage<M8_Info>(100, 90, 128, 128);
  FillPicture<M8_Info>(*source, 2);
  std::unique_ptr<CImage> sourceView(source->CreateVirtualM8Image64());
  std::unique_ptr<CImage> destinationView(destination->CreateVirtualM8Image64());
  MaskBlur<M8_Info, 1, 128, 0> processor;
  CImageProcessor& base = processor;
  // Called through the base class with the thread count as the record, so the record is read as a
  // thread count and the context is built from the lists.
  void* context = base.PrepareFromValues(sourceView.get(), destinationView.get(), &values, &definitions, &threads);
  EXPECT_EQ(static_cast<GaussianBlurContext*>(context)->parameters.radius, 6.0);
  base.ProcessTile(sourceView->GetTile(0), destinationView->GetTile(0), context, nullptr);
  base.FreeContext(context);
  // The plane is 8-bit, so the reference uses F = 22 and the range 0 to 255.
  EXPECT_EQ(Plane<M8_Info>(*destination), ReferenceBlur(Plane<M8_Info>(*source), 100, 90, 6.0, true));

  CSDKValueDataList withoutRadius;
  // A code missing from the value list reads as 0, so this radius of 0 would make the blur a plain
  // copy.
  const GaussianBlurParams missing = GaussianBlurParamsFromValues(&withoutRadius, &definitions, &threads);
  EXPECT_EQ(missing.radius, 0.0);
}

TEST(GaussianBlur, FactoryPicksTheEngineMembers) {
  struct Case {
    int32_t type, variant;
    const std::type_info& expected;
  };
  // Variant 2 with the 16-bit type still yields the 16-bit member, and variant 7 falls through to
  // the member with 64-pixel blocks.
  const Case cases[] = {
      {kImageTypeRgb16, 2,
       typeid(CGaussianBlurProcessor<0, CViewTile<M16_Info, 0>, CViewTile<Y_16Info, 0>, CViewTile<Y_16Info, 0>, 128,
                                     1>)},
      {kImageTypeRgb8, 0,
       typeid(CGaussianBlurProcessor<0, CViewTile<M8_Info, 0>, CViewTile<Y_16Info, 0>, CViewTile<Y_16Info, 0>, 128,
                                     1>)},
      {kImageTypeRgb8, 1,
       typeid(CGaussianBlurProcessor<0, CViewTile<M8_Info, 1>, CViewTile<Y_16Info, 1>, CViewTile<Y_16Info, 1>, 128,
                                     1>)},
      {kImageTypeRgb8, 7,
       typeid(CGaussianBlurProcessor<0, CViewTile<M8_Info, 2>, CViewTile<Y_16Info, 2>, CViewTile<Y_16Info, 2>, 64,
                                     1>)},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CImageProcessor> processor(CreateGaussianBlurProcessor(c.type, c.variant));
    const CImageProcessor& made = *processor;
    EXPECT_EQ(typeid(made), c.expected) << c.type << "/" << c.variant;
  }
}

}  // namespace
}  // namespace VLAPIEX
