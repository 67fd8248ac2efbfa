#include "smoothing/level_doubling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "image/generic_image.h"
#include "smoothing/buffer_image.h"

namespace VLAPIEX {
namespace {

using Cubic = CLevelCubicUpsampler<YCC16Info>;
using Linear = CLevelLinearUpsampler<YCC16Info>;

// A level buffer with its own storage, seen through a buffer image.
template <class Info = YCC16Info>
struct Buffer {
  int32_t width, height;
  std::vector<int32_t> data;
  CBufferImage<Info> image;
  CBufferTile<Info>* tile;
  Buffer(int32_t w, int32_t h, int32_t fill = 0)
      : width(w),
        height(h),
        data(static_cast<size_t>(w) * h * Info::kChannels, fill),
        image(w, h),
        tile(image.AttachBuffer(data.data(), w, h, w * Info::kBytesPerPixel)) {}
  int32_t& At(int32_t x, int32_t y, int c) { return data[(static_cast<size_t>(y) * width + x) * Info::kChannels + c]; }
};

// A context sized for destinations up to w x h (room for four channels), and the doubling of one tile with it.
struct Context {
  CLevelCubicUpsampler<YCCT16Info> sizing;
  void* context;
  Context(int32_t w, int32_t h) {
    CBufferImage<YCCT16Info> model(w, h);
    context = sizing.Prepare(&model, &model, nullptr);
  }
  ~Context() { sizing.FreeContext(context); }
};

template <class Processor, class Info>
bool Double(Buffer<Info>& source, Buffer<Info>& destination, void* context, const CancelFlag* cancel = nullptr) {
  Processor processor;
  return processor.ProcessTile(source.tile, destination.tile, context, cancel);
}
template <class Processor, class Info>
bool Double(CImageTile* source, Buffer<Info>& destination, void* context) {
  Processor processor;
  return processor.ProcessTile(source, destination.tile, context, nullptr);
}

TEST(LevelDoubling, SinglePixelWithoutNeighbours) {
  for (bool cubic : {true, false}) {
    Buffer<> source(1, 1, 0);
    source.At(0, 0, 0) = 1234, source.At(0, 0, 1) = -77, source.At(0, 0, 2) = 5;
    Buffer<> destination(2, 2, 99);
    Context context(4, 4);
    if (cubic) {
      ASSERT_TRUE(Double<Cubic>(source, destination, context.context));
    } else {
      ASSERT_TRUE(Double<Linear>(source, destination, context.context));
    }
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 2; ++x) {
        EXPECT_EQ(destination.At(x, y, 0), 1234) << cubic;
        EXPECT_EQ(destination.At(x, y, 1), -77) << cubic;
        EXPECT_EQ(destination.At(x, y, 2), 5) << cubic;
      }
    }
  }
}

TEST(LevelDoubling, LinearInBetweenTruncatesTowardZero) {
  struct Case {
    int32_t a, b, expected;
  };
  for (const Case c : {Case{10, -3, 3}, Case{-10, 3, -3}, Case{7, 8, 7}, Case{-7, -8, -7}}) {
    Buffer<> source(2, 1);
    source.At(0, 0, 1) = c.a, source.At(1, 0, 1) = c.b;
    Buffer<> destination(4, 2);
    Context context(4, 4);
    Double<Linear>(source, destination, context.context);
    EXPECT_EQ(destination.At(1, 0, 1), c.expected) << c.a << " " << c.b;
  }
}

TEST(LevelDoubling, InteriorValuesAreTheSeparableKernels) {
  std::mt19937 random(7);
  const int32_t Ws = 10, Hs = 9;
  Buffer<> source(Ws, Hs);
  for (int32_t y = 0; y < Hs; ++y) {
    for (int32_t x = 0; x < Ws; ++x) {
      source.At(x, y, 0) = 10000 + static_cast<int32_t>(random() % 20000);
      source.At(x, y, 1) = static_cast<int32_t>(random() % 10001) - 5000;
      source.At(x, y, 2) = static_cast<int32_t>(random() % 10001) - 5000;
    }
  }
  const int32_t w[4] = {-1, 9, 9, -1};
  Buffer<> cubic(2 * Ws, 2 * Hs), linear(2 * Ws, 2 * Hs);
  Context context(2 * Ws, 2 * Hs);
  Double<Cubic>(source, cubic, context.context);
  Double<Linear>(source, linear, context.context);
  for (int32_t y = 1; y + 2 < Hs; ++y) {
    for (int32_t x = 1; x + 2 < Ws; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int32_t a = source.At(x, y, c), b = source.At(x + 1, y, c), d = source.At(x + 1, y + 1, c);
        const int32_t below = source.At(x, y + 1, c);
        EXPECT_EQ(linear.At(2 * x, 2 * y, c), a);
        EXPECT_EQ(linear.At(2 * x + 1, 2 * y, c), (a + b) / 2);
        EXPECT_EQ(linear.At(2 * x, 2 * y + 1, c), (a + below) / 2);
        EXPECT_EQ(linear.At(2 * x + 1, 2 * y + 1, c), (a + b + below + d) / 4);
        int64_t row = 0, column = 0, both = 0;
        for (int i = 0; i < 4; ++i) {
          row += w[i] * source.At(x - 1 + i, y, c);
          column += w[i] * source.At(x, y - 1 + i, c);
          for (int j = 0; j < 4; ++j) both += w[i] * w[j] * source.At(x - 1 + i, y - 1 + j, c);
        }
        EXPECT_EQ(cubic.At(2 * x, 2 * y, c), a);
        EXPECT_EQ(cubic.At(2 * x + 1, 2 * y, c), row / 16);
        EXPECT_EQ(cubic.At(2 * x, 2 * y + 1, c), column / 16);
        EXPECT_EQ(cubic.At(2 * x + 1, 2 * y + 1, c), both / 256);
      }
    }
  }
}

