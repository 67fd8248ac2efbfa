// The Gaussian blur: blurs a 16-bit luminance plane or an 8- or 16-bit mask with a Gaussian of standard deviation
// radius / 4, by the recursive approximation of Young and van Vliet: a third-order recursive filter run forward and
// then backward along every row, then forward and backward along every column, in 64-bit fixed point.
//
// A tile pair is blurred whole and on its own (callers hand it tile 0 of whole-image views), so the parallelism is
// inside: the work image (square N x N blocks of 16-bit cells) is cut into stripes of whole blocks, block rows for
// the load, the row pass and the store, block columns for the column pass, and the stripes are shared out to the
// pool's threads, each taking the next stripe when done with its last; all stripes of a pass are joined before
// the next pass starts. Stripes write disjoint blocks
// and read the context only, so no lock is taken. Results do not depend on N, the stripe count or the threads.
//
// One run of the recursion over samples x[0..n-1], with the coefficient set (c1, c2, c3, cB) = (b1/b0, b2/b0, b3/b0,
// B) scaled by 2^31: the state starts at x[0] << F; for each sample acc = cB (x << F) + c1 s1 + c2 s2 + c3 s3,
// the state shifts and s1 = acc >> 31, and the sample becomes s1 >> F rounded to nearest and limited to the data's
// range, while the state keeps the unlimited value. F is 14 for 16-bit data and 22 for 8-bit data, so the
// fixed-point values of both lie near 2^30 and the products stay inside 64 bits. Rounding (not flooring) keeps
// a flat area flat through the four runs.
//
// A radius below 0.5 leaves the data as loaded (the row and the column passes both do nothing); a radius of 0 or
// less, or no context, is a plain copy. The stop flag is read before each pass, at the start of each stripe, after
// each forward run of a row (of a group of four rows with the constant coefficients) and after the whole forward
// column run; a stopped blur leaves what was written.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/block_image.h"
#include "image/image.h"
#include "processing/image_copy_processor.h"
#include "processing/image_processor.h"
#include "processing/tile_kinds.h"
#include "processing/worker_pool.h"

class CSDKValueDataList;
class CSDKValueList;

