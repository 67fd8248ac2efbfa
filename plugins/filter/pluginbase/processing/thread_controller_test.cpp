/*
 * Exercises the controller through a RecordingController, whose ThreadProc logs each item's name,
 * thread, whether it got a stop flag and whether it saw that flag set, and a RecordingObserver
 * that logs start, finish and update notices and can veto one item. Held FakeItems block their
 * worker on a gate until the test releases them or their stop flag is set, so a test can keep
 * items running while it inspects the queues. The owning thread advances the work by calling
 * OnTimer directly, by polling with TickUntil, or through a waiting Run. One test drives the timer
 * from a virtual-time message loop on its own thread.
 */
#include "processing/thread_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/thread.h"
#include "platform/ui/loop/virtual_time_loop.h"

namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

// A work item that can be held on its worker thread until the test releases it (or its stop flag is set).
struct FakeItem final : CThreadObject {
  // Only held items get a gate; it is manual-reset, so once Release sets it every later Wait on it
  // succeeds at once.
  FakeItem(uintptr_t key, std::string name, bool held = false)
      : key(key),
        name(std::move(name)),
        gate(held ? std::make_shared<vl::os::Event>(vl::os::Event::ResetMode::Manual) : nullptr) {}
  uintptr_t GetHandlerKey() const override { return key; }
  // Every item queued in these tests is a FakeItem, so the unchecked cast holds; items are equal
  // only when both key and name match.
  bool Equals(const CThreadObject* other) const override {
    const auto* item = static_cast<const FakeItem*>(other);
    return item->key == key && item->name == name;
  }
  // Valid only for held items: an item built without `held` has a null gate.
  void Release() { gate->Set(); }

  uintptr_t key;
  std::string name;
  std::shared_ptr<vl::os::Event> gate;
};

// Built by appending: GCC 12 at -O3 reports "k" + std::to_string(n) as a possibly overlapping copy (-Wrestrict,
// a false positive).
std::string ItemName(char prefix, uintptr_t number) {
  std::string name(1, prefix);
  name += std::to_string(number);
  return name;
}

// One entry per finished ThreadProc call; hadStopFlag is false only on the RunInline path, and
// sawStop is true when a held item left its wait because of the stop flag rather than Release.
struct WorkRecord {
  std::string name;
  std::thread::id thread;
  bool hadStopFlag;
  bool sawStop;
};

class RecordingController : public CThreadController {
 public:
  // The header requires this: the base destructor would run after ThreadProc is gone while workers
  // may still be inside it.
  ~RecordingController() override { StopAll(); }

  // Returns a copy taken under the lock, because worker threads append while the test reads.
  std::vector<WorkRecord> Records() {
    std::lock_guard lock(mutex_);
    return records_;
  }
  std::vector<std::string> RanNames() {
    std::vector<std::string> names;
    for (const WorkRecord& record : Records()) names.push_back(record.name);
    return names;
  }
  int MostAtOnce() const { return mostAtOnce_.load(); }

 protected:
  // atOnce_ counts the calls inside ThreadProc right now; the compare-exchange loop raises
  // mostAtOnce_ to `now` only when `now` is larger, and on failure reloads `most`, so it ends once
  // another worker has stored an equal or higher peak (e.g. now = 3 against a stored 2 stores 3;
  // now = 2 against 3 stops at once).
  void ThreadProc(CThreadObject* object, bool transient, std::atomic<uint8_t>* stopFlag) override {
    (void)transient;
    auto* item = static_cast<FakeItem*>(object);
    const int now = ++atOnce_;
    for (int most = mostAtOnce_.load(); now > most && !mostAtOnce_.compare_exchange_weak(most, now);) {
    }
    bool sawStop = false;
    if (item->gate) {
      // Waits in 1 ms slices so the stop flag is checked between them; with a null flag, as on the
      // inline path, only Release ends the wait.
      while (!item->gate->Wait(1)) {
        if (stopFlag && stopFlag->load()) {
          sawStop = true;
          break;
        }
      }
    }
    // Decremented before the record is written, so a record's presence means this call has left
    // the counted section.
    --atOnce_;
    std::lock_guard lock(mutex_);
    records_.push_back({item->name, std::this_thread::get_id(), stopFlag != nullptr, sawStop});
  }

 private:
  std::mutex mutex_;
  std::vector<WorkRecord> records_;
  std::atomic<int> atOnce_{0};
  std::atomic<int> mostAtOnce_{0};
};