TEST(LevelDoubling, CubicKeepsAConstantEverywhere) {
  Buffer<> source(7, 5);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) source.At(x, y, 0) = 3000, source.At(x, y, 1) = -1234, source.At(x, y, 2) = 17;
  }
  Buffer<> destination(14, 10, 555);
  Context context(14, 10);
  Double<Cubic>(source, destination, context.context);
  for (int32_t y = 0; y < 10; ++y) {
    for (int32_t x = 0; x < 14; ++x) {
      EXPECT_EQ(destination.At(x, y, 0), 3000) << x << "," << y;
      EXPECT_EQ(destination.At(x, y, 1), -1234) << x << "," << y;
      EXPECT_EQ(destination.At(x, y, 2), 17) << x << "," << y;
    }
  }
}

TEST(LevelDoubling, CubicClampsOvershootLinearPassesValuesThrough) {
  Buffer<> source(8, 4);
  Buffer<YCCT16Info> sourceT(8, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      source.At(x, y, 0) = x < 4 ? 0 : kYccMaxY;
      source.At(x, y, 1) = x < 4 ? kYccMinChroma : kYccMaxChroma;
      sourceT.At(x, y, 3) = x < 4 ? 65535 : 0;
    }
  }
  Buffer<> destination(16, 8);
  Buffer<YCCT16Info> destinationT(16, 8);
  Context context(16, 8);
  Double<Cubic>(source, destination, context.context);
  Double<CLevelCubicUpsampler<YCCT16Info>>(sourceT, destinationT, context.context);
  // The four-tap kernel overshoots on both sides of the step; the overshoot is clamped.
  EXPECT_EQ(destination.At(5, 0, 0), 0);  // between x = 2 and 3: (9 x 0 + 9 x 0 - 0 - 43983) / 16 < 0
  EXPECT_EQ(destination.At(9, 0, 0), kYccMaxY);
  EXPECT_EQ(destination.At(5, 0, 1), kYccMinChroma);
  EXPECT_EQ(destinationT.At(5, 0, 3), 65535);
  EXPECT_EQ(destinationT.At(9, 0, 3), 0);

  Buffer<> wild(2, 1);
  wild.At(0, 0, 0) = -500, wild.At(1, 0, 0) = 90000;
  Buffer<> out(4, 2);
  Double<Linear>(wild, out, context.context);
  EXPECT_EQ(out.At(0, 0, 0), -500);
  EXPECT_EQ(out.At(2, 0, 0), 90000);
  EXPECT_EQ(out.At(1, 0, 0), 44750);
}

TEST(LevelDoubling, StopFlagOnEntryWritesNothing) {
  Buffer<> source(4, 4, 100);
  Buffer<> destination(8, 8, -1);
  Context context(8, 8);
  CancelFlag cancel{1};
  EXPECT_FALSE(Double<Cubic>(source, destination, context.context, &cancel));
  for (int32_t value : destination.data) EXPECT_EQ(value, -1);
}

TEST(LevelDoubling, OffsetsFromOrigins) {
  // Destination origin -3 halves to -1 (toward zero): source pixel c lands on destination 2 (c + 1).
  Buffer<> source(6, 6);
  for (int32_t y = 0; y < 6; ++y) {
    for (int32_t x = 0; x < 6; ++x) source.At(x, y, 0) = 100 * x + y;
  }
  Buffer<> destination(8, 8);
  destination.tile->SetOrigin(-3, -3);
  Context context(8, 8);
  Double<Linear>(source, destination, context.context);
  // Column and row -1 lie outside this neighbour-free source and read as its nearest pixel.
  EXPECT_EQ(destination.At(0, 0, 0), source.At(0, 0, 0));
  EXPECT_EQ(destination.At(2, 2, 0), source.At(0, 0, 0));
  EXPECT_EQ(destination.At(4, 2, 0), source.At(1, 0, 0));
  EXPECT_EQ(destination.At(6, 4, 0), source.At(2, 1, 0));
}

