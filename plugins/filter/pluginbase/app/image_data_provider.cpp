#include "app/image_data_provider.h"

bool CImageDataProvider::ReadTile(void*& /*tileData*/, const ImageRect& /*rect*/, bool /*force8Bit*/) {
  return false;
}

bool CImageDataProvider::WriteTile(const VLAPIEX::CImageTile& /*tile*/, const VLAPIEX::CImageTile* /*transparency*/,
                                   int /*tileCount*/) {
  return false;
}

bool CImageDataProvider::ReportProgress(int /*tileIndex*/, int /*tileCount*/) { return true; }

ControlDraw* CImageDataProvider::DrawPreview(ControlDraw* /*context*/, VLAPIEX::CViewImageTileBase* /*tile*/,
                                             const uint8_t* /*mask*/, const ImageRectF& /*rect*/, bool /*rebuild*/) {
  return nullptr;
}

void CImageDataProvider::ReadPixel(VLAPIEX::CImage* /*image*/, ImagePoint /*point*/, int32_t& /*colour*/) {}
