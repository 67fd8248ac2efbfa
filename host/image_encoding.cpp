#include "host/image_encoding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/file_metadata.h"
#include "host/formats/written_file.h"
#include "host/lab_conversion.h"
#include "platform/codecs/jpeg2000_boxes.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/pixel_bytes.h"
#include "platform/codecs/png_chunk_walk.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/shared_pixel_buffer.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/gfx/color_transform.h"
#include "platform/os/row_bands.h"
#include "platform/os/thread.h"

namespace vl::host {

namespace {

struct MemoryDeleter {
  void operator()(FIMEMORY* memory) const { FreeImage_CloseMemory(memory); }
};

constexpr int kJpegQuality = 95;

// How each format is written: photographs lose nothing a format can keep (JPEG at quality 95 without chroma
// subsampling; WebP and JPEG 2000 lossless; TIFF LZW), where FreeImage's defaults would write lossy files.
int SaveFlags(FREE_IMAGE_FORMAT format) {
  switch (format) {
    case FIF_JPEG: return kJpegQuality | JPEG_SUBSAMPLING_444;
    case FIF_WEBP: return WEBP_LOSSLESS;
    case FIF_JP2:
    case FIF_J2K: return 1;
    case FIF_TIFF: return TIFF_LZW;
    default: return 0;
  }
}

// The samples a layer is written as: grey (8 or 16 bits) for a grey layer where the format takes it, with its
// transparency where the format holds grey with alpha (PNG and TIFF), else RGB or RGBA; 16-bit samples where the
// format holds them.
struct BitmapForm {
  bool grey = false;
  bool alpha = false;
  bool sixteenBit = false;

  int Channels() const { return grey ? 1 : 3; }
};

BitmapForm FormFor(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format) {
  BitmapForm form;
  form.alpha = layer.transparency.has_value() && FormatKeepsTransparency(format);
  const bool sixteen = document.Depth() == 16;
  // FreeImage's writers have no grey with alpha: the codecs' PNG and TIFF writers code it.
  const bool greyTakesAlpha = format == FIF_PNG || format == FIF_TIFF;
  if (document.Mode() == ColorMode::kGrey && (!form.alpha || greyTakesAlpha) &&
      (sixteen ? FreeImage_FIFSupportsExportType(format, FIT_UINT16) || FreeImage_FIFSupportsExportBPP(format, 8)
               : FreeImage_FIFSupportsExportBPP(format, 8))) {
    form.grey = true;
    form.sixteenBit = sixteen && FreeImage_FIFSupportsExportType(format, FIT_UINT16);
    return form;
  }
  form.sixteenBit = sixteen && FreeImage_FIFSupportsExportType(format, form.alpha ? FIT_RGBA16 : FIT_RGB16);
  return form;
}

// A layer's rows as the file's samples: colour (the form's channels, in red-green-blue order, Lab turned into RGB)
// and opacity, of 0..65535 or 0..255.
class FileRows {
 public:
  FileRows(const Document& document, const Layer& layer, const BitmapForm& form)
      : document_(document), layer_(layer), form_(form) {
    const std::uint32_t documentMax = document.MaxSample();
    const std::uint32_t fileMax = form.sixteenBit ? 65535 : 255;
    toFile_.resize(documentMax + 1);
    for (std::uint32_t value = 0; value <= documentMax; ++value) {
      toFile_[value] = static_cast<std::uint16_t>((value * fileMax + documentMax / 2) / documentMax);
    }
  }

  // Row y of the red, green and blue planes when their samples go into the file as they are (an 8-bit RGB layer
  // into a file of 8-bit samples); false otherwise.
  bool PlainRgbRow(int y, const std::uint8_t* (&planes)[3]) const {
    if (document_.Mode() != ColorMode::kRgb || document_.Depth() != 8 || form_.sixteenBit || form_.grey) return false;
    for (std::size_t channel = 0; channel < 3; ++channel) planes[channel] = layer_.channels[channel].Row(y);
    return true;
  }