// A 3 x 3 grid of working-space tiles of 8 x 8 pixels, value 1000 x column + row of the image.
struct Grid {
  CGenericImage<CImageTileInfo<YCC16Info, CImageTileBuffer<YCC16Info>>> image;
  Grid() {
    image.SetFormat(kImageTypeYcc, 3, 48);
    image.SetSize(24, 24);
    image.BuildTileLayout(8, 8, false);
    for (int32_t i = 0; i < image.GetTileCount(); ++i) {
      auto* tile = image.GetTypedTile(i);
      for (int32_t y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<int32_t*>(tile->RowAddress(y));
        for (int32_t x = 0; x < 8; ++x) {
          row[3 * x] = 1000 * (tile->GetX0() + x) + tile->GetY0() + y;
          row[3 * x + 1] = row[3 * x + 2] = 0;
        }
      }
    }
  }
  int32_t Value(int32_t imageX, int32_t imageY) const { return 1000 * imageX + imageY; }
};

TEST(LevelDoubling, PyramidTileIntoAMarginBuffer) {
  Grid grid;
  CImageTile* centre = grid.image.FindTile(1, 1);  // image pixels 8..15
  // The finer tile is 16 x 16 with neighbours everywhere: its buffer reaches 6 beyond it, origin -6.
  Buffer<> destination(28, 28, -7);
  destination.tile->SetOrigin(-6, -6);
  Context context(28, 28);
  ASSERT_TRUE(Double<Cubic>(centre, destination, context.context));
  // dx = dy = -3: destination (0, 0) is source pixel (-3, -3), image (5, 5).
  EXPECT_EQ(destination.At(0, 0, 0), grid.Value(5, 5));
  EXPECT_EQ(destination.At(2, 0, 0), grid.Value(6, 5));
  // Columns 1 and 3 use the two-tap average: their far left tap lies beyond the neighbourhood margin.
  EXPECT_EQ(destination.At(1, 0, 0), (grid.Value(5, 5) + grid.Value(6, 5)) / 2);
  EXPECT_EQ(destination.At(3, 0, 0), (grid.Value(6, 5) + grid.Value(7, 5)) / 2);
  // Further in, four real taps: a linear ramp stays exact.
  EXPECT_EQ(destination.At(9, 0, 0), (grid.Value(9, 5) + grid.Value(10, 5)) / 2);
  // Bottom: the repeated last run row; row Hd - 2 repeats row Hd - 4.
  for (int32_t x = 0; x < 28; ++x) EXPECT_EQ(destination.At(x, 26, 0), destination.At(x, 24, 0)) << x;
  // Every pixel is written, the far margin with repeated values.
  for (int32_t value : destination.data) EXPECT_NE(value, -7);
}

