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

CWorkerPool::~CWorkerPool() { JoinThreads(); }

bool CWorkerPool::Run(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    // Every body queued already has a free thread on its way to it; this one needs a free thread of its own.
    if (freeThreads_ > static_cast<int>(queue_.size())) {
      queue_.push_back(std::move(body));
      queued_.store(static_cast<int>(queue_.size()), std::memory_order_relaxed);
      // A spinning thread takes the body without being woken.
      if (static_cast<int>(queue_.size()) > spinningThreads_) wake_.notify_one();
      return true;
    }
    ++threads_;
  }
  // Started outside the lock: threads that finish meanwhile need it to count themselves free.
  std::thread thread = vl::os::StartThread([this, first = std::move(body)]() mutable { ThreadLoop(std::move(first)); });
  std::lock_guard lock(mutex_);
  if (!thread.joinable()) {
    --threads_;
    return false;
  }
  handles_.push_back(std::move(thread));
  return true;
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

void CWorkerPool::JoinThreads() {
  std::vector<std::thread> handles;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    handles.swap(handles_);
  }
  wake_.notify_all();
  for (std::thread& thread : handles) thread.join();
  std::lock_guard lock(mutex_);
  closing_ = false;
}

CWorkerPool& CWorkerPool::Common() {
  static CWorkerPool pool;
  return pool;
}

int CWorkerPool::GetThreadCount() const {
  std::lock_guard lock(mutex_);
  return threads_;
}

int CWorkerPool::GetFreeThreadCount() const {
  std::lock_guard lock(mutex_);
  return freeThreads_;
}

void CWorkerPool::ThreadLoop(std::function<void()> first) {
  std::function<void()> body = std::move(first);
  for (;;) {
    body();
    body = nullptr;
    std::unique_lock lock(mutex_);
    ++freeThreads_;
    ++spinningThreads_;
    lock.unlock();
    // The next item of a stage usually follows within microseconds; a thread put to sleep takes far longer to
    // be woken and given a processor again.
    const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
    while (queued_.load(std::memory_order_relaxed) == 0 && std::chrono::steady_clock::now() < until) {
      CpuRelax();
    }
    lock.lock();
    --spinningThreads_;
    // A closing pool still hands out what was queued before it closed.
    wake_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    --freeThreads_;
    if (queue_.empty()) {
      --threads_;
      return;
    }
    body = std::move(queue_.front());
    queue_.pop_front();
    queued_.store(static_cast<int>(queue_.size()), std::memory_order_relaxed);
  }
}
