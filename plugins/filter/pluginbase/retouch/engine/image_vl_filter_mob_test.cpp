#include "retouch/engine/image_vl_filter_mob.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <vector>

#include "processing/scale_down_bilinear_processor.h"
#include "platform/os/zeroed_memory.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/engine/testing/memory_application.h"
#include "retouch/engine/testing/synthetic_portrait.h"

namespace VLAPIEX {
namespace {

using Kind = CImageVLFilterMob::StageKind;
using vl::testing::CMemoryApplication;
using vl::testing::MemoryPicture;
using vl::testing::SyntheticPortrait;

std::vector<Kind> Kinds(const CImageVLFilterMob& engine) {
  std::vector<Kind> kinds;
  for (const auto& stage : engine.GetStages()) kinds.push_back(stage.kind);
  return kinds;
}

int Count(const std::vector<Kind>& kinds, Kind kind) { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }

// A picture in plain RGB8 tiles of the given size, as the viewer's level images are.
std::unique_ptr<CImage> MakeImage(const MemoryPicture& picture, int32_t tileSize) {
  auto image = std::make_unique<CGenericImage<CPlainTile<RRGGBB8Info>>>();
  image->SetFormat(kImageTypeRgb8, 3, 24);
  image->SetSize(picture.width, picture.height);
  if (!image->BuildTileLayout(tileSize, tileSize, false)) return nullptr;
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    auto* tile = static_cast<CPlainTile<RRGGBB8Info>*>(image->GetTile(i));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      for (int32_t x = 0; x < tile->GetWidth(); ++x) {
        for (int c = 0; c < 3; ++c) *tile->ChannelAddress(x, y, c) = picture.At(tile->GetX0() + x, tile->GetY0() + y)[c];
      }
    }
  }
  image->SetTilesValid(true);
  return image;
}

class EngineTest : public ::testing::Test {
 protected:
  void Load(int32_t width, int32_t height, int32_t tileSize, int32_t channels = 3) {
    app_.SetPicture(SyntheticPortrait(width, height, channels), tileSize);
    ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
    app_.SyncEngineValues();
  }
  CImageVLFilterMob& Engine() { return *app_.Engine(); }
  CImage* Source() { return app_.Function()->GetSourceImage(); }
  CImage* Destination() { return app_.Function()->GetDestinationImage(); }
  // The full-scale preview: the mask is made at half size and doubled.
  bool BuildFullScalePreview() {
    half_.reset(CreateHalfSizeImage(Source()));
    return Engine().BuildPipeline(Source(), Destination(), half_.get(), Destination()) && Engine().CreateMask();
  }
  // A final render at full depth (or 8 bits) on the given number of workers; the destination's picture.
  MemoryPicture Render(int32_t threads) {
    app_.SetThreadPreference(threads);
    EXPECT_TRUE(app_.Function()->Run(true));
    return CMemoryApplication::ReadPicture(*Destination());
  }

  CMemoryApplication app_;
  std::unique_ptr<CImage> half_;
};

TEST_F(EngineTest, DefaultPassQueuesMaskDoublingSmoothingBlursAndEnhancements) {
  Load(384, 256, 128);
  app_.SetValue(FourCC("stvM"), 50);  // sharpness
  app_.SetValue(FourCC("rgBl"), 30);  // softness
  ASSERT_TRUE(BuildFullScalePreview());
  ASSERT_TRUE(Engine().Run());
  EXPECT_TRUE(Engine().IsPassQueued());
  const std::vector<Kind> expected = {Kind::kSmoothingMaskUpscale, Kind::kEnhancementMaskUpscale, Kind::kSmoothing,
                                      Kind::kYPlaneCopy, Kind::kYPlaneBlur, Kind::kYPlaneCopy, Kind::kYPlaneBlur,
                                      Kind::kEnhancements};
  EXPECT_EQ(Kinds(Engine()), expected);
  // A second pass without Cancel smooths nothing again and keeps the mask.
  ASSERT_TRUE(Engine().Run());
  const std::vector<Kind> kinds = Kinds(Engine());
  EXPECT_EQ(Count(kinds, Kind::kSmoothing), 1);
  EXPECT_EQ(Count(kinds, Kind::kSmoothingMaskUpscale), 1);
  EXPECT_EQ(Count(kinds, Kind::kEnhancements), 2);
  // After Cancel the mask and the smoothing are queued again.
  Engine().Cancel();
  EXPECT_FALSE(Engine().IsPassQueued());
  EXPECT_TRUE(Engine().GetStages().empty());
  ASSERT_TRUE(Engine().Run());
  EXPECT_EQ(Kinds(Engine()), expected);
}