  // Row y: `colour` gets width x channels samples, `opacity` (when the form has alpha) width samples.
  void Read(int y, std::uint16_t* colour, std::uint16_t* opacity) const {
    const int width = document_.Width();
    const int channels = form_.Channels();
    // A grey document written as colour repeats its one plane.
    for (int channel = 0; channel < channels; ++channel) {
      const Plane& plane = layer_.channels[document_.Mode() == ColorMode::kGrey ? 0 : channel];
      for (int x = 0; x < width; ++x) colour[x * channels + channel] = Sample(plane, x, y);
    }
    if (document_.Mode() == ColorMode::kLab) {
      LabConversion::Get().LabToRgb(colour, static_cast<std::size_t>(width), document_.Depth());
    }
    for (int index = 0; index < width * channels; ++index) colour[index] = ToFile(colour[index]);
    if (form_.alpha) {
      for (int x = 0; x < width; ++x) opacity[x] = ToFile(Sample(*layer_.transparency, x, y));
    }
  }

 private:
  static std::uint16_t Sample(const Plane& plane, int x, int y) {
    const std::uint8_t* row = plane.Row(y);
    if (plane.BytesPerSample() == 1) return row[x];
    std::uint16_t sample;
    std::memcpy(&sample, row + 2 * x, 2);
    return sample;
  }
  // Samples above the document's range are taken as its maximum.
  std::uint16_t ToFile(std::uint32_t value) const { return toFile_[std::min<std::size_t>(value, toFile_.size() - 1)]; }

  const Document& document_;
  const Layer& layer_;
  BitmapForm form_;
  std::vector<std::uint16_t> toFile_;
};

// Calls write(y, colour, opacity) with the file's samples of every row, on all processors; false without memory.
template <typename Write>
bool ForEachFileRow(const Document& document, const Layer& layer, const BitmapForm& form, Write write) {
  const FileRows rows(document, layer, form);
  const auto width = static_cast<std::size_t>(document.Width());
  return vl::os::ForEachRowBand(document.Height(), [&](int first, int end) {
    std::vector<std::uint16_t> colour(width * 3), opacity(form.alpha ? width : 0);
    for (int y = first; y < end; ++y) {
      rows.Read(y, colour.data(), opacity.data());
      write(y, colour.data(), opacity.data());
    }
  });
}

// The document's profile where it describes the written pixels: a grey file takes a grey profile, an RGB file an
// RGB one (the colour space in bytes 16 to 19 of its header); the grey profile of a grey photo goes into an RGB file
// (a grey document in a format without grey, WebP, or a grey photo opened as RGB or Lab) as the RGB profile that
// gives its equal channels the same tones, which they would otherwise show with sRGB's; empty otherwise.
std::vector<std::uint8_t> ProfileFor(const Document& document, const BitmapForm& form) {
  const std::vector<std::uint8_t>& profile = document.ColorProfile();
  if (profile.size() < 20) return {};
  const std::string_view space(reinterpret_cast<const char*>(profile.data()) + 16, 4);
  if (space == (form.grey ? "GRAY" : "RGB ")) return profile;
  if (!form.grey && space == "GRAY") return vl::gfx::ColorProfile::FromMemory(profile).RgbProfileOfGrey();
  return {};
}

OwnedBitmap AllocateBitmap(const BitmapForm& form, int width, int height) {
  if (form.grey) {
    if (form.sixteenBit) {
      return OwnedBitmap(FreeImage_AllocateT(FIT_UINT16, width, height));
    }
    OwnedBitmap bitmap(FreeImage_Allocate(width, height, 8));
    if (RGBQUAD* palette = bitmap ? FreeImage_GetPalette(bitmap.get()) : nullptr) {
      for (int level = 0; level < 256; ++level) {
        palette[level].rgbRed = palette[level].rgbGreen = palette[level].rgbBlue = static_cast<BYTE>(level);
      }
    }
    return bitmap;
  }
  if (form.sixteenBit) {
    return OwnedBitmap(FreeImage_AllocateT(form.alpha ? FIT_RGBA16 : FIT_RGB16, width, height));
  }
  return OwnedBitmap(FreeImage_Allocate(width, height, form.alpha ? 32 : 24));
}

// A bitmap of the form with the file's metadata and the document's profile, for FreeImage's writers.
OwnedBitmap DescribedBitmap(const Document& document, const BitmapForm& form, int width, int height) {
  OwnedBitmap bitmap = AllocateBitmap(form, width, height);
  if (!bitmap) return bitmap;
  if (const auto& metadata = document.GetFileMetadata()) FreeImage_CloneMetadata(bitmap.get(), metadata->header);
  if (std::vector<std::uint8_t> profile = ProfileFor(document, form); !profile.empty()) {
    FreeImage_CreateICCProfile(bitmap.get(), profile.data(), static_cast<long>(profile.size()));
  }
  return bitmap;
}

// The bytes FreeImage's writer gives for the bitmap; empty when it cannot encode it.
std::vector<std::uint8_t> EncodedByFreeImage(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format) {
  std::unique_ptr<FIMEMORY, MemoryDeleter> memory(FreeImage_OpenMemory());
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!memory || !FreeImage_SaveToMemory(format, bitmap, memory.get(), SaveFlags(format)) ||
      !FreeImage_AcquireMemory(memory.get(), &data, &size)) {
    return {};
  }
  return std::vector<std::uint8_t>(data, data + size);
}

bool WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes, std::string& error,
                const Existing& existing) {
  return WriteWholeFile(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error,
                        existing);
}

