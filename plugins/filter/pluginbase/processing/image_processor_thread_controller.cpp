/*
 * Runs CImageProcessor jobs on the worker threads of CThreadController, one work item per tile
 * pair. PrepareContexts registers a processor under a fresh job id and fills a pool with one
 * context per worker; EnqueueTile then queues recycled ThreadObjects keyed by that id. Before an
 * item starts it borrows a context from its job's pool. IsStartable holds it back while a job it
 * was declared to depend on still has open work, wholly or on the same tiles, and while every
 * context is lent out. The context goes back to the pool when the item finishes or is stopped; the
 * finished item then sets the destination's valid flag and may give the pool's scratch memory
 * back. EndJob, ReleaseAll and the destructor stop the remaining items and free every context.
 */
#include "processing/image_processor_thread_controller.h"

#include <algorithm>
#include <vector>

namespace VLAPIEX {

// Shared by all controllers. With the counter at 1, the first registered job gets 2, so no job id
// is ever 0, the value EndJob treats as no job.
std::atomic<int64_t> CImageProcessorThreadController::JobIdCounter{1};

// Only the source tile and the job are compared; destination, processor and context play no part.
bool CImageProcessorThreadController::ThreadObject::Equals(const CThreadObject* other) const {
  const auto* item = static_cast<const ThreadObject*>(other);
  return item->sourceTile == sourceTile && item->jobId == jobId;
}

CImageProcessorThreadController::~CImageProcessorThreadController() {
  // Workers still running use contexts and work items that are freed below.
  if (HasRunning(kNoKey)) StopAll();
  ReleaseJobs();
}

int64_t CImageProcessorThreadController::RegisterProcessor(CImageProcessor* processor) {
  const int64_t job = JobIdCounter.fetch_add(1) + 1;
  processorsByJob_[job] = processor;
  // A fresh pool with no contexts lent or free; PrepareContexts fills it afterwards.
  contextsByJob_[job] = JobContexts{};
  return job;
}

int64_t CImageProcessorThreadController::PrepareContexts(CImageProcessor* processor, CImage* source,
                                                         CImage* destination, const void* parameters) {
  const int64_t job = RegisterProcessor(processor);
  JobContexts& contexts = contextsByJob_[job];
  // Nulls from a refusing Prepare are kept in the pool and lent like any other context.
  for (int i = 0; i < GetMaxThreads(); ++i)
    contexts.freeContexts.push_back(processor->Prepare(source, destination, parameters));
  return job;
}

CImageProcessorThreadController::JobContexts* CImageProcessorThreadController::FindJobContexts(int64_t job) {
  const auto found = contextsByJob_.find(job);
  return found != contextsByJob_.end() ? &found->second : nullptr;
}

bool CImageProcessorThreadController::EnqueueTile(int64_t job, CImageTile* sourceTile, CImageTile* destinationTile,
                                                  bool atFront, bool transient) {
  // Items are reused from earlier runs. handedOutObjects_ keeps ownership until ReleaseAll, and
  // since moving the unique_ptr does not move the object, the reference taken below stays valid.
  std::unique_ptr<ThreadObject> object;
  if (!freeObjects_.empty()) {
    object = std::move(freeObjects_.back());
    freeObjects_.pop_back();
  } else {
    object = std::make_unique<ThreadObject>();
  }
  ThreadObject& item = *object;
  handedOutObjects_.push_back(std::move(object));
  const auto processor = processorsByJob_.find(job);
  item.sourceTile = sourceTile;
  item.destinationTile = destinationTile;
  // An unknown job gives a null processor, so ThreadProc does nothing and the item's destination
  // flag is never touched.
  item.processor = processor != processorsByJob_.end() ? processor->second : nullptr;
  item.jobId = job;
  item.context = nullptr;
  // Clears results left over from the object's previous use.
  item.hasContext = item.processed = item.stoppedEarly = item.refused = false;
  return AddEntry(&item, atFront, transient);
}

void CImageProcessorThreadController::EndJob(int64_t job) {
  if (job == 0) return;
  // The job id doubles as the base controller's queue key.
  const auto key = static_cast<uintptr_t>(job);
  // Afresh after each stop: stopping changes the running list.
  while (CThreadObject* running = GetRunningData(0, key)) Stop(running);
  while (CThreadObject* pending = GetPendingData(0, key)) RemovePending(pending);
  // Runs before the maps are erased, because freeing needs the job's processor entry.
  FreeJobContexts(job);
  contextsByJob_.erase(job);
  processorsByJob_.erase(job);
  dependenciesByJob_.erase(job);
}

void CImageProcessorThreadController::DeclareJob(int64_t job, JobDependencies dependencies) {
  // Zero or negative spans become 1, so a declared job covers at least its own destination tile.
  dependencies.tileSpan = std::max(1, dependencies.tileSpan);
  dependenciesByJob_[job] = std::move(dependencies);
}

uintptr_t CImageProcessorThreadController::OverlapGroup(uintptr_t key) const {
  const auto declared = dependenciesByJob_.find(static_cast<int64_t>(key));
  // Undeclared jobs fall in group 0.
  return declared != dependenciesByJob_.end() ? declared->second.group : 0;
}

bool CImageProcessorThreadController::HasOpenItemOnTile(int64_t job, int32_t tile) const {
  const auto declared = dependenciesByJob_.find(job);
  // An item whose destination index is d covers tiles d to d plus span minus 1. For example, d 4
  // with span 2 covers tiles 4 and 5.
  const int32_t span = declared != dependenciesByJob_.end() ? declared->second.tileSpan : 1;
  const auto covers = [tile, span](const CThreadObject* item) {
    const CImageTile* destination = static_cast<const ThreadObject*>(item)->destinationTile;
    return destination != nullptr && tile >= destination->GetIndex() && tile < destination->GetIndex() + span;
  };
  const auto key = static_cast<uintptr_t>(job);
  return AnyPendingItem(key, covers) || AnyRunningItem(key, covers);
}

void CImageProcessorThreadController::FreeJobContexts(int64_t job) {
  const auto contexts = contextsByJob_.find(job);
  if (contexts == contextsByJob_.end()) return;
  const auto processor = processorsByJob_.find(job);
  // Without a known, non-null processor the contexts cannot be freed; the lists are only cleared.
  if (processor != processorsByJob_.end() && processor->second) {
    for (void* context : contexts->second.freeContexts) processor->second->FreeContext(context);
    for (void* context : contexts->second.contextsInUse) processor->second->FreeContext(context);
  }
  contexts->second.freeContexts.clear();
  contexts->second.contextsInUse.clear();
}

void CImageProcessorThreadController::ReleaseJobs() {
  std::vector<int64_t> jobs;
  // A job may appear in just one of the three maps, so the ids are merged, sorted and deduplicated
  // to end each job exactly once.
  for (const auto& [job, contexts] : contextsByJob_) jobs.push_back(job);
  for (const auto& [job, processor] : processorsByJob_) jobs.push_back(job);
  for (const auto& [job, dependencies] : dependenciesByJob_) jobs.push_back(job);
  std::sort(jobs.begin(), jobs.end());
  jobs.erase(std::unique(jobs.begin(), jobs.end()), jobs.end());
  for (int64_t job : jobs) EndJob(job);
}

bool CImageProcessorThreadController::IsTilePending(const CImageTile* tile, int64_t job) const {
  return AnyPendingItem(static_cast<uintptr_t>(job), [tile](const CThreadObject* item) {
    // Matched by source tile only, as Equals does together with the job key.
    return static_cast<const ThreadObject*>(item)->sourceTile == tile;
  });
}

bool CImageProcessorThreadController::IsTileRunning(const CImageTile* tile, int64_t job) const {
  return AnyRunningItem(static_cast<uintptr_t>(job), [tile](const CThreadObject* item) {
    return static_cast<const ThreadObject*>(item)->sourceTile == tile;
  });
}

bool CImageProcessorThreadController::IsTileDone(const CImageTile* tile, int64_t job) const {
  return AnyDoneItem(static_cast<uintptr_t>(job), [tile](const CThreadObject* item) {
    return static_cast<const ThreadObject*>(item)->sourceTile == tile;
  });
}

void CImageProcessorThreadController::ReleaseAll() {
  // No entry may still refer to a work item that is about to be recycled.
  while (CThreadObject* running = GetRunningData(0, kNoKey)) Stop(running);
  CThreadController::ReleaseAll();
  ReleaseJobs();
  // Every handed-out work item returns to the free list for later EnqueueTile calls.
  for (auto& object : handedOutObjects_) freeObjects_.push_back(std::move(object));
  handedOutObjects_.clear();
}

void CImageProcessorThreadController::Stop(CThreadObject* item) {
  // Read before the base Stop, since afterwards the item no longer counts as running, and only a
  // running item holds a lent context.
  const bool running = IsRunning(item);
  CThreadController::Stop(item);
  if (running) ReturnContext(*static_cast<ThreadObject*>(item));
}

void CImageProcessorThreadController::ThreadProc(CThreadObject* item, bool transient, std::atomic<uint8_t>* stopFlag) {
  (void)transient;
  auto& object = *static_cast<ThreadObject*>(item);
  // An item without a processor or a lent context does no work and stays unprocessed, so
  // NotifyThreadFinished leaves its flag alone.
  if (!object.processor || !object.hasContext) return;
  const bool finished =
      object.processor->ProcessTileThreaded(object.sourceTile, object.destinationTile, object.context, stopFlag);
  object.processed = true;
  // The stop byte is read after the kernel returns, so a stop that arrives after the kernel
  // finished still counts as a stop.
  object.stoppedEarly = stopFlag != nullptr && stopFlag->load() != 0;
  object.refused = !finished && !object.stoppedEarly;
  // Marked here as well as at the reap: an item stopped by Stop or EndJob is never reaped.
  if (object.stoppedEarly || object.refused) object.destinationTile->SetValid(false);
}

bool CImageProcessorThreadController::IsStartable(CThreadObject* item) const {
  const auto& object = *static_cast<const ThreadObject*>(item);
  const auto declared = dependenciesByJob_.find(object.jobId);
  if (declared != dependenciesByJob_.end()) {
    // Each job in whole holds this item back while it has any pending or running item at all.
    for (const int64_t job : declared->second.whole) {
      if (HasPending(static_cast<uintptr_t>(job)) || HasRunning(static_cast<uintptr_t>(job))) return false;
    }
    if (!declared->second.sameTile.empty()) {
      // An item without a destination tile has no place to wait for: it waits for the whole of those jobs.
      const int32_t tile = object.destinationTile != nullptr ? object.destinationTile->GetIndex() : -1;
      for (const int64_t job : declared->second.sameTile) {
        const auto key = static_cast<uintptr_t>(job);
        // With a tile, only items of that job whose span covers the same destination tile hold
        // this one back.
        if (tile < 0 ? HasPending(key) || HasRunning(key) : HasOpenItemOnTile(job, tile)) return false;
      }
    }
  }
  const auto contexts = contextsByJob_.find(object.jobId);
  if (contexts == contextsByJob_.end()) return true;
  // Wait for a lent context to come back rather than run without one.
  return !contexts->second.freeContexts.empty() || contexts->second.contextsInUse.empty();
}

void CImageProcessorThreadController::LendContext(ThreadObject& object) {
  object.context = nullptr;
  object.hasContext = false;
  object.processed = object.stoppedEarly = object.refused = false;
  const auto contexts = contextsByJob_.find(object.jobId);
  // hasContext stays false here, which tells ReturnContext and ThreadProc that nothing was lent; a
  // lent null context still sets it true.
  if (contexts == contextsByJob_.end() || contexts->second.freeContexts.empty()) return;
  object.context = contexts->second.freeContexts.back();
  contexts->second.freeContexts.pop_back();
  contexts->second.contextsInUse.push_back(object.context);
  object.hasContext = true;
}

void CImageProcessorThreadController::ReturnContext(ThreadObject& object) {
  if (object.hasContext) {
    const auto contexts = contextsByJob_.find(object.jobId);
    if (contexts != contextsByJob_.end()) {
      std::list<void*>& inUse = contexts->second.contextsInUse;
      const auto lent = std::find(inUse.begin(), inUse.end(), object.context);
      if (lent != inUse.end()) inUse.erase(lent);
      // The context rejoins the free list so the next startable item of the job can borrow it.
      contexts->second.freeContexts.push_back(object.context);
    }
  }
  object.context = nullptr;
  object.hasContext = false;
}

bool CImageProcessorThreadController::OnThreadStarting(CThreadObject* item) {
  auto& object = *static_cast<ThreadObject*>(item);
  LendContext(object);
  if (CThreadController::OnThreadStarting(item)) return true;
  // The base refused to start the item, so the context goes straight back rather than stay with an
  // item that will not run.
  ReturnContext(object);
  return false;
}

bool CImageProcessorThreadController::OnThreadFinished(CThreadObject* item) {
  auto& object = *static_cast<ThreadObject*>(item);
  // Captured before ReturnContext clears the item's context fields.
  void* const returned = object.hasContext ? object.context : nullptr;
  ReturnContext(object);
  // While later stages wait, a job's contexts' scratch goes back to the system as soon as the job has no tile left
  // to lend them for: the idle ones at once, each one still at work when it returns. So the stages of a pass do
  // not hold every stage's scratch at once, and a stage's last tiles do not hold the scratch of the workers already
  // done with it. A job with nothing after it keeps its pages for the next run its owner may queue.
  const auto key = static_cast<uintptr_t>(object.jobId);
  const auto contexts = contextsByJob_.find(object.jobId);
  // Applies only when this job has no pending item while some other queued work still waits.
  if (object.processor != nullptr && contexts != contextsByJob_.end() && !HasPending(key) && HasPending(kNoKey)) {
    JobContexts& pool = contexts->second;
    // The first time, every idle context in the pool is released at once. After that only the
    // context this item just returned is released.
    if (!pool.drained) {
      pool.drained = true;
      for (void* context : pool.freeContexts) object.processor->ReleaseContextMemory(context);
    } else if (returned != nullptr) {
      object.processor->ReleaseContextMemory(returned);
    }
  }
  return CThreadController::OnThreadFinished(item);
}

bool CImageProcessorThreadController::NotifyThreadFinished(CThreadObject* item) {
  const auto& object = *static_cast<ThreadObject*>(item);
  // Only work that ran sets the flag, and a tile cut short or refused stays not valid.
  if (object.processed && object.refused) {
    object.destinationTile->SetValid(false);
    ++refusedTiles_;
  } else if (object.processed) {
    // The recorded stop is turned back into a flag, so CopyValidFlag marks a stopped tile not
    // valid and otherwise copies the source's flag.
    const CancelFlag stopped{static_cast<uint8_t>(object.stoppedEarly ? 1 : 0)};
    CImageProcessor::CopyValidFlag(object.sourceTile, object.destinationTile, &stopped);
  }
  return CThreadController::NotifyThreadFinished(item);
}

}  // namespace VLAPIEX
