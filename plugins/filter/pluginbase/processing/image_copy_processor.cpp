// The copy processors the engine creates by image format and level shift, and the contiguous BGR copy that face
// detection reads.
#include "processing/image_copy_processor.h"

#include <memory>
#include <new>

namespace VLAPIEX {

namespace {

// Plain typed tiles of SourceInfo go into N-pixel blocks of DestinationInfo; the nothrow new
// yields null when allocation fails, and the factories below pass that null on.
template <class SourceInfo, class DestinationInfo, int N>
CImageProcessor* NewBlockCopy() {
  return new (std::nothrow) CImageCopyProcessor<CPlainTile<SourceInfo>, CBlockTile<DestinationInfo, N>>();
}

// Copies the first channel of each N-pixel block into a one-channel Y_16 plane; the block sizes
// must match, which CopyBlockPlane checks at compile time.
template <class SourceInfo, int N>
CImageProcessor* NewPlaneCopy() {
  return new (std::nothrow) CImageCopyProcessor<CBlockTile<SourceInfo, N>, CBlockTile<Y_16Info, N>>();
}

// Fills image (laid out over its own buffer) from source when source's tiles are plain tiles of SourceInfo.
template <class SourceInfo>
bool RunMergedCopy(CImage* source, CImage* image) {
  // A source whose tiles are not plain tiles of SourceInfo copies nothing, and the caller then
  // discards the new image.
  if (!HasTilesOf<CPlainTile<SourceInfo>>(*source)) return false;
  CImageCopyProcessor<CPlainTile<SourceInfo>, CPlainTile<MERGEDRGB8Info>> processor;
  processor.RunSequential(source, image, nullptr, false);
  return true;
}

}  // namespace

CImageProcessor* CreateImageCopyProcessor(int32_t typeCode, bool hasAlpha, int32_t shift) {
  // The 16-bit check comes before the shift, so a 16-bit source ignores the shift entirely.
  if (typeCode == kImageTypeRgb16) {
    return hasAlpha ? NewBlockCopy<RRGGBBAA16Info, YCCT16Info, 128>() : NewBlockCopy<RRGGBB16Info, YCC16Info, 128>();
  }
  if (shift == 0) {
    return hasAlpha ? NewBlockCopy<RRGGBBAA8Info, YCCT16Info, 128>() : NewBlockCopy<RRGGBB8Info, YCC16Info, 128>();
  }
  if (shift == 1) {
    return hasAlpha ? NewBlockCopy<YCCT16Info, YCCT16Info, 128>() : NewBlockCopy<YCC16Info, YCC16Info, 128>();
  }
  // Any shift other than 0 or 1, negatives included, takes 64-pixel blocks. For example, shift 2
  // without alpha copies YCC16 into YCC16 blocks of 64.
  return hasAlpha ? NewBlockCopy<YCCT16Info, YCCT16Info, 64>() : NewBlockCopy<YCC16Info, YCC16Info, 64>();
}

CImageProcessor* CreateYPlaneCopyProcessor(bool hasAlpha, int32_t shift) {
  // For shifts 0 and above this picks the same block size as CreateImageCopyProcessor: 128 up to
  // shift 1, then 64.
  if (hasAlpha) return shift > 1 ? NewPlaneCopy<YCCT16Info, 64>() : NewPlaneCopy<YCCT16Info, 128>();
  return shift > 1 ? NewPlaneCopy<YCC16Info, 64>() : NewPlaneCopy<YCC16Info, 128>();
}

CImage* CopyToMergedRgb8Image(CImage* source) {
  if (source == nullptr || source->GetTileCount() == 0) return nullptr;
  auto image = std::unique_ptr<CImage>(new (std::nothrow) CImage(kImageTypeMergedRgb8, source->GetWidth(),
                                                                   source->GetHeight(), 3, false));
  // Without a whole-image buffer (a side below the minimum) the tiles would have nothing to view.
  if (image == nullptr || !image->HasWholeImageBuffer()) return nullptr;
  // The unique_ptr deletes the new image on this and every other early return.
  if (!CImage::RescaleTileLayout(image.get(), source, 1024, 1024, true)) return nullptr;
  // Alpha picks the four-channel source format, but only three channels are written to the BGR
  // destination.
  const bool fourChannels = source->GetChannelCount() == 4;
  bool copied = false;
  switch (source->GetTypeCode()) {
    case kImageTypeRgb8:
      copied = fourChannels ? RunMergedCopy<RRGGBBAA8Info>(source, image.get())
                            : RunMergedCopy<RRGGBB8Info>(source, image.get());
      break;
    case kImageTypeRgb16:
      copied = fourChannels ? RunMergedCopy<RRGGBBAA16Info>(source, image.get())
                            : RunMergedCopy<RRGGBB16Info>(source, image.get());
      break;
    case kImageTypeYcc:
      copied = fourChannels ? RunMergedCopy<YCCT16Info>(source, image.get())
                            : RunMergedCopy<YCC16Info>(source, image.get());
      break;
    default:
      break;
  }
  // Ownership passes to the caller only when a copy ran; any other type code leaves copied false.
  return copied ? image.release() : nullptr;
}

}  // namespace VLAPIEX