// A pass after a cancel renders the skin mask again only when something it reads changed; the doubling of the
// mask onto the full-size layout is queued either way (the cancelled pass may have cut it short).
TEST_F(EngineTest, APassKeepsTheSkinMaskUnlessOneOfItsInputsChanged) {
  Load(384, 256, 128);
  ASSERT_TRUE(BuildFullScalePreview());
  auto pass = [&] {
    Engine().Cancel();
    ASSERT_TRUE(Engine().Run());
    Engine().GetOwnController()->Run(true, CThreadController::kNoKey);
  };
  pass();
  // A mark in the rendered mask shows whether the next pass rendered it again.
  uint8_t* sample = Engine().GetMask()->GetSmoothingMask(-1)->GetTile(0)->GetData();
  const uint8_t mark = static_cast<uint8_t>(*sample ^ 0x5A);
  *sample = mark;
  app_.SetValue(FourCC("stvN"), 12);  // fine detail: the smoothing, not the mask
  pass();
  EXPECT_EQ(*sample, mark);
  EXPECT_EQ(Count(Kinds(Engine()), Kind::kSmoothingMaskUpscale), 1);
  app_.SetValue(FourCC("vlSh"), 85);  // the skin colour's hue
  pass();
  EXPECT_NE(*sample, mark);
}

TEST_F(EngineTest, QueuedStagesFollowTheValues) {
  struct Case {
    const char* name;
    std::vector<std::pair<FourCharCode, int32_t>> values;
    std::vector<Kind> expected;
  };
  const std::vector<Case> cases = {
      {"no smoothing: a plain copy",
       {{FourCC("stnS"), 0}, {FourCC("stvM"), 0}, {FourCC("rgBl"), 0}},
       {Kind::kSmoothingMaskUpscale, Kind::kEnhancementMaskUpscale, Kind::kCopy, Kind::kEnhancements}},
      {"enhancements off: no blurs",
       {{FourCC("vlEe"), 0}, {FourCC("stvM"), 60}, {FourCC("rgBl"), 40}},
       {Kind::kSmoothingMaskUpscale, Kind::kEnhancementMaskUpscale, Kind::kSmoothing, Kind::kEnhancements}},
      {"sharpness and softness 0: no blurs",
       {{FourCC("stvM"), 0}, {FourCC("rgBl"), 0}},
       {Kind::kSmoothingMaskUpscale, Kind::kEnhancementMaskUpscale, Kind::kSmoothing, Kind::kEnhancements}},
      {"white matte: the mask alone", {{FourCC("vlSa"), 1}},
       {Kind::kSmoothingMaskUpscale, Kind::kEnhancementMaskUpscale, Kind::kShowMatte}},
  };
  Load(384, 256, 128);
  for (const Case& c : cases) {
    app_.SyncEngineValues();
    for (const auto& [code, value] : c.values) app_.SetValue(code, value);
    Engine().Cancel();
    ASSERT_TRUE(BuildFullScalePreview()) << c.name;
    ASSERT_TRUE(Engine().Run()) << c.name;
    EXPECT_EQ(Kinds(Engine()), c.expected) << c.name;
    Engine().Cancel();
    for (const auto& [code, value] : c.values) {
      const CSDKValue* definition = app_.Function()->FindParameter(code);
      app_.SetValue(code, definition->GetDefault());
    }
  }
}

TEST_F(EngineTest, ProgressCountsOpenTilesOfEveryStage) {
  Load(640, 512, 128);  // 20 tiles
  EXPECT_EQ(Engine().GetProgress(), -1);
  // The mask at full size needs no doubling: the matte is the only stage.
  ASSERT_TRUE(Engine().BuildPipeline(Source(), Destination(), Source(), Destination()));
  app_.SetValue(FourCC("vlSa"), 2);
  ASSERT_TRUE(Engine().Run());
  ASSERT_EQ(Kinds(Engine()), std::vector<Kind>{Kind::kShowMatte});
  EXPECT_EQ(Engine().GetProgress(), 0);
  CImageProcessorThreadController* controller = Engine().GetControllerInUse();
  const auto key = static_cast<uintptr_t>(Engine().GetStages()[0].job);
  for (int i = 0; i < 15; ++i) controller->RemovePending(controller->GetPendingData(0, key));
  EXPECT_EQ(Engine().GetProgress(), 75);
  controller->Run(true, CThreadController::kNoKey);
  EXPECT_EQ(Engine().GetProgress(), 100);
}

