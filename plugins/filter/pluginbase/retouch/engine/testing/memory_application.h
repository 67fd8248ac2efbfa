// For tests and benchmarks: an application whose host image lives in memory. The picture is 8-bit RGB(A)
// (optionally with a selection mask); the application hands out source and destination images laid out in square
// tiles of a chosen size, as a host would (16-bit images carry each 8-bit value times 257), and its data provider
// records the tiles and progress reports a render hands over, refusing them on request.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/application.h"
#include "image/generic_image.h"
#include "image/testing/image_samples.h"
#include "platform/os/thread.h"
#include "processing/tile_kinds.h"
#include "processing/worker_pool.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/vl_function.h"

namespace vl::testing {

struct MemoryPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t channels = 3;
  std::vector<uint8_t> pixels;  // R, G, B (, A) per pixel, rows top to bottom
  std::vector<uint8_t> mask;    // one byte per pixel when the host has a selection, else empty
  uint8_t* At(int32_t x, int32_t y) { return &pixels[(static_cast<size_t>(y) * width + x) * channels]; }
  const uint8_t* At(int32_t x, int32_t y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * channels];
  }
};

class CMemoryDataProvider final : public CImageDataProvider {
 public:
  bool HasSelectionMask() const override { return hasMask; }
  bool HasAlphaChannel() const override { return hasAlpha; }
  bool WriteTile(const VLAPIEX::CImageTile& tile, const VLAPIEX::CImageTile* transparency, int tileCount) override {
    (void)tileCount;
    writtenRects.push_back(ImageRect{tile.GetX0(), tile.GetY0(), tile.GetX1(), tile.GetY1()});
    if (tile.GetData() != nullptr) ++writtenWithPixels;
    if (keepsWrittenSamples) {
      CopyTileSamples(tile, writtenPixels);
      if (transparency != nullptr) CopyTileSamples(*transparency, writtenTransparency);
    }
    return static_cast<int>(writtenRects.size()) <= acceptTiles;
  }
  bool ReportProgress(int tileIndex, int tileCount) override {
    progress.push_back(tileCount > 0 ? std::min(tileIndex + 1, tileCount) * 100 / tileCount : 0);
    return static_cast<int>(progress.size()) <= acceptTiles;
  }
  bool hasMask = false;
  bool hasAlpha = false;
  int acceptTiles = 1 << 30;
  std::vector<ImageRect> writtenRects;
  int writtenWithPixels = 0;
  // With keepsWrittenSamples the pixels of every tile written and the mask handed over as its transparency are
  // copied at full depth (the engine frees a tile's pixels once the host has taken them).
  bool keepsWrittenSamples = false;
  ImageSamples writtenPixels;
  ImageSamples writtenTransparency;
  std::vector<int> progress;
};

class CMemoryApplication final : public CApplication {
 public:
  // Attaches a new filter function (owned by the application, with the engine it creates).
  CMemoryApplication() {
    auto provider = std::make_unique<CMemoryDataProvider>();
    provider_ = provider.get();
    SetDataProvider(std::move(provider));
    auto function = std::make_unique<VLAPIEX::CVLFunction>(this);
    function_ = function.get();
    AttachFunction(std::move(function));
  }

  void SetPicture(MemoryPicture picture, int32_t tileSize) {
    picture_ = std::move(picture);
    tileSize_ = tileSize;
    Provider()->hasMask = !picture_.mask.empty();
    Provider()->hasAlpha = picture_.channels == 4;
  }
  // 16-bit source and destination when the function asks for full depth.
  void SetSixteenBit(bool sixteenBit) { sixteenBit_ = sixteenBit; }
  // The render's tiles go to the provider's WriteTile instead of its progress report.
  void SetWritesRenderedTiles(bool writes) { writesTiles_ = writes; }
  bool WritesRenderedTiles() const override { return writesTiles_; }
  // Source and destination over one whole-image buffer each, their tiles viewing it, as the standalone program
  // hands them over; by default every tile holds pixels of its own.
  void SetWholeImageBuffers(bool whole) { wholeImageBuffers_ = whole; }
  // A final render gives the tiles of the last source handed out back and has them read again from the picture,
  // as from a host; every read is counted, and the read numbered failedReadAgain (from 1) fails, as a host's cancel
  // or error would. Each read's share of the processors is kept.
  void SetReadsSourceTilesAgain(bool reads) { readsAgain_ = reads; }
  int tilesReadAgain = 0;
  int failedReadAgain = 0;
  std::vector<int32_t> processorsOfReadsAgain;
  bool RereadsSourceTiles(const VLAPIEX::CImage& source) const override {
    return readsAgain_ && &source == lastSource_;
  }
  bool ReadSourceTileAgain(VLAPIEX::CImage& source, int32_t index, int32_t processors) override {
    processorsOfReadsAgain.push_back(processors);
    if (++tilesReadAgain == failedReadAgain || !RereadsSourceTiles(source)) return false;
    const bool alpha = source.GetChannelCount() == 4;
    if (source.GetTypeCode() == VLAPIEX::kImageTypeRgb16) {
      return alpha ? ReadTileAgain<VLAPIEX::RRGGBBAA16Info>(source, index)
                   : ReadTileAgain<VLAPIEX::RRGGBB16Info>(source, index);
    }
    return alpha ? ReadTileAgain<VLAPIEX::RRGGBBAA8Info>(source, index)
                 : ReadTileAgain<VLAPIEX::RRGGBB8Info>(source, index);
  }
  // What a final render said of its running tiles, in order.
  void OnRenderProgress(int percent) override { renderProgress.push_back(percent); }
  std::vector<int> renderProgress;
  // The stages a final render queued, as they stood when its tiles started running.
  void OnRenderTilesRunning() override { renderStages = Engine()->GetStages(); }
  std::vector<VLAPIEX::CImageVLFilterMob::Stage> renderStages;
  void SetThreadPreference(int32_t threads) {
    if (CSDKValue* value = GetPreferences()->FindByKey(FourCC("prTc"))) value->SetValue(threads);
  }
  // Sets the session value (and the engine's copy, for preview passes).
  void SetValue(FourCharCode code, int32_t value) {
    if (CSDKValue* parameter = GetSession()->GetParameters()->FindByKey(code)) parameter->SetValue(value);
    if (CSDKValue* parameter = Engine()->GetValueVector()->FindByKey(code)) parameter->SetValue(value);
  }

