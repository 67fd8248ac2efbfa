/*
 * Tests the shared CImageProcessor behaviour with a RecordingProcessor that logs each Prepare,
 * FreeContext and ProcessTile call, with the context and stop pointer it received. ImagePair
 * builds matching two-tile source and destination mask images, and each test drives RunSequential,
 * ProcessPair or the preparation forms over them. The checks cover the selection and valid-flag
 * table, repeated dirty runs, null contexts and short destinations. They also cover ProcessPair's
 * outcomes for finished, stopped, refused and null-processor cases, forwarding of every
 * preparation form, distinct empty contexts, and a typed inverting kernel checked pixel by pixel.
 */
#include "processing/image_processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "image/generic_image.h"
#include "image/image_tile_info.h"

namespace VLAPIEX {
namespace {

// Records what the framework asks of a processor.
class RecordingProcessor : public CImageProcessor {
 public:
  bool returnNullContext = false;
  bool refuse = false;
  int prepared = 0;
  int freed = 0;
  const void* lastParameters = nullptr;
  // Starts at a non-null value so a test can tell that FreeContext was given null rather than
  // never called.
  void* freedContext = reinterpret_cast<void*>(1);
  std::vector<int32_t> processed;
  std::vector<void*> contexts;
  std::vector<const CancelFlag*> cancels;
  // Its address is the context Prepare hands out, so tests compare the recorded contexts against
  // &context.
  int context = 0;

  void* Prepare(CImage*, CImage*, const void* parameters) override {
    ++prepared;
    lastParameters = parameters;
    return returnNullContext ? nullptr : &context;
  }
  void FreeContext(void* freedOne) override {
    ++freed;
    freedContext = freedOne;
  }
  bool ProcessTile(CImageTile* source, CImageTile*, void* tileContext, const CancelFlag* cancel) override {
    processed.push_back(source->GetIndex());
    contexts.push_back(tileContext);
    cancels.push_back(cancel);
    // With refuse set the kernel reports unfinished work without any stop flag, which is how a
    // refusal looks to the framework.
    return !refuse;
  }
};

struct ImagePair {
  CImage source{kImageTypeMask8, 256, 128, 0, 1, nullptr, false};
  CImage destination{kImageTypeMask8, 256, 128, 0, 1, nullptr, false};
  ImagePair() {
    EXPECT_TRUE(source.BuildTileLayout(128, 128, true));  // two tiles, no pixels needed
    // The destination copies the source's tile layout, so tile i of both images covers the same
    // area.
    EXPECT_TRUE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, true));
  }
};

// Without BuildTileLayout the images report no tiles, yet the run still pairs one Prepare with one
// FreeContext.
TEST(ImageProcessor, SourceWithoutTilesStillPreparesAndFrees) {
  CImage source(kImageTypeMask8, 256, 128, 0, 1, nullptr, false);
  CImage destination(kImageTypeMask8, 256, 128, 0, 1, nullptr, false);
  RecordingProcessor processor;
  processor.RunSequential(&source, &destination, nullptr, false);
  EXPECT_EQ(processor.prepared, 1);
  EXPECT_EQ(processor.freed, 1);
  EXPECT_TRUE(processor.processed.empty());
}

TEST(ImageProcessor, SelectionAndValidFlags) {
  struct Case {
    bool sourceValid, destinationValid, onlyDirty;
    bool processed, destinationAfter;
  };
  // Fields in order: source valid, destination valid, onlyDirty, expected processed, expected
  // destination flag. Traced examples: {false, true, false} is processed because onlyDirty is off,
  // and the destination takes the source's false. {true, true, true} is skipped, so the
  // destination stays true.
  const Case cases[] = {
      {false, false, true, false, false}, {false, true, true, false, true}, {true, true, true, false, true},
      {true, false, true, true, true},    {false, true, false, true, false}, {true, false, false, true, true},
      {true, true, false, true, true},    {false, false, false, true, false},
  };
  for (const Case& c : cases) {
    ImagePair images;
    images.source.GetTile(1)->SetValid(c.sourceValid);
    images.destination.GetTile(1)->SetValid(c.destinationValid);
    // Tile 0 is valid on both sides, so under onlyDirty it is never selected; only tile 1 varies
    // between cases.
    images.source.GetTile(0)->SetValid(true);
    images.destination.GetTile(0)->SetValid(true);
    RecordingProcessor processor;
    processor.RunSequential(&images.source, &images.destination, nullptr, c.onlyDirty);
    const bool tileOneProcessed =
        std::find(processor.processed.begin(), processor.processed.end(), 1) != processor.processed.end();
    EXPECT_EQ(tileOneProcessed, c.processed) << c.sourceValid << c.destinationValid << c.onlyDirty;
    EXPECT_EQ(images.destination.GetTile(1)->IsValid(), c.destinationAfter)
        << c.sourceValid << c.destinationValid << c.onlyDirty;
  }
}

