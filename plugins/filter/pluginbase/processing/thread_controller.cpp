/*
 * Schedules work items onto a worker pool. Pending entries wait in one queue per handler key;
 * started entries move to a running list where each holds a stop flag and completion event.
 * Finished entries that are not transient go to a done list, which blocks re-adding equal items.
 * Tick drives the cycle: it starts what the thread limit, key order and overlap groups allow, then
 * reaps finished workers, and is called either from the timer that Run starts or from a blocking
 * loop. A false start or finish hook stops everything through StopAll.
 */
#include "processing/thread_controller.h"

#include <algorithm>
#include <iterator>

namespace {

// The timer interval while work is outstanding.
constexpr uint32_t kTickMilliseconds = 1;

// Lets the count and nth helpers read the done list of plain entries and the running list of
// owning pointers alike.
const CThreadEntry& Record(const CThreadEntry& entry) { return entry; }
const CThreadEntry& Record(const std::unique_ptr<CThreadEntryStoppable>& entry) { return *entry; }

// kNoKey matches every entry whatever its handler key.
bool MatchesKey(const CThreadEntry& entry, uintptr_t key) {
  return key == CThreadController::kNoKey || entry.GetData()->GetHandlerKey() == key;
}

template <typename Entries>
int CountMatching(const Entries& entries, uintptr_t key) {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                        [key](const auto& entry) { return MatchesKey(Record(entry), key); }));
}

// n counts only matching entries: for entries keyed A, B, A and key A, n = 1 returns the third
// entry's data. A negative n or too few matches gives null.
template <typename Entries>
CThreadObject* NthMatching(const Entries& entries, int n, uintptr_t key) {
  if (n < 0) return nullptr;
  for (const auto& entry : entries) {
    if (!MatchesKey(Record(entry), key)) continue;
    if (n-- == 0) return Record(entry).GetData();
  }
  return nullptr;
}

}  // namespace

CThreadController::CThreadController() : anyFinished_(std::make_shared<vl::os::Event>()) {}

CThreadController::~CThreadController() {
  // A subclass has stopped its own work already; this catches a plain base and observers still listening.
  StopAll();
}

void CThreadController::OnTimer() { Tick(kNoKey); }

// A limit below 1 lets timer ticks start nothing. While a blocking Run waits, it counts as 1, so
// that Run still makes progress.
int CThreadController::EffectiveMaxThreads() const { return maxThreads_ < 1 && waitingRuns_ > 0 ? 1 : maxThreads_; }

// Drops pending and done entries without callbacks. Running entries keep going but are marked
// abandoned, so they neither block equal items in AddEntry nor reach the done list when reaped.
void CThreadController::ReleaseAll() {
  pendingByKey_.clear();
  doneEntries_.clear();
  for (auto& entry : runningEntries_) entry->SetAbandoned(true);
}

void CThreadController::AddObserver(CThreadHandler* handler) {
  if (std::find(observers_.begin(), observers_.end(), handler) == observers_.end()) observers_.push_back(handler);
}

void CThreadController::RemoveObserver(CThreadHandler* handler) {
  const auto found = std::find(observers_.begin(), observers_.end(), handler);
  if (found != observers_.end()) observers_.erase(found);
}

// Returns true only when a new entry was queued. An equal item (by Equals) already pending under
// the same key is moved to the front, even when atFront is false, and false is returned. An equal
// item that is running and not abandoned, or done under any key, also gives false.
bool CThreadController::AddEntry(CThreadObject* item, bool atFront, bool transient) {
  std::list<CThreadEntry>& pending = pendingByKey_[item->GetHandlerKey()];
  const auto equalPending = std::find_if(pending.begin(), pending.end(),
                                         [item](const CThreadEntry& entry) { return entry.GetData()->Equals(item); });
  if (equalPending != pending.end()) {
    pending.splice(pending.begin(), pending, equalPending);
    return false;
  }
  for (const auto& running : runningEntries_) {
    if (!running->IsAbandoned() && running->GetData()->Equals(item)) return false;
  }
  for (const CThreadEntry& done : doneEntries_) {
    if (done.GetData()->Equals(item)) return false;
  }
  CThreadEntry entry(this, item, transient);
  if (atFront)
    pending.push_front(entry);
  else
    pending.push_back(entry);
  return true;
}

