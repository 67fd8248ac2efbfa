// The threaded run of a processor. Until the worker pool is in place it runs the pairs on the calling thread with
// the same selection and valid-flag rules, so its results already equal the threaded ones.
#include "processing/image_processor.h"

namespace VLAPIEX {

void CImageProcessor::RunThreaded(CImage* source, CImage* destination, const void* parameters, bool onlyDirty) {
  RunSequential(source, destination, parameters, onlyDirty);
}

}  // namespace VLAPIEX