// The first run copies each valid source flag onto its destination. The second onlyDirty run
// therefore finds no invalid destination and processes nothing, while still preparing and freeing
// its own context.
TEST(ImageProcessor, SecondDirtyRunProcessesNothing) {
  ImagePair images;
  images.source.SetTilesValid(true);
  images.destination.SetTilesValid(false);
  RecordingProcessor processor;
  processor.RunSequential(&images.source, &images.destination, nullptr, true);
  EXPECT_EQ(processor.processed, (std::vector<int32_t>{0, 1}));
  processor.processed.clear();
  processor.RunSequential(&images.source, &images.destination, nullptr, true);
  EXPECT_TRUE(processor.processed.empty());
  EXPECT_EQ(processor.prepared, 2);
  EXPECT_EQ(processor.freed, 2);
}

// One Prepare serves both tiles: both ProcessTile calls see the same context, neither gets a stop
// flag, and that context is the one freed.
TEST(ImageProcessor, OneContextForEveryPairAndNoCancelFlag) {
  ImagePair images;
  RecordingProcessor processor;
  const int parameter = 512;
  processor.RunSequential(&images.source, &images.destination, &parameter, false);
  EXPECT_EQ(processor.lastParameters, &parameter);
  EXPECT_EQ(processor.contexts, (std::vector<void*>{&processor.context, &processor.context}));
  EXPECT_EQ(processor.cancels, (std::vector<const CancelFlag*>{nullptr, nullptr}));
  EXPECT_EQ(processor.freedContext, &processor.context);
}

// A null preparation does not stop the run; the null reaches both kernels and FreeContext
// unchanged.
TEST(ImageProcessor, NullContextIsPassedOn) {
  ImagePair images;
  RecordingProcessor processor;
  processor.returnNullContext = true;
  processor.RunSequential(&images.source, &images.destination, nullptr, false);
  EXPECT_EQ(processor.processed.size(), 2u);
  EXPECT_EQ(processor.contexts, (std::vector<void*>{nullptr, nullptr}));
  EXPECT_EQ(processor.freed, 1);
  EXPECT_EQ(processor.freedContext, nullptr);
}

TEST(ImageProcessor, DestinationWithFewerTilesStopsTheRun) {
  ImagePair images;
  // Only one 128-wide tile, so the run breaks at source tile 1 after processing tile 0 and still
  // frees once.
  CImage shorter(kImageTypeMask8, 128, 128, 0, 1, nullptr, false);
  ASSERT_TRUE(shorter.BuildTileLayout(128, 128, true));
  RecordingProcessor processor;
  processor.RunSequential(&images.source, &shorter, nullptr, false);
  EXPECT_EQ(processor.processed, (std::vector<int32_t>{0}));
  EXPECT_EQ(processor.freed, 1);
}

TEST(ImageProcessor, StoppedPairIsLeftInvalidAndNullProcessorSetsNothing) {
  struct Case {
    const char* what;
    bool nullProcessor;
    uint8_t stop;
    bool destinationBefore, finished, destinationAfter;
    // Defaults to false so the first four aggregate cases need not name it.
    bool refuse = false;
  };
  // Traced example for "stopped": the kernel returns true, but the stop byte is 1, so
  // CopyValidFlag marks the previously valid destination not valid and ProcessPair returns false.
  const Case cases[] = {
      {"finished", false, 0, false, true, true},
      {"stopped", false, 1, true, false, false},
      {"null processor", true, 0, false, false, false},
      {"null processor keeps a valid tile", true, 0, true, false, true},
      {"refused", false, 0, true, false, false, true},
  };
  for (const Case& c : cases) {
    ImagePair images;
    images.source.GetTile(0)->SetValid(true);
    images.destination.GetTile(0)->SetValid(c.destinationBefore);
    RecordingProcessor processor;
    processor.refuse = c.refuse;
    CancelFlag stop{c.stop};
    const bool finished = CImageProcessor::ProcessPair(c.nullProcessor ? nullptr : &processor,
                                                       images.source.GetTile(0), images.destination.GetTile(0),
                                                       nullptr, &stop);
    EXPECT_EQ(finished, c.finished) << c.what;
    EXPECT_EQ(images.destination.GetTile(0)->IsValid(), c.destinationAfter) << c.what;
    EXPECT_EQ(processor.processed.size(), c.nullProcessor ? 0u : 1u) << c.what;
  }
}

// Overrides nothing of its own, so every preparation call below goes through the base forwarding
// forms.
class ParameterEcho : public RecordingProcessor {};