// The mask doublings run several tiles per item: a pass not yet started must read 0, not the share of tiles
// beyond the items' count, and every item that ends may only raise the figure.
TEST_F(EngineTest, ProgressStartsAtZeroAndRisesAsItemsOfSeveralTilesEnd) {
  Load(1536, 1024, 128);  // 96 tiles
  ASSERT_TRUE(BuildFullScalePreview());
  ASSERT_TRUE(Engine().Run());
  CImageProcessorThreadController* controller = Engine().GetControllerInUse();
  bool grouped = false;
  for (const auto& stage : Engine().GetStages()) {
    grouped |= controller->GetPendingCount(static_cast<uintptr_t>(stage.job)) < stage.image->GetTileCount();
  }
  ASSERT_TRUE(grouped) << "no stage runs several tiles per item";
  EXPECT_EQ(Engine().GetProgress(), 0);
  int last = 0;
  for (const auto& stage : Engine().GetStages()) {
    const auto key = static_cast<uintptr_t>(stage.job);
    while (controller->GetPendingCount(key) > 0) {
      controller->RemovePending(controller->GetPendingData(0, key));
      const int progress = Engine().GetProgress();
      EXPECT_GE(progress, last);
      last = progress;
    }
  }
  EXPECT_EQ(last, 100);
}

TEST_F(EngineTest, BuildPipelineRefusesMissingImagesAndLayoutsOffTheBlockGrid) {
  Load(384, 256, 128);
  ASSERT_TRUE(BuildFullScalePreview());
  CImage* block = Engine().GetBlockImage();
  EXPECT_FALSE(Engine().BuildPipeline(Source(), Destination(), half_.get(), nullptr));
  EXPECT_FALSE(Engine().BuildPipeline(nullptr, Destination(), half_.get(), Destination()));
  EXPECT_EQ(Engine().GetBlockImage(), block);
  ASSERT_TRUE(Engine().Run());

  // Tiles of 100 pixels start off the 128-pixel block grid: an error, not a skipped tile.
  CMemoryApplication other;
  other.SetPicture(SyntheticPortrait(384, 256), 100);
  ASSERT_TRUE(other.Function()->AcquireImages(false, true));
  std::unique_ptr<CImage> half(CreateHalfSizeImage(other.Function()->GetSourceImage()));
  EXPECT_FALSE(other.Engine()->BuildPipeline(other.Function()->GetSourceImage(), other.Function()->GetDestinationImage(),
                                             half.get(), other.Function()->GetDestinationImage()));
  EXPECT_FALSE(other.Function()->Run(true));
}

TEST_F(EngineTest, SmoothingNeedsTheSourceInAPyramid) {
  Load(384, 256, 128);
  std::unique_ptr<CImage> loose = MakeImage(SyntheticPortrait(384, 256), 128);
  std::unique_ptr<CImage> half(CreateHalfSizeImage(loose.get()));
  ASSERT_TRUE(Engine().BuildPipeline(loose.get(), Destination(), half.get(), Destination()));
  EXPECT_FALSE(Engine().Run());
}

TEST_F(EngineTest, FinalRenderIsTheSameOnAnyNumberOfWorkers) {
  struct Layout {
    int32_t width, height, tileSize, channels;
  };
  const Layout layouts[] = {{384, 256, 128, 3}, {520, 300, 128, 3}, {640, 384, 256, 4}};
  for (const Layout& layout : layouts) {
    CMemoryApplication app;
    app.SetPicture(SyntheticPortrait(layout.width, layout.height, layout.channels), layout.tileSize);
    app.SetValue(FourCC("stvM"), 40);
    app.SetValue(FourCC("rgBl"), 25);
    std::vector<MemoryPicture> results;
    for (int32_t threads : {1, 2, 4, 8}) {
      app.SetThreadPreference(threads);
      ASSERT_TRUE(app.Function()->Run(true)) << layout.width << " on " << threads;
      results.push_back(CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()));
    }
    // Source and destination over whole-image buffers, as the standalone program hands them over: their tiles
    // have the image's row stride instead of their own.
    app.SetWholeImageBuffers(true);
    ASSERT_TRUE(app.Function()->Run(true)) << layout.width << " over whole-image buffers";
    results.push_back(CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()));
    for (size_t i = 1; i < results.size(); ++i) {
      EXPECT_EQ(results[i].pixels, results[0].pixels) << layout.width << "x" << layout.height << " run " << i;
    }
    // The render did something: the skin changed, and not everywhere by the same amount.
    const MemoryPicture before = SyntheticPortrait(layout.width, layout.height, layout.channels);
    EXPECT_NE(results[0].pixels, before.pixels);
  }
}