// Logs what the controller tells, on the owning thread; can veto chosen items.
class RecordingObserver : public CThreadHandler {
 public:
  void OnUpdate(CThreadController*) override { events.push_back("update"); }
  // Every start is logged and the hook runs before the answer; only the item named by `veto` is
  // refused.
  bool OnThreadStarting(CThreadController*, CThreadObject* item) override {
    auto* fake = static_cast<FakeItem*>(item);
    events.push_back("start " + fake->name);
    if (onStarting) onStarting(fake);
    return fake != veto;
  }
  bool OnThreadFinished(CThreadController*, CThreadObject* item) override {
    events.push_back("finish " + static_cast<FakeItem*>(item)->name);
    if (onFinished) onFinished(static_cast<FakeItem*>(item));
    return true;
  }

  std::vector<std::string> events;
  const FakeItem* veto = nullptr;
  std::function<void(FakeItem*)> onStarting;
  std::function<void(FakeItem*)> onFinished;
};

class ThreadController : public testing::Test {
 protected:
  ThreadController() { controller.AddObserver(&observer); }

  // Declared before the controller so it is destroyed after it.
  RecordingObserver observer;  // outlives the controller, whose destructor still notifies it
  RecordingController controller;
};

// Ticks until `done` holds; workers run in real time, so this polls.
template <typename Done>
void TickUntil(CThreadController& controller, Done done) {
  while (!done()) {
    controller.OnTimer();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// a3Again is refused and moves the queued a3 to the front, giving the key-1 queue a3, a1, a2.
TEST_F(ThreadController, AnEqualPendingItemIsRefusedAndMovesToTheFront) {
  FakeItem a1(1, "a1"), a2(1, "a2"), a3(1, "a3"), a3Again(1, "a3"), otherKey(2, "a3");
  EXPECT_TRUE(controller.AddEntry(&a1, false, true));
  EXPECT_TRUE(controller.AddEntry(&a2, false, true));
  EXPECT_TRUE(controller.AddEntry(&a3, false, true));
  EXPECT_FALSE(controller.AddEntry(&a3Again, false, true));
  EXPECT_TRUE(controller.AddEntry(&otherKey, false, true)) << "equal work under another key is other work";
  EXPECT_EQ(controller.GetPendingCount(1), 3);
  EXPECT_EQ(controller.GetPendingData(0, 1), &a3);
  EXPECT_EQ(controller.GetPendingData(1, 1), &a1);
  EXPECT_TRUE(controller.IsPending(&a3));
  // a3Again was never queued; only the pointer a3 is.
  EXPECT_FALSE(controller.IsPending(&a3Again)) << "by-item queries compare pointers";
}

// With two threads both start; `kept` is non-transient, so when it finishes it leaves a done
// record while `blocker` is still held running.
TEST_F(ThreadController, EqualRunningItemsBlockUntilAbandonedAndDoneOnesUntilIdle) {
  controller.SetMaxThreads(2);
  FakeItem blocker(1, "blocker", true), kept(1, "kept"), keptAgain(1, "kept"), blockerAgain(1, "blocker");
  ASSERT_TRUE(controller.AddEntry(&blocker, false, true));
  ASSERT_TRUE(controller.AddEntry(&kept, false, false));
  TickUntil(controller, [&] { return controller.IsDone(&kept); });
  ASSERT_TRUE(controller.IsRunning(&blocker));

  EXPECT_FALSE(controller.AddEntry(&blockerAgain, false, true)) << "equal to a running item";
  EXPECT_FALSE(controller.AddEntry(&keptAgain, false, true)) << "equal to a done item while busy";
  EXPECT_EQ(controller.GetDoneData(0, 1), &kept);

  // Abandons the running blocker and drops the done record of `kept`; blocker keeps running, and
  // an equal item is accepted again.
  controller.ReleaseAll();
  EXPECT_TRUE(controller.IsRunning(&blocker));
  EXPECT_EQ(controller.GetDoneCount(CThreadController::kNoKey), 0);
  EXPECT_TRUE(controller.AddEntry(&blockerAgain, false, false)) << "equal to an abandoned running item";
  blocker.Release();
  // Waits until blocker and blockerAgain have both ended; the abandoned blocker leaves no done
  // record.
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_FALSE(controller.IsDone(&blocker));
  // The busy period's end dropped every done record, so an item equal to `kept` is accepted again.
  EXPECT_TRUE(controller.AddEntry(&keptAgain, false, true)) << "the idle controller forgot its done records";
  controller.StopAll();
}

// Priority order: 7 at 1, then 9 at 1 (added after 7, and its earlier priority 3 is passed over as
// already served), then 5 at 2; keys 3 and 4 have none and follow in ascending order, giving k7,
// k9, k5, k3, k4.
TEST_F(ThreadController, KeysAreServedByPriorityThenByAscendingKey) {
  controller.SetHandlerPriority(5, 2);
  controller.SetHandlerPriority(9, 3);
  controller.SetHandlerPriority(7, 1);
  controller.SetHandlerPriority(9, 1);  // a second priority: served once, at the first position
  std::vector<std::unique_ptr<FakeItem>> items;
  for (uintptr_t key : {4, 9, 3, 5, 7}) {
    items.push_back(std::make_unique<FakeItem>(key, ItemName('k', key)));
    controller.AddEntry(items.back().get(), false, true);
  }
  controller.RunAllInline(false);
  EXPECT_THAT(controller.RanNames(), ElementsAre("k7", "k9", "k5", "k3", "k4"));
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 5) << "inline runs leave the entries queued";
  controller.StopAll();
}

// Key 1 is served before key 2; holding `first` keeps key 1 busy, so the hook checks at every
// key-2 start that key 1 has nothing pending or running.
TEST_F(ThreadController, ALaterKeyStartsOnlyWhenTheEarlierHasNothingLeft) {
  controller.SetMaxThreads(2);
  controller.SetHandlerPriority(1, 1);
  controller.SetHandlerPriority(2, 2);
  FakeItem first(1, "first", true), second1(2, "second1"), second2(2, "second2");
  for (FakeItem* item : {&second1, &second2, &first}) controller.AddEntry(item, false, true);
  observer.onStarting = [&](FakeItem* item) {
    if (item->key == 2) {
      EXPECT_FALSE(controller.HasPending(1) || controller.HasRunning(1)) << item->name;
    }
  };
  // Twenty ticks with two threads allowed still start only `first`: the second thread waits for
  // key 1 to run dry.
  for (int tick = 0; tick < 20; ++tick) controller.OnTimer();
  EXPECT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 1) << "a free thread stays unused";
  EXPECT_EQ(controller.GetPendingCount(2), 2);
  first.Release();
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_THAT(controller.RanNames(), ElementsAre("first", testing::_, testing::_));
  EXPECT_THAT(observer.events, testing::Contains("finish second2"));
}

