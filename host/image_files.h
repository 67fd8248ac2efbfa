// Image files in and out of the host's documents: a file becomes a document of one layer (with the file's
// transparency when it has one) holding the pixels the standalone program decodes, upright as its orientation says,
// in the colour mode and depth asked for or the file's own; a grey file becomes a selection; a layer is written as
// a grey, RGB or RGBA file in the format its name's extension names, through a temporary file beside it, with the
// document's colour profile and the metadata of the file it came from. A file whose header declares more pixels than
// a photo has, or than the memory this machine can give now would hold, is refused before its pixels are decoded.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "host/document.h"
#include "host/formats/written_file.h"

namespace vl::host {

struct LoadOptions {
  std::optional<ColorMode> mode;  // default: grey for a grey file, else RGB
  std::optional<int> depth;       // default: 16 for a file of 16-bit samples, else 8
};

// With `readFrom`, the place the file was read from and the file as it was read there (for a save over it).
std::optional<Document> LoadDocument(const std::filesystem::path& file, const LoadOptions& options, std::string& error,
                                     vl::os::FileLocation* readFrom = nullptr);
// A selection from a grey (or colour: its luminance) file of exactly the document's size.
std::optional<Plane> LoadSelection(const std::filesystem::path& file, int width, int height, std::string& error);
// Writes the layer; 16-bit samples when the format holds them, else 8-bit; a grey layer as a grey file where the
// format has one (with transparency, as RGBA). A layer with transparency needs a format with an alpha channel, unless
// the transparency is opaque everywhere.
// `existing` says what it may take the place of.
bool SaveLayer(const Document& document, const Layer& layer, const std::filesystem::path& file, std::string& error,
               const Existing& existing = Existing::Replace());
// Why layers could not be saved under `file` whatever they hold (its extension names no format this host writes, its
// folder does not exist); empty when they could. Asked before a run, so that a run is not lost to its file name.
std::string SavePathProblem(const std::filesystem::path& file);
// Why this layer could not be saved under `file` (it has transparency that is not opaque everywhere, and the format
// has none); empty when it could.
// Asked before a run for the photo's own layer.
std::string LayerSaveProblem(const Layer& layer, const std::filesystem::path& file);
// Why the layer saved under `file` is without the document's colour profile (its format holds none, or the profile
// does not describe its pixels); empty when the file holds it or there is none. Said after a save: its colours would
// otherwise show otherwise without a word.
std::string ProfileLeftOut(const Document& document, const Layer& layer, const std::filesystem::path& file);

}  // namespace vl::host
