/*
 * Clears, trims and fills what the reader keeps for the writer. SetProfile keeps bytes only for an
 * RGB profile, or a grey one for a grey picture, and builds an sRGB transform only for RGB;
 * TransformToSrgb applies it in place; KeepMetadataOf clones FreeImage metadata onto a throwaway
 * carrier bitmap.
 */
#include "standalone/files/image_file_metadata.h"

#include <FreeImage.h>

void CImageFileMetadata::Reset() {
  carrier_.reset();
  exif_.Reset();
  jpeg_.Reset();
  png_.Reset();
  tiff_.Reset();
  profile_.clear();
  greyProfile_ = false;
  orientation_ = 1;
  // -1 is FreeImage's unknown format.
  format_ = -1;
  grey_ = false;
  lossless_ = false;
  alpha_ = CSharedPixelBuffer();
  location_ = vl::os::FileLocation();
  toSrgb_ = vl::gfx::ColorTransform();
  fileProfile_ = vl::gfx::ColorProfile();
}

void CImageFileMetadata::ReleaseWriterData() {
  alpha_ = CSharedPixelBuffer();
  jpeg_.Reset();
  png_.Reset();
}

bool CImageFileMetadata::SetProfile(std::span<const uint8_t> bytes, bool grey) {
  profile_.clear();
  toSrgb_ = vl::gfx::ColorTransform();
  fileProfile_ = vl::gfx::ColorProfile::FromMemory(bytes);
  greyProfile_ = grey && fileProfile_.IsGrey();
  if (!fileProfile_.IsValid() || (!fileProfile_.IsRgb() && !greyProfile_)) {
    fileProfile_ = vl::gfx::ColorProfile();
    return false;
  }
  profile_.assign(bytes.begin(), bytes.end());
  // A grey profile gets no transform, so TransformToSrgb then returns false and leaves the pixels
  // as they are.
  if (!greyProfile_) toSrgb_ = vl::gfx::ColorTransform::ToSrgb(fileProfile_);
  return true;
}

bool CImageFileMetadata::TransformToSrgb(uint8_t* rows, int width, int height, int rowBytes) const {
  if (!toSrgb_.IsValid() || !rows) return false;
  toSrgb_.TransformBgrRows(rows, rows, width, height, rowBytes);
  return true;
}

void CImageFileMetadata::KeepMetadataOf(FIBITMAP* bitmap) {
  // The old carrier is dropped first, so a null bitmap or failed allocation leaves none.
  carrier_.reset();
  if (!bitmap) return;
  auto carrier = std::make_unique<CFreeImageBitmap>(FreeImage_Allocate(16, 16, 24));
  if (!*carrier) return;
  FreeImage_CloneMetadata(carrier->Get(), bitmap);
  carrier_ = std::move(carrier);
}