// The layer in a described bitmap of the form; none without memory.
OwnedBitmap FilledBitmap(const Document& document, const Layer& layer, const BitmapForm& form) {
  OwnedBitmap bitmap = DescribedBitmap(document, form, document.Width(), document.Height());
  const int height = document.Height();
  const int channels = form.Channels();
  const int step = channels + (form.alpha ? 1 : 0);
  if (!bitmap || !ForEachFileRow(document, layer, form, [&](int y, const std::uint16_t* colour,
                                                             const std::uint16_t* opacity) {
        // FreeImage keeps rows bottom first, 8-bit colour in its own order.
        std::uint8_t* row = FreeImage_GetScanLine(bitmap.get(), height - 1 - y);
        for (int x = 0; x < document.Width(); ++x) {
          const std::uint16_t* sample = colour + x * channels;
          if (form.sixteenBit) {
            auto* out = reinterpret_cast<std::uint16_t*>(row) + static_cast<std::size_t>(x) * step;
            std::copy(sample, sample + channels, out);
            if (form.alpha) out[3] = opacity[x];
          } else if (form.grey) {
            row[x] = static_cast<std::uint8_t>(sample[0]);
          } else {
            std::uint8_t* out = row + static_cast<std::size_t>(x) * step;
            out[FI_RGBA_RED] = static_cast<std::uint8_t>(sample[0]);
            out[FI_RGBA_GREEN] = static_cast<std::uint8_t>(sample[1]);
            out[FI_RGBA_BLUE] = static_cast<std::uint8_t>(sample[2]);
            if (form.alpha) out[FI_RGBA_ALPHA] = static_cast<std::uint8_t>(opacity[x]);
          }
        }
      })) {
    return OwnedBitmap();
  }
  return bitmap;
}

bool WriteThroughFreeImage(const Document& document, const Layer& layer, const BitmapForm& form,
                           FREE_IMAGE_FORMAT format, const std::filesystem::path& file, std::string& error,
                           const Existing& existing) {
  const OwnedBitmap bitmap = FilledBitmap(document, layer, form);
  if (!bitmap) {
    error = "cannot be made: out of memory";
    return false;
  }
  std::vector<std::uint8_t> bytes = EncodedByFreeImage(bitmap.get(), format);
  const auto& metadata = document.GetFileMetadata();
  if (bytes.empty() ||
      (format == FIF_PNG && metadata && !metadata->pngExif.empty() && !AddPngExif(bytes, metadata->pngExif))) {
    error = "cannot be encoded in its format";
    return false;
  }
  // FreeImage's JPEG 2000 writer writes no profile: it goes into the file's header here.
  if (const std::vector<std::uint8_t> profile =
          format == FIF_JP2 ? ProfileFor(document, form) : std::vector<std::uint8_t>();
      !profile.empty() && !PutJpeg2000Profile(bytes, profile)) {
    error = "cannot keep its colour profile";
    return false;
  }
  return WriteBytes(file, bytes, error, existing);
}

