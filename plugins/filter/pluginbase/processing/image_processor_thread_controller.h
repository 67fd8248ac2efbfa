// The worker-thread controller specialised for image processors: one work item processes one tile pair (source
// tile into destination tile) with one processor. A job is one run of one processor over one pair of images; its
// id is the handler key of its work items and it owns a pool of run contexts prepared up front, lent to one
// running item at a time. When an item has finished, the destination tile takes the source tile's valid flag.
//
// Typical use (the engine, the masks, the viewer, RunThreaded):
//   CImageProcessorThreadController controller;
//   controller.SetMaxThreads(workers);                        // before preparing: one context per worker
//   const int64_t job = controller.PrepareContexts(&processor, source, destination, parameters);
//   controller.SetHandlerPriority(job, stage);                // stages run one after another
//   controller.EnqueueTile(job, sourceTile, destinationTile, /*atFront*/ false, /*transient*/ true);
//   controller.Run(/*wait*/ true, CThreadController::kNoKey);  // or Run(false, ...) and the message loop ticks it
//   controller.StopAll();  controller.EndJob(job);             // or ReleaseAll
//
// Safety beyond the bare scheduling rules:
//   - an item never reaches a kernel without a context of its own job: while every context of its job is lent it
//     stays queued; an item of an unknown job or of a job without contexts (or with a null processor) runs nothing
//     and leaves its destination's valid flag alone;
//   - an item stopped early leaves its destination tile not valid (its pixels are partly written), and so does an
//     item whose kernel refused its pair; the refusals are counted for the controller's owner;
//   - EndJob, ReleaseJobs and ReleaseAll stop the items they would orphan, and the destructor stops every worker
//     before it frees contexts and work items.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/thread_controller.h"

namespace VLAPIEX {

class CImageProcessorThreadController : public CThreadController {
 public:
  // A work item: one tile pair of one job.
  class ThreadObject final : public CThreadObject {
   public:
    int64_t GetJobId() const { return jobId; }
    uintptr_t GetHandlerKey() const override { return static_cast<uintptr_t>(jobId); }
    // Same work: the same source tile in the same job.
    bool Equals(const CThreadObject* other) const override;

    CImageTile* sourceTile = nullptr;
    CImageTile* destinationTile = nullptr;
    CImageProcessor* processor = nullptr;  // not owned; null when the job has none
    int64_t jobId = 0;
    void* context = nullptr;  // lent for the current run

   private:
    friend class CImageProcessorThreadController;
    bool hasContext = false;    // a context of the job is lent (a prepared context may itself be null)
    bool processed = false;     // the kernel ran; written by the worker before it signals its end
    bool stoppedEarly = false;  // the stop flag was set when the kernel returned
    bool refused = false;       // the kernel returned false without a stop
  };

  // The context pool of a job: lent from the back of freeContexts and returned to its back, so the most recently
  // returned context is lent first.
  struct JobContexts {
    std::deque<void*> freeContexts;
    std::list<void*> contextsInUse;
    // Set once the job had no tile left to lend a context for while later stages waited: its contexts' memory
    // was given back then, and each context still at work gives its own back when it returns.
    bool drained = false;
  };

  // What the items of a job read of other jobs, declared so that they may start before those jobs have ended. The
  // jobs of one overlap group share one tile layout; each item is placed by its destination tile's index.
  struct JobDependencies {
    uintptr_t group = 0;               // the overlap group (not 0), one per run of a pipeline
    int32_t tileSpan = 1;              // tiles an item of this job covers, from its destination tile's index on
    std::vector<int64_t> sameTile;     // jobs whose items covering the item's tile must have ended
    std::vector<int64_t> whole;        // jobs that must have ended altogether
  };

  // One process-wide counter for every controller of every thread: job ids are unique and never 0; the first job
  // of the process gets 2.
  static std::atomic<int64_t> JobIdCounter;

  CImageProcessorThreadController() = default;
  ~CImageProcessorThreadController() override;

  // A new job without contexts; the caller adds its own through FindJobContexts.
  int64_t RegisterProcessor(CImageProcessor* processor);
  // A new job with one context per allowed worker (maxThreads of them, made by Prepare). Set the maximum first
  // and do not raise it while the job lives.
  int64_t PrepareContexts(CImageProcessor* processor, CImage* source, CImage* destination, const void* parameters);
  JobContexts* FindJobContexts(int64_t job);
  // Queues one tile pair of the job. False when refused as a duplicate (the pending pair moves to the front).
  // `transient`: the finished item leaves no done record (every caller of the system passes true).
  bool EnqueueTile(int64_t job, CImageTile* sourceTile, CImageTile* destinationTile, bool atFront, bool transient);
  // Stops the job's running items, drops its pending ones, frees its contexts and forgets it. Job 0 and jobs
  // already ended do nothing.
  void EndJob(int64_t job);
  // Puts the job in an overlap group (see CThreadController::OverlapGroup) with what its items wait for. Jobs of
  // the group served before it may then still run while its items start, each item once the items it reads have
  // ended; a job it names that has ended, or was never queued, holds nothing back.
  void DeclareJob(int64_t job, JobDependencies dependencies);
  // EndJob for every job, in ascending id order.
  void ReleaseJobs();
  // Whether a pending, running or done item of the job (0: of any job) has this source tile.
  bool IsTilePending(const CImageTile* tile, int64_t job) const;
  bool IsTileRunning(const CImageTile* tile, int64_t job) const;
  bool IsTileDone(const CImageTile* tile, int64_t job) const;
  // How many finished items' kernels refused their pair (returned false without a stop) since construction.
  int64_t GetRefusedTileCount() const { return refusedTiles_; }

  // Stops every running item, drops every queued and done entry, ends every job and returns every work item
  // handed out to the pool (the last handed out is reused first).
  void ReleaseAll() override;
  using CThreadController::Stop;
  // The base Stop, then the item's context goes back to its job.
  void Stop(CThreadObject* item) override;

 protected:
  void ThreadProc(CThreadObject* item, bool transient, std::atomic<uint8_t>* stopFlag) override;
  bool OnThreadStarting(CThreadObject* item) override;
  bool OnThreadFinished(CThreadObject* item) override;
  bool NotifyThreadFinished(CThreadObject* item) override;
  bool IsStartable(CThreadObject* item) const override;
  uintptr_t OverlapGroup(uintptr_t key) const override;

 private:
  void LendContext(ThreadObject& object);
  void ReturnContext(ThreadObject& object);
  void FreeJobContexts(int64_t job);
  // Whether an item of the job still to end covers the tile index.
  bool HasOpenItemOnTile(int64_t job, int32_t tile) const;

  std::map<int64_t, CImageProcessor*> processorsByJob_;
  std::map<int64_t, JobContexts> contextsByJob_;
  std::map<int64_t, JobDependencies> dependenciesByJob_;
  std::deque<std::unique_ptr<ThreadObject>> freeObjects_;
  std::list<std::unique_ptr<ThreadObject>> handedOutObjects_;
  int64_t refusedTiles_ = 0;  // read and written on the owning thread only
};

}  // namespace VLAPIEX