// A batch (pixel blocks kept) renders photo after photo through one engine, which keeps its smoothing scratch from
// one render to the next: each photo comes out as a fresh engine renders it alone, whatever was rendered before.
TEST_F(EngineTest, ABatchsRendersGiveWhatFreshEnginesGive) {
  struct Layout {
    int32_t width, height, tileSize, channels;
    bool sixteenBit;
  };
  const auto render = [](CMemoryApplication& app, const Layout& layout, uint32_t seed) {
    app.SetPicture(SyntheticPortrait(layout.width, layout.height, layout.channels, seed), layout.tileSize);
    app.SetSixteenBit(layout.sixteenBit);
    app.SetThreadPreference(4);
    app.Function()->Start();
    const bool rendered = app.Function()->Run(true);
    MemoryPicture picture = CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage());
    app.Function()->FreeImages();
    EXPECT_TRUE(rendered);
    return picture;
  };
  const uint32_t seeds[] = {7, 11, 7};
  for (const Layout& layout : {Layout{384, 256, 128, 3, false}, Layout{384, 256, 128, 4, false},
                               Layout{384, 256, 128, 3, true}}) {
    std::vector<MemoryPicture> fresh;
    for (uint32_t seed : seeds) {
      CMemoryApplication alone;
      fresh.push_back(render(alone, layout, seed));
    }
    vl::os::PixelBlockKeeper batch;
    CMemoryApplication app;
    for (size_t i = 0; i < std::size(seeds); ++i) {
      EXPECT_EQ(render(app, layout, seeds[i]).pixels, fresh[i].pixels) << layout.channels << " photo " << i;
    }
    EXPECT_NE(fresh[0].pixels, fresh[1].pixels);
  }
}

// A final render that no other follows gives the source pyramid's first coarser levels back as its smoothing
// passes them, and the function lets the pyramid go after it; in a batch the level is kept, and so is the pyramid.
// Both give the same pixels, and a render after either, with the images read again or not, builds its pyramid
// afresh.
TEST_F(EngineTest, AFinalRenderThatNoOtherFollowsLetsTheSourcePyramidGo) {
  std::vector<MemoryPicture> results;
  for (const bool batch : {false, true}) {
    std::optional<vl::os::PixelBlockKeeper> keeper;
    if (batch) keeper.emplace();
    CMemoryApplication app;
    app.SetPicture(SyntheticPortrait(648, 392), 128);
    app.SetThreadPreference(4);
    for (const bool reacquire : {true, true, false}) {
      ASSERT_TRUE(app.Function()->Run(reacquire)) << batch << " reading the images " << reacquire;
      EXPECT_EQ(app.Function()->GetSourcePyramid() == nullptr, !batch) << batch;
      results.push_back(CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()));
    }
  }
  for (size_t i = 1; i < results.size(); ++i) EXPECT_EQ(results[i].pixels, results[0].pixels) << "render " << i;
}

