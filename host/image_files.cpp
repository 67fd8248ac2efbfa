// FreeImage reading and writing for the host: files are converted to 8- or 16-bit RGBA first, so every format
// FreeImage reads takes one path into the document's planes.
#include "host/image_files.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "host/formats/written_file.h"
#include "host/lab_conversion.h"

namespace vl::host {

namespace {

struct BitmapDeleter {
  void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

struct MemoryDeleter {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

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

// FreeImage keeps rows bottom first.
std::uint8_t* Scanline(FIBITMAP* bitmap, int y) {
  return FreeImage_GetScanLine(bitmap, static_cast<int>(FreeImage_GetHeight(bitmap)) - 1 - y);
}

}  // namespace

// The metadata FreeImage read with the pixels (Exif, XMP, IPTC, comments, resolution), kept on a bitmap without
// pixels; its writers put what their format holds into the saved file.
struct FileMetadata {
  explicit FileMetadata(FIBITMAP* bitmap) : header(bitmap) {}
  FileMetadata(const FileMetadata&) = delete;
  FileMetadata& operator=(const FileMetadata&) = delete;
  ~FileMetadata() { FreeImage_Unload(header); }

  FIBITMAP* header;
};

namespace {

// The file's pixels as interleaved RGBA samples of 0..65535 (16-bit files) or 0..255.
struct Pixels {
  int width = 0;
  int height = 0;
  bool sixteenBit = false;
  bool grey = false;
  bool alpha = false;
  std::vector<std::uint16_t> rgba;
  std::vector<std::uint8_t> profile;
  std::shared_ptr<const FileMetadata> metadata;
};

// The colour space an ICC profile describes (bytes 16 to 19 of its header), e.g. "RGB " or "GRAY".
std::string ProfileSpace(const std::vector<std::uint8_t>& profile) {
  return profile.size() >= 20 ? std::string(profile.begin() + 16, profile.begin() + 20) : std::string();
}

// How the stored rows turn to show the photo upright (the Exif or TIFF orientation, 1 to 8), as a camera writes
// it for a photo taken upright or on its side; 1 when the file says nothing valid. FreeImage keeps a JPEG's Exif
// orientation but not a TIFF's own tag.
int StoredOrientation(FREE_IMAGE_FORMAT format, const std::filesystem::path& file, FIBITMAP* bitmap) {
  std::uint16_t orientation = 1;
  if (format == FIF_TIFF) {
    if (TIFF* tiff = TIFFOpen(file.c_str(), "r")) {
      if (TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation) != 1) orientation = 1;
      TIFFClose(tiff);
    }
  } else if (FITAG* tag = nullptr; FreeImage_GetMetadata(FIMD_EXIF_MAIN, bitmap, "Orientation", &tag) &&
                                   tag != nullptr && FreeImage_GetTagType(tag) == FIDT_SHORT &&
                                   FreeImage_GetTagCount(tag) == 1) {
    orientation = *static_cast<const std::uint16_t*>(FreeImage_GetTagValue(tag));
  }
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

// Where the stored pixel (x, y) of a width x height picture lands in the upright one (whose sides are swapped for
// orientations 5 to 8), as an index of its pixels.
std::size_t UprightIndex(int orientation, int x, int y, int width, int height) {
  int uprightX = x;
  int uprightY = y;
  int uprightWidth = width;
  switch (orientation) {
    case 2: uprightX = width - 1 - x; break;
    case 3: uprightX = width - 1 - x; uprightY = height - 1 - y; break;
    case 4: uprightY = height - 1 - y; break;
    case 5: uprightX = y; uprightY = x; uprightWidth = height; break;
    case 6: uprightX = height - 1 - y; uprightY = x; uprightWidth = height; break;
    case 7: uprightX = height - 1 - y; uprightY = width - 1 - x; uprightWidth = height; break;
    case 8: uprightX = y; uprightY = width - 1 - x; uprightWidth = height; break;
    default: break;
  }
  return static_cast<std::size_t>(uprightY) * uprightWidth + uprightX;
}

// Rewrites a metadata tag of `bitmap` with its value changed by `change` (on a copy of its bytes).
template <typename Change>
void ChangeTag(FIBITMAP* bitmap, FREE_IMAGE_MDMODEL model, const char* key, Change change) {
  FITAG* tag = nullptr;
  if (!FreeImage_GetMetadata(model, bitmap, key, &tag) || tag == nullptr || FreeImage_GetTagValue(tag) == nullptr) {
    return;
  }
  const auto* value = static_cast<const std::uint8_t*>(FreeImage_GetTagValue(tag));
  std::vector<std::uint8_t> bytes(value, value + FreeImage_GetTagLength(tag));
  change(bytes);
  FITAG* changed = FreeImage_CloneTag(tag);
  if (changed != nullptr && FreeImage_SetTagValue(changed, bytes.data())) {
    FreeImage_SetMetadata(model, bitmap, key, changed);
  }
  if (changed != nullptr) FreeImage_DeleteTag(changed);
}

// Sets the orientation entry of a raw Exif block's first directory (after "Exif\0\0" when it starts with it) to 1.
void MarkExifUpright(std::vector<std::uint8_t>& exif) {
  const std::size_t start = exif.size() >= 6 && std::memcmp(exif.data(), "Exif\0\0", 6) == 0 ? 6 : 0;
  const std::size_t length = exif.size() - start;
  std::uint8_t* tiff = exif.data() + start;
  if (length < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) return;
  const bool little = tiff[0] == 'I';
  const auto read = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint32_t{tiff[at + (little ? i : bytes - 1 - i)]} << (8 * i);
    return value;
  };
  const std::uint32_t directory = read(4, 4);
  if (directory > length - 2) return;
  const std::uint32_t entries = read(directory, 2);
  for (std::uint32_t index = 0; index < entries; ++index) {
    const std::size_t entry = directory + 2 + std::size_t{12} * index;
    if (entry + 12 > length) return;
    if (read(entry, 2) == 0x0112 && read(entry + 2, 2) == 3) {
      tiff[entry + 8] = little ? 1 : 0;
      tiff[entry + 9] = little ? 0 : 1;
    }
  }
}

// Sets the tiff:Orientation of an XMP packet, as attribute or element, to 1.
void MarkXmpUpright(std::vector<std::uint8_t>& xmp) {
  const std::string_view name = "tiff:Orientation";
  for (auto at = std::search(xmp.begin(), xmp.end(), name.begin(), name.end()); at != xmp.end();
       at = std::search(at + 1, xmp.end(), name.begin(), name.end())) {
    auto value = at + static_cast<std::ptrdiff_t>(name.size());
    while (value != xmp.end() && (*value == '=' || *value == '"' || *value == '\'' || *value == '>' || *value == ' ')) {
      ++value;
    }
    if (value != xmp.end() && *value >= '2' && *value <= '8') *value = '1';
  }
}

// The metadata of a loaded file, saying "upright" where the pixels were turned upright.
std::shared_ptr<const FileMetadata> KeepMetadata(FIBITMAP* bitmap, int orientation) {
  if (orientation != 1) {
    ChangeTag(bitmap, FIMD_EXIF_RAW, "ExifRaw", MarkExifUpright);
    ChangeTag(bitmap, FIMD_XMP, "XMLPacket", MarkXmpUpright);
    ChangeTag(bitmap, FIMD_EXIF_MAIN, "Orientation", [](std::vector<std::uint8_t>& value) {
      const std::uint16_t upright = 1;
      if (value.size() == sizeof upright) std::memcpy(value.data(), &upright, sizeof upright);
    });
  }
  Bitmap header(FreeImage_Allocate(1, 1, 24));
  if (!header || !FreeImage_CloneMetadata(header.get(), bitmap)) return nullptr;
  return std::make_shared<const FileMetadata>(header.release());
}

// libjpeg paints what is missing or damaged in a JPEG grey and only warns: such a picture is not the photo.
thread_local bool decoderFoundDamage = false;

void DLL_CALLCONV NoteDecoderMessage(FREE_IMAGE_FORMAT format, const char* message) {
  const auto startsWith = [message](std::string_view text) { return std::string_view(message).starts_with(text); };
  if (format == FIF_JPEG && message != nullptr &&
      (startsWith("Premature end of JPEG file") || startsWith("Corrupt JPEG data"))) {
    decoderFoundDamage = true;
  }
}

std::optional<Pixels> ReadPixels(const std::filesystem::path& file, std::string& error) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(file, failure)) {
    error = std::filesystem::exists(file, failure) ? "is not a file" : "does not exist";
    return std::nullopt;
  }
  QuietenLibraries();
  FREE_IMAGE_FORMAT format = FreeImage_GetFileType(file.c_str(), 0);
  if (format == FIF_UNKNOWN) {
    format = FreeImage_GetFIFFromFilename(file.c_str());
  }
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format)) {
    error = "is not an image file this host reads";
    return std::nullopt;
  }
  FreeImage_SetOutputMessage(NoteDecoderMessage);
  decoderFoundDamage = false;
  Bitmap bitmap(FreeImage_Load(format, file.c_str(), 0));
  if (!bitmap) {
    error = "cannot be read as an image";
    return std::nullopt;
  }
  if (decoderFoundDamage) {
    error = "is damaged or cut short";
    return std::nullopt;
  }
  Pixels pixels;
  pixels.width = static_cast<int>(FreeImage_GetWidth(bitmap.get()));
  pixels.height = static_cast<int>(FreeImage_GetHeight(bitmap.get()));
  if (pixels.width < 1 || pixels.height < 1 || pixels.width > kMaxDocumentSide || pixels.height > kMaxDocumentSide) {
    error = "is " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
            " pixels; the host takes 1 to " + std::to_string(kMaxDocumentSide) + " pixels a side";
    return std::nullopt;
  }
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.get());
  pixels.sixteenBit = type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16;
  pixels.grey = type == FIT_UINT16 || (type == FIT_BITMAP && FreeImage_GetColorType(bitmap.get()) == FIC_MINISBLACK);
  pixels.alpha = type == FIT_RGBA16 || (type == FIT_BITMAP && FreeImage_IsTransparent(bitmap.get()));
  if (const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap.get()); profile != nullptr && profile->size > 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(profile->data);
    pixels.profile.assign(bytes, bytes + profile->size);
  }
  Bitmap converted(pixels.sixteenBit ? FreeImage_ConvertToRGBA16(bitmap.get()) : FreeImage_ConvertTo32Bits(bitmap.get()));
  if (!converted) {
    error = "has a pixel format this host does not read";
    return std::nullopt;
  }
  // The document is the photo as it is seen: upright, as an editor opens it.
  const int orientation = StoredOrientation(format, file, bitmap.get());
  pixels.metadata = KeepMetadata(bitmap.get(), orientation);
  const int storedWidth = pixels.width;
  const int storedHeight = pixels.height;
  if (orientation >= 5) std::swap(pixels.width, pixels.height);
  pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * pixels.height * 4);
  for (int y = 0; y < storedHeight; ++y) {
    const std::uint8_t* row = Scanline(converted.get(), y);
    for (int x = 0; x < storedWidth; ++x) {
      std::uint16_t* out = pixels.rgba.data() + 4 * UprightIndex(orientation, x, y, storedWidth, storedHeight);
      if (pixels.sixteenBit) {
        const auto* pixel = reinterpret_cast<const FIRGBA16*>(row) + x;
        out[0] = pixel->red;
        out[1] = pixel->green;
        out[2] = pixel->blue;
        out[3] = pixel->alpha;
      } else {
        const std::uint8_t* pixel = row + 4 * x;
        out[0] = pixel[FI_RGBA_RED];
        out[1] = pixel[FI_RGBA_GREEN];
        out[2] = pixel[FI_RGBA_BLUE];
        out[3] = pixel[FI_RGBA_ALPHA];
      }
    }
  }
  return pixels;
}

