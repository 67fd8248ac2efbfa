// What an image file's header declares, judged before any of its pixels are decoded. Decoders allocate what a
// header declares before they find out whether the file holds it (a PNG of a few hundred bytes may declare 30000 x
// 30000 pixels: gigabytes before it is found damaged), and the decoders of older formats can be kept busy for hours
// by a crafted file. A file is therefore read only in a photo format, and refused from its header, with the reason,
// when its structure does not fit in it or it declares more pixels than are taken or than the memory this machine
// can give now would hold.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/codecs/free_image_stream.h"

// The still-image formats a photograph comes in. FreeImage decodes many older formats besides, through plugins
// that a crafted file can keep busy for hours or worse.
bool IsPhotoFormat(FREE_IMAGE_FORMAT format);

struct CUnloadFreeImageBitmap {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

struct CImageHeader {
  FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
  // The file read without its pixels: its size and bits per pixel and FreeImage's metadata of it (Exif, XMP, IPTC,
  // comments, resolution, colour profile). Null for a format FreeImage cannot read so: its size is known once its
  // pixels are decoded, and is to be judged then (MemoryRefusal); and for a TIFF of grey with alpha whose header
  // FreeImage cannot read, judged from libtiff's reading of it (ReadTiffGreyWithAlphaSize).
  std::unique_ptr<FIBITMAP, CUnloadFreeImageBitmap> bitmap;
  // Why its memory cannot be had (MemoryRefusal), for kTooLittleMemory.
  std::u16string memoryRefusal;
};

enum class ImageHeaderVerdict {
  kDecode,           // its pixels may be decoded
  kNotAPhoto,        // it is in no photo format that FreeImage reads
  kDamaged,          // its chunks do not fit in the file, or its data is less than its picture needs
  kUnreadable,       // its header cannot be read, or its blocks run on past the end of the file
  kTooManyPixels,    // it declares more pixels than are taken
  kTooLittleMemory,  // its pixels need more memory than this machine can give now
};

// Reads the header of the file that `source` reads (from its start), for a decode at full size of at most
// `maxPixels` pixels: to be retouched (`retouched`) or for a preview (EstimateImageMemory). A JPEG decoded scaled
// down for a preview (`bound` > 0) costs a fraction of its full size: its memory is not judged.
ImageHeaderVerdict ReadImageHeader(CFreeImageSource& source, uint64_t maxPixels, bool retouched, int bound,
                                   CImageHeader& header);
