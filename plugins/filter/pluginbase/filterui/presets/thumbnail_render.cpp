// Thumbnails: the reduced source, one engine pass over it, and the fit into the thumbnail box.
#include "filterui/presets/thumbnail_render.h"

#include <algorithm>

#include "image/generic_image.h"
#include "image/image.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/tile_kinds.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/engine/image_vl_filter_mob.h"

using VLAPIEX::CGenericImage;
using VLAPIEX::CImage;
using VLAPIEX::CImageTile;
using VLAPIEX::CPlainTile;
using VLAPIEX::RRGGBB8Info;
using VLAPIEX::RRGGBBAA8Info;

namespace {

using RgbImage = CGenericImage<CPlainTile<RRGGBB8Info>>;

// Samples per axis averaged into one reduced pixel: enough to keep noise out of the thumbnail, few enough that
// reducing a large picture stays quick.
constexpr int kSamplesPerAxis = 4;
// Levels of the luminance/chroma pyramid the engine smooths from, as for the smallest pictures it takes.
constexpr int kPyramidLevels = 6;

// The red, green and blue of a pixel of an 8-bit RGB or RGBA plain tile.
template <class Info>
bool ReadTilePixel(const CImageTile* tile, int x, int y, uint8_t rgb[3]) {
  // A tile of another kind fails the read, and with it the whole reduction.
  const auto* typed = dynamic_cast<const CPlainTile<Info>*>(tile);
  if (typed == nullptr) return false;
  // ChannelAddress takes tile-local coordinates. Only the first three channels are read; a fourth
  // is skipped.
  for (int c = 0; c < 3; ++c) rgb[c] = *typed->ChannelAddress(x - tile->GetX0(), y - tile->GetY0(), c);
  return true;
}

// Remembers the tile of the last read. Neighbouring samples mostly fall in it, so the tiles are
// searched only when a point leaves it.
class PixelReader {
 public:
  explicit PixelReader(CImage* image) : image_(image) {}
  bool Read(int x, int y, uint8_t rgb[3]) {
    if (last_ == nullptr || x < last_->GetX0() || x >= last_->GetX1() || y < last_->GetY0() || y >= last_->GetY1()) {
      last_ = nullptr;
      // Linear search; the first tile that contains the point is used.
      for (int32_t i = 0; i < image_->GetTileCount() && last_ == nullptr; ++i) {
        const CImageTile* tile = image_->GetTile(i);
        if (x >= tile->GetX0() && x < tile->GetX1() && y >= tile->GetY0() && y < tile->GetY1()) last_ = tile;
      }
      // A point in no tile, or in a tile without data, fails the read.
      if (last_ == nullptr || last_->GetData() == nullptr) return false;
    }
    return image_->GetChannelCount() == 4 ? ReadTilePixel<RRGGBBAA8Info>(last_, x, y, rgb)
                                          : ReadTilePixel<RRGGBB8Info>(last_, x, y, rgb);
  }

 private:
  CImage* image_;
  const CImageTile* last_ = nullptr;
};

std::unique_ptr<RgbImage> MakeRgbImage(int width, int height) {
  auto image = std::make_unique<RgbImage>();
  image->SetFormat(VLAPIEX::kImageTypeRgb8, 3, 24);
  image->SetSize(width, height);
  // One tile: it starts on every block grid the engine uses.
  if (!image->BuildTileLayout(width, height, false)) return nullptr;
  return image;
}

}  // namespace

std::unique_ptr<ThumbnailSource> MakeThumbnailSource(CImage* image, int side) {
  // Only 8-bit RGB images with tiles and 3 or 4 channels are reduced; anything else gives null.
  if (image == nullptr || image->GetTypeCode() != VLAPIEX::kImageTypeRgb8 || image->GetTileCount() == 0) return nullptr;
  if (image->GetChannelCount() != 3 && image->GetChannelCount() != 4) return nullptr;
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const int longer = std::max(width, height);
  // The longer side is scaled to side and the aspect is kept; a picture already within side keeps
  // its size. With side 256, 4000x3000 becomes 256x192.
  const int outWidth = longer > side ? std::max(1, width * side / longer) : width;
  const int outHeight = longer > side ? std::max(1, height * side / longer) : height;
  // Too small a result gives null, so that picture gets no thumbnail at all.
  if (std::min(outWidth, outHeight) < kThumbnailSourceMinSide) return nullptr;
  auto source = std::make_unique<ThumbnailSource>();
  source->width = outWidth;
  source->height = outHeight;
  source->rgb.resize(static_cast<size_t>(outWidth) * outHeight * 3);
  PixelReader reader(image);
  for (int y = 0; y < outHeight; ++y) {
    for (int x = 0; x < outWidth; ++x) {
      int sums[3] = {0, 0, 0};
      int count = 0;
      for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
        // Sample points spread evenly over the pixel's area of the original.
        const int py = static_cast<int>((static_cast<int64_t>(y) * kSamplesPerAxis + sy) * height /
                                        (static_cast<int64_t>(outHeight) * kSamplesPerAxis));
        for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
          const int px = static_cast<int>((static_cast<int64_t>(x) * kSamplesPerAxis + sx) * width /
                                          (static_cast<int64_t>(outWidth) * kSamplesPerAxis));
          uint8_t rgb[3];
          // One unreadable sample discards the whole source.
          if (!reader.Read(px, py, rgb)) return nullptr;
          for (int c = 0; c < 3; ++c) sums[c] += rgb[c];
          ++count;
        }
      }
      uint8_t* out = &source->rgb[(static_cast<size_t>(y) * outWidth + x) * 3];
      // A rounded mean of the 16 samples: a sum of 100 gives (100 + 8) / 16 = 6.
      for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
    }
  }
  return source;
}

