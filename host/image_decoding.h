// An image file's picture decoded as the standalone program decodes it, so that a filter run in the host starts
// from the program's pixels: the file's header judged first (vl_image_codecs: photo formats only, the pixel bound,
// the memory it needs), JPEG and strip TIFF files straight through libjpeg (the accurate inverse transform) and
// libtiff (strips on all processors), every other file through FreeImage with the program's settings. The picture
// comes upright, as its Exif or TIFF orientation says.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/document.h"
#include "host/file_metadata.h"
#include "platform/codecs/shared_pixel_buffer.h"
#include "platform/os/file_location.h"

namespace vl::host {

struct DecodedImage {
  // Upright, three channels: 8-bit samples in blue-green-red order, 16-bit ones (0..65535) in red-green-blue order;
  // a grey picture has three equal channels.
  CSharedPixelBuffer colour;
  // The alpha channel at the same size and depth; empty when there is none.
  CSharedPixelBuffer alpha;
  bool grey = false;
  // The embedded colour profile; empty when there is none.
  std::vector<std::uint8_t> profile;
  std::shared_ptr<FileMetadata> metadata;
  // The picture already in a document's 8-bit planes (red, green and blue, or one grey), when the decode was asked
  // for them and could give them; `colour` is then empty.
  std::vector<Plane> planes;

  int Width() const { return planes.empty() ? colour.GetWidth() : planes.front().Width(); }
  int Height() const { return planes.empty() ? colour.GetHeight() : planes.front().Height(); }
  bool SixteenBit() const { return colour.GetBytesPerSample() == 2; }
};

// Decodes the file for a document, judged by what a retouch of it needs. None, with `error` saying why ("is damaged
// or cut short", ...), when it cannot be. A JPEG whose picture `asPlanes` wants as 8-bit planes (said of a grey or a
// colour picture) comes in `planes`. With `readFrom`, the file is read at a place fixed once, its folder's links
// resolved, and `readFrom` says where and what the file was when it was opened.
std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file, std::string& error,
                                            const std::function<bool(bool grey)>& asPlanes = {},
                                            vl::os::FileLocation* readFrom = nullptr);

// The same for a selection of a document of this size: the picture must be of that size, and a header that
// declares another (either way round: an orientation may turn it) is refused before any pixel is decoded.
std::optional<DecodedImage> DecodeSelectionFile(const std::filesystem::path& file, int width, int height,
                                                std::string& error);

}  // namespace vl::host