// Chunks of a PNG that say how its samples are coded rather than what they show: the critical ones (header,
// palette, data, end) and the transparency, significant bits, background and histogram.
bool CodesSamples(const std::string& type) {
  return std::isupper(static_cast<unsigned char>(type[0])) || type == "tRNS" || type == "sBIT" || type == "bKGD" ||
         type == "hIST";
}

// A PNG with alpha, as the program writes one: FreeImage's writer has no grey with alpha, and writes colour whose
// alpha is opaque everywhere as RGB, its alpha channel dropped. The codecs' libpng writer codes the picture from a
// colour bitmap (a grey layer's grey in all three channels), and what the file says beside it (colour profile,
// resolution, texts, XMP) is what FreeImage's writer puts into the file of a picture of the form, taken from its file
// of a one-pixel bitmap carrying the same and put between the picture's header and its data.
bool WritePngWithAlpha(const Document& document, const Layer& layer, const BitmapForm& form,
                       const std::filesystem::path& file, std::string& error, const Existing& existing) {
  BitmapForm colour = form;
  colour.grey = false;
  CPixelBytes picture;
  if (const OwnedBitmap bitmap = FilledBitmap(document, layer, colour);
      !bitmap || !EncodePngWithAlpha(bitmap.get(), form.grey, picture)) {
    error = "cannot be made: out of memory";
    return false;
  }
  const OwnedBitmap described = DescribedBitmap(document, form, 1, 1);
  const std::vector<std::uint8_t> head =
      described ? EncodedByFreeImage(described.get(), FIF_PNG) : std::vector<std::uint8_t>();
  const auto pictureChunks = WalkPngChunks(std::span<const std::uint8_t>(picture.data(), picture.size()));
  const auto headChunks = WalkPngChunks(head);
  if (!pictureChunks || !headChunks || pictureChunks->front().type != "IHDR") {
    error = "cannot be encoded in its format";
    return false;
  }
  const std::uint64_t dataStart = pictureChunks->front().offset + pictureChunks->front().size;
  const auto put = [](std::FILE* stream, const std::uint8_t* bytes, std::uint64_t size) {
    return std::fwrite(bytes, 1, size, stream) == size;
  };
  return WriteFileThrough(
      file,
      [&](std::FILE* stream) {
        bool written = put(stream, picture.data(), dataStart);
        for (const CPngChunkView& chunk : *headChunks) {
          if (!CodesSamples(chunk.type)) written = written && put(stream, head.data() + chunk.offset, chunk.size);
        }
        return written && put(stream, picture.data() + dataStart, picture.size() - dataStart);
      },
      error, existing);
}

// The layer as the codecs take it: three channels of 8 bits in blue-green-red order or of 16 bits in red-green-blue
// order (a grey layer repeated in all three), and the alpha channel beside them; false without memory.
bool FillBuffers(const Document& document, const Layer& layer, const BitmapForm& form, CSharedPixelBuffer& colour,
                 CSharedPixelBuffer& alpha) {
  const int width = document.Width();
  const int sampleBytes = form.sixteenBit ? 2 : 1;
  colour = CSharedPixelBuffer(width, document.Height(), sampleBytes);
  if (form.alpha) alpha = CSharedPixelBuffer(width, document.Height(), sampleBytes, 1);
  if (colour.IsEmpty() || (form.alpha && alpha.IsEmpty())) return false;
  std::uint8_t* colourBytes = colour.OverwritePixels();
  std::uint8_t* alphaBytes = form.alpha ? alpha.OverwritePixels() : nullptr;
  const int channels = form.Channels();
  return ForEachFileRow(document, layer, form, [&](int y, const std::uint16_t* samples, const std::uint16_t* opacity) {
    std::uint8_t* row = colourBytes + colour.GetStride() * static_cast<std::size_t>(y);
    for (int x = 0; x < width; ++x) {
      const std::uint16_t* sample = samples + x * channels;
      const std::uint16_t rgb[3] = {sample[0], sample[channels == 3 ? 1 : 0], sample[channels == 3 ? 2 : 0]};
      if (form.sixteenBit) {
        std::memcpy(row + 6 * static_cast<std::size_t>(x), rgb, sizeof rgb);
      } else {
        std::uint8_t* out = row + 3 * static_cast<std::size_t>(x);
        out[0] = static_cast<std::uint8_t>(rgb[2]);
        out[1] = static_cast<std::uint8_t>(rgb[1]);
        out[2] = static_cast<std::uint8_t>(rgb[0]);
      }
    }
    if (form.alpha) {
      std::uint8_t* out = alphaBytes + alpha.GetStride() * static_cast<std::size_t>(y);
      for (int x = 0; x < width; ++x) {
        if (form.sixteenBit) {
          std::memcpy(out + 2 * static_cast<std::size_t>(x), &opacity[x], 2);
        } else {
          out[x] = static_cast<std::uint8_t>(opacity[x]);
        }
      }
    }
  });
}

