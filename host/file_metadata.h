// What the file a document was opened from said about its photo beyond the pixels, as FreeImage read it (Exif, XMP,
// IPTC, comments, resolution), kept on a bitmap without pixels for the writers, which put what their format holds
// into the saved files; and how the stored photo turns upright.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>

#include "platform/codecs/image_header.h"

namespace vl::host {

using OwnedBitmap = std::unique_ptr<FIBITMAP, CUnloadFreeImageBitmap>;

struct FileMetadata {
  FileMetadata(FIBITMAP* bitmap, bool associatedAlpha) : header(bitmap), associatedAlpha(associatedAlpha) {}
  FileMetadata(const FileMetadata&) = delete;
  FileMetadata& operator=(const FileMetadata&) = delete;
  ~FileMetadata() { FreeImage_Unload(header); }

  FIBITMAP* header;
  // The file stored its colour multiplied by its alpha (a TIFF's associated alpha): the document holds it straight,
  // and a TIFF saved of it stores it multiplied again, as it was.
  bool associatedAlpha;
};

// The Exif orientation (1 to 8) FreeImage read from the bitmap's Exif block, as a camera writes it for a photo
// taken upright or on its side; 1 when it says nothing valid.
std::uint16_t ExifOrientation(FIBITMAP* bitmap);

// The metadata of a loaded file (the bitmap's, changed in place), saying "upright" where the pixels were turned
// upright from `orientation`; null when it cannot be kept.
std::shared_ptr<const FileMetadata> KeepMetadata(FIBITMAP* bitmap, std::uint16_t orientation,
                                                 bool associatedAlpha = false);

}  // namespace vl::host
