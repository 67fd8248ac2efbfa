// Setting up display pyramids from the source formats a display shows. A 24-megapixel photo's pyramid is filled
// on worker threads: the window waits for it before it shows the picture.
#include "filterui/view/view_image_pyramid.h"

#include <type_traits>

#include "processing/image_copy_processor.h"
#include "processing/tile_kinds.h"

namespace VLAPIEX {

namespace {

template <class Info>
using WideInfo = std::conditional_t<Info::kChannels == 4, RRGGBBAA16Info, RRGGBB16Info>;

// Every level exists and has one tile per source tile: a level that lost tiles to a failed allocation would
// otherwise show holes without anyone noticing.
template <class Info>
bool IsComplete(CViewImagePyramid<Info>& pyramid, const CImage& source, int levelCount) {
  if (pyramid.GetLevelCount() != levelCount) return false;
  for (int level = 0; level < levelCount; ++level) {
    const CImage* image = pyramid.GetLevel(level);
    if (image == nullptr || image->GetTileCount() != source.GetTileCount()) return false;
  }
  return true;
}

// A source none of whose tiles is valid holds no pixels yet (a render's destination before the render): there is
// nothing to copy or scale, only levels to lay out, invalid, for the render to write into.
bool HoldsPixels(const CImage& source) {
  for (int32_t i = 0; i < source.GetTileCount(); ++i) {
    if (source.GetTile(i)->IsValid()) return true;
  }
  return false;
}

template <class Info>
void LeaveInvalid(CViewImagePyramid<Info>& pyramid) {
  for (int level = 0; level < pyramid.GetLevelCount(); ++level) pyramid.GetLevel(level)->SetTilesValid(false);
}

}  // namespace

template <class Info>
bool InitViewImagePyramid(CViewImagePyramid<Info>& pyramid, CImage* source, int levelCount) {
  pyramid.Clear();
  if (source == nullptr || levelCount < 1 || source->GetTileCount() == 0) return false;
  if (source->GetChannelCount() != Info::kChannels) return false;
  constexpr int32_t kChannels = Info::kChannels;
  bool made = false;
  switch (source->GetTypeCode()) {
    case kImageTypeRgb8:
      // Display tiles are plain 8-bit tiles too; both are copied through their typed-tile part.
      if (HasTilesOf<CPlainTile<Info>>(*source)) {
        pyramid.template Init<CPlainTile<Info>>(source, levelCount, false, false, false, source->GetTypeCode(),
                                                source->GetPixelSize(), kChannels);
        if (!HoldsPixels(*source)) {
          LeaveInvalid(pyramid);
        } else if (CImage* base = pyramid.GetLevel(0)) {
          CImageCopyProcessor<CPlainTile<Info>, typename CViewImagePyramid<Info>::LevelTile> copy;
          const int32_t scale = 1024;
          copy.RunThreaded(source, base, &scale, false);
          pyramid.UpdateLevelsThreaded(false, 0);
        }
        made = true;
      }
      break;
    case kImageTypeRgb16:
      if (HasTilesOf<CPlainTile<WideInfo<Info>>>(*source)) {
        // The pyramid's own steps work between display tiles; the narrowing copy into level 0 is run here, and
        // then the levels are updated as the pyramid's own copy would have them.
        pyramid.template Init<CPlainTile<Info>>(source, levelCount, false, false, false, kImageTypeRgb8,
                                                8 * kChannels, kChannels);
        CImage* base = pyramid.GetLevel(0);
        if (!HoldsPixels(*source)) {
          LeaveInvalid(pyramid);
        } else if (base != nullptr) {
          CImageCopyProcessor<CPlainTile<WideInfo<Info>>, CViewImageTile<Info>> narrowing;
          const int32_t scale = 1024;
          narrowing.RunThreaded(source, base, &scale, false);
          pyramid.UpdateLevelsThreaded(false, 0);
        }
        made = true;
      }
      break;
    default:
      break;
  }
  if (made && IsComplete(pyramid, *source, levelCount)) return true;
  pyramid.Clear();
  return false;
}

template bool InitViewImagePyramid<RRGGBB8Info>(CViewImagePyramid<RRGGBB8Info>&, CImage*, int);
template bool InitViewImagePyramid<RRGGBBAA8Info>(CViewImagePyramid<RRGGBBAA8Info>&, CImage*, int);

std::unique_ptr<CImagePyramid> CreateViewImagePyramid(CImage* source, int levelCount) {
  if (source == nullptr) return nullptr;
  const auto make = [&](auto pyramid) -> std::unique_ptr<CImagePyramid> {
    if (!InitViewImagePyramid(*pyramid, source, levelCount)) return nullptr;
    return pyramid;
  };
  switch (source->GetChannelCount()) {
    case 3: return make(std::make_unique<CViewImagePyramid<RRGGBB8Info>>());
    case 4: return make(std::make_unique<CViewImagePyramid<RRGGBBAA8Info>>());
    default: return nullptr;
  }
}

}  // namespace VLAPIEX