// Matches by pointer, not Equals. It removes at most one entry from the item's pending queue and
// one from the done list; running entries are untouched and null is ignored.
void CThreadController::RemovePending(CThreadObject* item) {
  if (!item) return;
  const auto queue = pendingByKey_.find(item->GetHandlerKey());
  if (queue != pendingByKey_.end()) {
    std::list<CThreadEntry>& pending = queue->second;
    const auto found =
        std::find_if(pending.begin(), pending.end(), [item](const CThreadEntry& e) { return e.GetData() == item; });
    if (found != pending.end()) pending.erase(found);
  }
  const auto done = std::find_if(doneEntries_.begin(), doneEntries_.end(),
                                 [item](const CThreadEntry& e) { return e.GetData() == item; });
  if (done != doneEntries_.end()) doneEntries_.erase(done);
}

// For a running item, sets its stop request and polls its event every millisecond until the worker
// signals. It then drops the entry without calling OnThreadFinished. An item that is not running
// is only removed from pending and done.
void CThreadController::Stop(CThreadObject* item) {
  RemovePending(item);
  const auto found = std::find_if(runningEntries_.begin(), runningEntries_.end(),
                                  [item](const auto& entry) { return entry->GetData() == item; });
  if (found == runningEntries_.end()) return;
  CThreadEntryStoppable& entry = **found;
  entry.RequestStop();
  if (!entry.IsFinished() && entry.GetEvent()) {
    while (!entry.GetEvent()->Wait(1)) {
    }
    entry.SetFinished(true);
  }
  entry.SetEventHandle(nullptr);
  runningEntries_.erase(found);
}

bool CThreadController::IsRunning(CThreadObject* item) const {
  return std::any_of(runningEntries_.begin(), runningEntries_.end(),
                     [item](const auto& entry) { return entry->GetData() == item; });
}

bool CThreadController::IsPending(CThreadObject* item) const {
  const auto queue = pendingByKey_.find(item->GetHandlerKey());
  if (queue == pendingByKey_.end()) return false;
  return std::any_of(queue->second.begin(), queue->second.end(),
                     [item](const CThreadEntry& entry) { return entry.GetData() == item; });
}

bool CThreadController::IsDone(CThreadObject* item) const {
  return std::any_of(doneEntries_.begin(), doneEntries_.end(),
                     [item](const CThreadEntry& entry) { return entry.GetData() == item; });
}

bool CThreadController::HasPending(uintptr_t key) const { return GetPendingCount(key) > 0; }

bool CThreadController::HasRunning(uintptr_t key) const { return GetRunningCount(key) > 0; }

int CThreadController::GetPendingCount(uintptr_t key) const {
  if (key != kNoKey) {
    const auto queue = pendingByKey_.find(key);
    return queue == pendingByKey_.end() ? 0 : static_cast<int>(queue->second.size());
  }
  size_t total = 0;
  for (const auto& [queueKey, pending] : pendingByKey_) total += pending.size();
  return static_cast<int>(total);
}

int CThreadController::GetRunningCount(uintptr_t key) const { return CountMatching(runningEntries_, key); }

int CThreadController::GetDoneCount(uintptr_t key) const { return CountMatching(doneEntries_, key); }

// n runs across the matching queues in pendingByKey_'s iteration order: with queues of sizes 2 and
// 3, n = 3 gives the second item of the second queue.
CThreadObject* CThreadController::GetPendingData(int n, uintptr_t key) const {
  if (n < 0) return nullptr;
  for (const auto& [queueKey, pending] : pendingByKey_) {
    if (key != kNoKey && queueKey != key) continue;
    if (static_cast<size_t>(n) < pending.size()) return std::next(pending.begin(), n)->GetData();
    n -= static_cast<int>(pending.size());
  }
  return nullptr;
}