namespace VLAPIEX {

// The blur's run parameters; Prepare copies them.
struct GaussianBlurParams {
  uint8_t fromValueLists = 0;  // 1 when made from the value lists; read by no pass
  double radius = 0.0;         // sigma = radius / 4; <= 0 copies
  int32_t strength = 0;        // carried, not used by the blur
  int32_t threshold = 0;       // carried, not used by the blur
  int32_t haloSuppression = 0; // carried, not used by the blur
  int32_t threadCount = 8;     // stripes per pass, limited to 1..64
  CImage* workImage = nullptr;   // a block image of the member's data format and N, blurred in place; else ignored
  // A block image of the member's data format and N, attached to an image of the source's size, that the blur
  // loads, filters and stores in place of a work image of its own, so that repeated blurs of one size touch their
  // memory once; another size or kind is ignored. The caller keeps it while the context lives.
  CImage* scratchImage = nullptr;
  CImage* scaleImage = nullptr;  // tile 0 of the member's scale tile type selects a coefficient set per pixel
};

constexpr int kGaussianCoefficientSets = 4096;

struct GaussianBlurContext {
  int32_t blockColumns = 0;  // of the destination's largest tile
  int32_t blockRows = 0;
  GaussianBlurParams parameters;  // workImage null unless the caller's was taken
  double constantSet[4] = {0, 0, 0, 0};  // b1/b0, b2/b0, b3/b0, B for sigma = radius / 4
  // The four coefficients of set j (sigma = radius / 4 * j / 4095) scaled by 2^31: table t, entry j.
  std::unique_ptr<int64_t[]> coefficientTables[4];
  CImage* workImage = nullptr;  // the caller's work image, or the context's own
  std::unique_ptr<CImage> ownWorkImage;
  const CImageTile* scaleTile = nullptr;  // tile 0 of the scale image when it has the member's scale tile type
};

// The coefficients (b1/b0, b2/b0, b3/b0, B) for one sigma.
void GaussianCoefficients(double sigma, double (&set)[4]);
// Fills the context's tables and constant set for the radius.
void PrepareGaussianCoefficients(GaussianBlurContext& context);
// The first block of each of count stripes over blocks (single-precision steps), ending with blocks itself; fewer
// entries when a stripe reaches the end early.
std::vector<int32_t> GaussianBlurStripeStarts(int32_t blocks, int32_t count);
// The engine's scaled parameter values gb01..gb04 read into a parameter record (radius, strength, threshold and
// halo suppression; codes missing from either list read 0).
GaussianBlurParams GaussianBlurParamsFromValues(const CSDKValueDataList* values, const CSDKValueList* definitions,
                                                const int32_t* threadCount);

// Marks the blur processors (no data, no virtual operations).
class CGaussianBlurFilter {};

namespace blur_kernels {

// Runs stripe(first, end) over the `count` stripes of a pass on at most `workers` threads of the shared pool
// (inline when there is only one, or when no thread can be had), and returns when all have ended. Each thread takes
// the next stripe as soon as it is done with its last: a thread that starts late, or meets slower rows, takes
// fewer. The stripes are independent, so the pixels do not depend on which thread ran which.
template <class Stripe>
void RunStripes(int32_t blocks, int32_t count, int32_t workers, const Stripe& stripe) {
  if (blocks <= 0 || count <= 0) return;
  const std::vector<int32_t> starts = GaussianBlurStripeStarts(blocks, count);
  const int stripes = static_cast<int>(starts.size()) - 1;
  if (stripes <= 0) return;
  CWorkerPool::Common().RunShared(stripes, std::clamp(workers, 1, stripes), [&](int, int i) {
    stripe(starts[static_cast<size_t>(i)], starts[static_cast<size_t>(i) + 1]);
  });
}

}  // namespace blur_kernels

template <int StoreMode, class ScaleTile, class SourceTile, class DestinationTile, int N, int One>
class CGaussianBlurProcessor : public CImageProcessor, public CGaussianBlurFilter {
  using Data = TileInfoOf<SourceTile>;
  using WorkImage = CBlockImage<Data, N>;
  static_assert(Data::kChannels == 1, "the blur works on one-channel planes");
  static constexpr bool kEightBit = kIs8BitFormat<Data>;
  static constexpr int kShift = kEightBit ? 22 : 14;
  static constexpr int32_t kMax = kEightBit ? 255 : 65535;
  static constexpr int64_t kHalf = int64_t{1} << (kShift - 1);

 public:
  using CImageProcessor::PrepareFromValues;

  void* Prepare(CImage* source, CImage* destination, const void* parameters) override {
    if (parameters == nullptr) return nullptr;
    auto context = std::make_unique<GaussianBlurContext>();
    const auto ceilBlocks = [](int32_t size) { return size / N + (size % N != 0 ? 1 : 0); };
    context->blockColumns = destination != nullptr ? ceilBlocks(destination->GetMaxTileWidth()) : 0;
    context->blockRows = destination != nullptr ? ceilBlocks(destination->GetMaxTileHeight()) : 0;
    context->parameters = *static_cast<const GaussianBlurParams*>(parameters);
    auto* callerWork = dynamic_cast<WorkImage*>(context->parameters.workImage);
    context->parameters.workImage = callerWork;
    auto* scratch = dynamic_cast<WorkImage*>(context->parameters.scratchImage);
    context->parameters.scratchImage = nullptr;
    if (callerWork != nullptr) {
      context->workImage = callerWork;
    } else if (scratch != nullptr && source != nullptr && scratch->GetWidth() == source->GetWidth() &&
               scratch->GetHeight() == source->GetHeight() &&
               scratch->GetBlockCount() == int64_t{scratch->GetBlockColumns()} * scratch->GetBlockRows() &&
               scratch->GetBlockCount() > 0) {
      // The load pass rewrites every cell, past the image edge too, so the scratch starts as a fresh image would.
      context->workImage = scratch;
    } else {
      auto own = std::make_unique<WorkImage>();
      // Cells past the image edge are filtered too (never stored): they start at 0, as every fresh block does,
      // rather than at a value that for 8-bit data could exceed the range the fixed point is sized for.
      if (source != nullptr) own->AttachToSource(source, false);
      context->workImage = own.get();
      context->ownWorkImage = std::move(own);
    }
    CImage* scaleImage = context->parameters.scaleImage;
    context->scaleTile = scaleImage != nullptr ? dynamic_cast<const ScaleTile*>(scaleImage->GetTile(0)) : nullptr;
    PrepareGaussianCoefficients(*context);
    return context.release();
  }

