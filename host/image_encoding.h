// A document's layer written as an image file in the format its name's extension names: 16-bit samples where the
// format holds them, a grey layer as a grey file where the format has one (with transparency, as grey with alpha in
// PNG and TIFF, as RGBA elsewhere), with the document's colour profile and the metadata of the file it came from.
// JPEG and TIFF files are coded as the standalone program codes them, straight through libjpeg (bands on all
// processors) and libtiff (strips on all processors), into the bytes FreeImage's writers give; a PNG with alpha as the
// program codes it, through libpng; every other format through FreeImage.
#pragma once

#include <FreeImage.h>

#include <filesystem>
#include <string>

#include "host/document.h"
#include "host/formats/written_file.h"

namespace vl::host {

// Whether files of `format` keep an alpha channel.
bool FormatKeepsTransparency(FREE_IMAGE_FORMAT format);

// Writes the layer into `file` (through a temporary file beside it, as WriteWholeFile does with `existing`) in
// `format`, with the layer's transparency where the format keeps it (where not, the caller has seen it opaque); false
// with `error` saying why.
bool WriteLayerFile(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format,
                    const std::filesystem::path& file, std::string& error, const Existing& existing);

// Why a file of `format` written of the layer does not hold the document's colour profile: the format's writer writes
// none, or the profile does not describe the file's pixels (an RGB profile, grey ones) and cannot be turned into one
// that does; empty when the file holds it, or the document has none.
std::string ProfileLeftOutOf(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format);

}  // namespace vl::host