// One tick starts a1 and a2 and then asks about `vetoed`; the veto stops a1 and a2 through their
// stop flags, drops `vetoed` and `later` from the queue, reports both ends and then sends one
// update.
TEST_F(ThreadController, AVetoDropsTheItemAndStopsEverything) {
  controller.SetMaxThreads(3);
  FakeItem a1(1, "a1", true), a2(1, "a2", true), vetoed(1, "vetoed"), later(1, "later");
  for (FakeItem* item : {&a1, &a2, &vetoed, &later}) controller.AddEntry(item, false, true);
  observer.veto = &vetoed;
  controller.OnTimer();
  EXPECT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 0);
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 0);
  ASSERT_GE(observer.events.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(observer.events.begin(), observer.events.begin() + 3),
              ElementsAre("start a1", "start a2", "start vetoed"));
  EXPECT_THAT(std::vector<std::string>(observer.events.begin() + 3, observer.events.begin() + 5),
              UnorderedElementsAre("finish a1", "finish a2"));
  EXPECT_EQ(observer.events[5], "update");
  const std::vector<WorkRecord> records = controller.Records();
  // `vetoed` never reached ThreadProc, so only the two stopped items left records.
  ASSERT_EQ(records.size(), 2u);
  for (const WorkRecord& record : records) EXPECT_TRUE(record.sawStop) << record.name;
}

// With two threads a1 and a2 start and a3 stays queued.
TEST_F(ThreadController, StopRemovesAPendingItemAndWaitsForARunningOne) {
  controller.SetMaxThreads(2);
  FakeItem a1(1, "a1", true), a2(1, "a2", true), a3(1, "a3");
  for (FakeItem* item : {&a1, &a2, &a3}) controller.AddEntry(item, false, false);
  controller.OnTimer();
  ASSERT_EQ(controller.GetRunningCount(1), 2);

  // Stopping a pending item only removes it; both running items keep their slots.
  controller.Stop(&a3);
  EXPECT_FALSE(controller.IsPending(&a3));
  EXPECT_EQ(controller.GetRunningCount(1), 2);

  // Returns only after a1's worker has ended on its stop flag, with neither a done record nor a
  // finish notice.
  controller.Stop(&a1);
  EXPECT_FALSE(controller.IsRunning(&a1));
  EXPECT_FALSE(controller.IsDone(&a1));
  ASSERT_EQ(controller.Records().size(), 1u) << "Stop returns after the worker has ended";
  EXPECT_TRUE(controller.Records()[0].sawStop);
  EXPECT_TRUE(controller.IsRunning(&a2));

  a2.Release();
  controller.Run(true, CThreadController::kNoKey);
  // No "finish a1": an item ended by Stop is not reported.
  EXPECT_THAT(observer.events, ElementsAre("start a1", "start a2", "finish a2", "update"));
}