bool CThreadController::AnyPendingItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const {
  for (const auto& [queueKey, pending] : pendingByKey_) {
    if (key != kNoKey && queueKey != key) continue;
    for (const CThreadEntry& entry : pending) {
      if (match(entry.GetData())) return true;
    }
  }
  return false;
}

bool CThreadController::AnyRunningItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const {
  return std::any_of(runningEntries_.begin(), runningEntries_.end(),
                     [&](const auto& entry) { return MatchesKey(*entry, key) && match(entry->GetData()); });
}

bool CThreadController::AnyDoneItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const {
  return std::any_of(doneEntries_.begin(), doneEntries_.end(),
                     [&](const CThreadEntry& entry) { return MatchesKey(entry, key) && match(entry.GetData()); });
}

CThreadObject* CThreadController::GetRunningData(int n, uintptr_t key) const {
  return NthMatching(runningEntries_, n, key);
}

CThreadObject* CThreadController::GetDoneData(int n, uintptr_t key) const { return NthMatching(doneEntries_, n, key); }

// Without wait this only starts the timer, and only if key has work. With wait it blocks until key
// has none.
void CThreadController::Run(bool wait, uintptr_t key) {
  if (!wait) {
    if (HasPending(key) || HasRunning(key)) StartTicking();
    return;
  }
  RunUnlessStopped(key, nullptr);
}

// Stops the timer for the loop so that ticks come only from here. It raises waitingRuns_ so
// EffectiveMaxThreads allows at least one worker. A true stopNow stops all work, and the timer
// restarts afterwards only if it was running before.
void CThreadController::RunUnlessStopped(uintptr_t key, const std::function<bool()>& stopNow) {
  const auto hasWork = [this, key] { return HasPending(key) || HasRunning(key); };
  const bool timerWasRunning = GetId() != 0;
  CTimer::Stop();
  ++waitingRuns_;
  while (hasWork()) {
    if (stopNow && stopNow()) {
      StopAll();
      break;
    }
    const uint64_t reapedBefore = reapedCount_;
    Tick(key);
    // A tick starts before it reaps, so the slots it just freed stay empty until the next tick: tick again at
    // once after a reap instead of waiting for the next finish or the time-out.
    if (hasWork() && reapedCount_ == reapedBefore) anyFinished_->Wait(kTickMilliseconds);
  }
  --waitingRuns_;
  if (timerWasRunning) StartTicking();
}

// The early-tick callback is remade only when the timer id changes, and StartWorker hands it to
// workers only while that id still matches.
void CThreadController::StartTicking() {
  Start(kTickMilliseconds);
  if (GetId() != earlyTickId_) {
    earlyTick_ = MakeEarlyTick(*this);
    earlyTickId_ = GetId();
  }
}

// Stops the timer first so no tick interleaves. It then asks every running worker to stop and
// waits until all are reaped, which calls OnThreadFinished for each. Last it empties pending and
// done, including entries just reaped, before telling observers and reporting idle for all keys.
void CThreadController::StopAll() {
  CTimer::Stop();
  for (auto& entry : runningEntries_) entry->RequestStop();
  ReapFinished(true, kNoKey);
  pendingByKey_.clear();
  doneEntries_.clear();
  NotifyUpdate();
  OnHandlerIdle(kNoKey);
}

// Runs the item on the calling thread with no stop flag and without touching the queues. A
// starting veto returns false before it runs; otherwise the result is OnThreadFinished's.
bool CThreadController::RunInline(CThreadObject* item, bool transient) {
  if (!OnThreadStarting(item)) return false;
  ThreadProc(item, transient, nullptr);
  return OnThreadFinished(item);
}

// Runs each pending item in KeyOrder on the calling thread.
void CThreadController::RunAllInline(bool transient) {
  for (uintptr_t key : KeyOrder()) {
    const auto queue = pendingByKey_.find(key);
    if (queue == pendingByKey_.end()) continue;
    // A snapshot: observers called from RunInline may change the queues.
    std::vector<CThreadObject*> items;
    for (const CThreadEntry& entry : queue->second) items.push_back(entry.GetData());
    for (CThreadObject* item : items) RunInline(item, transient);
  }
}

