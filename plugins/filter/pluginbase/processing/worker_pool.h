// The threads behind a worker-thread controller: a started work item goes to a thread of the pool that has
// finished its last item, and only when none is free is a new thread started. A controller that runs one item per
// tile thus starts its threads once, not once per tile, and a finished thread takes its next item the moment the
// controller hands it out.
//
// The pool owns its threads and joins them when it goes (or when asked to), after they have finished every body
// handed to them: no thread of the pool runs once the pool's code may be gone, which matters to a plug-in module
// that its host unloads after a call.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkerPool {
 public:
  CWorkerPool() = default;
  // Joins the threads (JoinThreads).
  ~CWorkerPool();
  CWorkerPool(const CWorkerPool&) = delete;
  CWorkerPool& operator=(const CWorkerPool&) = delete;

  // Runs body on a free thread of the pool, or on a new one. False when no thread is free and none can be
  // started: the body has not run (the caller then runs it itself).
  bool Run(std::function<void()> body);

  // Runs body(0) .. body(count - 1) at once on threads of the pool (on the calling thread those for which no
  // thread can be had) and returns when all have returned.
  void RunIndexed(int count, const std::function<void(int)>& body);

  // Runs body(worker, item) for every item 0 .. count - 1 on at most `workers` threads of the pool (worker
  // 0 .. workers - 1 says which), each taking the next item as soon as it is done with its last, so that a thread
  // that starts late takes fewer; returns when all have ended. With one worker everything runs on the calling
  // thread.
  void RunShared(int count, int workers, const std::function<void(int worker, int item)>& body);

  // Lets every thread finish the bodies handed to it, ends it and waits for it. The pool stays usable: the next
  // body starts a thread again. Only while no other thread hands the pool work.
  void JoinThreads();

  // The pool shared by the kernels that split one image into parts for the duration of a call (stripes of the
  // blur, the threaded run of a processor).
  static CWorkerPool& Common();

  // Threads started and not yet ended (free or busy), and those of them waiting for a body.
  int GetThreadCount() const;
  int GetFreeThreadCount() const;

 private:
  // Runs the first body, then every body handed over, until the pool closes.
  void ThreadLoop(std::function<void()> first);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  int freeThreads_ = 0;  // threads waiting for a body
  int spinningThreads_ = 0;  // of those, the ones still looking for a body before they sleep
  std::atomic<int> queued_{0};  // bodies in the queue, read without the lock while spinning
  int threads_ = 0;
  bool closing_ = false;
  std::vector<std::thread> handles_;
};