TEST_F(ThreadController, StopAllStopsAndReapsEveryWorkerAndEmptiesTheQueues) {
  controller.SetMaxThreads(2);
  FakeItem a1(1, "a1", true), a2(1, "a2", true), a3(1, "a3");
  for (FakeItem* item : {&a1, &a2, &a3}) controller.AddEntry(item, false, false);
  // Without waiting, Run only starts the timer, so the timer id becomes non-zero.
  controller.Run(false, CThreadController::kNoKey);
  EXPECT_NE(controller.GetId(), 0u);
  controller.OnTimer();
  controller.StopAll();
  EXPECT_EQ(controller.GetId(), 0u);
  EXPECT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 0);
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 0);
  EXPECT_EQ(controller.GetDoneCount(CThreadController::kNoKey), 0);
  // The workers end in any order once stopped.
  ASSERT_EQ(observer.events.size(), 5u);
  EXPECT_THAT(std::vector<std::string>(observer.events.begin() + 2, observer.events.begin() + 4),
              UnorderedElementsAre("finish a1", "finish a2"));
  EXPECT_EQ(observer.events.back(), "update");
  for (const WorkRecord& record : controller.Records()) EXPECT_TRUE(record.sawStop) << record.name;
}

// A waiting run told to stop (a cancelled render) ends its running items at their stop flag and starts no more.
TEST_F(ThreadController, AWaitingRunStopsEverythingOnceAskedTo) {
  controller.SetMaxThreads(2);
  FakeItem a1(1, "a1", true), a2(1, "a2", true), a3(1, "a3");
  for (FakeItem* item : {&a1, &a2, &a3}) controller.AddEntry(item, false, false);
  // The stop predicate answers true once both held items run; a3 could start only in a slot freed
  // by a1 or a2, which end only through the stop, so it never starts.
  controller.RunUnlessStopped(CThreadController::kNoKey,
                              [&] { return controller.GetRunningCount(CThreadController::kNoKey) == 2; });
  EXPECT_EQ(controller.GetRunningCount(CThreadController::kNoKey), 0);
  EXPECT_EQ(controller.GetPendingCount(CThreadController::kNoKey), 0);
  ASSERT_EQ(controller.Records().size(), 2u) << "a3 never started";
  for (const WorkRecord& record : controller.Records()) EXPECT_TRUE(record.sawStop) << record.name;
}

// DelayStart sets the countdown to kDelayStartTicks; those ten ticks start nothing and the
// eleventh starts the item.
TEST_F(ThreadController, DelayStartSkipsTenTicks) {
  controller.SetMaxThreads(1);
  FakeItem item(1, "item", true);
  controller.AddEntry(&item, false, true);
  controller.DelayStart();
  for (int tick = 0; tick < CThreadController::kDelayStartTicks; ++tick) controller.OnTimer();
  EXPECT_TRUE(controller.IsPending(&item));
  controller.OnTimer();
  EXPECT_TRUE(controller.IsRunning(&item));
  item.Release();
  controller.Run(true, CThreadController::kNoKey);
}

// Without a key the walk follows the ascending key map, each queue front first, whatever the order
// of adding.
TEST_F(ThreadController, PendingDataWithoutAKeyWalksTheKeysInAscendingOrder) {
  FakeItem c1(3, "c1"), a1(1, "a1"), b1(2, "b1"), a2(1, "a2"), c2(3, "c2");
  for (FakeItem* item : {&c1, &a1, &b1, &a2, &c2}) controller.AddEntry(item, false, true);
  std::vector<CThreadObject*> walked;
  for (int n = 0; CThreadObject* item = controller.GetPendingData(n, CThreadController::kNoKey); ++n) {
    walked.push_back(item);
  }
  EXPECT_THAT(walked, ElementsAre(&a1, &a2, &b1, &c1, &c2));
  // A negative index, a key with no queue and an index past a key's single item all give null.
  EXPECT_EQ(controller.GetPendingData(-1, CThreadController::kNoKey), nullptr);
  EXPECT_EQ(controller.GetPendingData(0, 4), nullptr);
  EXPECT_EQ(controller.GetPendingData(1, 2), nullptr);
}