// A final render that no other follows, of a source its application can read again, gives each source tile back
// once the levels and the masks are made (but for the tiles the smoothing's first items start on) and after every
// item that reads it, and reads it again for the next:
// the pixels are those of a render that keeps its source, at either depth, with transparency or a selection, on
// any number of workers. Afterwards no tile holds pixels, and the next render reads the images again; in a batch
// nothing goes back.
TEST_F(EngineTest, AFinalRenderThatReadsItsSourceTilesAgainGivesThePixelsOfOneThatKeepsThem) {
  struct Layout {
    int32_t width, height, tileSize, channels;
    bool sixteenBit, selection;
  };
  const Layout layouts[] = {{520, 300, 128, 3, false, false},
                            {648, 392, 256, 3, true, false},
                            {390, 270, 128, 4, true, false},
                            {520, 300, 128, 3, false, true},
                            // Tiles of several huge pages, whose rows the smoothing gives back as it passes them.
                            {1300, 1100, 0, 3, true, false}};
  for (const Layout& layout : layouts) {
    MemoryPicture picture = SyntheticPortrait(layout.width, layout.height, layout.channels);
    if (layout.selection) {
      picture.mask.resize(static_cast<size_t>(layout.width) * layout.height);
      for (size_t i = 0; i < picture.mask.size(); ++i) picture.mask[i] = static_cast<uint8_t>(i * 7 % 256);
    }
    for (const int32_t threads : {1, 3, 8}) {
      SCOPED_TRACE(::testing::Message() << layout.width << "x" << layout.height << "x" << layout.channels << " "
                                        << layout.sixteenBit << " on " << threads);
      const auto render = [&](CMemoryApplication& app, bool reacquire) {
        app.SetThreadPreference(threads);
        EXPECT_TRUE(app.Function()->Run(reacquire));
        return CMemoryApplication::ReadPicture(*app.Function()->GetDestinationImage()).pixels;
      };
      CMemoryApplication keeping;
      keeping.SetPicture(picture, layout.tileSize);
      keeping.SetSixteenBit(layout.sixteenBit);
      const std::vector<uint8_t> kept = render(keeping, true);
      EXPECT_EQ(keeping.tilesReadAgain, 0);

      CMemoryApplication reading;
      reading.SetPicture(picture, layout.tileSize);
      reading.SetSixteenBit(layout.sixteenBit);
      reading.SetReadsSourceTilesAgain(true);
      EXPECT_EQ(render(reading, true), kept);
      const CImage* source = reading.Function()->GetSourceImage();
      ASSERT_NE(source, nullptr);
      // Every tile for the enhancements, and for the smoothing but those its first items start on.
      const int32_t tiles = source->GetTileCount();
      EXPECT_EQ(reading.tilesReadAgain, 2 * tiles - std::min(threads, tiles));
      // A read takes the processors no worker holds: never more than the render's, and more than the host's thread
      // for the tiles of the enhancements' first items, which start as the stages before them end.
      const auto [fewest, most] =
          std::minmax_element(reading.processorsOfReadsAgain.begin(), reading.processorsOfReadsAgain.end());
      EXPECT_GE(*fewest, 1);
      EXPECT_LE(*most, threads);
      EXPECT_EQ(*most > 1, threads > 1);
      for (int32_t i = 0; i < source->GetTileCount(); ++i) EXPECT_EQ(source->GetTile(i)->GetData(), nullptr) << i;
      const int sourceReads = reading.sourceReads;
      EXPECT_EQ(render(reading, false), kept);
      EXPECT_EQ(reading.sourceReads, sourceReads + 1) << "the images are read again";

      vl::os::PixelBlockKeeper batch;
      const int readsBefore = reading.tilesReadAgain;
      EXPECT_EQ(render(reading, true), kept);
      EXPECT_EQ(reading.tilesReadAgain, readsBefore);
      EXPECT_NE(reading.Function()->GetSourceImage()->GetTile(0)->GetData(), nullptr);
    }
  }
}

// A tile that cannot be read again (the host cancelled or failed) ends the render as a failure before any tile is
// handed over, whether the smoothing or the enhancements needed it; the next render goes through.
TEST_F(EngineTest, ASourceTileThatCannotBeReadAgainFailsTheRenderAndHandsNothingOver) {
  // Read ahead between the render's ticks, or as an item starts (several items starting at once).
  for (const int32_t threads : {3, 8}) {
    for (const int failed : {1, 4, 8}) {
      SCOPED_TRACE(::testing::Message() << failed << " on " << threads);
      CMemoryApplication app;
      app.SetPicture(SyntheticPortrait(520, 300), 128);
      app.SetWritesRenderedTiles(true);
      app.SetReadsSourceTilesAgain(true);
      app.SetThreadPreference(threads);
      app.failedReadAgain = failed;
      EXPECT_FALSE(app.Function()->Run(true));
      EXPECT_EQ(app.tilesReadAgain, failed) << "no tile is read after the failure";
      EXPECT_TRUE(app.Provider()->writtenRects.empty());
      EXPECT_TRUE(app.Function()->Run(true));
      EXPECT_EQ(app.Provider()->writtenRects.size(),
                static_cast<size_t>(app.Function()->GetSourceImage()->GetTileCount()));
    }
  }
}

// The blocks of tiles given back: the largest few are kept, a tile read again takes the smallest that holds it, and
// one that none holds gets a fresh block.
TEST(SpareTileBlocks, KeepsTheLargestAndLendsTheSmallestThatFits) {
  CSpareTileBlocks spare(2);
  const auto block = [](int64_t bytes) {
    return static_cast<uint8_t*>(vl::os::AllocatePixels(static_cast<size_t>(bytes)));
  };
  uint8_t* small = block(4096);
  uint8_t* middle = block(8192);
  uint8_t* large = block(16384);
  const long live = vl::os::LivePixelBlocks();
  spare.Keep(middle, 8192);
  spare.Keep(small, 4096);
  spare.Keep(large, 16384);
  EXPECT_EQ(spare.Count(), 2u);
  EXPECT_EQ(vl::os::LivePixelBlocks(), live - 1) << "the smallest went back";
  uint8_t* fresh = spare.Take(32768);
  EXPECT_NE(fresh, middle);
  EXPECT_NE(fresh, large);
  EXPECT_EQ(spare.Take(6000), middle);
  EXPECT_EQ(spare.Take(6000), large);
  for (uint8_t* taken : {fresh, middle, large}) vl::os::FreePixels(taken);
  spare.Keep(block(4096), 4096);
  spare.Clear();
  EXPECT_EQ(spare.Count(), 0u);
  EXPECT_EQ(vl::os::LivePixelBlocks(), live - 3);
}