// Each call adds another pair, so a key given twice keeps the place of its first pair in KeyOrder.
void CThreadController::SetHandlerPriority(uintptr_t key, int priority) { handlerOrder_.emplace(priority, key); }

// Keys with a priority come first, in handlerOrder_'s order. Every other key with a pending queue
// follows, even an empty queue, and each key is listed once.
std::vector<uintptr_t> CThreadController::KeyOrder() const {
  std::vector<uintptr_t> order;
  const auto addOnce = [&order](uintptr_t key) {
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
  };
  for (const auto& [priority, key] : handlerOrder_) addOnce(key);
  for (const auto& [key, pending] : pendingByKey_) addOnce(key);
  return order;
}

// Reaps finished running entries that match key. Without loop it returns, once no finished entry
// is found, whether any reaped entry was not abandoned. With loop it waits on anyFinished_ between
// polls and returns only when the running list is empty; an empty list returns true at once.
bool CThreadController::ReapFinished(bool loop, uintptr_t key) {
  bool reaped = false;
  for (;;) {
    if (runningEntries_.empty()) return true;
    // Every visit starts from the front again: the callbacks below may change the lists.
    const auto finished = std::find_if(runningEntries_.begin(), runningEntries_.end(), [key](const auto& entry) {
      return MatchesKey(*entry, key) && entry->PollFinished();
    });
    if (finished == runningEntries_.end()) {
      if (!loop) return reaped;
      anyFinished_->Wait(kTickMilliseconds);
      continue;
    }
    // The entry leaves the running list before the hook runs, so the hook sees the lists without
    // it, and the entry stays alive until the hook returns.
    std::unique_ptr<CThreadEntryStoppable> entry = std::move(*finished);
    runningEntries_.erase(finished);
    ++reapedCount_;
    if (!entry->IsAbandoned()) {
      if (!entry->IsTransient()) doneEntries_.push_back(CThreadEntry(*entry));
      reaped = true;
    }
    CThreadObject* item = entry->GetData();
    const bool ok = OnThreadFinished(item);
    entry.reset();
    if (!ok) {
      StopAll();
      if (!loop) return reaped;
      continue;
    }
    if (key != kNoKey && !HasPending(key) && !HasRunning(key)) OnHandlerIdle(key);
  }
}

// While startCountdown_ is positive, each tick only counts it down. After that a tick starts as
// many entries as allowed and reaps once without waiting. Once no key has work it stops
// everything, which also stops the timer.
void CThreadController::Tick(uintptr_t key) {
  if (startCountdown_ > 0) {
    --startCountdown_;
    return;
  }
  while (StartNext(key)) {
  }
  if (HasRunning(key)) ReapFinished(false, key);
  if (!HasPending(kNoKey) && !HasRunning(kNoKey)) StopAll();
}

// Applies the thread limit per key, as StartNextAny does to the total. It picks the first pending
// entry whose item is not already running and that IsStartable accepts, moves it to the running
// list with a fresh event, then starts it. A veto from OnThreadStarting drops the entry and stops
// all work.
bool CThreadController::StartNext(uintptr_t key) {
  if (key == kNoKey) return StartNextAny();
  if (GetRunningCount(key) >= EffectiveMaxThreads()) return false;
  const auto queue = pendingByKey_.find(key);
  if (queue == pendingByKey_.end()) return false;
  std::list<CThreadEntry>& pending = queue->second;
  const auto next = std::find_if(pending.begin(), pending.end(), [this](const CThreadEntry& entry) {
    return !IsRunning(entry.GetData()) && IsStartable(entry.GetData());
  });
  if (next == pending.end()) return false;

  runningEntries_.push_back(std::make_unique<CThreadEntryStoppable>(*next));
  CThreadEntryStoppable* entry = runningEntries_.back().get();
  entry->ResetEvent();
  entry->SetEventHandle(std::make_shared<vl::os::Event>());
  pending.erase(next);

  if (!OnThreadStarting(entry->GetData())) {
    std::unique_ptr<CThreadEntryStoppable> vetoed = std::move(runningEntries_.back());
    runningEntries_.pop_back();
    StopAll();
    return false;
  }
  StartWorker(*entry);
  return true;
}