  // Reads radius, strength, threshold and halo suppression from the values gb01..gb04 and the thread count from
  // the int that record points to; no work image, no scale image.
  void* PrepareFromValues(CImage* source, CImage* destination, const CSDKValueDataList* values,
                          const CSDKValueList* definitions, const void* record) override {
    const GaussianBlurParams parameters =
        GaussianBlurParamsFromValues(values, definitions, static_cast<const int32_t*>(record));
    return Prepare(source, destination, &parameters);
  }

  void FreeContext(void* context) override { delete static_cast<GaussianBlurContext*>(context); }

  bool ProcessTile(CImageTile* source, CImageTile* destination, void* context, const CancelFlag* stop) override {
    if (source == nullptr || destination == nullptr) return false;
    auto* blur = static_cast<GaussianBlurContext*>(context);
    if (blur == nullptr || !(blur->parameters.radius > 0.0)) {
      if (IsStopRequested(stop)) return false;
      CImageCopyProcessor<SourceTile, DestinationTile> copy;
      void* copyContext = copy.Prepare(nullptr, nullptr, nullptr);
      const bool finished = copy.ProcessTile(source, destination, copyContext, stop);
      copy.FreeContext(copyContext);
      return finished;
    }
    auto* work = static_cast<WorkImage*>(blur->workImage);
    const bool ownWork = blur->parameters.workImage == nullptr;
    const auto& from = static_cast<const SourceTile&>(*source);
    const auto& to = static_cast<const DestinationTile&>(*destination);
    for (int pass = 0; pass < 4; ++pass) {
      if (IsStopRequested(stop)) return false;
      if ((pass == 0 || pass == 3) && !ownWork) continue;
      RunPass(pass, from, to, *blur, *work, stop);
    }
    return !IsStopRequested(stop);
  }

 private:
  // The coefficients of one sample: the constant set, or the set a scale pixel selects.
  struct Coefficients {
    const GaussianBlurContext& context;
    const ScaleTile* scale;
    int64_t constant[4];

    explicit Coefficients(const GaussianBlurContext& blur)
        : context(blur), scale(static_cast<const ScaleTile*>(blur.scaleTile)) {
      for (int t = 0; t < 4; ++t) constant[t] = blur.coefficientTables[t][kGaussianCoefficientSets - 1];
    }
    int32_t ScaleWidth() const { return scale->GetWidth(); }
    int32_t ScaleHeight() const { return scale->GetHeight(); }
    // The set of the scale pixel at (x, y): 16-bit p selects p >> 4, 8-bit p selects 16 p + 15.
    int32_t SetAt(int32_t x, int32_t y) const {
      int32_t pixel = 0;
      if constexpr (ViewTileTraits<ScaleTile>::kIsView) {
        const auto* address = scale->GetBuffer().GetPixelAddress(x, y);
        pixel = address != nullptr ? *address : 0;
      } else {
        pixel = *scale->ChannelAddress(x, y, 0);
      }
      return kIs8BitFormat<typename ScaleTile::InfoType> ? pixel * 16 + 15 : pixel >> 4;
    }
    int64_t Table(int t, int32_t set) const { return context.coefficientTables[t][set]; }
  };

  struct State {
    int64_t s1, s2, s3;
    void Start(int32_t sample) { s1 = s2 = s3 = int64_t{sample} << kShift; }
    // One step of the recursion with c = (c1, c2, c3, cB); returns the stored sample.
    uint16_t Step(int32_t sample, int64_t c1, int64_t c2, int64_t c3, int64_t cB) {
      const int64_t accumulator = cB * (int64_t{sample} << kShift) + c1 * s1 + c2 * s2 + c3 * s3;
      s3 = s2;
      s2 = s1;
      s1 = accumulator >> 31;
      return static_cast<uint16_t>(std::clamp<int64_t>((s1 + kHalf) >> kShift, 0, kMax));
    }
  };

