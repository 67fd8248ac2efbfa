/*
 * Serves one open image's full-size or preview pixels to the filter. The size and depth queries
 * read whichever buffer GetBuffer picks by kind. ReportProgress forwards render progress to an
 * optional batch and stops on its cancel. ReadPixel samples a working or display image, and
 * DrawPreview stretches an 8-bit display tile onto the toolkit's context through a bitmap cached
 * on the tile.
 */
#include "standalone/image_standalone_data_provider.h"

#include <algorithm>
#include <vector>

#include "controls/win_control_dc.h"
#include "filterui/view/view_image.h"
#include "filterui/view/view_image_tile.h"
#include "image/image.h"

const CSharedPixelBuffer& CImageStandaloneDataProvider::GetBuffer() const {
  static const CSharedPixelBuffer empty;
  // Without an image, every query reads a function-local static empty buffer, whose reference
  // stays valid after the call.
  if (!image_) return empty;
  return kind_ == kPreview ? image_->GetPreview() : image_->GetFullImage();
}

int CImageStandaloneDataProvider::GetWidth() const { return GetBuffer().GetWidth(); }

int CImageStandaloneDataProvider::GetHeight() const { return GetBuffer().GetHeight(); }

int CImageStandaloneDataProvider::GetBitsPerPixel() const {
  return GetBuffer().GetBytesPerSample() * GetBuffer().GetChannels() * 8;
}

bool CImageStandaloneDataProvider::HasAlphaChannel() const { return GetBuffer().GetChannels() == 4; }

bool CImageStandaloneDataProvider::ReportProgress(int tileIndex, int tileCount) {
  // Cancellation is checked first, so a cancelled batch gets false even with valid arguments.
  if (progress_ && progress_->IsBatchCancelled()) return false;
  if (tileIndex < 0 || tileCount < 1) return false;
  // The index is clamped to the count: 2 of 4 gives 3 x 100 / 4 = 75, 5 of 4 gives 100, and 0 of 3
  // gives 33 by integer division.
  if (progress_) progress_->SetBatchProgress(std::min(tileIndex + 1, tileCount) * 100 / tileCount);
  return true;
}

void CImageStandaloneDataProvider::ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) {
  if (!image) return;
  // Display images keep 8-bit RGB pixels in blue, green, red byte order: read them by their channels.
  if (VLAPIEX::ReadViewImagePixel(image, point.x, point.y, colour)) return;
  // Otherwise the first tile whose half-open bounds hold the point answers; a point outside every
  // tile leaves colour untouched.
  for (int32_t index = 0; index < image->GetTileCount(); ++index) {
    const VLAPIEX::CImageTile* tile = image->GetTile(index);
    if (point.x < tile->GetX0() || point.x >= tile->GetX1() || point.y < tile->GetY0() || point.y >= tile->GetY1())
      continue;
    const int32_t typeCode = image->GetTypeCode();
    // Only 8- and 16-bit RGB codes are decoded; any other code, or a tile without data, gives 0.
    const int bytesPerSample = typeCode == VLAPIEX::kImageTypeRgb8 ? 1 : typeCode == VLAPIEX::kImageTypeRgb16 ? 2 : 0;
    const uint8_t* data = tile->GetData();
    if (bytesPerSample == 0 || !data) {
      colour = 0;
      return;
    }
    const int64_t bytesPerPixel = int64_t{image->GetChannelCount()} * bytesPerSample;
    // Tiles over the whole-image buffer step by its rows; tiles with pixels of their own pad each row to 4 bytes.
    const uint8_t* buffer = image->GetBuffer();
    // A tile counts as over the whole-image buffer only when its data lies within the buffer's
    // stride x height bytes.
    const bool inBuffer = image->HasWholeImageBuffer() && data >= buffer &&
                          data < buffer + int64_t{image->GetRowStride()} * image->GetHeight();
    // Five 8-bit RGB pixels give (15 + 3) / 4 x 4 = 16 bytes a row.
    const int64_t rowStride = inBuffer ? image->GetRowStride() : (bytesPerPixel * tile->GetWidth() + 3) / 4 * 4;
    const uint8_t* pixel =
        data + (point.y - tile->GetY0()) * rowStride + (point.x - tile->GetX0()) * bytesPerPixel;
    // The high byte of a 16-bit sample lies at its second address on this little-endian platform.
    const int high = bytesPerSample - 1;
    // With 16-bit samples 0x1234, 0x5678 and 0x9ABC, high is 1 and bytes 1, 3 and 5 pack as
    // 0x12569A.
    colour = (int32_t{pixel[high]} << 16) | (int32_t{pixel[bytesPerSample + high]} << 8) |
             int32_t{pixel[2 * bytesPerSample + high]};
    return;
  }
}

ControlDraw* CImageStandaloneDataProvider::DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile,
                                                       const uint8_t* /*mask*/, const ImageRectF& rect,
                                                       bool rebuild) {
  auto* dc = dynamic_cast<WinControlDC*>(context);
  // Display tiles of these images are 8-bit RGB: blue, green, red bytes, rows padded to 4 bytes.
  auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile);
  if (dc == nullptr || rgb == nullptr || tile->GetData() == nullptr) return nullptr;
  const int width = tile->GetWidth();
  const int height = tile->GetHeight();
  // Rebuild drops the cached bitmap so it is remade from the tile's current pixels; without it,
  // later pixel changes do not show.
  if (rebuild) tile->ReleaseBitmaps();
  HBITMAP bitmap = tile->GetBitmap(0);
  if (bitmap == nullptr) {
    bitmap = dc->CreateDibBitmap(RECT{0, 0, width, height});
    if (bitmap == nullptr) return nullptr;
    const int rowBytes = (width * 3 + 3) & ~3;
    // Rows are copied as one block padded to 4 bytes (3 pixels: 9 bytes, so 12). A tile with any
    // other stride is never copied: the new bitmap is deleted and null is returned.
    bool filled = rgb->GetRowStride() == rowBytes;
    if (image_ != nullptr && image_->HasColourProfile()) {
      // The tile keeps the file's own colours; only the copy on screen is converted.
      std::vector<uint8_t> rows(tile->GetData(), tile->GetData() + static_cast<size_t>(rowBytes) * height);
      image_->ApplyColourTransform(rows.data(), width, height, rowBytes);
      filled = filled && dc->SetBitmapBits(bitmap, rows.data(), width, height, false);
    } else {
      filled = filled && dc->SetBitmapBits(bitmap, tile->GetData(), width, height, false);
    }
    if (!filled) {
      dc->DeleteGdiObject(bitmap);
      return nullptr;
    }
    // Only a fully filled bitmap is stored in slot 0 for later calls to reuse.
    tile->SetBitmap(0, bitmap);
  }
  if (dc->BeginBitmapDraw(bitmap) == nullptr) return nullptr;
  // The whole bitmap is stretched into the float rectangle; the context comes back only when both
  // drawing steps succeed.
  return dc->EndBitmapDraw(RECT{0, 0, width, height}, RECTF{rect.left, rect.top, rect.right, rect.bottom}) ? context
                                                                                                          : nullptr;
}
