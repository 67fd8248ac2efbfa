// What the reader keeps of an image file for the writer: the file's format, the Exif block and other segments of
// a JPEG, the chunks of a PNG, the tags of a TIFF, FreeImage's metadata of other formats on a small carrier bitmap, the embedded colour
// profile with its transform to sRGB, the Exif orientation that was undone at load, what the pixels were beside
// their colour (greyscale, an alpha channel), and where the file lay and what it was when it was read, so that the
// result is written back to that file only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/codecs/shared_pixel_buffer.h"
#include "platform/codecs/tiff_tag_copier.h"
#include "platform/gfx/color_transform.h"
#include "platform/os/file_location.h"
#include "standalone/files/exif_block.h"
#include "standalone/files/free_image_bitmap.h"
#include "standalone/files/jpeg_segments.h"
#include "standalone/files/png_chunks.h"

class CImageFileMetadata {
 public:
  CImageFileMetadata() = default;
  CImageFileMetadata(const CImageFileMetadata&) = delete;
  CImageFileMetadata& operator=(const CImageFileMetadata&) = delete;
  CImageFileMetadata(CImageFileMetadata&&) = default;
  CImageFileMetadata& operator=(CImageFileMetadata&&) = default;

  void Reset();
  // Drops what only a save of the loaded pixels needs and may be large (the alpha channel, a JPEG's segments and
  // trailing data, a PNG's chunks); the next full load reads them again.
  void ReleaseWriterData();

  // Keeps a copy of an embedded profile that LittleCMS opens: an RGB-class one with its transforms, and for a
  // `grey` picture a grey one, which describes the grey written back (its pixels are shown as they are). Any other
  // could neither convert these three-channel pixels nor describe them once written back. False (nothing kept)
  // otherwise.
  bool SetProfile(std::span<const uint8_t> bytes, bool grey = false);
  const std::vector<uint8_t>& GetProfile() const { return profile_; }
  bool HasProfile() const { return !profile_.empty(); }
  // The profile kept is a grey one.
  bool HasGreyProfile() const { return greyProfile_; }
  // The file's colours to sRGB over rows of blue, green, red bytes; false (pixels unchanged) without a transform.
  bool TransformToSrgb(uint8_t* rows, int width, int height, int rowBytes) const;

  uint16_t GetOrientation() const { return orientation_; }
  void SetOrientation(uint16_t orientation) { orientation_ = orientation; }

  // The format the file's content is in (a FreeImage format number; the name's extension does not count).
  int GetFormat() const { return format_; }
  void SetFormat(int format) { format_ = format; }
  // The picture was coded losslessly in a format that has both ways (WebP): it is written back so.
  bool IsLossless() const { return lossless_; }
  void SetLossless(bool lossless) { lossless_ = lossless; }
  // The picture was greyscale; the writer keeps it so while the retouch leaves it grey.
  bool IsGrey() const { return grey_; }
  void SetGrey(bool grey) { grey_ = grey; }
  // The picture's alpha channel, upright like its pixels; empty when it has none.
  const CSharedPixelBuffer& GetAlpha() const { return alpha_; }
  void SetAlpha(CSharedPixelBuffer alpha) { alpha_ = std::move(alpha); }

  // FreeImage's metadata of the decoded file (formats other than JPEG and TIFF); null when none was kept.
  FIBITMAP* GetCarrier() const { return carrier_ ? carrier_->Get() : nullptr; }
  // Clones the bitmap's metadata onto a new 16 x 16 carrier; no carrier when it cannot be made.
  void KeepMetadataOf(FIBITMAP* bitmap);

  // The file the pixels were read from; unknown for bytes that came from no file.
  const vl::os::FileLocation& GetLocation() const { return location_; }
  void SetLocation(vl::os::FileLocation location) { location_ = std::move(location); }

  CExifBlock& GetExifBlock() { return exif_; }
  const CExifBlock& GetExifBlock() const { return exif_; }
  CJpegSegments& GetJpegSegments() { return jpeg_; }
  const CJpegSegments& GetJpegSegments() const { return jpeg_; }
  CPngChunks& GetPngChunks() { return png_; }
  const CPngChunks& GetPngChunks() const { return png_; }
  CTiffTagCopier& GetTiffTags() { return tiff_; }
  const CTiffTagCopier& GetTiffTags() const { return tiff_; }

 private:
  CFreeImageUser user_;
  std::unique_ptr<CFreeImageBitmap> carrier_;
  CExifBlock exif_;
  CJpegSegments jpeg_;
  CPngChunks png_;
  CTiffTagCopier tiff_;
  std::vector<uint8_t> profile_;
  bool greyProfile_ = false;
  uint16_t orientation_ = 1;
  int format_ = -1;
  bool grey_ = false;
  bool lossless_ = false;
  CSharedPixelBuffer alpha_;
  vl::os::FileLocation location_;
  vl::gfx::ColorProfile fileProfile_;
  vl::gfx::ColorTransform toSrgb_;
};
