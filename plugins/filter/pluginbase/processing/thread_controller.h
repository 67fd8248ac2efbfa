// The worker-thread controller: callers on one thread (the owning thread) queue work items under handler keys;
// the controller runs each item on a worker thread, at most `maxThreads` at a time, serving keys strictly one after
// another by priority and the items of one key in parallel, and tells its observers of every start and end. The
// worker threads are the controller's own pool: a started item goes to a thread that has finished its last item,
// and a new thread is started only when none is free.
//
// All bookkeeping runs on the owning thread, either from the controller's own 1 ms thread timer (Run without
// waiting: the owning thread's message loop advances the work) or from a waiting Run on the calling thread.
// Worker threads touch nothing but their own entry's stop flag and their completion event; the controller has no
// lock. Worker ends wake a waiting Run through a shared "any finished" event, so waiting costs no spinning core.
//
// Usage:
//   controller.SetMaxThreads(n);  controller.AddObserver(&observer);  controller.SetHandlerPriority(key, 1);
//   controller.AddEntry(&item, /*atFront*/ false, /*transient*/ true);
//   controller.Run(/*wait*/ true, key);     // or Run(false, key) and let the message loop tick the timer
//   controller.StopAll();                   // before freeing anything the work items use
// A subclass supplies ThreadProc, and must call StopAll in its own destructor before it frees what running
// items use: the base destructor runs when the subclass's overrides are already gone.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "controls/base/timer.h"
#include "platform/os/event.h"
#include "processing/thread_entry.h"
#include "processing/thread_handler.h"
#include "processing/thread_object.h"
#include "processing/worker_pool.h"

class CThreadController : public CTimer {
 public:
  // In the key arguments of queries and runs, "no key" (any key).
  static constexpr uintptr_t kNoKey = 0;
  // Ticks that DelayStart skips before anything starts.
  static constexpr int kDelayStartTicks = 10;

  CThreadController();
  ~CThreadController() override;

  // Ticks the controller: Tick with no key.
  void OnTimer() override;
  using CTimer::Stop;

  void SetMaxThreads(int maxThreads) { maxThreads_ = maxThreads; }
  int GetMaxThreads() const { return maxThreads_; }
  // Drops every pending and done entry; running entries are abandoned (not stopped): they run to their end and
  // are reaped and notified, but leave no done record and no longer block an equal new entry.
  virtual void ReleaseAll();
  // Appends the observer unless it is present already.
  virtual void AddObserver(CThreadHandler* handler);
  virtual void RemoveObserver(CThreadHandler* handler);

  // Queues an item. False when an equal item is pending (that one moves to the front of its key's queue), running
  // (and not abandoned) or done.
  virtual bool AddEntry(CThreadObject* item, bool atFront, bool transient);
  // Removes this item (same pointer) from its key's pending queue and from the done list.
  virtual void RemovePending(CThreadObject* item);
  // Removes the item from the queue; when it runs, sets its stop flag and waits for its thread to end. Makes no
  // done record and no finished notice.
  virtual void Stop(CThreadObject* item);

  // By item: compare pointers.
  virtual bool IsRunning(CThreadObject* item) const;
  virtual bool IsPending(CThreadObject* item) const;
  virtual bool IsDone(CThreadObject* item) const;
  // By key (kNoKey: any key).
  virtual bool HasPending(uintptr_t key) const;
  virtual bool HasRunning(uintptr_t key) const;
  virtual int GetPendingCount(uintptr_t key) const;
  virtual int GetRunningCount(uintptr_t key) const;
  virtual int GetDoneCount(uintptr_t key) const;
  // The n-th item (from 0) or null. Pending with no key: all keys in ascending key order, each queue front first;
  // running in start order; done oldest first.
  virtual CThreadObject* GetPendingData(int n, uintptr_t key) const;
  virtual CThreadObject* GetRunningData(int n, uintptr_t key) const;
  virtual CThreadObject* GetDoneData(int n, uintptr_t key) const;