// A file sample (0..65535 or 0..255) in a document of `depth` bits, rounded.
std::uint16_t ToDocument(std::uint32_t value, bool sixteenBitFile, int depth) {
  const std::uint32_t fileMax = sixteenBitFile ? 65535 : 255;
  const std::uint32_t documentMax = depth == 16 ? kMax16 : 255;
  return static_cast<std::uint16_t>((value * documentMax + fileMax / 2) / fileMax);
}

std::uint32_t Luminance(const std::uint16_t* rgb) {
  return (299u * rgb[0] + 587u * rgb[1] + 114u * rgb[2] + 500u) / 1000u;
}


// Runs a load; a file larger than the memory that can be had now is refused instead of ending the host.
template <typename Load>
auto WithinMemory(std::string& error, Load load) -> decltype(load()) {
  try {
    return load();
  } catch (const std::bad_alloc&) {
    error = "is larger than the memory this machine can give now";
    return std::nullopt;
  }
}

std::optional<Document> ReadDocument(const std::filesystem::path& file, const LoadOptions& options,
                                     std::string& error) {
  auto pixels = ReadPixels(file, error);
  if (!pixels) {
    return std::nullopt;
  }
  const int depth = options.depth.value_or(pixels->sixteenBit ? 16 : 8);
  const ColorMode mode = options.mode.value_or(pixels->grey ? ColorMode::kGrey : ColorMode::kRgb);
  Document document(file.stem().string(), mode, depth, pixels->width, pixels->height);
  Layer layer = document.MakeLayer(file.stem().string(), 0, pixels->alpha);
  const std::size_t count = static_cast<std::size_t>(pixels->width) * pixels->height;
  std::vector<std::uint16_t> rgb(count * 3);
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    for (int channel = 0; channel < 3; ++channel) {
      rgb[pixel * 3 + channel] = ToDocument(pixels->rgba[pixel * 4 + channel], pixels->sixteenBit, depth);
    }
  }
  if (mode == ColorMode::kLab) {
    LabConversion::Get().RgbToLab(rgb.data(), count, depth);
  }
  for (int y = 0; y < pixels->height; ++y) {
    for (int x = 0; x < pixels->width; ++x) {
      const std::size_t pixel = static_cast<std::size_t>(y) * pixels->width + x;
      if (mode == ColorMode::kGrey) {
        layer.channels[0].Set(x, y, Luminance(&rgb[pixel * 3]));
      } else {
        for (int channel = 0; channel < 3; ++channel) {
          layer.channels[channel].Set(x, y, rgb[pixel * 3 + channel]);
        }
      }
      if (layer.transparency) {
        layer.transparency->Set(x, y, ToDocument(pixels->rgba[pixel * 4 + 3], pixels->sixteenBit, depth));
      }
    }
  }
  document.AddLayer(std::move(layer));
  document.SetColorProfile(std::move(pixels->profile));
  document.SetFileMetadata(std::move(pixels->metadata));
  return document;
}

