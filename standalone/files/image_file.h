// Reading an image file into a pixel buffer and writing a buffer back over the file, through FreeImage, with the
// file's metadata and colour profile. The file is read upright (its Exif orientation undone) in its own colour
// space, and written back in its own format, in the orientation it was stored in, with its channels and depth. A
// write never harms the file it replaces: the new file is finished beside it and only then renamed over it.
#pragma once

#include <atomic>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/codecs/image_memory.h"
#include "platform/codecs/shared_pixel_buffer.h"
#include "platform/os/file_identity.h"
#include "standalone/files/image_file_metadata.h"

// The longer side of a preview.
constexpr int kPreviewSizeBound = 480;

// Decodes the file into the buffer (8-bit samples in preview mode, 8 or 16 bits otherwise; at most `bound` pixels
// a side when a bound is given) and refills the metadata from it. False, with buffer and metadata reset or
// untouched, when the file cannot be read, decoded or converted; `failure` (when given) then says why where that
// is known. Once `abandon` (when given) is set, from any thread, the decode gives up soon and the load fails
// without a failure text (a close or a cancel that does not wait for a picture no one will see). With `firstRead`,
// a file that is no longer that file as it was then (replaced, rewritten, moved) is refused before it is decoded.
bool LoadImageFile(const std::u16string& path, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                   bool previewMode, int bound, std::u16string* failure = nullptr,
                   const std::atomic<bool>* abandon = nullptr, const vl::os::FileIdentity* firstRead = nullptr);

// Why the buffer could not be written back with the metadata kept at load (its format cannot hold it, the file
// held several pages), asked before the render; none when it can.
std::optional<std::u16string> SaveProblem(const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer);

// Writes the buffer over the file in the format its content was in, with the metadata kept at load. The file
// written is the one the metadata was read from, found as it was then: a file changed, replaced or turned into a
// link since is refused, and so is a read-only one. Metadata that came from no file write the file at the path,
// which must not be a link. False when the format cannot hold the image, the file held several pages, the file
// may not be replaced or any step of the write failed, its metadata included; the file is then as it was, and
// `failure` (when given) says why.
// A JPEG is coded on `codingThreads` threads: more than one only when nothing else wants the processors. A file
// written without the photo's colour profile (an RGB one of a grey photo) is saved, and `note` (when given) says so.
bool SaveImageFile(const std::u16string& path, const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer,
                   std::u16string* failure = nullptr, int codingThreads = 1, std::u16string* note = nullptr);

// Decodes image file bytes as LoadImageFile does, without a file: for checking the decoder on any input, with a
// lower pixel bound when the caller needs one.
bool DecodeImageBytes(const uint8_t* bytes, size_t size, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                      bool previewMode, int bound, uint64_t maxPixels);

// JPEG and TIFF files are read and written straight between their bytes and the buffer (jpeg_codec.h,
// tiff_codec.h) unless a test turns that off to compare it with FreeImage's path.
void SetFastImageCodecsForTesting(bool enabled);
