#include "processing/worker_pool.h"

#include <chrono>
#include <utility>

#include "platform/os/thread.h"

namespace {

constexpr std::chrono::microseconds kSpinBeforeSleep{200};

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

CWorkerPool::CWorkerPool() : shared_(std::make_shared<Shared>()) {}

CWorkerPool::~CWorkerPool() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->closing = true;
  }
  shared_->wake.notify_all();
}

bool CWorkerPool::Run(std::function<void()> body) {
  {
    std::lock_guard lock(shared_->mutex);
    // Every body queued already has a free thread on its way to it; this one needs a free thread of its own.
    if (shared_->freeThreads > static_cast<int>(shared_->queue.size())) {
      shared_->queue.push_back(std::move(body));
      shared_->queued.store(static_cast<int>(shared_->queue.size()), std::memory_order_relaxed);
      // A spinning thread takes the body without being woken.
      if (static_cast<int>(shared_->queue.size()) > shared_->spinningThreads) shared_->wake.notify_one();
      return true;
    }
    ++shared_->threads;
  }
  std::shared_ptr<Shared> shared = shared_;
  auto first = std::make_shared<std::function<void()>>(std::move(body));
  if (vl::os::StartDetachedThread([shared, first] { ThreadLoop(shared, std::move(*first)); })) return true;
  std::lock_guard lock(shared_->mutex);
  --shared_->threads;
  return false;
}

void CWorkerPool::RunIndexed(int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  // Shared with the bodies handed to the pool: the last one to end signals the caller.
  struct Latch {
    std::mutex mutex;
    std::condition_variable done;
    int open = 0;
  };
  auto latch = std::make_shared<Latch>();
  for (int index = 0; index < count; ++index) {
    {
      std::lock_guard lock(latch->mutex);
      ++latch->open;
    }
    const bool handed = Run([latch, &body, index] {
      body(index);
      std::lock_guard lock(latch->mutex);
      if (--latch->open == 0) latch->done.notify_all();
    });
    if (!handed) {
      {
        std::lock_guard lock(latch->mutex);
        --latch->open;
      }
      body(index);
    }
  }
  std::unique_lock lock(latch->mutex);
  latch->done.wait(lock, [&] { return latch->open == 0; });
}

void CWorkerPool::RunShared(int count, int workers, const std::function<void(int worker, int item)>& body) {
  if (count <= 0) return;
  std::atomic<int> next{0};
  const auto work = [&](int worker) {
    for (int item = next.fetch_add(1); item < count; item = next.fetch_add(1)) body(worker, item);
  };
  if (workers <= 1) {
    work(0);
  } else {
    RunIndexed(workers, work);
  }
}

CWorkerPool& CWorkerPool::Common() {
  static CWorkerPool pool;
  return pool;
}

int CWorkerPool::GetThreadCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->threads;
}

int CWorkerPool::GetFreeThreadCount() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->freeThreads;
}

void CWorkerPool::ThreadLoop(const std::shared_ptr<Shared>& shared, std::function<void()> first) {
  std::function<void()> body = std::move(first);
  for (;;) {
    body();
    body = nullptr;
    std::unique_lock lock(shared->mutex);
    ++shared->freeThreads;
    ++shared->spinningThreads;
    lock.unlock();
    // The next item of a stage usually follows within microseconds; a thread put to sleep takes far longer to
    // be woken and given a processor again.
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    while (shared->queued.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) {
      CpuRelax();
    }
    lock.lock();
    --shared->spinningThreads;
    shared->wake.wait(lock, [&] { return shared->closing || !shared->queue.empty(); });
    --shared->freeThreads;
    if (shared->queue.empty()) {
      --shared->threads;
      return;
    }
    body = std::move(shared->queue.front());
    shared->queue.pop_front();
    shared->queued.store(static_cast<int>(shared->queue.size()), std::memory_order_relaxed);
  }
}
