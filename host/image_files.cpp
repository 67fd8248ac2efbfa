// Files into documents and layers into files: a decoded picture (image_decoding.h) becomes planes of the
// document's mode and depth row band by row band on all processors; a layer is written by image_encoding.h.
#include "host/image_files.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "host/image_decoding.h"
#include "host/image_encoding.h"
#include "host/lab_conversion.h"
#include "platform/os/row_bands.h"

namespace vl::host {

namespace {

// libtiff writes every oddity of a file (tags it does not know) on the terminal; a file it cannot read fails the
// load all the same.
void QuietenLibraries() {
  static const bool quiet = [] {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
    return true;
  }();
  (void)quiet;
}

// Every file sample (0..65535 or 0..255) as a sample of a document of `depth` bits, rounded.
std::vector<std::uint16_t> DocumentScale(bool sixteenBitFile, int depth) {
  const std::uint32_t fileMax = sixteenBitFile ? 65535 : 255;
  const std::uint32_t documentMax = depth == 16 ? kMax16 : 255;
  std::vector<std::uint16_t> scale(fileMax + 1);
  for (std::uint32_t value = 0; value <= fileMax; ++value) {
    scale[value] = static_cast<std::uint16_t>((value * documentMax + fileMax / 2) / fileMax);
  }
  return scale;
}

std::uint32_t Luminance(const std::uint16_t* rgb) {
  return (299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) / 1000u;
}

// The file's colour samples of row y in red-green-blue order, scaled.
void ScaledRgbRow(const DecodedImage& image, const std::vector<std::uint16_t>& scale, int y, std::uint16_t* rgb) {
  const std::uint8_t* row = image.colour.ReadRow(y);
  const int width = image.Width();
  if (image.SixteenBit()) {
    for (int index = 0; index < 3 * width; ++index) {
      std::uint16_t sample;
      std::memcpy(&sample, row + 2 * index, 2);
      rgb[index] = scale[sample];
    }
    return;
  }
  for (int x = 0; x < width; ++x, row += 3, rgb += 3) {
    rgb[0] = scale[row[2]];
    rgb[1] = scale[row[1]];
    rgb[2] = scale[row[0]];
  }
}

std::uint16_t SampleAt(const std::uint8_t* row, int x, int bytesPerSample) {
  if (bytesPerSample == 1) return row[x];
  std::uint16_t sample;
  std::memcpy(&sample, row + 2 * x, 2);
  return sample;
}

void StoreAt(std::uint8_t* row, int x, int bytesPerSample, std::uint32_t value) {
  if (bytesPerSample == 1) {
    row[x] = static_cast<std::uint8_t>(value);
    return;
  }
  const auto sample = static_cast<std::uint16_t>(value);
  std::memcpy(row + 2 * x, &sample, 2);
}

// The layer of a document in `mode` and `depth` holding the picture: its planes, converted band by band.
Layer LayerOf(const DecodedImage& image, const std::string& name, ColorMode mode, int depth) {
  const int width = image.Width();
  const int bytes = depth / 8;
  Layer layer;
  layer.name = name;
  // Planes of fresh memory, first written by the bands: their pages are faulted in side by side.
  for (int channel = 0; channel < (mode == ColorMode::kGrey ? 1 : 3); ++channel) {
    layer.channels.emplace_back(width, image.Height(), bytes);
  }
  if (!image.alpha.IsEmpty()) layer.transparency.emplace(width, image.Height(), bytes);
  const std::vector<std::uint16_t> scale = DocumentScale(image.SixteenBit(), depth);
  const bool converted = vl::os::ForEachRowBand(image.Height(), [&](int first, int end) {
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(width) * 3);
    for (int y = first; y < end; ++y) {
      ScaledRgbRow(image, scale, y, rgb.data());
      if (mode == ColorMode::kLab) LabConversion::Get().RgbToLab(rgb.data(), static_cast<std::size_t>(width), depth);
      if (mode == ColorMode::kGrey) {
        std::uint8_t* out = layer.channels[0].Row(y);
        for (int x = 0; x < width; ++x) StoreAt(out, x, bytes, Luminance(&rgb[3 * static_cast<std::size_t>(x)]));
      } else {
        for (int channel = 0; channel < 3; ++channel) {
          std::uint8_t* out = layer.channels[static_cast<std::size_t>(channel)].Row(y);
          for (int x = 0; x < width; ++x) StoreAt(out, x, bytes, rgb[3 * static_cast<std::size_t>(x) + channel]);
        }
      }
      if (layer.transparency) {
        const std::uint8_t* alpha = image.alpha.ReadRow(y);
        std::uint8_t* out = layer.transparency->Row(y);
        for (int x = 0; x < width; ++x)
          StoreAt(out, x, bytes, scale[SampleAt(alpha, x, image.alpha.GetBytesPerSample())]);
      }
    }
  });
  if (!converted) throw std::bad_alloc();
  return layer;
}

std::optional<Document> ReadDocument(const std::filesystem::path& file, const LoadOptions& options, std::string& error,
                                     vl::os::FileLocation* readFrom) {
  // A picture of 8-bit samples whose document takes them as they are (its own mode, 8 bits) may come as planes.
  const auto asPlanes = [&options](bool grey) {
    const ColorMode own = grey ? ColorMode::kGrey : ColorMode::kRgb;
    return options.depth.value_or(8) == 8 && options.mode.value_or(own) == own;
  };
  auto image = DecodeImageFile(file, error, asPlanes, readFrom);
  if (!image) {
    return std::nullopt;
  }
  const int depth = options.depth.value_or(image->SixteenBit() ? 16 : 8);
  const ColorMode mode = options.mode.value_or(image->grey ? ColorMode::kGrey : ColorMode::kRgb);
  const std::string name = file.stem().string();
  Document document(name, mode, depth, image->Width(), image->Height());
  Layer layer;
  if (image->planes.empty()) {
    layer = LayerOf(*image, name, mode, depth);
  } else {
    layer.name = name;
    layer.channels = std::move(image->planes);
  }
  document.AddLayer(std::move(layer));
  document.SetColorProfile(std::move(image->profile));
  document.SetFileMetadata(std::move(image->metadata));
  return document;
}

std::optional<Plane> ReadSelection(const std::filesystem::path& file, int width, int height, std::string& error) {
  auto image = DecodeSelectionFile(file, width, height, error);
  if (!image) {
    return std::nullopt;
  }
  Plane selection(width, height, 1);
  const std::vector<std::uint16_t> scale = DocumentScale(image->SixteenBit(), 8);
  const bool converted = vl::os::ForEachRowBand(height, [&](int first, int end) {
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(width) * 3);
    for (int y = first; y < end; ++y) {
      ScaledRgbRow(*image, scale, y, rgb.data());
      std::uint8_t* out = selection.Row(y);
      for (int x = 0; x < width; ++x)
        out[x] = static_cast<std::uint8_t>(Luminance(&rgb[3 * static_cast<std::size_t>(x)]));
    }
  });
  if (!converted) throw std::bad_alloc();
  return selection;
}