std::optional<Plane> ReadSelection(const std::filesystem::path& file, int width, int height, std::string& error) {
  auto pixels = ReadPixels(file, error);
  if (!pixels) {
    return std::nullopt;
  }
  if (pixels->width != width || pixels->height != height) {
    error = "is " + std::to_string(pixels->width) + " x " + std::to_string(pixels->height) +
            " pixels, not the document's " + std::to_string(width) + " x " + std::to_string(height);
    return std::nullopt;
  }
  Plane selection(width, height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint16_t* rgba = &pixels->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      const std::uint16_t rgb[3] = {ToDocument(rgba[0], pixels->sixteenBit, 8), ToDocument(rgba[1], pixels->sixteenBit, 8),
                                    ToDocument(rgba[2], pixels->sixteenBit, 8)};
      selection.Set(x, y, Luminance(rgb));
    }
  }
  return selection;
}

}  // namespace

std::optional<Document> LoadDocument(const std::filesystem::path& file, const LoadOptions& options,
                                     std::string& error) {
  return WithinMemory(error, [&] { return ReadDocument(file, options, error); });
}

std::optional<Plane> LoadSelection(const std::filesystem::path& file, int width, int height, std::string& error) {
  return WithinMemory(error, [&] { return ReadSelection(file, width, height, error); });
}