  // The engine renders previews with its own copy of the values.
  void SyncEngineValues() { Engine()->SetValues(*GetSession()->GetParameters()); }

  VLAPIEX::CVLFunction* Function() const { return function_; }
  // How many source images the function has read from the host picture.
  int sourceReads = 0;
  VLAPIEX::CImageVLFilterMob* Engine() { return static_cast<VLAPIEX::CImageVLFilterMob*>(GetImageFilter()); }
  // The provider this application made, also while a test has put another in its place.
  CMemoryDataProvider* Provider() { return provider_; }

  VLAPIEX::CImage* GetSourceImage(bool destination, bool force8Bits, VLAPIEX::CImage* auxiliary,
                                  bool forceAlpha) override {
    if (picture_.width < 256 || picture_.height < 256) return nullptr;
    if (!destination) ++sourceReads;
    const bool alpha = picture_.channels == 4 || forceAlpha;
    const bool wide = sixteenBit_ && !force8Bits;
    std::unique_ptr<VLAPIEX::CImage> image;
    if (wide) {
      image = alpha ? Make<VLAPIEX::RRGGBBAA16Info>(destination) : Make<VLAPIEX::RRGGBB16Info>(destination);
    } else {
      image = alpha ? Make<VLAPIEX::RRGGBBAA8Info>(destination) : Make<VLAPIEX::RRGGBB8Info>(destination);
    }
    if (image == nullptr) return nullptr;
    if (!destination) lastSource_ = image.get();
    if (auxiliary != nullptr && !picture_.mask.empty()) {
      auxiliary->SetFormat(VLAPIEX::kImageTypeMask8, 1, 8);
      auxiliary->SetSize(picture_.width, picture_.height);
      if (LayOut(*auxiliary, false)) {
        for (int32_t i = 0; i < auxiliary->GetTileCount(); ++i) {
          auto* tile = static_cast<VLAPIEX::CPlainTile<VLAPIEX::M8_Info>*>(auxiliary->GetTile(i));
          for (int32_t y = 0; y < tile->GetHeight(); ++y) {
            for (int32_t x = 0; x < tile->GetWidth(); ++x) {
              *tile->ChannelAddress(x, y, VLAPIEX::kMask) =
                  picture_.mask[static_cast<size_t>(tile->GetY0() + y) * picture_.width + tile->GetX0() + x];
            }
          }
        }
        auxiliary->SetTilesValid(true);
      }
    }
    return image.release();
  }

