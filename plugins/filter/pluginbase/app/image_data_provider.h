// How the shared filter code reaches the host's image without knowing the host: size and depth, mask and
// transparency, tile-wise reading and writing, drawing into a window, sampling one pixel and render progress.
// CImageDataProviderBase is the pure interface; CImageDataProvider gives every operation a neutral default so that
// a host overrides only what it supports. The application owns the current provider.
#pragma once

#include <cstdint>

namespace VLAPIEX {
class CImage;
class CImageTile;
// A display tile of the filter window (its pixels, size and cached bitmaps); hosts that draw previews include
// its definition, this interface only passes it on.
class CViewImageTileBase;
}
// The drawing context of the control toolkit.
class ControlDraw;

struct ImageRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct ImageRectF {
  float left = 0, top = 0, right = 0, bottom = 0;
};
struct ImagePoint {
  int32_t x = 0, y = 0;
};

class CImageDataProviderBase {
 public:
  virtual ~CImageDataProviderBase() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Bits per pixel of the interleaved data: 24 or 32 for 8-bit samples, 48 or 64 for 16-bit samples.
  virtual int GetBitsPerPixel() const = 0;
  virtual int GetBitsPerChannel() const = 0;
  virtual bool HasSelectionMask() const = 0;
  virtual bool HasTransparency() const = 0;
  virtual bool HasAlphaChannel() const = 0;
  // Reads one tile, plane by plane, into the host's tile data (made when null).
  virtual bool ReadTile(void*& tileData, const ImageRect& rect, bool force8Bit) = 0;
  // Writes one finished tile of the result back into the host image, with a mask tile of the same place for the
  // host's transparency when one is given; tileCount is the number of tiles the whole result has.
  virtual bool WriteTile(const VLAPIEX::CImageTile& tile, const VLAPIEX::CImageTile* transparency, int tileCount) = 0;
  // Progress of a render; false means stop.
  virtual bool ReportProgress(int tileIndex, int tileCount) = 0;
  // Draws a display tile's bitmap into a rectangle of a window's drawing context (logical units), with the host's
  // selection bytes when given; the bitmap is built from the tile's pixels first when it is missing or rebuild is
  // set.
  virtual ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* mask,
                                   const ImageRectF& rect, bool rebuild) = 0;
  // Writes the colour of the pixel at the point as 0xRRGGBB; nothing when no tile holds it.
  virtual void ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) = 0;
};

class CImageDataProvider : public CImageDataProviderBase {
 public:
  int GetWidth() const override { return -1; }
  int GetHeight() const override { return -1; }
  int GetBitsPerPixel() const override { return -1; }
  int GetBitsPerChannel() const override { return -1; }
  bool HasSelectionMask() const override { return false; }
  bool HasTransparency() const override { return false; }
  bool HasAlphaChannel() const override { return false; }
  bool ReadTile(void*& tileData, const ImageRect& rect, bool force8Bit) override;
  bool WriteTile(const VLAPIEX::CImageTile& tile, const VLAPIEX::CImageTile* transparency, int tileCount) override;
  bool ReportProgress(int tileIndex, int tileCount) override;
  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* mask,
                           const ImageRectF& rect, bool rebuild) override;
  void ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) override;
};