// Runs a load; a file larger than the memory that can be had now is refused instead of ending the host. The file's
// pixels, once in planes, give their memory back to the system: a filter run needs it.
template <typename Load>
auto WithinMemory(std::string& error, Load load) -> decltype(load()) {
  QuietenLibraries();
  decltype(load()) loaded;
  try {
    loaded = load();
  } catch (const std::bad_alloc&) {
    error = "is larger than the memory this machine can give now";
  }
  CSharedPixelBuffer::FreeKeptBodies();
  return loaded;
}

}  // namespace

std::optional<Document> LoadDocument(const std::filesystem::path& file, const LoadOptions& options, std::string& error,
                                     vl::os::FileLocation* readFrom) {
  return WithinMemory(error, [&] { return ReadDocument(file, options, error, readFrom); });
}

std::optional<Plane> LoadSelection(const std::filesystem::path& file, int width, int height, std::string& error) {
  return WithinMemory(error, [&] { return ReadSelection(file, width, height, error); });
}

std::string SavePathProblem(const std::filesystem::path& file) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format)) {
    return "has an extension that names no image format this host writes";
  }
  std::error_code failure;
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (!std::filesystem::is_directory(folder, failure)) {
    return "is in a folder that does not exist";
  }
  return {};
}

std::string LayerSaveProblem(const Layer& layer, const std::filesystem::path& file) {
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
  // An alpha channel opaque everywhere (a photo stored with one) is left out of a format without one: nothing is lost.
  if (layer.transparency && !FormatKeepsTransparency(format) &&
      !layer.transparency->AllAtLeast(layer.transparency->BytesPerSample() == 2 ? kMax16 : 255)) {
    return "names a format without transparency, and the layer has transparency (save it as PNG or TIFF)";
  }
  return {};
}

std::string ProfileLeftOut(const Document& document, const Layer& layer, const std::filesystem::path& file) {
  return ProfileLeftOutOf(document, layer, FreeImage_GetFIFFromFilename(file.c_str()));
}

bool SaveLayer(const Document& document, const Layer& layer, const std::filesystem::path& file, std::string& error,
               const Existing& existing) {
  if (std::string problem = SavePathProblem(file); !problem.empty()) {
    error = std::move(problem);
    return false;
  }
  if (std::string problem = LayerSaveProblem(layer, file); !problem.empty()) {
    error = std::move(problem);
    return false;
  }
  QuietenLibraries();
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
  try {
    return WriteLayerFile(document, layer, format, file, error, existing);
  } catch (const std::bad_alloc&) {
    error = "cannot be made: out of memory";
    return false;
  }
}

}  // namespace vl::host
