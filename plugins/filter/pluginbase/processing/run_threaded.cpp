// The threaded run of a processor: the selected tile pairs are shared out to at most as many workers as there are
// tiles or processors the process may run on, one context each. Each worker takes the next pair as soon as it is done
// with the last one, so short kernels over many tiles do not wait on a dispatcher between pairs; the pairs are
// independent, so the pixels and flags do not depend on which worker ran which pair. The workers are threads of the
// shared pool; with one worker every pair runs on the calling thread.
#include <algorithm>
#include <atomic>
#include <vector>

#include "platform/os/thread.h"
#include "processing/image_processor.h"
#include "processing/worker_pool.h"

namespace VLAPIEX {

bool CImageProcessor::RunThreaded(CImage* source, CImage* destination, const void* parameters, bool onlyDirty) {
  const int32_t tileCount = source != nullptr ? source->GetTileCount() : 0;
  if (tileCount <= 0) return true;
  const int workers = std::min(tileCount, vl::os::ProcessorsToRunOn());
  std::vector<std::pair<CImageTile*, CImageTile*>> pairs;
  for (int32_t i = 0; i < tileCount; ++i) {
    CImageTile* sourceTile = source->GetTile(i);
    CImageTile* destinationTile = destination != nullptr ? destination->GetTile(i) : nullptr;
    // A destination with fewer tiles than the source is a caller error: stop at the first missing tile.
    if (sourceTile == nullptr || destinationTile == nullptr) break;
    if (IsSelected(sourceTile, destinationTile, onlyDirty)) pairs.emplace_back(sourceTile, destinationTile);
  }
  std::vector<void*> contexts;
  for (int i = 0; i < workers; ++i) contexts.push_back(Prepare(source, destination, parameters));

  std::atomic<int32_t> refused{0};
  // A worker for which no thread can be had runs on the calling thread.
  CWorkerPool::Common().RunShared(static_cast<int>(pairs.size()), workers, [&](int worker, int i) {
    const auto [sourceTile, destinationTile] = pairs[static_cast<size_t>(i)];
    if (ProcessTileThreaded(sourceTile, destinationTile, contexts[static_cast<size_t>(worker)], nullptr)) {
      CopyValidFlag(sourceTile, destinationTile, nullptr);
    } else {
      destinationTile->SetValid(false);
      refused.fetch_add(1);
    }
  });
  for (void* context : contexts) FreeContext(context);
  return refused.load() == 0;
}

}  // namespace VLAPIEX
