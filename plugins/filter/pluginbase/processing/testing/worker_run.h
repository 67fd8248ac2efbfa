// Runs a processor over every tile pair of two images as one job on a private image-processor thread controller
// with the given number of workers, and waits for it: a threaded run whose worker count the caller chooses.
#pragma once

#include "image/image.h"
#include "processing/image_processor.h"
#include "processing/image_processor_thread_controller.h"

namespace VLAPIEX::testing {

inline void RunOnWorkers(CImageProcessor& processor, CImage* source, CImage* destination, const void* parameters,
                         int workers) {
  CImageProcessorThreadController controller;
  controller.SetMaxThreads(workers);
  const int64_t job = controller.PrepareContexts(&processor, source, destination, parameters);
  for (int32_t i = 0; i < source->GetTileCount(); ++i) {
    controller.EnqueueTile(job, source->GetTile(i), destination->GetTile(i), false, true);
  }
  controller.Run(true, CThreadController::kNoKey);
}

}  // namespace VLAPIEX::testing