// `kept` is non-transient, so the finish hook sees its done record; the same tick then reaches
// idle, sends the update and drops that record.
TEST_F(ThreadController, TheLastReapOfABusyPeriodStopsAllInTheSameTick) {
  controller.SetMaxThreads(1);
  FakeItem kept(1, "kept");
  controller.AddEntry(&kept, false, false);
  bool doneAtFinish = false;
  observer.onFinished = [&](FakeItem* item) { doneAtFinish = controller.IsDone(item); };
  TickUntil(controller, [&] { return observer.events.size() >= 2; });
  EXPECT_TRUE(doneAtFinish);
  EXPECT_THAT(observer.events, ElementsAre("start kept", "finish kept", "update"));
  EXPECT_FALSE(controller.IsDone(&kept));
}

// 24 items alternate keys 1 and 2, twelve each; a waiting run for key 2 finishes only key 2's
// items although key 1 comes first in ascending order.
TEST_F(ThreadController, AWaitingRunFinishesItsKeyWithinTheMaximum) {
  controller.SetMaxThreads(3);
  std::vector<std::unique_ptr<FakeItem>> items;
  for (int i = 0; i < 24; ++i) {
    items.push_back(std::make_unique<FakeItem>(1 + i % 2, ItemName('i', i)));
    controller.AddEntry(items.back().get(), false, true);
  }
  controller.Run(true, 2);
  EXPECT_EQ(controller.Records().size(), 12u);
  EXPECT_EQ(controller.GetPendingCount(1), 12) << "a run for one key leaves the others queued";
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_EQ(controller.Records().size(), 24u);
  EXPECT_LE(controller.MostAtOnce(), 3);
}

// maxThreads_ starts at 0, so timer ticks start nothing, while a waiting Run counts it as 1 and
// runs a then b one at a time.
TEST_F(ThreadController, AWaitingRunCountsAMaximumBelowOneAsOne) {
  FakeItem a(1, "a"), b(1, "b");
  controller.AddEntry(&a, false, true);
  controller.AddEntry(&b, false, true);
  for (int tick = 0; tick < 5; ++tick) controller.OnTimer();
  EXPECT_TRUE(controller.Records().empty()) << "a maximum of 0 starts nothing on timer ticks";
  controller.Run(true, CThreadController::kNoKey);
  EXPECT_THAT(controller.RanNames(), ElementsAre("a", "b"));
  EXPECT_EQ(controller.MostAtOnce(), 1);
}

TEST_F(ThreadController, TheTimerAdvancesTheWorkOnTheOwningThreadsMessageLoop) {
  // A fresh thread with its own virtual-time loop owns this controller, so the timer's ticks
  // arrive through that loop; the final update marks the idle controller, which has stopped its
  // timer.
  std::thread([] {
    vl::ui::VirtualTimeLoop loop;
    RecordingObserver observer;
    RecordingController controller;
    controller.AddObserver(&observer);
    controller.SetMaxThreads(2);
    std::vector<std::unique_ptr<FakeItem>> items;
    for (int i = 0; i < 6; ++i) {
      items.push_back(std::make_unique<FakeItem>(1, ItemName('i', i)));
      controller.AddEntry(items.back().get(), false, true);
    }
    controller.Run(false, CThreadController::kNoKey);
    ASSERT_TRUE(loop.RunUntil([&] { return !observer.events.empty() && observer.events.back() == "update"; }));
    EXPECT_EQ(controller.Records().size(), 6u);
    EXPECT_EQ(controller.GetId(), 0u) << "the idle controller stopped its timer";
    const std::thread::id owner = std::this_thread::get_id();
    // Every item ran on a worker, never on the thread that owns the controller.
    for (const WorkRecord& record : controller.Records()) EXPECT_NE(record.thread, owner);
  }).join();
}