void CThreadController::StartWorker(CThreadEntryStoppable& entry) {
  // The worker reads nothing of the entry once it runs but the stop flag, and after the signal it touches only its
  // own copies: the owning thread may delete the entry then, so the events travel as shared references.
  CThreadController* owner = entry.GetOwner();
  CThreadObject* item = entry.GetData();
  const bool transient = entry.IsTransient();
  std::atomic<uint8_t>* stopFlag = entry.GetStopFlag();
  std::shared_ptr<vl::os::Event> completion = entry.GetEvent();
  std::shared_ptr<vl::os::Event> anyFinished = anyFinished_;
  // Only while the timer ticks: a waiting Run reaps on the finish signal itself.
  std::function<void()> earlyTick = GetId() != 0 && GetId() == earlyTickId_ ? earlyTick_ : nullptr;
  auto work = [owner, item, transient, stopFlag, completion, anyFinished, earlyTick] {
    owner->ThreadProc(item, transient, stopFlag);
    completion->Set();
    anyFinished->Set();
    // After the signal the controller may be gone: the early tick holds nothing of it.
    if (earlyTick) earlyTick();
  };
  // Without a thread the item still runs, here and now, and is reaped like any other.
  if (!pool_.Run(work)) work();
}

// Starts at most one entry per call; Tick repeats it until it returns false. Worked example: A and
// D are ungrouped and B, C share group 5. If A has running work, nothing after A starts. If only B
// is busy, C may start but D may not, and a busy D ends the walk. Once keys of two different
// groups are busy, no later key may start.
bool CThreadController::StartNextAny() {
  if (static_cast<int>(runningEntries_.size()) >= EffectiveMaxThreads()) return false;
  // The group shared by every key served so far that still has work; 0 once none or no group is shared.
  bool earlierBusy = false;
  uintptr_t earlierGroup = 0;
  for (uintptr_t key : KeyOrder()) {
    const uintptr_t group = OverlapGroup(key);
    const bool mayStart = !earlierBusy || (group != 0 && group == earlierGroup);
    if (mayStart && StartNext(key)) return true;
    if (group == 0) {
      // Held back behind a group, it holds back everything after it in turn.
      if (HasRunning(key) || (earlierBusy && HasPending(key))) return false;
      continue;
    }
    // A grouped key's items may wait for their inputs with no item running: they still hold back later keys.
    if (HasRunning(key) || HasPending(key)) {
      if (earlierBusy && earlierGroup != group) earlierGroup = 0;
      if (!earlierBusy) earlierGroup = group;
      earlierBusy = true;
    }
  }
  return false;
}

void CThreadController::NotifyUpdate() {
  // Copies the list so an observer may add or remove observers during its callback.
  const std::vector<CThreadHandler*> observers = observers_;
  for (CThreadHandler* observer : observers) observer->OnUpdate(this);
}

bool CThreadController::NotifyThreadStarting(CThreadObject* item) {
  const std::vector<CThreadHandler*> observers = observers_;
  bool agreed = true;
  // Each observer is called before agreed is tested, so every observer hears of the start even
  // after one refuses; any refusal makes the result false.
  for (CThreadHandler* observer : observers) agreed = observer->OnThreadStarting(this, item) && agreed;
  return agreed;
}

bool CThreadController::NotifyThreadFinished(CThreadObject* item) {
  const std::vector<CThreadHandler*> observers = observers_;
  bool agreed = true;
  for (CThreadHandler* observer : observers) agreed = observer->OnThreadFinished(this, item) && agreed;
  return agreed;
}
