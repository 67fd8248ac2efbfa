// The display scaling processor of the right display tile kind.
#include "filterui/view/view_scaling_processors.h"

namespace VLAPIEX {

std::unique_ptr<CImageProcessor> CreateViewScaleDownBilinearProcessor(int32_t channelCount) {
  switch (channelCount) {
    case 3: return std::make_unique<CViewScaleDownBilinearProcessor<RRGGBB8Info>>();
    case 4: return std::make_unique<CViewScaleDownBilinearProcessor<RRGGBBAA8Info>>();
    default: return nullptr;
  }
}

}  // namespace VLAPIEX