  // The picture of an 8- or 16-bit RGB(A) image with plain tiles (16-bit values narrowed to 8 bits).
  static MemoryPicture ReadPicture(const VLAPIEX::CImage& image) {
    MemoryPicture picture;
    picture.width = image.GetWidth();
    picture.height = image.GetHeight();
    picture.channels = image.GetChannelCount();
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * picture.channels);
    const bool wide = image.GetTypeCode() == VLAPIEX::kImageTypeRgb16;
    for (int32_t i = 0; i < image.GetTileCount(); ++i) {
      const VLAPIEX::CImageTile* tile = image.GetTile(i);
      for (int32_t y = 0; y < tile->GetHeight(); ++y) {
        for (int32_t x = 0; x < tile->GetWidth(); ++x) {
          for (int c = 0; c < picture.channels; ++c) {
            int32_t value = 0;
            if (wide && picture.channels == 4) value = Sample<VLAPIEX::RRGGBBAA16Info>(tile, x, y, c) >> 8;
            if (wide && picture.channels == 3) value = Sample<VLAPIEX::RRGGBB16Info>(tile, x, y, c) >> 8;
            if (!wide && picture.channels == 4) value = Sample<VLAPIEX::RRGGBBAA8Info>(tile, x, y, c);
            if (!wide && picture.channels == 3) value = Sample<VLAPIEX::RRGGBB8Info>(tile, x, y, c);
            picture.At(tile->GetX0() + x, tile->GetY0() + y)[c] = static_cast<uint8_t>(value);
          }
        }
      }
    }
    return picture;
  }

  template <class Info>
  static int32_t Sample(const VLAPIEX::CImageTile* tile, int32_t x, int32_t y, int channel) {
    return *static_cast<const VLAPIEX::CPlainTile<Info>*>(tile)->ChannelAddress(x, y, channel);
  }

 private:
  // Square tiles of the set size, or with size 0 the layout the standalone program and the filter module give
  // (tiles of 1024 to 1280 pixels).
  bool LayOut(VLAPIEX::CImage& image, bool view) const {
    return tileSize_ > 0 ? image.BuildTileLayout(tileSize_, tileSize_, view) : image.BuildPresetTileLayout(2, view);
  }

  template <class Info>
  std::unique_ptr<VLAPIEX::CImage> Make(bool destination) {
    std::unique_ptr<VLAPIEX::CImage> image;
    if (wholeImageBuffers_) {
      image = std::make_unique<VLAPIEX::CImage>(Info::kTypeCode, picture_.width, picture_.height, Info::kChannels,
                                                false);
      if (!image->HasWholeImageBuffer() || !LayOut(*image, true)) return nullptr;
      // Tiles over a buffer start valid; a destination's pixels are not current until rendered.
      image->SetTilesValid(false);
    } else {
      image = std::make_unique<VLAPIEX::CGenericImage<VLAPIEX::CPlainTile<Info>>>();
      image->SetFormat(Info::kTypeCode, Info::kChannels, Info::kBytesPerPixel * 8);
      image->SetSize(picture_.width, picture_.height);
      if (!LayOut(*image, false)) return nullptr;
    }
    if (destination) return image;
    // Rows are copied pixel by pixel into the format's memory order, as a host's tile reader does; the loop is
    // made for the picture's channel count, so that it costs what a host's row copy costs.
    if (picture_.channels == 4) {
      FillTiles<Info, 4>(*image);
    } else {
      FillTiles<Info, 3>(*image);
    }
    image->SetTilesValid(true);
    return image;
  }

  // A host decodes its file into memory on threads of its own: the tiles are shared out to as many threads as
  // the engine may use, so that the host's copy does not stand as a serial part of what a render measures.
  template <class Info, int PictureChannels>
  void FillTiles(VLAPIEX::CImage& image) const {
    const int32_t tileCount = image.GetTileCount();
    const int workers = std::max(1, std::min<int>(tileCount, vl::os::ProcessorsToRunOn()));
    CWorkerPool::Common().RunShared(tileCount, workers, [&](int, int i) { FillTile<Info, PictureChannels>(image, i); });
  }

  template <class Info>
  bool ReadTileAgain(VLAPIEX::CImage& image, int32_t index) const {
    auto* tile = dynamic_cast<VLAPIEX::CPlainTile<Info>*>(image.GetTile(index));
    if (tile == nullptr || tile->GetData() == nullptr) return false;
    if (picture_.channels == 4) {
      FillTile<Info, 4>(image, index);
    } else {
      FillTile<Info, 3>(image, index);
    }
    return true;
  }

  template <class Info, int PictureChannels>
  void FillTile(VLAPIEX::CImage& image, int32_t i) const {
    constexpr bool kWide = sizeof(typename Info::Sample) == 2;
    using Sample = typename Info::Sample;
    auto* tile = static_cast<VLAPIEX::CPlainTile<Info>*>(image.GetTile(i));
    for (int32_t y = 0; y < tile->GetHeight(); ++y) {
      auto* out = reinterpret_cast<Sample*>(tile->RowAddress(y));
      const uint8_t* in = picture_.At(tile->GetX0(), tile->GetY0() + y);
      for (int32_t x = 0; x < tile->GetWidth(); ++x, out += Info::kChannels, in += PictureChannels) {
        for (int c = 0; c < Info::kChannels; ++c) {
          const int32_t value = c < PictureChannels ? in[c] : 255;
          out[Info::ChannelOffset(c)] = static_cast<Sample>(kWide ? value * 257 : value);
        }
      }
    }
  }

  MemoryPicture picture_;
  int32_t tileSize_ = 256;
  bool sixteenBit_ = false;
  bool writesTiles_ = false;
  bool wholeImageBuffers_ = false;
  bool readsAgain_ = false;
  const VLAPIEX::CImage* lastSource_ = nullptr;
  VLAPIEX::CVLFunction* function_ = nullptr;
  CMemoryDataProvider* provider_ = nullptr;
};

}  // namespace vl::testing