TEST_F(EngineTest, FinalRenderIgnoresTheMatteAndKeepsTransparencyWithoutEnhancements) {
  Load(384, 256, 128, 4);
  const MemoryPicture plain = Render(2);
  app_.SetValue(FourCC("vlSa"), 1);
  EXPECT_EQ(Render(2).pixels, plain.pixels);
  app_.SetValue(FourCC("vlSa"), 0);
  app_.SetValue(FourCC("vlEe"), 0);
  const MemoryPicture smoothedOnly = Render(2);
  const MemoryPicture before = SyntheticPortrait(384, 256, 4);
  for (int32_t y = 0; y < before.height; ++y) {
    for (int32_t x = 0; x < before.width; ++x) ASSERT_EQ(smoothedOnly.At(x, y)[3], before.At(x, y)[3]) << x << "," << y;
  }
}

TEST_F(EngineTest, SixteenBitRenderMatchesTheEightBitOne) {
  app_.SetPicture(SyntheticPortrait(384, 256), 128);
  const MemoryPicture eight = Render(4);
  app_.SetSixteenBit(true);
  const MemoryPicture sixteen = Render(4);
  ASSERT_EQ(app_.Function()->GetDestinationImage()->GetTypeCode(), kImageTypeRgb16);
  int64_t differenceSum = 0;
  int32_t largest = 0;
  for (size_t i = 0; i < eight.pixels.size(); ++i) {
    const int32_t difference = std::abs(int32_t{eight.pixels[i]} - sixteen.pixels[i]);
    differenceSum += difference;
    largest = std::max(largest, difference);
  }
  EXPECT_LT(static_cast<double>(differenceSum) / eight.pixels.size(), 1.5);
  EXPECT_LE(largest, 24);
}

// While a final render's tiles run it says how far they have come, so that a batch's bar can follow it.
TEST_F(EngineTest, AFinalRenderReportsTheShareOfItsTilesDoneWhileTheyRun) {
  Load(384, 256, 128);
  Render(2);
  const std::vector<int>& reported = app_.renderProgress;
  ASSERT_FALSE(reported.empty());
  EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
  EXPECT_GE(reported.front(), 0);
  EXPECT_LE(reported.back(), 100);
  EXPECT_GT(reported.back(), reported.front()) << "it moves as the tiles are done";
}

// Hears which items of a controller start and end, in the order the controller's thread sees them.
class ItemLog final : public CThreadHandler {
 public:
  struct Entry {
    int64_t job;
    int32_t tile;
    bool started;
  };
  void OnUpdate(CThreadController*) override {}
  bool OnThreadStarting(CThreadController*, CThreadObject* item) override { return Add(item, true); }
  bool OnThreadFinished(CThreadController*, CThreadObject* item) override { return Add(item, false); }
  std::vector<Entry> entries;

 private:
  bool Add(CThreadObject* item, bool started) {
    const auto* object = dynamic_cast<CImageProcessorThreadController::ThreadObject*>(item);
    if (object != nullptr && object->destinationTile != nullptr) {
      entries.push_back({object->GetJobId(), object->destinationTile->GetIndex(), started});
    }
    return true;
  }
};