TEST_F(ThreadController, AnItemWhoseThreadCannotStartRunsInline) {
  controller.SetMaxThreads(1);
  FakeItem first(1, "first"), second(1, "second");
  controller.AddEntry(&first, false, true);
  controller.AddEntry(&second, false, true);
  // The first thread start fails, so `first` runs on the calling thread yet still gets a stop flag
  // and the usual notices; `second` then gets a worker.
  vl::os::FailNextThreadStartsForTesting(1);
  controller.Run(true, CThreadController::kNoKey);
  const std::vector<WorkRecord> records = controller.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].thread, std::this_thread::get_id());
  EXPECT_TRUE(records[0].hadStopFlag);
  EXPECT_NE(records[1].thread, std::this_thread::get_id());
  EXPECT_THAT(observer.events, ElementsAre("start first", "finish first", "start second", "finish second", "update"));
}

// RunInline asks the observers; a vetoed item never reaches ThreadProc and gets no finish notice.
TEST_F(ThreadController, RunInlineAsksTheObserversAndPassesNoStopFlag) {
  FakeItem allowed(1, "allowed"), vetoed(1, "vetoed");
  observer.veto = &vetoed;
  EXPECT_TRUE(controller.RunInline(&allowed, false));
  EXPECT_FALSE(controller.RunInline(&vetoed, false));
  const std::vector<WorkRecord> records = controller.Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_FALSE(records[0].hadStopFlag);
  EXPECT_EQ(records[0].thread, std::this_thread::get_id());
  EXPECT_THAT(observer.events, ElementsAre("start allowed", "finish allowed", "start vetoed"));
}

// The second AddObserver of `vetoing` is ignored, so it stays first; `observer` is still asked
// after the veto, and once `vetoing` is removed it hears nothing more.
TEST_F(ThreadController, ObserversAreAddedOnceAndAllAskedDespiteAVeto) {
  RecordingObserver vetoing;
  controller.RemoveObserver(&observer);
  controller.AddObserver(&vetoing);  // asked first
  controller.AddObserver(&observer);
  controller.AddObserver(&vetoing);
  FakeItem item(1, "item");
  vetoing.veto = &item;
  EXPECT_FALSE(controller.RunInline(&item, false));
  EXPECT_THAT(observer.events, ElementsAre("start item")) << "asked although the other one vetoed";
  EXPECT_THAT(vetoing.events, ElementsAre("start item"));
  controller.RemoveObserver(&vetoing);
  EXPECT_TRUE(controller.RunInline(&item, false));
  EXPECT_EQ(vetoing.events.size(), 1u);
}

// Controllers stopped and destroyed while their workers are still ending: the workers' last signals must not
// touch freed entries or controllers, and every started item's end is still reported.
TEST_F(ThreadController, StoppingAndDestroyingRightAfterStartIsSafe) {
  // Each round queues eight items over keys 1 to 3, the even ones held, transient on even rounds;
  // every third round stops the first running item before StopAll, and the controller is freed
  // while `watcher` lives.
  for (int round = 0; round < 50; ++round) {
    std::vector<std::unique_ptr<FakeItem>> items;
    RecordingObserver watcher;  // outlives the controller, whose destructor still notifies it
    auto busy = std::make_unique<RecordingController>();
    busy->AddObserver(&watcher);
    busy->SetMaxThreads(4);
    for (int i = 0; i < 8; ++i) {
      items.push_back(std::make_unique<FakeItem>(1 + i % 3, ItemName('i', i), i % 2 == 0));
      busy->AddEntry(items.back().get(), false, round % 2 == 0);
    }
    busy->OnTimer();
    std::string stopped;  // Stop waits for its worker but reports no end
    if (round % 3 == 0) {
      auto* first = static_cast<FakeItem*>(busy->GetRunningData(0, CThreadController::kNoKey));
      ASSERT_NE(first, nullptr) << "round " << round;
      stopped = first->name;
      busy->Stop(first);
    }
    busy->StopAll();
    const std::vector<std::string> ran = busy->RanNames();
    busy.reset();

    std::vector<std::string> started;
    for (const std::string& event : watcher.events) {
      if (event.rfind("start ", 0) == 0) started.push_back(event.substr(6));
    }
    ASSERT_FALSE(started.empty()) << "round " << round;
    // Every item that was started ran ThreadProc to its end, and each got exactly one finish
    // notice except the one ended by Stop, which got none.
    EXPECT_THAT(ran, UnorderedElementsAreArray(started)) << "round " << round << ": every worker ran to its end";
    for (const std::string& name : started) {
      EXPECT_EQ(std::count(watcher.events.begin(), watcher.events.end(), "finish " + name), name == stopped ? 0 : 1)
          << "round " << round << ": " << name;
    }
  }
}

}  // namespace
