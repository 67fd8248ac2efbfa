// Picks the pyramid member by the source's format and builds the levels.
#include "processing/ycc_image_pyramid.h"

namespace VLAPIEX {

namespace {

using Pyramid = CYCCImagePyramid::PyramidType;

// Whether the levels were laid out on the source (a source of another format or tile class leaves them as they
// were).
template <class SourceInfo, class LevelInfo>
bool LayOnSource(Pyramid& pyramid, CImage* source, int levelCount, bool nearest) {
  if (!HasTilesOf<CPlainTile<SourceInfo>>(*source)) return false;
  pyramid.Init<CPlainTile<SourceInfo>, CPlainTile<LevelInfo>>(source, levelCount, false, true, nearest,
                                                              kImageTypeYcc, LevelInfo::kChannels * 16,
                                                              LevelInfo::kChannels);
  return true;
}

// Without a base: level 0 is a copy of the source in the level format, then the levels are averaged from it.
template <class SourceInfo, class LevelInfo>
void BuildFromCopy(Pyramid& pyramid, CImage* source, int levelCount, bool nearest) {
  pyramid.Init<CPlainTile<LevelInfo>, CPlainTile<LevelInfo>>(source, levelCount, false, false, nearest,
                                                             kImageTypeYcc, LevelInfo::kChannels * 16,
                                                             LevelInfo::kChannels);
  CImage* level0 = pyramid.GetLevel(0);
  if (level0 != nullptr && HasTilesOf<CPlainTile<SourceInfo>>(*source)) {
    CImageCopyProcessor<CPlainTile<SourceInfo>, CPlainTile<LevelInfo>> copy;
    copy.RunSequential(source, level0, nullptr, false);
  }
  pyramid.BuildLevelsAverage(true, false);
}

}  // namespace

CYCCImagePyramid::CYCCImagePyramid() : pyramid_(std::make_unique<PyramidType>()) {}

CYCCImagePyramid::~CYCCImagePyramid() = default;

void CYCCImagePyramid::Lay(CImage* source, int levelCount, bool nearest) {
  laid_ = false;
  if (source == nullptr) return;
  const bool alpha = source->GetChannelCount() == 4;
  const int32_t type = source->GetTypeCode();
  if (type == kImageTypeRgb8) {
    laid_ = alpha ? LayOnSource<RRGGBBAA8Info, YCCT16Info>(*pyramid_, source, levelCount, nearest)
                  : LayOnSource<RRGGBB8Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
  } else if (type == kImageTypeRgb16) {
    laid_ = alpha ? LayOnSource<RRGGBBAA16Info, YCCT16Info>(*pyramid_, source, levelCount, nearest)
                  : LayOnSource<RRGGBB16Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
  }
}

void CYCCImagePyramid::FillLevels() {
  if (laid_) pyramid_->BuildLevelsAverage(true, false);
}

void CYCCImagePyramid::Build(CImage* source, int levelCount, bool useSource, bool nearest) {
  if (source == nullptr) return;
  if (useSource) {
    Lay(source, levelCount, nearest);
    FillLevels();
    return;
  }
  const bool alpha = source->GetChannelCount() == 4;
  const int32_t type = source->GetTypeCode();
  // A four-channel source gets four-channel levels and keeps its alpha; a luminance/chroma source is copied too.
  switch (type) {
    case kImageTypeRgb8:
      alpha ? BuildFromCopy<RRGGBBAA8Info, YCCT16Info>(*pyramid_, source, levelCount, nearest)
            : BuildFromCopy<RRGGBB8Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
      break;
    case kImageTypeRgb16:
      alpha ? BuildFromCopy<RRGGBBAA16Info, YCCT16Info>(*pyramid_, source, levelCount, nearest)
            : BuildFromCopy<RRGGBB16Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
      break;
    case kImageTypeYcc:
      alpha ? BuildFromCopy<YCCT16Info, YCCT16Info>(*pyramid_, source, levelCount, nearest)
            : BuildFromCopy<YCC16Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
      break;
    default:
      BuildFromCopy<YCC16Info, YCC16Info>(*pyramid_, source, levelCount, nearest);
      break;
  }
}

}  // namespace VLAPIEX