// A final render doubles the enhancement mask tile by tile behind the smoothing, each tile after the smoothing of
// its tile and only when no enhancement can start (one worker: never a tile ahead of the enhancements), so that
// the full-size mask is not made beside the smoothing's scratch. The pixels are the same on any number of workers.
TEST_F(EngineTest, AFinalRenderDoublesTheEnhancementMaskBehindTheSmoothing) {
  struct Case {
    int32_t width, height, threads;
  };
  // One worker on six tiles doubles one tile per item.
  for (const Case& c : {Case{640, 384, 4}, Case{384, 256, 1}}) {
    Load(c.width, c.height, 128);
    const MemoryPicture alone = Render(2);
    ItemLog log;
    Engine().GetOwnController()->AddObserver(&log);
    const MemoryPicture spread = Render(c.threads);
    Engine().GetOwnController()->RemoveObserver(&log);
    EXPECT_EQ(spread.pixels, alone.pixels) << c.threads;

    const std::vector<CImageVLFilterMob::Stage>& stages = app_.renderStages;
    const auto jobOf = [&](Kind kind) {
      const auto stage = std::find_if(stages.begin(), stages.end(), [kind](const auto& s) { return s.kind == kind; });
      return stage != stages.end() ? stage->job : int64_t{0};
    };
    std::vector<Kind> kinds;
    for (const auto& stage : stages) kinds.push_back(stage.kind);
    const std::vector<Kind> expected = {Kind::kSmoothing, Kind::kEnhancementMaskUpscale, Kind::kEnhancements};
    ASSERT_EQ(kinds, expected);
    const int64_t smoothing = jobOf(Kind::kSmoothing), doubling = jobOf(Kind::kEnhancementMaskUpscale),
                  enhancements = jobOf(Kind::kEnhancements);
    const auto tiles = static_cast<size_t>(Source()->GetTileCount());
    std::vector<bool> smoothed(tiles, false), doubled(tiles, false), enhanced(tiles, false);
    int doublings = 0;
    for (const ItemLog::Entry& entry : log.entries) {
      const auto tile = static_cast<size_t>(entry.tile);
      if (entry.job == smoothing && !entry.started) smoothed[tile] = true;
      if (entry.job == enhancements && !entry.started) enhanced[tile] = true;
      if (entry.job != doubling || !entry.started) continue;
      EXPECT_TRUE(smoothed[tile]) << "tile " << tile << " doubled before smoothed, " << c.threads << " workers";
      if (c.threads == 1) {
        for (size_t before = 0; before < tiles; ++before) {
          EXPECT_TRUE(!doubled[before] || enhanced[before])
              << "tile " << tile << " doubled with tile " << before << "'s enhancements still to run";
        }
      }
      doubled[tile] = true;
      ++doublings;
    }
    EXPECT_GT(doublings, 0);
  }
}

TEST_F(EngineTest, RenderFailuresAreReported) {
  // No images.
  EXPECT_FALSE(app_.Engine()->Process());
  app_.SetPicture(SyntheticPortrait(384, 256), 128);
  // The host cancels through its progress report.
  app_.Provider()->acceptTiles = 2;
  EXPECT_FALSE(app_.Function()->Run(true));
  // The plug-in's host refuses a tile.
  app_.SetWritesRenderedTiles(true);
  app_.Provider()->progress.clear();
  EXPECT_FALSE(app_.Function()->Run(true));
  EXPECT_EQ(app_.Provider()->writtenRects.size(), 3u);
  app_.Provider()->acceptTiles = 1 << 30;
  app_.Provider()->writtenRects.clear();
  EXPECT_TRUE(app_.Function()->Run(true));
  EXPECT_EQ(app_.Provider()->writtenRects.size(), 6u);
  EXPECT_EQ(app_.Engine()->GetMask(), nullptr);
}

// The three preview engines of the viewer give the same pictures on one shared controller as each alone. Levels 1
// and 2 render from the luminance/chroma pyramid of the source, their masks from 8-bit copies of the same size.
TEST_F(EngineTest, PreviewLevelsAloneOrTogetherGiveTheSamePictures) {
  app_.SetPicture(SyntheticPortrait(1024, 768), 512);
  ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
  app_.SyncEngineValues();
  app_.SetValue(FourCC("stvM"), 40);
  app_.SetValue(FourCC("rgBl"), 25);
  CImagePyramid* pyramid = app_.Function()->GetSourcePyramid()->GetPyramid();
  std::unique_ptr<CImage> half(CreateHalfSizeImage(Source()));
  std::unique_ptr<CImage> quarter(CreateHalfSizeImage(half.get()));
  CImage* maskSources[3] = {half.get(), half.get(), quarter.get()};
  struct Level {
    std::unique_ptr<CImage> destination;
    std::unique_ptr<CImageVLFilterMob> engine;
  };
  auto makeLevels = [&] {
    std::vector<Level> levels(3);
    for (int32_t shift = 0; shift < 3; ++shift) {
      Level& level = levels[shift];
      CImage* source = pyramid->GetLevel(shift);
      auto destination = std::make_unique<CGenericImage<CPlainTile<RRGGBB8Info>>>();
      destination->SetFormat(kImageTypeRgb8, 3, 24);
      EXPECT_TRUE(CImage::RescaleTileLayout(destination.get(), source, 1024, 1024, false));
      level.destination = std::move(destination);
      level.engine = std::make_unique<CImageVLFilterMob>(&app_, app_.Function());
      level.engine->SetValues(app_.Engine()->GetValues());
      level.engine->SetScaleShift(shift);
      level.engine->PrepareSmoothingTables();
      EXPECT_TRUE(level.engine->BuildPipeline(source, level.destination.get(), maskSources[shift],
                                              level.destination.get()))
          << shift;
      EXPECT_TRUE(level.engine->CreateMask());
    }
    return levels;
  };
  std::vector<MemoryPicture> alone;
  {
    std::vector<Level> levels = makeLevels();
    for (Level& level : levels) {
      ASSERT_TRUE(level.engine->Run());
      level.engine->GetOwnController()->Run(true, CThreadController::kNoKey);
      alone.push_back(CMemoryApplication::ReadPicture(*level.destination));
    }
  }
  CImageProcessorThreadController shared;
  shared.SetMaxThreads(4);
  std::vector<Level> levels = makeLevels();
  for (Level& level : levels) {
    level.engine->SetThreadController(&shared);
    ASSERT_TRUE(level.engine->Run());
  }
  shared.Run(true, CThreadController::kNoKey);
  for (size_t i = 0; i < levels.size(); ++i) {
    const MemoryPicture together = CMemoryApplication::ReadPicture(*levels[i].destination);
    EXPECT_EQ(together.pixels, alone[i].pixels) << "level " << i;
    // Each level is the picture at its size, not an empty or garbled one: its centre is skin-coloured.
    const uint8_t* centre = together.At(together.width / 2, together.height * 45 / 100);
    EXPECT_GT(centre[0], centre[2] + 40) << "level " << i;
  }
}


