// CImagePSDataProvider: the host's document as the filter's shared code sees it, through the filter record of the
// host call. It tells the size, depth, selection and transparency of the document, reads a tile of it plane by
// plane into planar transfer buffers (16-bit host values widened to the working range, Lab converted to RGB
// through the host's colour space suite) or, for an RGB document without transparency or selection, straight into
// its working tile, writes a finished tile back plane by plane (the reverse conversions, straight from the tile's
// rows but for Lab, and the skin mask into the layer's transparency, which it may only lower), reports progress,
// draws the preview through the host's displayPixels and samples one pixel for colour picking.
//
// Host's thread only; the engine's workers never reach it. The rows of a tile moving to or from the host are copied
// on the common worker pool within the call that moves the tile. A cancel from the host sets the application's
// cancelled flag; any other host error ends the transfer as a failure, its code kept for the host call's result.
#pragma once

#include <cstdint>
#include <memory>

#include "app/image_data_provider.h"
#include "hostapi/filter_record.h"
#include "processing/tile_kinds.h"

namespace velourette {

class CImageTileData;
class CPluginCall;
class CPSPluginApplication;

// The document is in Lab (8 or 16 bits).
bool IsHostLabMode(const FilterRecord& record);

// Converts width x height pixels of three planes in place, Lab to RGB (labToRgb) or back, through the call's colour
// space suite, 10000 pixels a call; 16-bit planes hold the working range and pass the host's range to the suite.
// Raises CHostError when the suite is missing or fails.
void ConvertHostColorSpace(CPluginCall& call, uint8_t* planes, bool sixteenBit, int32_t width, int32_t height,
                           bool labToRgb);

class CImagePSDataProvider : public CImageDataProvider {
 public:
  // The document of the host call (none without a call).
  CImagePSDataProvider(CPluginCall* call, CPSPluginApplication* application);
  ~CImagePSDataProvider() override;

  int GetWidth() const override;
  int GetHeight() const override;
  int GetBitsPerPixel() const override { return GetBitsPerChannel() * 3; }
  int GetBitsPerChannel() const override;
  bool HasSelectionMask() const override { return record_ != nullptr && record_->haveMask != 0; }
  bool HasTransparency() const override { return record_ != nullptr && record_->inTransparencyMask != 0; }
  bool CanWriteTransparency() const { return record_ != nullptr && record_->outTransparencyMask == 1; }

  // Reads the tile's rectangle (relative to the filter rectangle) into the tile data, making its buffers: the
  // colour planes, the transparency when the layer has one, the selection when there is one; 8-bit planes when
  // force8Bit is set or the document has 8 bits, else 16-bit planes of the working range (0..65535). A grey
  // document gives three equal planes, a Lab one RGB planes. False when memory is short, the host cancels or
  // fails.
  bool ReadTile(CImageTileData& data, const ImageRect& rect, bool force8Bit);
  bool ReadTile(void*& tileData, const ImageRect& rect, bool force8Bit) override;
  // The document is RGB without transparency or selection: its tiles can be read straight into RGB working tiles
  // (8-bit ones, or 16-bit ones from a 16-bit document), without the transfer buffers.
  bool ReadsStraightIntoTiles() const;
  // Reads the tile's rectangle straight into the working tile's colour rows, plane by plane as the host serves
  // them, converted as ReadTile converts them (only where ReadsStraightIntoTiles). False when the host cancels or
  // fails.
  bool ReadTileInto(const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB8Info>& tile, const ImageRect& rect);
  bool ReadTileInto(const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB16Info>& tile, const ImageRect& rect);
  // Writes a tile of the result (8- or 16-bit RGB or RGBA interleaved tiles of the document's depth) back into
  // the layer, and the transparency tile (8- or 16-bit mask) into the layer's transparency where it is lower,
  // when the host lets the filter write it. False when the host cancels or fails, or the tile is not one of those.
  bool WriteTile(const VLAPIEX::CImageTile& tile, const VLAPIEX::CImageTile* transparency, int tileCount) override;
  ControlDraw* DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile, const uint8_t* mask,
                           const ImageRectF& rect, bool rebuild) override;
  // The colour (0xRRGGBB) of the point in the first tile that holds it, its right and bottom edges counted in;
  // 8- and 16-bit RGB(A) images only (0 for others).
  void ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) override;

  FilterRecord* GetFilterRecord() const { return record_; }
  int32_t GetWrittenTileCount() const { return writtenTiles_; }

 private:
  // One advanceState with the host's answer handled: true when the host served the request.
  bool Advance();
  template <class Info>
  bool ReadStraight(const VLAPIEX::CPlainTile<Info>& tile, const ImageRect& rect);
  // Sets the filter record's input request for the tile's rectangle (and the selection's, when there is one).
  void RequestInput(const ImageRect& rect);
  // The colour planes the host serves for the document (1 for grey).
  int32_t InputPlanes() const;

  CPluginCall* call_;
  FilterRecord* record_;
  int32_t writtenTiles_ = 0;
  // What the host was last told about the output requests being written whole.
  bool outputWrittenWhole_ = false;
  CPSPluginApplication* application_;
  // The planes of the tile being written, kept for the next tile.
  std::unique_ptr<CImageTileData> written_;
};

}  // namespace velourette