  // trunc(radius + 0.5) >= 1, without converting a huge radius to an integer.
  static bool FiltersAtAll(const GaussianBlurContext& blur) { return blur.parameters.radius >= 0.5; }

  void RunPass(int pass, const SourceTile& source, const DestinationTile& destination,
               const GaussianBlurContext& blur, WorkImage& work, const CancelFlag* stop) {
    const int32_t threads = std::clamp(blur.parameters.threadCount, 1, 64);
    const int32_t blocks = pass == 2 ? blur.blockColumns : blur.blockRows;
    // The store pass asks for one stripe per block row, at most 64; the others take one block row (or column)
    // per stripe, shared out to the threads.
    const int32_t count = pass == 3 ? std::min(blocks, 64) : blocks;
    blur_kernels::RunStripes(blocks, count, std::min(threads, count), [&](int32_t first, int32_t end) {
      if (IsStopRequested(stop)) return;
      switch (pass) {
        case 0: LoadStripe(source, work, first, end); break;
        case 1: RowPass(blur, work, first, end, stop); break;
        case 2: ColumnPass(blur, work, first, end, stop); break;
        default: StoreStripe(source, destination, work, first, end); break;
      }
    });
  }

  // Source pixels of block rows [first, end) into the work image, unscaled; every other cell of those block rows
  // (past the source's edge, or without a source pixel) becomes 0, as in a fresh work image, so that a work image
  // used before gives the same result.
  static void LoadStripe(const SourceTile& source, WorkImage& work, int32_t first, int32_t end) {
    constexpr int32_t kCell = ViewTileTraits<SourceTile>::kCellSize;
    const int32_t fullWidth = work.GetBlockColumns() * N;
    const int32_t rowsEnd = std::min(end, work.GetBlockRows()) * N;
    const int32_t width = std::min(source.GetWidth(), fullWidth);
    const int32_t height = std::min(source.GetHeight(), rowsEnd);
    const auto& cells = source.GetBuffer();
    const auto clear = [&work](int32_t y, int32_t from, int32_t to) {
      for (int32_t x = from; x < to; x = (x / N + 1) * N) {
        std::fill_n(work.GetBlock(x / N, y / N) + (y % N) * N + x % N, std::min(to, (x / N + 1) * N) - x, uint16_t{0});
      }
    };
    for (int32_t y = first * N; y < height; ++y) {
      for (int32_t x = 0; x < width;) {
        const int32_t spanEnd = std::min({width, (x / kCell + 1) * kCell, (x / N + 1) * N});
        const auto* in = cells.GetPixelAddress(source.GetX0() + x, source.GetY0() + y);
        uint16_t* out = work.GetBlock(x / N, y / N) + (y % N) * N + x % N;
        if (in != nullptr) {
          for (int32_t i = 0; i < spanEnd - x; ++i) out[i] = in[i];
        } else {
          std::fill_n(out, spanEnd - x, uint16_t{0});
        }
        x = spanEnd;
      }
      clear(y, width, fullWidth);
    }
    for (int32_t y = std::max(first * N, height); y < rowsEnd; ++y) clear(y, 0, fullWidth);
  }

  // Work values of block rows [first, end) into the destination: as they are (store mode 0), or where the blur
  // lowered a pixel, only three quarters of the loss (store mode 1).
  static void StoreStripe(const SourceTile& source, const DestinationTile& destination, WorkImage& work,
                          int32_t first, int32_t end) {
    constexpr int32_t kCell = ViewTileTraits<DestinationTile>::kCellSize;
    const int32_t width = std::min(destination.GetWidth(), work.GetBlockColumns() * N);
    const int32_t height = std::min({destination.GetHeight(), end * N, work.GetBlockRows() * N});
    const auto& cells = destination.GetBuffer();
    for (int32_t y = first * N; y < height; ++y) {
      for (int32_t x = 0; x < width;) {
        const int32_t spanEnd = std::min({width, (x / kCell + 1) * kCell, (x / N + 1) * N});
        auto* out = cells.GetPixelAddress(destination.GetX0() + x, destination.GetY0() + y);
        const uint16_t* in = work.GetBlock(x / N, y / N) + (y % N) * N + x % N;
        if (out != nullptr) {
          for (int32_t i = 0; i < spanEnd - x; ++i) {
            int32_t value = in[i];
            if constexpr (StoreMode == 1) {
              const auto* original =
                  source.GetBuffer().GetPixelAddress(source.GetX0() + x + i, source.GetY0() + y);
              const int32_t before = original != nullptr ? *original : value;
              value = value > before ? value : (3 * value + before) >> 2;
            }
            out[i] = static_cast<typename Data::Sample>(std::min(value, kMax));
          }
        }
        x = spanEnd;
      }
    }
  }

