// The worker-thread controller starts one thread per work item: its overhead bounds how small a tile can be
// before scheduling costs more than the work.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "processing/thread_controller.h"

namespace {

struct EmptyItem : CThreadObject {
  explicit EmptyItem(int index) : index(index) {}
  uintptr_t GetHandlerKey() const override { return 1; }
  bool Equals(const CThreadObject* other) const override {
    return static_cast<const EmptyItem*>(other)->index == index;
  }
  int index;
};

class EmptyWorkController : public CThreadController {
 public:
  ~EmptyWorkController() override { StopAll(); }

 protected:
  void ThreadProc(CThreadObject*, bool, std::atomic<uint8_t>*) override {}
};

// Items per second through a waiting run with empty work, at 1 to 8 threads.
void BM_ThreadControllerOverhead(benchmark::State& state) {
  constexpr int kItems = 256;
  std::vector<std::unique_ptr<EmptyItem>> items;
  for (int i = 0; i < kItems; ++i) items.push_back(std::make_unique<EmptyItem>(i));
  EmptyWorkController controller;
  controller.SetMaxThreads(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (auto& item : items) controller.AddEntry(item.get(), false, true);
    controller.Run(true, CThreadController::kNoKey);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ThreadControllerOverhead)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace
