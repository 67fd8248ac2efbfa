#include "processing/worker_pool.h"

#include <utility>

#include "platform/os/thread.h"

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
      shared_->wake.notify_one();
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
    shared->wake.wait(lock, [&] { return shared->closing || !shared->queue.empty(); });
    --shared->freeThreads;
    if (shared->queue.empty()) {
      --shared->threads;
      return;
    }
    body = std::move(shared->queue.front());
    shared->queue.pop_front();
  }
}