namespace {

// How each format is written: photographs lose nothing a format can keep (JPEG at quality 95 without chroma
// subsampling; WebP and JPEG 2000 lossless; TIFF LZW), where FreeImage's defaults would write lossy files.
int SaveFlags(FREE_IMAGE_FORMAT format) {
  switch (format) {
    case FIF_JPEG: return 95 | JPEG_SUBSAMPLING_444;
    case FIF_WEBP: return WEBP_LOSSLESS;
    case FIF_JP2:
    case FIF_J2K: return 1;
    case FIF_TIFF: return TIFF_LZW;
    default: return 0;
  }
}

// The bitmap a layer is written from: grey (8 or 16 bits) for a grey layer without transparency where the format
// takes it, else RGB or RGBA; 16-bit samples where the format holds them.
struct BitmapForm {
  bool grey = false;
  bool alpha = false;
  bool sixteenBit = false;
};

BitmapForm FormFor(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format) {
  BitmapForm form;
  form.alpha = layer.transparency.has_value();
  const bool sixteen = document.Depth() == 16;
  if (document.Mode() == ColorMode::kGrey && !form.alpha &&
      (sixteen ? FreeImage_FIFSupportsExportType(format, FIT_UINT16) || FreeImage_FIFSupportsExportBPP(format, 8)
               : FreeImage_FIFSupportsExportBPP(format, 8))) {
    form.grey = true;
    form.sixteenBit = sixteen && FreeImage_FIFSupportsExportType(format, FIT_UINT16);
    return form;
  }
  form.sixteenBit = sixteen && FreeImage_FIFSupportsExportType(format, form.alpha ? FIT_RGBA16 : FIT_RGB16);
  return form;
}

Bitmap AllocateBitmap(const BitmapForm& form, int width, int height) {
  if (form.grey) {
    if (form.sixteenBit) {
      return Bitmap(FreeImage_AllocateT(FIT_UINT16, width, height));
    }
    Bitmap bitmap(FreeImage_Allocate(width, height, 8));
    if (RGBQUAD* palette = bitmap ? FreeImage_GetPalette(bitmap.get()) : nullptr) {
      for (int level = 0; level < 256; ++level) {
        palette[level].rgbRed = palette[level].rgbGreen = palette[level].rgbBlue = static_cast<BYTE>(level);
      }
    }
    return bitmap;
  }
  if (form.sixteenBit) {
    return Bitmap(FreeImage_AllocateT(form.alpha ? FIT_RGBA16 : FIT_RGB16, width, height));
  }
  return Bitmap(FreeImage_Allocate(width, height, form.alpha ? 32 : 24));
}

void FillBitmap(const Document& document, const Layer& layer, const BitmapForm& form, FIBITMAP* bitmap) {
  const int width = document.Width();
  const std::uint32_t documentMax = document.MaxSample();
  const std::uint32_t fileMax = form.sixteenBit ? 65535 : 255;
  const auto toFile = [&](std::uint32_t value) {
    return (std::min(value, documentMax) * fileMax + documentMax / 2) / documentMax;
  };
  const int channels = form.grey ? 1 : 3;
  const int step = channels + (form.alpha ? 1 : 0);
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < document.Height(); ++y) {
    for (int x = 0; x < width; ++x) {
      for (int channel = 0; channel < channels; ++channel) {
        const Plane& plane = layer.channels[document.Mode() == ColorMode::kGrey ? 0 : channel];
        samples[static_cast<std::size_t>(x) * channels + channel] = static_cast<std::uint16_t>(plane.At(x, y));
      }
    }
    if (document.Mode() == ColorMode::kLab) {
      LabConversion::Get().LabToRgb(samples.data(), static_cast<std::size_t>(width), document.Depth());
    }
    std::uint8_t* row = Scanline(bitmap, y);
    for (int x = 0; x < width; ++x) {
      const std::uint16_t* sample = &samples[static_cast<std::size_t>(x) * channels];
      const std::uint32_t opacity = form.alpha ? toFile(layer.transparency->At(x, y)) : fileMax;
      if (form.sixteenBit) {
        auto* out = reinterpret_cast<std::uint16_t*>(row) + static_cast<std::size_t>(x) * step;
        for (int channel = 0; channel < channels; ++channel) {
          out[channel] = static_cast<std::uint16_t>(toFile(sample[channel]));
        }
        if (form.alpha) out[3] = static_cast<std::uint16_t>(opacity);
      } else if (form.grey) {
        row[x] = static_cast<std::uint8_t>(toFile(sample[0]));
      } else {
        std::uint8_t* out = row + static_cast<std::size_t>(x) * step;
        out[FI_RGBA_RED] = static_cast<std::uint8_t>(toFile(sample[0]));
        out[FI_RGBA_GREEN] = static_cast<std::uint8_t>(toFile(sample[1]));
        out[FI_RGBA_BLUE] = static_cast<std::uint8_t>(toFile(sample[2]));
        if (form.alpha) out[FI_RGBA_ALPHA] = static_cast<std::uint8_t>(opacity);
      }
    }
  }
}

}  // namespace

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

