// The mask images of the layers and the choice of the mask member for a mask source.
#include "retouch/mask/multi_layer_mask.h"

namespace VLAPIEX {

namespace mask_detail {

std::unique_ptr<CImage> CreateMaskImage(const CImage& model, int32_t maskTypeCode) {
  if (model.GetTileCount() <= 0) return nullptr;
  auto image = std::make_unique<CImage>(maskTypeCode, model.GetWidth(), model.GetHeight(), 1, false);
  // Below the minimum side the image has no whole-image buffer: its tiles then hold their own pixels.
  const bool wholeBuffer = image->HasWholeImageBuffer();
  if (!CImage::RescaleTileLayout(image.get(), &model, 1024, 1024, wholeBuffer)) return nullptr;
  if (image->GetTileCount() != model.GetTileCount()) return nullptr;
  image->SetBottomUp(false);
  image->SetTilesValid(false);
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    if (image->GetTile(i) == nullptr || image->GetTile(i)->GetData() == nullptr) return nullptr;
  }
  return image;
}

}  // namespace mask_detail

namespace {

template <class Info>
using PlainImage = CGenericImage<CImageTileInfo<Info, CImageTileBuffer<Info>>>;

template <class SourceInfo, class MaskInfo, int CellShift, int BlockSize>
CMultiLayerInterface* NewMask() {
  return new (std::nothrow) CMultiLayerMask<PlainImage<SourceInfo>, PlainImage<MaskInfo>, CellShift, BlockSize>();
}

// Block size 256 >> CellShift, doubled for oversize sources.
template <class SourceInfo, class MaskInfo, int CellShift>
CMultiLayerInterface* NewMask(bool oversize) {
  constexpr int kBlockSize = 256 >> CellShift;
  return oversize ? NewMask<SourceInfo, MaskInfo, CellShift, kBlockSize * 2>()
                  : NewMask<SourceInfo, MaskInfo, CellShift, kBlockSize>();
}

}  // namespace

CMultiLayerInterface* CreateMultiLayerMask(int32_t depth, bool alpha, int32_t shift, bool oversize) {
  if (depth == kImageTypeRgb16) {
    return alpha ? NewMask<RRGGBBAA16Info, M16_Info, 1>(oversize) : NewMask<RRGGBB16Info, M16_Info, 1>(oversize);
  }
  if (shift <= 1) {
    return alpha ? NewMask<RRGGBBAA8Info, M8_Info, 1>(oversize) : NewMask<RRGGBB8Info, M8_Info, 1>(oversize);
  }
  return alpha ? NewMask<RRGGBBAA8Info, M8_Info, 2>(oversize) : NewMask<RRGGBB8Info, M8_Info, 2>(oversize);
}

}  // namespace VLAPIEX
