// The standalone program's image as the filter sees it: one provider reads an open image's full-size pixels, a
// second its preview. Renders report their progress through it to the batch; display tiles of
// its pixels are drawn on screen in sRGB.
#pragma once

#include <cstdint>

#include "app/image_data_provider.h"
#include "standalone/batch_progress.h"
#include "standalone/files/standalone_image.h"

class CImageStandaloneDataProvider : public CImageDataProvider {
 public:
  enum Kind : int32_t { kFullImage = 0, kPreview = 1 };

  CImageStandaloneDataProvider(CStandaloneImage* image, int32_t kind) : image_(image), kind_(kind) {}

  int GetWidth() const override;
  int GetHeight() const override;
  // Bytes per sample x channels x 8: 24 or 48.
  int GetBitsPerPixel() const override;
  int GetBitsPerChannel() const override { return -1; }
  bool HasAlphaChannel() const override;
  // False when the batch was cancelled or the arguments make no sense; otherwise reports min(index + 1, count)
  // x 100 / count percent to the batch, when one runs.
  bool ReportProgress(int tileIndex, int tileCount) override;
  // The pixel's first three samples packed as sample 0 x 65536 + sample 1 x 256 + sample 2 (the high bytes of
  // 16-bit samples); 0 for other depths; unchanged when no tile holds the point.
  void ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) override;
  // Stretches an 8-bit RGB display tile into the rectangle through its one cached bitmap, made (again, with
  // rebuild) from the tile's rows converted from the image's colour profile to sRGB when it has one. Null unless
  // the context is the toolkit's and the tile has pixels.
  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* mask,
                           const ImageRectF& rect, bool rebuild) override;

  CBatchProgress* GetBatch() const { return progress_; }
  void SetBatch(CBatchProgress* progress) { progress_ = progress; }
  CStandaloneImage* GetImage() const { return image_; }
  void SetImage(CStandaloneImage* image) { image_ = image; }
  int32_t GetKind() const { return kind_; }
  void SetKind(int32_t kind) { kind_ = kind; }
  // The buffer of the provider's kind (an empty one without an image).
  const CSharedPixelBuffer& GetBuffer() const;

 private:
  CBatchProgress* progress_ = nullptr;
  CStandaloneImage* image_;
  int32_t kind_;
};