// A colour layer's rows for the JPEG encoder, read from the planes as its threads come to them: no picture of the
// whole layer in the file's samples is made beside the planes (on a 24-megapixel photo, 72 MB of fresh memory).
class JpegRowsOfLayer final : public CJpegRowSource {
 public:
  JpegRowsOfLayer(const FileRows& rows, int width) : rows_(rows), width_(width) {}

  bool Give(int firstRow, int rows, std::uint8_t* band, std::size_t bandStride) const override {
    try {
      std::vector<std::uint16_t> samples(static_cast<std::size_t>(width_) * 3);
      for (int row = 0; row < rows; ++row) {
        std::uint8_t* out = band + bandStride * static_cast<std::size_t>(row);
        // The common photo: its planes' bytes straight into the encoder's order, without the general conversion.
        if (const std::uint8_t * rgb[3]; rows_.PlainRgbRow(firstRow + row, rgb)) {
          for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
            out[3 * x] = rgb[2][x];
            out[3 * x + 1] = rgb[1][x];
            out[3 * x + 2] = rgb[0][x];
          }
          continue;
        }
        rows_.Read(firstRow + row, samples.data(), nullptr);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
          out[3 * x] = static_cast<std::uint8_t>(samples[3 * x + 2]);
          out[3 * x + 1] = static_cast<std::uint8_t>(samples[3 * x + 1]);
          out[3 * x + 2] = static_cast<std::uint8_t>(samples[3 * x]);
        }
      }
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

 private:
  const FileRows& rows_;
  int width_;
};

// The picture coded in bands on all processors; what the file says beside it (JFIF resolution, comments, colour
// profile, XMP, Exif, IPTC) is what FreeImage's writer puts in front of a picture, taken from its file of a
// one-pixel bitmap carrying the same: together, the bytes FreeImage's writer gives, sooner. The one difference: the
// JFIF density of a JPEG the document came from goes back in its own unit, which FreeImage keeps only as dots per
// metre and writes in dots per inch.
bool WriteJpeg(const Document& document, const Layer& layer, const BitmapForm& form, const std::filesystem::path& file,
               std::string& error, const Existing& existing) {
  CPixelBytes picture;
  bool encoded = false;
  if (form.grey) {
    // A grey file holds the grey of each pixel, which the encoder makes from a buffer of the layer's colours.
    CSharedPixelBuffer colour, alpha;
    encoded = FillBuffers(document, layer, form, colour, alpha) &&
              EncodeJpeg(colour, 1, true, kJpegQuality, 1, 1, {}, picture, vl::os::ProcessorsToRunOn());
  } else {
    const FileRows rows(document, layer, form);
    encoded = EncodeJpegRows(document.Width(), document.Height(), JpegRowsOfLayer(rows, document.Width()),
                             kJpegQuality, picture, vl::os::ProcessorsToRunOn());
  }
  if (!encoded) {
    error = "cannot be made: out of memory";
    return false;
  }
  const OwnedBitmap described = DescribedBitmap(document, form, 1, 1);
  std::vector<std::uint8_t> head =
      described ? EncodedByFreeImage(described.get(), FIF_JPEG) : std::vector<std::uint8_t>();
  if (const auto& metadata = document.GetFileMetadata(); metadata && metadata->jfifDensity)
    SetJfifDensity(head, *metadata->jfifDensity);
  const std::optional<std::size_t> headEnd = JpegPictureStart(head);
  const std::optional<std::size_t> pictureStart = JpegPictureStart(picture);
  if (!headEnd || !pictureStart) {
    error = "cannot be encoded in its format";
    return false;
  }
  // The two parts go to the file one after the other: joined first, they would cost a copy of the whole picture.
  const std::span<const std::uint8_t> front(head.data(), *headEnd);
  const std::span<const std::uint8_t> coded(picture.data() + *pictureStart, picture.size() - *pictureStart);
  return WriteFileThrough(
      file,
      [&](std::FILE* stream) {
        return std::fwrite(front.data(), 1, front.size(), stream) == front.size() &&
               std::fwrite(coded.data(), 1, coded.size(), stream) == coded.size();
      },
      error, existing);
}