  // Pass 1: forward and backward along every row of block rows [first, end).
  static void RowPass(const GaussianBlurContext& blur, WorkImage& work, int32_t first, int32_t end,
                      const CancelFlag* stop) {
    if (!FiltersAtAll(blur) || first * N > work.GetHeight()) return;
    const Coefficients coefficients(blur);
    const bool scaled = coefficients.scale != nullptr;
    const int32_t blockColumns = work.GetBlockColumns();
    const int32_t last = std::min(work.GetWidth(), blockColumns * N) - 1;
    if (last < 0) return;
    if (!scaled) {
      RowGroupsWithConstantSet(work, first, end, last, coefficients.constant, stop);
      return;
    }
    const int32_t forwardEnd = std::min(coefficients.ScaleWidth(), blockColumns * N);
    std::vector<uint16_t*> row(static_cast<size_t>(blockColumns));
    for (int32_t blockRow = first; blockRow < std::min(end, work.GetBlockRows()); ++blockRow) {
      for (int32_t inBlock = 0; inBlock < N; ++inBlock) {
        const int32_t y = blockRow * N + inBlock;
        if (y >= coefficients.ScaleHeight()) return;
        for (int32_t column = 0; column < blockColumns; ++column) {
          row[static_cast<size_t>(column)] = work.GetBlock(column, blockRow) + inBlock * N;
        }
        const auto at = [&](int32_t x) -> uint16_t& { return row[static_cast<size_t>(x / N)][x % N]; };
        State state;
        if (forwardEnd > 0) {
          state.Start(row[0][0]);
          for (int32_t x = 0; x < forwardEnd; ++x) {
            const int32_t set = coefficients.SetAt(x, y);
            at(x) = state.Step(at(x), coefficients.Table(0, set), coefficients.Table(1, set),
                               coefficients.Table(2, set), coefficients.Table(3, set));
          }
        }
        if (IsStopRequested(stop)) return;
        state.Start(at(last));
        // The scale pixel is read from the scale tile's last column down, in step with the work row.
        for (int32_t x = last, scaleX = coefficients.ScaleWidth() - 1; x >= 0 && scaleX >= 0; --x, --scaleX) {
          const int32_t set = coefficients.SetAt(scaleX, y);
          at(x) = state.Step(at(x), coefficients.Table(0, set), coefficients.Table(1, set),
                             coefficients.Table(2, set), coefficients.Table(3, set));
        }
      }
    }
  }

  // Rows blurred side by side: each row's recursion waits on its own last step, so a worker runs a group of rows of
  // one block row together and the processor overlaps their multiplications. Every row goes through exactly the
  // steps it would alone.
  static constexpr int32_t kRowGroup = 4;
  static_assert(N % kRowGroup == 0, "a block's rows divide into groups");

