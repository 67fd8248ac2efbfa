/*
 * Tests of the image-processor controller, driven by a test processor that numbers the contexts it
 * prepares, records each tile it runs and can hold chosen tiles on their worker. Each test
 * prepares or registers jobs and queues tile pairs. It then drives the controller either with a
 * waiting Run or by ticking OnTimer from the test thread, and checks the processor's records, the
 * controller's queries and the destination tiles' valid flags. The processor's fault counter turns
 * misuse of a context into a failed expectation: a context serving two tiles at once, freed while
 * in use, or giving its memory back while in use or after being freed.
 */
#include "processing/image_processor_thread_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "image/image_tile_info.h"
#include "platform/os/event.h"

namespace VLAPIEX {
namespace {

using ::testing::ElementsAre;

// Tiles without pixels: the controller only schedules, so the processor below never touches pixel memory.
struct TiledPair {
  CImage source;
  CImage destination;
  // Both images are one tile high: 128 pixels high and 128 per tile wide. The destination's layout
  // is rescaled from the source's at 1024/1024, so tile i of both images describes the same part.
  explicit TiledPair(int32_t tiles)
      : source(kImageTypeMask8, 128 * tiles, 128, 0, 1, nullptr, false),
        destination(kImageTypeMask8, 128 * tiles, 128, 0, 1, nullptr, false) {
    EXPECT_TRUE(source.BuildTileLayout(128, 128, true));
    EXPECT_TRUE(CImage::RescaleTileLayout(&destination, &source, 1024, 1024, true));
  }
  CImageTile* Source(int32_t i) const { return source.GetTile(i); }
  CImageTile* Destination(int32_t i) const { return destination.GetTile(i); }
};

// One finished ProcessTile call, recorded after the kernel returned, so a tile appears here only
// once its run is over.
struct TileRun {
  int32_t tile;
  void* context;
  std::thread::id thread;
  bool sawStop;
};

// Hands out numbered contexts, checks that no context serves two tiles at once or is freed while in use, and can
// hold chosen tiles on their worker until released or stopped.
class GatedProcessor : public CImageProcessor {
 public:
  // Contexts never freed through FreeContext are still owned here; the ones FreeContext deleted
  // have already left live_.
  ~GatedProcessor() override {
    for (int* context : live_) delete context;
  }

  // Contexts are distinct heap ints numbered 1, 2, … across every job of this processor, so tests
  // can compare their pointers.
  void* Prepare(CImage*, CImage*, const void*) override {
    std::lock_guard lock(mutex_);
    auto* context = new int(++prepared_);
    live_.insert(context);
    return context;
  }
  void FreeContext(void* context) override {
    std::lock_guard lock(mutex_);
    auto* number = static_cast<int*>(context);
    // Freeing a context that a running kernel still holds is the fault these tests look for;
    // freed_ counts every call, even one on a context already gone.
    if (inUse_.count(number)) ++faults_;
    if (live_.erase(number)) delete number;
    ++freed_;
  }
  // Records which context gave its memory back and how many tiles had run by then.
  void ReleaseContextMemory(void* context) override {
    std::lock_guard lock(mutex_);
    // A context that is running, or already freed, must not give its memory back. The count of
    // runs recorded so far shows how late in the stage the release came.
    if (inUse_.count(static_cast<int*>(context)) || !live_.count(static_cast<int*>(context))) ++faults_;
    released_.push_back({static_cast<int*>(context), static_cast<int>(runs_.size())});
  }
  std::vector<std::pair<int*, int>> Released() {
    std::lock_guard lock(mutex_);
    return released_;
  }

  bool ProcessTile(CImageTile* source, CImageTile*, void* context, const CancelFlag* cancel) override {
    auto* number = static_cast<int*>(context);
    std::shared_ptr<vl::os::Event> gate;
    {
      std::lock_guard lock(mutex_);
      // A null context or one already inserted means the controller lent the same context to two
      // running tiles, or lent none.
      if (!number || !inUse_.insert(number).second) ++faults_;
      ++atOnce_;
      // mostAtOnce_ is the peak of concurrent kernels, used to show that a pool of one context
      // allows one run at a time.
      mostAtOnce_ = std::max(mostAtOnce_, atOnce_);
      const auto held = gates_.find(source->GetIndex());
      if (held != gates_.end()) gate = held->second;
    }
    bool sawStop = false;
    // A held tile waits in 1 ms slices and checks the cancel flag between them, so a stop ends the
    // wait within about a millisecond. A manual-reset gate stays open once released.
    while (gate && !gate->Wait(1)) {
      if (cancel && cancel->load()) {
        sawStop = true;
        break;
      }
    }
    std::lock_guard lock(mutex_);
    inUse_.erase(number);
    --atOnce_;
    runs_.push_back({source->GetIndex(), context, std::this_thread::get_id(), sawStop});
    // A stopped run returns false, so the controller sees a stop rather than a refusal.
    return !sawStop;
  }