  // Without wait: starts the 1 ms timer when the key (or any key) has work; returns at once. With wait: ticks on
  // the calling thread until the key (or every key) has nothing pending or running, sleeping on the "any finished"
  // event between ticks (1 ms at most); a maximum below 1 counts as 1 here. The timer runs again afterwards when it
  // ran before.
  virtual void Run(bool wait, uintptr_t key);
  // Run(true, key), except that once `stopNow` answers true (asked between ticks) everything stops as by StopAll.
  void RunUnlessStopped(uintptr_t key, const std::function<bool()>& stopNow);
  // Stops the timer, sets every running item's stop flag, waits until every worker has ended (each is reaped and
  // notified as usual), drops every pending and done entry, then OnUpdate to the observers and OnHandlerIdle.
  virtual void StopAll();
  // The next kDelayStartTicks ticks start nothing.
  virtual void DelayStart() { startCountdown_ = kDelayStartTicks; }
  // Runs one item on the calling thread, outside every list: OnThreadStarting, ThreadProc (no stop flag),
  // OnThreadFinished. False when vetoed or when the finish notice answers false.
  virtual bool RunInline(CThreadObject* item, bool transient);
  // Runs every pending item inline, keys in serving order, each queue front first. The entries stay queued.
  virtual void RunAllInline(bool transient);
  // Serves the key at this priority (ascending; equal priorities in the order given). Keys without a priority
  // come after all keys with one, in ascending key order; a key given two priorities is served at the first.
  virtual void SetHandlerPriority(uintptr_t key, int priority);

 protected:
  // The work itself, on the worker thread (or inline with a null stop flag). It must touch nothing of the
  // controller's lists.
  virtual void ThreadProc(CThreadObject* item, bool transient, std::atomic<uint8_t>* stopFlag) = 0;
  virtual bool OnThreadStarting(CThreadObject* item) { return NotifyThreadStarting(item); }
  virtual bool OnThreadFinished(CThreadObject* item) { return NotifyThreadFinished(item); }
  virtual void OnHandlerIdle(uintptr_t key) { (void)key; }
  // Reaps finished entries (of the key, or all): done record, OnThreadFinished, OnHandlerIdle when the key runs
  // dry. With `loop` it returns only when nothing runs. True when something was reaped or nothing runs.
  virtual bool ReapFinished(bool loop, uintptr_t key);
  virtual void Tick(uintptr_t key);
  // Starts at most one item of the key (no key: StartNextAny).
  virtual bool StartNext(uintptr_t key);
  virtual bool StartNextAny();
  virtual void NotifyUpdate();
  // Every observer is asked, also after one has answered false; the answers are ANDed.
  virtual bool NotifyThreadStarting(CThreadObject* item);
  virtual bool NotifyThreadFinished(CThreadObject* item);
  // Whether a pending item may start now; StartNext passes over items that may not (they stay queued). Every
  // item may in the base; a subclass holds items back while the resources they need are lent to running items.
  virtual bool IsStartable(CThreadObject* item) const {
    (void)item;
    return true;
  }
  // Keys are served one after another: a key's items start only once every key served before it has run dry.
  // Keys of one overlap group (not 0) are the exception among themselves: an item of such a key may start while
  // keys of its own group served before it still have work, never while a key of no group or of another group
  // does; IsStartable then holds back each item until what it reads is done. No key is in a group in the base.
  virtual uintptr_t OverlapGroup(uintptr_t key) const {
    (void)key;
    return 0;
  }

  // Whether any pending, running or done item of the key (kNoKey: any) satisfies `match`; one walk, no copies.
  bool AnyPendingItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const;
  bool AnyRunningItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const;
  bool AnyDoneItem(uintptr_t key, const std::function<bool(const CThreadObject*)>& match) const;

 private:
  // Keys by priority, then the keys without one in ascending order; each key once.
  std::vector<uintptr_t> KeyOrder() const;
  int EffectiveMaxThreads() const;
  void StartWorker(CThreadEntryStoppable& entry);
  // Starts the tick timer; its workers then ask for a tick as they finish, so that the owning thread reaps them
  // and starts the next items at once rather than at the next interval.
  void StartTicking();

  int maxThreads_ = 0;
  std::map<uintptr_t, std::list<CThreadEntry>> pendingByKey_;
  std::multimap<int, uintptr_t> handlerOrder_;
  std::list<CThreadEntry> doneEntries_;
  std::list<std::unique_ptr<CThreadEntryStoppable>> runningEntries_;
  int startCountdown_ = 0;
  std::vector<CThreadHandler*> observers_;
  // Signalled by every worker as it ends; shared with the workers so that it outlives the controller if need be.
  std::shared_ptr<vl::os::Event> anyFinished_;
  int waitingRuns_ = 0;
  // The early tick of the running timer (MakeEarlyTick) and the timer id it was made for.
  std::function<void()> earlyTick_;
  uintptr_t earlyTickId_ = 0;
  uint64_t reapedCount_ = 0;  // entries reaped so far, finished or abandoned
  // Last member: destroyed after the destructor has reaped every running item.
  CWorkerPool pool_;
};
