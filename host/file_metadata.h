// What the file a document was opened from said about its photo beyond the pixels, as FreeImage read it (Exif, XMP,
// IPTC, comments, resolution), kept on a bitmap without pixels for the writers, which put what their format holds
// into the saved files; and how the stored photo turns upright.
#pragma once

#include <FreeImage.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/codecs/image_header.h"
#include "platform/codecs/tiff_tag_copier.h"

namespace vl::host {

using OwnedBitmap = std::unique_ptr<FIBITMAP, CUnloadFreeImageBitmap>;

// A JPEG's JFIF density as stored: its unit (0 none, the values then giving only the pixels' aspect; 1 dots per inch;
// 2 dots per centimetre) and its horizontal and vertical values.
struct JfifDensity {
  std::uint8_t unit = 0;
  std::uint16_t x = 1;
  std::uint16_t y = 1;
};

struct FileMetadata {
  explicit FileMetadata(FIBITMAP* bitmap) : header(bitmap) {}
  FileMetadata(const FileMetadata&) = delete;
  FileMetadata& operator=(const FileMetadata&) = delete;
  ~FileMetadata() { FreeImage_Unload(header); }

  FIBITMAP* header;
  // The file stored its colour multiplied by its alpha (a TIFF's associated alpha): the document holds it straight,
  // and a TIFF saved of it stores it multiplied again, as it was.
  bool associatedAlpha = false;
  // A JPEG's JFIF density, which FreeImage keeps only as dots per metre: a JPEG saved of it says it in its own unit
  // again (118 dots per centimetre would otherwise become 300 dots per inch).
  std::optional<JfifDensity> jfifDensity;
  // A PNG's eXIf chunk's payload, which FreeImage neither reads nor writes: a PNG saved of it carries it again, as
  // the program's saves do.
  std::vector<std::uint8_t> pngExif;
  // The tags a TIFF saved of it carries as the program's saves do (KeepFileTags): FreeImage's TIFF writer keeps
  // only the resolution and the XMP packet of them.
  CTiffTagCopier tiffTags;
};

// The JFIF density of the open JPEG file, from the segments in front of its picture; none when it has no JFIF
// segment.
std::optional<JfifDensity> ReadJfifDensity(std::FILE* file);

// Sets the density of the JFIF segment among the JPEG segments `head` (the start of a JPEG file); false when there
// is none.
bool SetJfifDensity(std::span<std::uint8_t> head, const JfifDensity& density);

// Where the coded picture starts in a JPEG file: its first marker that is neither the start of image nor an
// application or comment segment, which hold what the file says beside its pixels. None for what is no JPEG.
std::optional<std::size_t> JpegPictureStart(std::span<const std::uint8_t> bytes);

// The Exif orientation (1 to 8) FreeImage read from the bitmap's Exif block, as a camera writes it for a photo
// taken upright or on its side; 1 when it says nothing valid.
std::uint16_t ExifOrientation(FIBITMAP* bitmap);

// The payload of the open PNG file's first eXIf chunk, which FreeImage does not read; empty when it has none (or
// one beyond a bound far above any camera's Exif block).
std::vector<std::uint8_t> ReadPngExif(std::FILE* file);

// The orientation (1 to 8) of an Exif block's first directory, the only orientation the program reads of a PNG (its
// eXIf chunk; an XMP packet's is not); 1 when it says nothing valid.
std::uint16_t ExifBlockOrientation(std::span<const std::uint8_t> block);

// The metadata of a loaded file (the bitmap's, changed in place), saying "upright" where the pixels were turned
// upright from `orientation` (none for a null bitmap: a file whose header FreeImage cannot read); null when it cannot
// be kept.
std::shared_ptr<FileMetadata> KeepMetadata(FIBITMAP* bitmap, std::uint16_t orientation);

// Keeps in `metadata` what FreeImage's writers leave out of the open `file`: a PNG's eXIf block, and the tags a TIFF
// saved of the document carries, those of a TIFF `file` (its first directory with the Exif, GPS and other
// sub-directories, marked upright) or, from another format, those of its Exif block (which KeepMetadata marked
// upright where the pixels were turned).
void KeepFileTags(std::FILE* file, FREE_IMAGE_FORMAT format, FileMetadata& metadata);

// The PNG file `png` with an eXIf chunk holding `exif` in front of its first IDAT chunk, where the chunk belongs;
// false (`png` unchanged) when it is no PNG whose chunks can be walked.
bool AddPngExif(std::vector<std::uint8_t>& png, std::span<const std::uint8_t> exif);

}  // namespace vl::host