  // The gate is looked up when the kernel starts, so Hold must come before the tile starts
  // running.
  void Hold(int32_t tile) {
    std::lock_guard lock(mutex_);
    gates_[tile] = std::make_shared<vl::os::Event>(vl::os::Event::ResetMode::Manual);
  }
  // at() requires that the tile was held first.
  void Release(int32_t tile) {
    std::lock_guard lock(mutex_);
    gates_.at(tile)->Set();
  }
  std::vector<TileRun> Runs() {
    std::lock_guard lock(mutex_);
    return runs_;
  }
  std::optional<TileRun> RunOf(int32_t tile) {
    for (const TileRun& run : Runs()) {
      if (run.tile == tile) return run;
    }
    return std::nullopt;
  }
  bool Ran(int32_t tile) { return RunOf(tile).has_value(); }
  // Null for a tile that has not finished a run.
  void* ContextOf(int32_t tile) { return RunOf(tile) ? RunOf(tile)->context : nullptr; }

  struct Counts {
    int prepared, freed, faults, mostAtOnce, live;
  };
  Counts Snapshot() {
    std::lock_guard lock(mutex_);
    return {prepared_, freed_, faults_, mostAtOnce_, static_cast<int>(live_.size())};
  }

 private:
  std::mutex mutex_;
  int prepared_ = 0, freed_ = 0, faults_ = 0, atOnce_ = 0, mostAtOnce_ = 0;
  std::set<int*> live_, inUse_;
  std::map<int32_t, std::shared_ptr<vl::os::Event>> gates_;
  std::vector<TileRun> runs_;
  std::vector<std::pair<int*, int>> released_;
};

// Drives an asynchronous Run from the test thread with no time limit; a condition that never comes
// true hangs the test.
template <typename Done>
void TickUntil(CThreadController& controller, Done done) {
  while (!done()) {
    controller.OnTimer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

TEST(ImageProcessorThreadController, JobIdsFollowOneByOneAcrossControllers) {
  GatedProcessor processor;
  CImageProcessorThreadController first, second;
  const int64_t a = first.RegisterProcessor(&processor);
  const int64_t b = second.RegisterProcessor(&processor);
  const int64_t c = first.PrepareContexts(&processor, nullptr, nullptr, nullptr);
  // Ids come from the process-wide counter, so other tests may already have taken some; only the
  // lower bound and the one-by-one order are fixed.
  EXPECT_GE(a, 2);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
}

TEST(ImageProcessorThreadController, DrainedStagesGiveTheirContextsMemoryBackBeforeLaterStages) {
  GatedProcessor earlier, later;
  TiledPair images(5);
  CImageProcessorThreadController controller;
  // Two workers give each job two contexts; five tiles per stage leave each context idle before
  // the stage ends.
  controller.SetMaxThreads(2);
  const int64_t first = controller.PrepareContexts(&earlier, &images.source, &images.destination, nullptr);
  // The second stage reads the first stage's destinations and writes into the first stage's
  // sources. The priorities 1 and 2 make it run after the first.
  const int64_t second = controller.PrepareContexts(&later, &images.destination, &images.source, nullptr);
  controller.SetHandlerPriority(static_cast<uintptr_t>(first), 1);
  controller.SetHandlerPriority(static_cast<uintptr_t>(second), 2);
  for (int32_t i = 0; i < 5; ++i) {
    controller.EnqueueTile(first, images.Source(i), images.Destination(i), false, true);
    controller.EnqueueTile(second, images.Destination(i), images.Source(i), false, true);
  }
  controller.Run(true, CThreadController::kNoKey);
  // Both contexts of the first stage, once each, as soon as it had no tile left for them (the one that ran the
  // fourth tile may give its pages back while the fifth still runs); the last stage keeps its pages.
  const auto released = earlier.Released();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_NE(released[0].first, released[1].first);
  // Each earlier context gave its memory back only after at least four of the five first-stage
  // tiles had run.
  for (const auto& [context, runsBefore] : released) EXPECT_GE(runsBefore, 4);
  EXPECT_TRUE(later.Released().empty());
  EXPECT_EQ(earlier.Snapshot().faults, 0);
  controller.EndJob(first);
  controller.EndJob(second);
}

// TickUntil that gives up after a generous real time; whether it saw the condition.
template <typename Done>
bool TickWhileWaiting(CThreadController& controller, Done done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    controller.OnTimer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done();
}

// A job of the processor over the pair's tiles `first`, `first + step`, ... at the priority.
int64_t QueueJob(CImageProcessorThreadController& controller, GatedProcessor& processor, TiledPair& images,
                 int priority, int32_t tiles, int32_t step = 1) {
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  controller.SetHandlerPriority(static_cast<uintptr_t>(job), priority);
  for (int32_t i = 0; i < tiles; i += step) {
    controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  }
  return job;
}

TEST(ImageProcessorThreadController, DeclaredJobsOverlapAndEachItemWaitsForTheTilesItReads) {
  GatedProcessor groups, reader;
  TiledPair first(6), second(6);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(3);
  // The first job runs groups of two tiles (items on 0, 2, 4); the second reads the first's tile of its own index.
  const int64_t grouped = QueueJob(controller, groups, first, 1, 6, 2);
  const int64_t reading = QueueJob(controller, reader, second, 2, 6);
  // Span 2 makes the items on tiles 0, 2 and 4 cover tiles 0–1, 2–3 and 4–5 of the shared layout.
  controller.DeclareJob(grouped, {7, 2, {}, {}});
  // Same group 7: reader tile i waits only for the grouped item covering tile i, so reader tiles 2
  // and 3 wait for the held item on tile 2.
  controller.DeclareJob(reading, {7, 1, {grouped}, {}});
  groups.Hold(2);
  controller.Run(false, CThreadController::kNoKey);
  // Three workers: the held group item takes one, and the reader's tiles 0, 1, 4 and 5 run on the
  // other two.
  ASSERT_TRUE(TickWhileWaiting(controller, [&] { return reader.Runs().size() == 4; }));
  // Tiles 2 and 3 wait for the held group; the others ran while it still runs.
  EXPECT_FALSE(reader.Ran(2));
  EXPECT_FALSE(reader.Ran(3));
  EXPECT_TRUE(groups.Ran(0) && groups.Ran(4) && !groups.Ran(2));
  groups.Release(2);
  ASSERT_TRUE(TickWhileWaiting(controller, [&] { return reader.Runs().size() == 6; }));
  EXPECT_EQ(groups.Snapshot().faults + reader.Snapshot().faults, 0);
  controller.ReleaseAll();
}

TEST(ImageProcessorThreadController, JobsOutsideAGroupOrWaitingForWholeJobsDoNotOverlap) {
  struct Case {
    const char* what;
    std::optional<CImageProcessorThreadController::JobDependencies> later;
  };
  // The placeholder 0 in the third case's whole list is replaced by the earlier job's id before
  // the declaration.
  const Case cases[] = {
      {"undeclared", std::nullopt},
      {"another group", CImageProcessorThreadController::JobDependencies{8, 1, {}, {}}},
      {"whole of the earlier job", CImageProcessorThreadController::JobDependencies{7, 1, {}, {0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GatedProcessor earlier, later;
    TiledPair first(3), second(3);
    CImageProcessorThreadController controller;
    controller.SetMaxThreads(3);
    const int64_t earlierJob = QueueJob(controller, earlier, first, 1, 3);
    const int64_t laterJob = QueueJob(controller, later, second, 2, 3);
    // The earlier job is always in group 7, so each case checks only what the later job's
    // declaration allows.
    controller.DeclareJob(earlierJob, {7, 1, {}, {}});
    if (c.later) {
      CImageProcessorThreadController::JobDependencies dependencies = *c.later;
      for (int64_t& job : dependencies.whole) job = earlierJob;
      controller.DeclareJob(laterJob, dependencies);
    }
    earlier.Hold(1);
    controller.Run(false, CThreadController::kNoKey);
    // Tiles 0 and 2 of the earlier job have finished and tile 1 is held, leaving two idle workers.
    // Any later item that stays queued therefore waits because of the overlap rule, not for lack
    // of a worker.
    ASSERT_TRUE(TickWhileWaiting(controller, [&] { return earlier.Runs().size() == 2; }));
    // Twenty extra ticks give a wrongly startable later item time to start before the check.
    for (int round = 0; round < 20; ++round) controller.OnTimer();
    EXPECT_TRUE(later.Runs().empty());
    earlier.Release(1);
    ASSERT_TRUE(TickWhileWaiting(controller, [&] { return later.Runs().size() == 3; }));
    controller.ReleaseAll();
  }
}

TEST(ImageProcessorThreadController, OneWorkItemPerSourceTileAndJob) {
  GatedProcessor processor;
  TiledPair images(2);
  CImageProcessorThreadController controller;
  // Jobs without contexts, and no Run or tick follows, so every item stays pending and the queue
  // can be inspected.
  const int64_t job = controller.RegisterProcessor(&processor);
  const int64_t other = controller.RegisterProcessor(&processor);
  EXPECT_TRUE(controller.EnqueueTile(job, images.Source(0), images.Destination(0), false, true));
  EXPECT_TRUE(controller.EnqueueTile(job, images.Source(1), images.Destination(1), false, true));
  // A second item with the same source tile in the same job is refused; the same tile in another
  // job is a different item.
  EXPECT_FALSE(controller.EnqueueTile(job, images.Source(1), images.Destination(1), false, true));
  EXPECT_TRUE(controller.EnqueueTile(other, images.Source(1), images.Destination(1), false, true));
  const auto* front = static_cast<CImageProcessorThreadController::ThreadObject*>(
      controller.GetPendingData(0, static_cast<uintptr_t>(job)));
  EXPECT_EQ(front->sourceTile, images.Source(1)) << "queued again: moved to the front";
  EXPECT_EQ(front->GetJobId(), job);
  // Three items: the refused duplicate added none.
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 3);
  EXPECT_TRUE(controller.IsTilePending(images.Source(0), job));
  EXPECT_FALSE(controller.IsTilePending(images.Source(0), other));
  EXPECT_TRUE(controller.IsTilePending(images.Source(0), 0)) << "job 0 means any job";
  EXPECT_FALSE(controller.IsTileRunning(images.Source(0), 0));
  controller.StopAll();
}

TEST(ImageProcessorThreadController, RunningItemsEachHaveAContextAndTheLastReturnedIsLentFirst) {
  GatedProcessor processor;
  TiledPair images(3);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(2);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  const CImageProcessorThreadController::JobContexts* contexts = controller.FindJobContexts(job);
  ASSERT_NE(contexts, nullptr);
  ASSERT_EQ(contexts->freeContexts.size(), 2u);
  // Both contexts are free, in the order Prepare made them.
  void* firstPrepared = contexts->freeContexts[0];
  void* secondPrepared = contexts->freeContexts[1];
  processor.Hold(0);
  processor.Hold(1);
  for (int32_t i = 0; i < 3; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  // One tick starts tiles 0 and 1, one per context; tile 2 stays queued while both contexts are
  // lent.
  controller.OnTimer();
  EXPECT_TRUE(controller.IsTileRunning(images.Source(0), job));
  EXPECT_TRUE(controller.IsTileRunning(images.Source(1), job));
  EXPECT_EQ(contexts->contextsInUse.size(), 2u);
  processor.Release(1);
  // Tile 1's context (the first prepared) went back to the back of the pool, so tile 2 is lent
  // that one.
  TickUntil(controller, [&] { return processor.Ran(2); });
  processor.Release(0);
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_EQ(processor.ContextOf(0), secondPrepared) << "lent from the back";
  EXPECT_EQ(processor.ContextOf(1), firstPrepared);
  EXPECT_EQ(processor.ContextOf(2), firstPrepared) << "the context returned last is lent first";
  EXPECT_EQ(contexts->freeContexts.size(), 2u);
  EXPECT_TRUE(contexts->contextsInUse.empty());
  EXPECT_EQ(processor.Snapshot().faults, 0);
}

TEST(ImageProcessorThreadController, FinishedTilesTakeTheSourceFlagAndStoppedOnesEndNotValid) {
  GatedProcessor processor;
  TiledPair images(4);
  // Tile 1's source is not valid, which shows that the destination copies the source's flag rather
  // than being set valid.
  const bool sourceValid[] = {true, false, true, true};
  for (int32_t i = 0; i < 4; ++i) {
    images.Source(i)->SetValid(sourceValid[i]);
    images.Destination(i)->SetValid(true);
  }
  processor.Hold(2);
  processor.Hold(3);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(4);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  for (int32_t i = 0; i < 4; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  // Ran is recorded inside the kernel, before the controller handles the item's end. Waiting until
  // the item is no longer running ensures the flag has been copied.
  TickUntil(controller, [&] {
    return processor.Ran(0) && processor.Ran(1) && !controller.IsTileRunning(images.Source(0), job) &&
           !controller.IsTileRunning(images.Source(1), job);
  });
  controller.StopAll();
  // Tiles 0 and 1 take their sources' flags; tiles 2 and 3 were stopped while held and end not
  // valid, though their destinations started valid.
  const bool expected[] = {true, false, false, false};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(images.Destination(i)->IsValid(), expected[i]) << i;
}

TEST(ImageProcessorThreadController, ItemsWithoutProcessorOrContextRunNothingAndKeepTheFlag) {
  GatedProcessor processor;
  TiledPair images(3);
  for (int32_t i = 0; i < 3; ++i) images.Destination(i)->SetValid(true);  // sources are not valid
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(2);
  // A null processor, a job without contexts and an id never handed out: none of the three may
  // reach a kernel.
  const int64_t withoutProcessor = controller.RegisterProcessor(nullptr);
  const int64_t withoutContexts = controller.RegisterProcessor(&processor);
  const int64_t unknown = withoutContexts + 1000;
  controller.EnqueueTile(withoutProcessor, images.Source(0), images.Destination(0), false, true);
  controller.EnqueueTile(withoutContexts, images.Source(1), images.Destination(1), false, true);
  controller.EnqueueTile(unknown, images.Source(2), images.Destination(2), false, true);
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_TRUE(processor.Runs().empty());
  // The sources are not valid, so a kept true flag shows that no item copied its source's flag.
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(images.Destination(i)->IsValid()) << i;
}

TEST(ImageProcessorThreadController, ItemsWaitForAContextWhenTheMaximumOutgrowsThePool) {
  GatedProcessor processor;
  TiledPair images(6);
  CImageProcessorThreadController controller;
  // Contexts are made for the maximum at preparation time: one here. Raising the maximum
  // afterwards leaves the pool at one.
  controller.SetMaxThreads(1);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  controller.SetMaxThreads(4);
  for (int32_t i = 0; i < 6; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_EQ(processor.Runs().size(), 6u);
  // Four workers are allowed, but each item needs a context, so at most one kernel ran at a time.
  EXPECT_EQ(processor.Snapshot().mostAtOnce, 1);
  EXPECT_EQ(processor.Snapshot().faults, 0);
}

TEST(ImageProcessorThreadController, EndJobStopsDropsAndFreesOnlyItsOwnJob) {
  GatedProcessor processor, laterProcessor;
  TiledPair images(3), later(2);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(2);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  const int64_t laterJob = controller.PrepareContexts(&laterProcessor, &later.source, &later.destination, nullptr);
  // The later job's lower priority keeps its items queued while the first job's tiles 0 and 1 are
  // held.
  controller.SetHandlerPriority(job, 1);
  controller.SetHandlerPriority(laterJob, 2);
  processor.Hold(0);
  processor.Hold(1);
  for (int32_t i = 0; i < 3; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  for (int32_t i = 0; i < 2; ++i) controller.EnqueueTile(laterJob, later.Source(i), later.Destination(i), false, true);
  controller.OnTimer();
  ASSERT_EQ(controller.GetRunningCount(static_cast<uintptr_t>(job)), 2);

  // EndJob must stop both held runs before freeing their contexts; the zero fault count below
  // checks that order.
  controller.EndJob(job);
  EXPECT_FALSE(controller.HasRunning(static_cast<uintptr_t>(job)));
  EXPECT_FALSE(controller.HasPending(static_cast<uintptr_t>(job)));
  EXPECT_EQ(controller.FindJobContexts(job), nullptr);
  EXPECT_EQ(processor.Snapshot().freed, 2);
  EXPECT_EQ(processor.Snapshot().faults, 0) << "no context is freed while its worker runs";
  // Every recorded run of the ended job ended through the cancel flag; tile 2 never ran.
  for (const TileRun& run : processor.Runs()) EXPECT_TRUE(run.sawStop);
  EXPECT_FALSE(images.Destination(0)->IsValid());

  // A second EndJob of the same job, and EndJob(0), free nothing more.
  controller.EndJob(job);
  controller.EndJob(0);
  EXPECT_EQ(processor.Snapshot().freed, 2);
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_EQ(laterProcessor.Runs().size(), 2u);
  // The other job ran both its tiles and still owns its contexts.
  EXPECT_EQ(laterProcessor.Snapshot().freed, 0);
}

TEST(ImageProcessorThreadController, ReleaseAllRecyclesWorkItemsLastFirst) {
  GatedProcessor processor;
  TiledPair images(3);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(1);
  int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  for (int32_t i = 0; i < 3; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  std::vector<CThreadObject*> first;
  // Nothing ticks, so all three items are still pending, in queue order.
  for (int n = 0; n < 3; ++n) first.push_back(controller.GetPendingData(n, CThreadController::kNoKey));
  controller.StopAll();
  controller.ReleaseAll();
  // SetMaxThreads(1) gave the job one context, and ReleaseAll ended the job.
  EXPECT_EQ(processor.Snapshot().freed, 1);
  job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  for (int32_t i = 0; i < 3; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
  std::vector<CThreadObject*> second;
  for (int n = 0; n < 3; ++n) second.push_back(controller.GetPendingData(n, CThreadController::kNoKey));
  // Handed-out items go back to the pool in order and the last returned is reused first, so the
  // new queue holds the old items in reverse.
  EXPECT_THAT(second, ElementsAre(first[2], first[1], first[0]));
  controller.StopAll();
}

TEST(ImageProcessorThreadController, ReleaseAllWithWorkersRunningStopsThemBeforeFreeing) {
  GatedProcessor processor;
  TiledPair images(3);
  processor.Hold(0);
  processor.Hold(1);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(2);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  // Kept (not transient) items, so ReleaseAll also has done records to drop.
  for (int32_t i = 0; i < 3; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, false);
  controller.OnTimer();
  ASSERT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 2);
  controller.ReleaseAll();
  EXPECT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 0);
  // Tile 2 never started; ReleaseAll dropped it rather than leaving a queue entry pointing at a
  // recycled item.
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 0) << "no entry refers to a recycled item";
  EXPECT_EQ(processor.Snapshot().freed, 2);
  EXPECT_EQ(processor.Snapshot().faults, 0);
}

TEST(ImageProcessorThreadController, DoneRecordsOfKeptItemsLastWhileBusy) {
  GatedProcessor processor;
  TiledPair images(2);
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(2);
  const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
  processor.Hold(1);
  // Tile 0 is kept and leaves a done record; tile 1 is transient and held, which keeps the
  // controller busy.
  controller.EnqueueTile(job, images.Source(0), images.Destination(0), false, false);
  controller.EnqueueTile(job, images.Source(1), images.Destination(1), false, true);
  TickUntil(controller, [&] { return controller.IsTileDone(images.Source(0), job); });
  EXPECT_TRUE(controller.IsTileRunning(images.Source(1), 0));
  // While tile 0's done record lasts, queuing the same tile again is refused as a duplicate.
  EXPECT_FALSE(controller.EnqueueTile(job, images.Source(0), images.Destination(0), false, true));
  processor.Release(1);
  controller.Run(true, CThreadController::kNoKey);
  // Once the waiting Run has finished every item, the kept item's record is gone too.
  EXPECT_FALSE(controller.IsTileDone(images.Source(0), job));
  EXPECT_FALSE(controller.IsTileDone(images.Source(1), job)) << "transient items leave no record";
}

TEST(ImageProcessorThreadController, DestroyingWithWorkersRunningStopsThemBeforeFreeing) {
  GatedProcessor processor;
  TiledPair images(4);
  // Every tile is held, so destruction finds three workers blocked in their kernels and one item
  // never started.
  for (int32_t i = 0; i < 4; ++i) processor.Hold(i);
  {
    CImageProcessorThreadController controller;
    controller.SetMaxThreads(3);
    const int64_t job = controller.PrepareContexts(&processor, &images.source, &images.destination, nullptr);
    for (int32_t i = 0; i < 4; ++i) controller.EnqueueTile(job, images.Source(i), images.Destination(i), false, true);
    controller.OnTimer();
    ASSERT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 3);
  }
  // The three stopped runs still return and record; tile 3 never ran.
  EXPECT_EQ(processor.Runs().size(), 3u);
  // All three contexts were freed after their workers stopped, and none is left alive.
  EXPECT_EQ(processor.Snapshot().freed, 3);
  EXPECT_EQ(processor.Snapshot().live, 0);
  EXPECT_EQ(processor.Snapshot().faults, 0);
}

}  // namespace
}  // namespace VLAPIEX