ThumbnailPicture FitThumbnail(const ThumbnailSource& picture, int width, int height) {
  ThumbnailPicture out;
  // Any empty size gives an empty picture, which the drawer shows as a placeholder.
  if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return out;
  // The larger reduction of the two sides, so that the whole picture fits.
  const bool byWidth = static_cast<int64_t>(picture.width) * height >= static_cast<int64_t>(picture.height) * width;
  out.width = std::min(picture.width, byWidth ? width : std::max(1, picture.width * height / picture.height));
  out.height = std::min(picture.height, byWidth ? std::max(1, picture.height * width / picture.width) : height);
  // Rows are Stride() bytes apart; the buffer starts zeroed.
  out.bgrRows.assign(static_cast<size_t>(out.Stride()) * out.height, 0);
  for (int y = 0; y < out.height; ++y) {
    const int y0 = y * picture.height / out.height;
    const int y1 = std::max(y0 + 1, (y + 1) * picture.height / out.height);
    for (int x = 0; x < out.width; ++x) {
      const int x0 = x * picture.width / out.width;
      // Each output pixel averages its own block of source pixels, at least one wide and high.
      // From 256 to 64, pixel 0 averages columns 0 to 3.
      const int x1 = std::max(x0 + 1, (x + 1) * picture.width / out.width);
      int sums[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = &picture.rgb[(static_cast<size_t>(sy) * picture.width + x0) * 3];
        for (int sx = x0; sx < x1; ++sx, row += 3) {
          for (int c = 0; c < 3; ++c) sums[c] += row[c];
        }
      }
      const int count = (y1 - y0) * (x1 - x0);
      uint8_t* out3 = &out.bgrRows[static_cast<size_t>(y) * out.Stride() + x * 3];
      // Written as blue, green, red: source channel c goes to 2 - c.
      for (int c = 0; c < 3; ++c) out3[2 - c] = static_cast<uint8_t>((sums[c] + count / 2) / count);
    }
  }
  return out;
}

// Returns false on any failure or stop, and then out is left untouched. The stop flag is polled
// only between steps, not while the engine runs.
bool RenderThumbnail(const ThumbnailSource& source, const CSDKValueList& values, int width, int height,
                     ThumbnailPicture& out, const std::atomic<uint8_t>* stop) {
  auto stopped = [stop] { return stop != nullptr && stop->load() != 0; };
  // Input and output are single-tile images the size of the source.
  std::unique_ptr<RgbImage> input = MakeRgbImage(source.width, source.height);
  std::unique_ptr<RgbImage> output = MakeRgbImage(source.width, source.height);
  if (input == nullptr || output == nullptr) return false;
  // MakeRgbImage built exactly one plain RGB tile, which makes this cast hold.
  auto* tile = static_cast<CPlainTile<RRGGBB8Info>*>(input->GetTile(0));
  for (int y = 0; y < source.height; ++y) {
    const uint8_t* in = &source.rgb[static_cast<size_t>(y) * source.width * 3];
    for (int x = 0; x < source.width; ++x, in += 3) {
      for (int c = 0; c < 3; ++c) *tile->ChannelAddress(x, y, c) = in[c];
    }
  }
  // Marks the copied pixels valid before the pyramid and the engine use the image.
  input->SetTilesValid(true);
  VLAPIEX::CYCCImagePyramid pyramid;
  pyramid.Build(input.get(), kPyramidLevels, true, false);
  std::unique_ptr<CImage> maskSource(VLAPIEX::CreateHalfSizeImage(input.get()));
  // A failed pyramid, a missing half-size mask source or a stop all end the render here.
  if (pyramid.GetPyramid() == nullptr || maskSource == nullptr || stopped()) return false;
  // An engine of its own, bound to no application: it reads nothing but the values it is given, so it may run
  // beside the window's engines.
  VLAPIEX::CImageVLFilterMob engine(nullptr, nullptr);
  engine.SetValues(values);
  engine.PrepareSmoothingTables();
  // Each step runs only if the one before it succeeded.
  if (!engine.BuildPipeline(input.get(), output.get(), maskSource.get(), output.get()) || !engine.CreateMask() ||
      !engine.Run()) {
    return false;
  }
  engine.GetOwnController()->Run(true, CThreadController::kNoKey);
  // A stop, or any output tile left invalid, gives false.
  if (stopped() || !output->AreAllTilesValid()) return false;
  ThumbnailSource rendered;
  rendered.width = source.width;
  rendered.height = source.height;
  rendered.rgb.resize(source.rgb.size());
  const auto* result = static_cast<const CPlainTile<RRGGBB8Info>*>(output->GetTile(0));
  for (int y = 0; y < source.height; ++y) {
    uint8_t* row = &rendered.rgb[static_cast<size_t>(y) * source.width * 3];
    for (int x = 0; x < source.width; ++x, row += 3) {
      for (int c = 0; c < 3; ++c) row[c] = *result->ChannelAddress(x, y, c);
    }
  }
  // The rendered picture, at source size, is then reduced into the requested box.
  out = FitThumbnail(rendered, width, height);
  return true;
}