TEST(ImageProcessor, PreparationFormsForwardToPrepare) {
  ParameterEcho processor;
  int record = 7;
  CImage image;
  processor.PrepareFromValues(&image, &image, nullptr, nullptr, &record, nullptr, nullptr);
  EXPECT_EQ(processor.lastParameters, &record);
  processor.PrepareFromValues(&image, &image, nullptr, nullptr, &record, 3);
  EXPECT_EQ(processor.lastParameters, &record);
  // Cleared first, so the following check cannot pass on the value left by the previous call.
  processor.lastParameters = nullptr;
  processor.PrepareFromValues(&image, &image, nullptr, nullptr, &record);
  EXPECT_EQ(processor.lastParameters, &record);
  processor.PrepareFromParams(&image, &image, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(processor.lastParameters, nullptr);
  // Set to the record beforehand, so reading null afterwards proves Prepare was called again with
  // null parameters.
  processor.lastParameters = &record;
  processor.PrepareFromParams(&image, &image, static_cast<const CSDKValueDataList*>(nullptr), nullptr, nullptr, 0);
  EXPECT_EQ(processor.lastParameters, nullptr);
  processor.lastParameters = &record;
  processor.PrepareFromSettings(&image, &image, nullptr, nullptr, &record, 0);
  EXPECT_EQ(processor.lastParameters, nullptr);
  // One Prepare per preparation call: six forms, six calls.
  EXPECT_EQ(processor.prepared, 6);
}

TEST(ImageProcessor, EmptyContextsAreBlocksOfTheirOwn) {
  // A threaded run prepares one context per worker and frees each on its own: a shared block would be freed
  // twice, and a null one is refused by the kernels that check their context.
  std::vector<void*> contexts;
  for (int worker = 0; worker < 4; ++worker) contexts.push_back(CImageProcessor::PrepareEmptyContext());
  for (void* context : contexts) EXPECT_NE(context, nullptr);
  // The set has as many members as the vector only when all four pointers differ.
  EXPECT_EQ(std::set<void*>(contexts.begin(), contexts.end()).size(), contexts.size());
  for (void* context : contexts) CImageProcessor::FreeEmptyContext(context);
}

// A kernel written against the typed-tile interface: inverts an 8-bit mask, reading the stop flag every 8 rows.
template <class SourceTile, class DestinationTile>
class InvertProcessor : public CImageProcessor {
 public:
  // Each Prepare allocates its own empty context, so every worker's context can be freed on its
  // own.
  void* Prepare(CImage*, CImage*, const void*) override { return PrepareEmptyContext(); }
  void FreeContext(void* context) override { FreeEmptyContext(context); }
  bool ProcessTile(CImageTile* source, CImageTile* destination, void*, const CancelFlag* cancel) override {
    const auto& from = static_cast<const SourceTile&>(*source);
    const auto& to = static_cast<const DestinationTile&>(*destination);
    for (int32_t y = 0; y < from.GetHeight(); ++y) {
      // The flag is read on rows 0, 8, 16 and so on; a stop set between those rows takes effect at
      // the next multiple of 8. A null flag lets the whole tile run.
      if (cancel != nullptr && y % 8 == 0 && cancel->load() != 0) return false;
      const auto* in = from.ChannelRow(y, kMask);
      auto* out = to.ChannelRow(y, kMask);
      for (int32_t x = 0; x < from.GetWidth(); ++x) {
        // Both indexes are scaled by the tile type's sample step, which turns a pixel column into
        // a sample offset within the row.
        out[x * DestinationTile::kSampleStep] = static_cast<uint8_t>(255 - in[x * SourceTile::kSampleStep]);
      }
    }
    return true;
  }
};

TEST(ImageProcessor, TypedKernelRunsOverEveryTile) {
  using MaskTile = CImageTileInfo<M8_Info, CImageTileBuffer<M8_Info>>;
  // 300 by 200 is not a multiple of 128, so the check below uses each tile's own width and height,
  // not the nominal tile size.
  CImage source(kImageTypeMask8, 300, 200, 1, false);
  ASSERT_TRUE(source.BuildTileLayout(128, 128, true));
  for (int32_t y = 0; y < 200; ++y) {
    // Values wrap at 8 bits. For example, at x 299 and y 199 the sum 498 is stored as 242.
    for (int32_t x = 0; x < 300; ++x) source.GetBuffer()[y * source.GetRowStride() + x] = static_cast<uint8_t>(x + y);
  }
  CGenericImage<MaskTile> destination;
  destination.SetFormat(kImageTypeMask8, 1, 8);
  ASSERT_TRUE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, false));
  InvertProcessor<MaskTile, MaskTile> processor;
  processor.RunSequential(&source, &destination, nullptr, false);
  // RunSequential copies each source flag with no stop, so this holds only because every source
  // tile is valid.
  EXPECT_TRUE(destination.AreAllTilesValid());
  for (int32_t i = 0; i < destination.GetTileCount(); ++i) {
    const MaskTile* tile = destination.GetTypedTile(i);
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      for (int32_t x = 0; x < tile->GetWidth(); ++x) {
        // Tile origin plus local offset gives the image coordinate the source was filled from. At
        // x 299 and y 199 that gives 255 minus 242, which is 13.
        const int expected = 255 - static_cast<uint8_t>(tile->GetX0() + x + tile->GetY0() + y);
        ASSERT_EQ(*tile->ChannelAddress(x, y, kMask), expected) << i << ": " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace VLAPIEX
