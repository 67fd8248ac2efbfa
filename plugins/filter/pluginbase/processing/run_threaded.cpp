// The threaded run of a processor: one work item per selected tile pair on a private image-processor thread
// controller, with one context per worker, on at most as many workers as there are tiles or logical processors.
// With one worker nothing is started and every pair runs on the calling thread.
#include <algorithm>

#include "platform/os/thread.h"
#include "processing/image_processor.h"
#include "processing/image_processor_thread_controller.h"

namespace VLAPIEX {

bool CImageProcessor::RunThreaded(CImage* source, CImage* destination, const void* parameters, bool onlyDirty) {
  const int32_t tileCount = source != nullptr ? source->GetTileCount() : 0;
  if (tileCount <= 0) return true;
  const int workers = std::min(tileCount, vl::os::LogicalProcessorCount());
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(workers);
  const int64_t job = controller.PrepareContexts(this, source, destination, parameters);
  for (int32_t i = 0; i < tileCount; ++i) {
    CImageTile* sourceTile = source->GetTile(i);
    CImageTile* destinationTile = destination != nullptr ? destination->GetTile(i) : nullptr;
    // A destination with fewer tiles than the source is a caller error: stop at the first missing tile.
    if (sourceTile == nullptr || destinationTile == nullptr) break;
    if (IsSelected(sourceTile, destinationTile, onlyDirty))
      controller.EnqueueTile(job, sourceTile, destinationTile, false, true);
  }
  if (workers == 1)
    controller.RunAllInline(false);
  else
    controller.Run(true, static_cast<uintptr_t>(job));
  // The controller's destructor drops the entries RunAllInline left queued and frees the contexts.
  return controller.GetRefusedTileCount() == 0;
}

}  // namespace VLAPIEX