bool SaveLayer(const Document& document, const Layer& layer, const std::filesystem::path& file, std::string& error,
               Existing existing) {
  QuietenLibraries();
  if (std::string problem = SavePathProblem(file); !problem.empty()) {
    error = std::move(problem);
    return false;
  }
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(file.c_str());
  // Formats whose files keep an alpha channel (FreeImage also takes 32 bits for JPEG, as CMYK).
  const bool keepsAlpha = format == FIF_PNG || format == FIF_TIFF || format == FIF_TARGA || format == FIF_WEBP;
  if (layer.transparency && !keepsAlpha) {
    error = "names a format without transparency, and the layer has transparency (save it as PNG or TIFF)";
    return false;
  }
  const BitmapForm form = FormFor(document, layer, format);
  Bitmap bitmap = AllocateBitmap(form, document.Width(), document.Height());
  if (!bitmap) {
    error = "cannot be made: out of memory";
    return false;
  }
  FillBitmap(document, layer, form, bitmap.get());
  if (const auto& metadata = document.GetFileMetadata()) FreeImage_CloneMetadata(bitmap.get(), metadata->header);
  // The profile goes with the pixels it describes: a grey file takes a grey profile, an RGB file an RGB one.
  std::vector<std::uint8_t> profile = document.ColorProfile();
  if (!profile.empty() && ProfileSpace(profile) == (form.grey ? "GRAY" : "RGB ")) {
    FreeImage_CreateICCProfile(bitmap.get(), profile.data(), static_cast<long>(profile.size()));
  }
  std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!memory || !FreeImage_SaveToMemory(format, bitmap.get(), memory.get(), SaveFlags(format)) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    error = "cannot be encoded in its format";
    return false;
  }
  return WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(data), size), error, existing);
}

}  // namespace vl::host