// A TIFF coded strip by strip on all processors, straight into the file, with what FreeImage's writer keeps of the
// metadata in a TIFF (the resolution, in whole dots per inch as it rounds them, and the XMP packet), and the tags
// the photo's file held merged in after it as the program merges them (the source TIFF's own resolution then
// replaces the rounded one), marked upright.
bool WriteTiff(const Document& document, const Layer& layer, const BitmapForm& form, const std::filesystem::path& file,
               std::string& error, const Existing& existing) {
  CSharedPixelBuffer colour, alpha;
  if (!FillBuffers(document, layer, form, colour, alpha)) {
    error = "cannot be made: out of memory";
    return false;
  }
  CTiffDescription description;
  if (const auto& metadata = document.GetFileMetadata()) {
    description.associatedAlpha = metadata->associatedAlpha;
    description.xDotsPerInch = std::floor(0.5 + 0.0254 * FreeImage_GetDotsPerMeterX(metadata->header));
    description.yDotsPerInch = std::floor(0.5 + 0.0254 * FreeImage_GetDotsPerMeterY(metadata->header));
    if (FITAG* tag = nullptr; FreeImage_GetMetadata(FIMD_XMP, metadata->header, "XMLPacket", &tag) &&
                              tag != nullptr && FreeImage_GetTagValue(tag) != nullptr) {
      description.xmp = std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(FreeImage_GetTagValue(tag)),
                                                      FreeImage_GetTagLength(tag));
    }
  }
  const std::vector<std::uint8_t> profile = ProfileFor(document, form);
  const auto& metadata = document.GetFileMetadata();
  const CTiffTagCopier* kept = metadata && metadata->tiffTags.HasFirstDirectoryTags() ? &metadata->tiffTags : nullptr;
  return WriteFileThrough(
      file,
      [&](std::FILE* stream) {
        return EncodeTiff(colour, alpha, 1, form.grey, profile, stream, description) && (!kept || kept->Merge(stream));
      },
      error, existing);
}

}  // namespace

bool FormatKeepsTransparency(FREE_IMAGE_FORMAT format) {
  // (FreeImage also takes 32 bits for JPEG, as CMYK.)
  return format == FIF_PNG || format == FIF_TIFF || format == FIF_TARGA || format == FIF_WEBP;
}

bool WriteLayerFile(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format,
                    const std::filesystem::path& file, std::string& error, const Existing& existing) {
  const BitmapForm form = FormFor(document, layer, format);
  if (format == FIF_JPEG) return WriteJpeg(document, layer, form, file, error, existing);
  if (format == FIF_TIFF) return WriteTiff(document, layer, form, file, error, existing);
  if (format == FIF_PNG && form.alpha) return WritePngWithAlpha(document, layer, form, file, error, existing);
  return WriteThroughFreeImage(document, layer, form, format, file, error, existing);
}

std::string ProfileLeftOutOf(const Document& document, const Layer& layer, FREE_IMAGE_FORMAT format) {
  if (document.ColorProfile().empty()) return {};
  // The files written with a profile: JPEG, PNG, TIFF and WebP by their writers, JP2 by its header written here.
  if (format != FIF_JPEG && format != FIF_PNG && format != FIF_TIFF && format != FIF_WEBP && format != FIF_JP2)
    return "is saved without the photo's colour profile: files of its format are written without one";
  if (ProfileFor(document, FormFor(document, layer, format)).empty())
    return "is saved without the photo's colour profile, which does not describe the pixels of its file";
  return {};
}

}  // namespace vl::host