// Where every tap lies inside the neighbourhood, a pyramid tile with neighbours doubles by the separable kernels
// computed pixel by pixel: columns read from the tile and from its neighbours, sums that fit 32 bits and sums that
// need 64 (values of +-5 million), clamped (cubic) or not (linear).
TEST(LevelDoubling, APyramidTileDoublesByTheKernelsWrittenPerPixel) {
  for (const int32_t spread : {40000, 5000000}) {
    Grid grid;
    std::mt19937 random(static_cast<uint32_t>(spread));
    std::vector<int32_t> values(24 * 24 * 3);
    for (int32_t& value : values) value = static_cast<int32_t>(random() % (2 * uint32_t(spread) + 1)) - spread;
    auto v = [&](int32_t x, int32_t y, int c) { return int64_t{values[(static_cast<size_t>(y) * 24 + x) * 3 + c]}; };
    for (int32_t i = 0; i < grid.image.GetTileCount(); ++i) {
      auto* tile = grid.image.GetTypedTile(i);
      for (int32_t y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<int32_t*>(tile->RowAddress(y));
        for (int32_t x = 0; x < 8; ++x) {
          for (int c = 0; c < 3; ++c) row[3 * x + c] = static_cast<int32_t>(v(tile->GetX0() + x, tile->GetY0() + y, c));
        }
      }
    }
    CImageTile* centre = grid.image.FindTile(1, 1);
    Buffer<> cubic(28, 28, -7), linear(28, 28, -7);
    cubic.tile->SetOrigin(-6, -6);
    linear.tile->SetOrigin(-6, -6);
    Context context(28, 28);
    ASSERT_TRUE(Double<Cubic>(centre, cubic, context.context));
    ASSERT_TRUE(Double<Linear>(centre, linear, context.context));
    const int64_t w[4] = {-1, 9, 9, -1};
    // Destination (X, Y) lies at image (X / 2 + 5, Y / 2 + 5); every tap lies inside for image columns 7 .. 15.
    for (int32_t Y = 4; Y < 22; ++Y) {
      for (int32_t X = 4; X < 22; ++X) {
        const int32_t ix = X / 2 + 5, iy = Y / 2 + 5;
        const bool oddX = X % 2 != 0, oddY = Y % 2 != 0;
        for (int c = 0; c < 3; ++c) {
          int64_t cubicSum = 0;
          for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
              const int64_t wx = oddX ? w[i] : (i == 1 ? 16 : 0), wy = oddY ? w[j] : (j == 1 ? 16 : 0);
              cubicSum += wx * wy * v(ix - 1 + i, iy - 1 + j, c);
            }
          }
          const int64_t right = oddX ? v(ix + 1, iy, c) : v(ix, iy, c);
          const int64_t below = oddY ? v(ix, iy + 1, c) : v(ix, iy, c);
          const int64_t diagonal = oddY ? (oddX ? v(ix + 1, iy + 1, c) : below) : right;
          const int64_t linearSum = v(ix, iy, c) + right + below + diagonal;
          EXPECT_EQ(cubic.At(X, Y, c), ClampChannel(c, static_cast<int32_t>(cubicSum / 256)))
              << spread << " at " << X << "," << Y << " channel " << c;
          EXPECT_EQ(linear.At(X, Y, c), linearSum / 4) << spread << " at " << X << "," << Y << " channel " << c;
        }
      }
    }
  }
}

// The doubling made band by band, each band through its own small buffer, gives every row the whole doubling
// gives, linear and cubic: neighbour-free buffers and a pyramid tile with neighbours, origins inside and outside,
// bands of one row pair up to more than the tile, starting on even and odd rows.
template <class Processor, bool IsCubic>
void ExpectBandsEqualTheWholeDoubling() {
  Grid grid;
  std::mt19937 random(11);
  Buffer<> plain(9, 7);
  for (int32_t& value : plain.data) value = static_cast<int32_t>(random() % 40001) - 20000;
  struct Case {
    CImageTile* source;
    int32_t width, height, origin;
  };
  for (const Case& c : {Case{plain.tile, 18, 14, 0}, Case{plain.tile, 17, 13, -3}, Case{plain.tile, 20, 16, 2},
                        Case{grid.image.FindTile(1, 1), 28, 28, -6}, Case{grid.image.FindTile(0, 0), 19, 19, 0},
                        Case{grid.image.FindTile(2, 2), 22, 22, -6}}) {
    Buffer<> whole(c.width, c.height, -7);
    whole.tile->SetOrigin(c.origin, c.origin);
    Context context(c.width, c.height);
    ASSERT_TRUE(Double<Processor>(c.source, whole, context.context));
    for (int32_t rows : {1, 2, 3, 4, 6, 64}) {
      for (int32_t first : {0, 1}) {
        for (int32_t begin = first; begin < c.height; begin += rows) {
          const int32_t end = std::min(c.height, begin + rows);
          Buffer<> band(c.width, rows, -9);
          band.tile->SetOrigin(c.origin, c.origin);
          auto& doubling = *static_cast<ScaleUp2Context*>(context.context);
          ASSERT_TRUE((DoubleLevelRows<YCC16Info, IsCubic>(c.source, band.tile, c.height, begin, end, doubling,
                                                           nullptr)));
          for (int32_t y = begin; y < end; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
              for (int ch = 0; ch < 3; ++ch) {
                // A value the whole doubling leaves unwritten (a destination reaching past the source) stays
                // unwritten in the band too.
                const int32_t expected = whole.At(x, y, ch) == -7 ? -9 : whole.At(x, y, ch);
                ASSERT_EQ(band.At(x, y - begin, ch), expected) << (IsCubic ? "cubic " : "linear ") << c.width << "x"
                                                                << c.height << " rows " << rows << " at " << x << ","
                                                                << y;
              }
            }
          }
        }
      }
    }
  }
}

TEST(LevelDoubling, BandsEqualTheWholeDoubling) {
  ExpectBandsEqualTheWholeDoubling<Linear, false>();
  ExpectBandsEqualTheWholeDoubling<Cubic, true>();
}

}  // namespace
}  // namespace VLAPIEX