// A preview engine keeps what one pass built (the colour-tone tables, the skin mask) for the next while the values
// allow: every pass of a slider drag must give what a fresh engine gives for the same values, whatever changed.
TEST_F(EngineTest, PreviewPassesGiveWhatAFreshEngineGivesForTheSameValues) {
  app_.SetPicture(SyntheticPortrait(512, 384), 256);
  ASSERT_TRUE(app_.Function()->AcquireImages(false, true));
  app_.SyncEngineValues();
  CImage* source = app_.Function()->GetSourcePyramid()->GetPyramid()->GetLevel(1);
  std::unique_ptr<CImage> half(CreateHalfSizeImage(Source()));
  auto destination = std::make_unique<CGenericImage<CPlainTile<RRGGBB8Info>>>();
  destination->SetFormat(kImageTypeRgb8, 3, 24);
  ASSERT_TRUE(CImage::RescaleTileLayout(destination.get(), source, 1024, 1024, false));
  auto makeEngine = [&] {
    auto engine = std::make_unique<CImageVLFilterMob>(&app_, app_.Function());
    engine->SetScaleShift(1);
    engine->PrepareSmoothingTables();
    EXPECT_TRUE(engine->BuildPipeline(source, destination.get(), half.get(), destination.get()));
    EXPECT_TRUE(engine->CreateMask());
    return engine;
  };
  // One pass as the viewer runs it after a change: the old pass cancelled, the current values, every stage.
  auto pass = [&](CImageVLFilterMob& engine) {
    engine.Cancel();
    engine.SetValues(*app_.GetSession()->GetParameters());
    EXPECT_TRUE(engine.Run());
    engine.GetOwnController()->Run(true, CThreadController::kNoKey);
    return CMemoryApplication::ReadPicture(*destination);
  };
  struct Step {
    FourCharCode code;
    int32_t value;
  };
  // Warmth, tint, contrast and brightness move the tone tables; sharpness and softness leave them as they were.
  // Fine detail leaves the skin mask as it was; hue, feathering and Use Mask change what it reads.
  const Step steps[] = {{FourCC("stvM"), 30}, {FourCC("st4V"), 15}, {FourCC("rgBl"), 25}, {FourCC("vlHu"), -10},
                        {FourCC("st4W"), -12}, {FourCC("st4X"), 9}, {FourCC("st4V"), 0},  {FourCC("stvN"), 12},
                        {FourCC("vlSh"), 85},  {FourCC("vlSx"), 40}, {FourCC("stUM"), 60}, {FourCC("stvM"), 10}};
  app_.SetThreadPreference(4);
  const std::unique_ptr<CImageVLFilterMob> dragged = makeEngine();
  MemoryPicture previous = pass(*dragged);
  for (const Step& step : steps) {
    app_.SetValue(step.code, step.value);
    const MemoryPicture after = pass(*dragged);
    EXPECT_EQ(after.pixels, pass(*makeEngine()).pixels) << step.value;
    // The step changed the picture: a pass that kept stale tables or skipped a stage would not.
    EXPECT_NE(after.pixels, previous.pixels) << step.value;
    previous = after;
  }
}

}  // namespace
}  // namespace VLAPIEX