  // Pass 1 with the constant coefficient set: forward over the whole block rows, backward from the last column of
  // the image.
  static void RowGroupsWithConstantSet(WorkImage& work, int32_t first, int32_t end, int32_t last, const int64_t* c,
                                       const CancelFlag* stop) {
    const int32_t blockColumns = work.GetBlockColumns();
    const int64_t c1 = c[0], c2 = c[1], c3 = c[2], cB = c[3];
    for (int32_t blockRow = first; blockRow < std::min(end, work.GetBlockRows()); ++blockRow) {
      for (int32_t inBlock = 0; inBlock < N; inBlock += kRowGroup) {
        State states[kRowGroup];
        const uint16_t* firstSamples = work.GetBlock(0, blockRow) + inBlock * N;
        for (int32_t k = 0; k < kRowGroup; ++k) states[k].Start(firstSamples[k * N]);
        for (int32_t column = 0; column < blockColumns; ++column) {
          uint16_t* samples = work.GetBlock(column, blockRow) + inBlock * N;
          for (int32_t i = 0; i < N; ++i) {
            for (int32_t k = 0; k < kRowGroup; ++k) {
              samples[k * N + i] = states[k].Step(samples[k * N + i], c1, c2, c3, cB);
            }
          }
        }
        if (IsStopRequested(stop)) return;
        const uint16_t* lastSamples = work.GetBlock(last / N, blockRow) + inBlock * N + last % N;
        for (int32_t k = 0; k < kRowGroup; ++k) states[k].Start(lastSamples[k * N]);
        for (int32_t column = last / N; column >= 0; --column) {
          uint16_t* samples = work.GetBlock(column, blockRow) + inBlock * N;
          for (int32_t i = column == last / N ? last % N : N - 1; i >= 0; --i) {
            for (int32_t k = 0; k < kRowGroup; ++k) {
              samples[k * N + i] = states[k].Step(samples[k * N + i], c1, c2, c3, cB);
            }
          }
        }
      }
    }
  }

  // Pass 2: down and up along every column of block columns [first, end), one block row at a time, each column's
  // state carried from block row to block row.
  static void ColumnPass(const GaussianBlurContext& blur, WorkImage& work, int32_t first, int32_t end,
                         const CancelFlag* stop) {
    if (!FiltersAtAll(blur) || first * N >= work.GetWidth()) return;
    const Coefficients coefficients(blur);
    const bool scaled = coefficients.scale != nullptr;
    const int32_t endColumn = std::min(end, work.GetBlockColumns());
    const int32_t workHeight = std::min(work.GetHeight(), work.GetBlockRows() * N);
    if (endColumn <= first || workHeight <= 0) return;
    const int32_t columns = (endColumn - first) * N;
    // With a scale image, columns only below its width and rows only below its height.
    const int32_t activeColumns = scaled ? std::clamp(coefficients.ScaleWidth() - first * N, 0, columns) : columns;
    const int32_t forwardRows =
        scaled ? std::min(coefficients.ScaleHeight(), work.GetBlockRows() * N) : work.GetBlockRows() * N;
    const int32_t backwardStart = scaled ? std::min(workHeight, coefficients.ScaleHeight()) - 1 : workHeight - 1;
    std::vector<State> states(static_cast<size_t>(columns));
    const int64_t* c = coefficients.constant;

    const auto runRow = [&](int32_t y, bool start) {
      const int32_t blockRow = y / N, inBlock = y % N;
      for (int32_t block = 0; block * N < activeColumns; ++block) {
        uint16_t* samples = work.GetBlock(first + block, blockRow) + inBlock * N;
        State* state = states.data() + block * N;
        const int32_t count = std::min(N, activeColumns - block * N);
        if (start) {
          for (int32_t i = 0; i < count; ++i) state[i].Start(samples[i]);
        }
        if (!scaled) {
          for (int32_t i = 0; i < count; ++i) samples[i] = state[i].Step(samples[i], c[0], c[1], c[2], c[3]);
        } else {
          for (int32_t i = 0; i < count; ++i) {
            const int32_t set = coefficients.SetAt((first + block) * N + i, y);
            samples[i] = state[i].Step(samples[i], coefficients.Table(0, set), coefficients.Table(1, set),
                                       coefficients.Table(2, set), coefficients.Table(3, set));
          }
        }
      }
    };
    for (int32_t y = 0; y < forwardRows; ++y) runRow(y, y == 0);
    if (IsStopRequested(stop)) return;
    for (int32_t y = backwardStart; y >= 0; --y) runRow(y, y == backwardStart);
  }
};

// The blur of the engine's luminance planes: 16-bit sources (type 2) take the member whose scale image is a
// 16-bit mask view with 128-pixel cells; otherwise variant 0 and 1 take views of 128- and 64-pixel cells over
// 128-pixel blocks, any other variant views of 32-pixel cells over 64-pixel blocks. The caller owns it.
CImageProcessor* CreateGaussianBlurProcessor(int32_t imageType, int32_t variant);

}  // namespace VLAPIEX
