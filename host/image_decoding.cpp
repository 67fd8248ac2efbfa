#include "host/image_decoding.h"

#include <FreeImage.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "host/document.h"
#include "host/upright_planes.h"
#include "platform/codecs/associated_alpha.h"
#include "platform/codecs/free_image_stream.h"
#include "platform/codecs/image_header.h"
#include "platform/codecs/image_memory.h"
#include "platform/codecs/jpeg2000_boxes.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/orientation_map.h"
#include "platform/codecs/pixel_bytes.h"
#include "platform/codecs/png_profile.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/os/regular_file.h"
#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

namespace vl::host {

namespace {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<std::FILE, CloseFile>;

constexpr std::string_view kDamaged = "is damaged or cut short";
constexpr std::string_view kGreyWithAlphaUnread =
    "is a grey picture with alpha stored in a way this host does not read (it reads one alpha sample of 8 or 16 "
    "bits, uncompressed or compressed by LZW, Deflate or PackBits)";

// libjpeg paints what is missing or damaged in a JPEG grey and only warns: such a picture is not the photo.
thread_local bool decoderFoundDamage = false;

void DLL_CALLCONV NoteDecoderMessage(FREE_IMAGE_FORMAT format, const char* message) {
  if (format == FIF_JPEG && message != nullptr && IsJpegDamageMessage(message)) decoderFoundDamage = true;
}

// What the file's header allows; empty when its pixels may be decoded.
std::string HeaderProblem(ImageHeaderVerdict verdict, const CImageHeader& header) {
  switch (verdict) {
    case ImageHeaderVerdict::kDecode: return {};
    case ImageHeaderVerdict::kNotAPhoto: return "is not an image file this host reads";
    case ImageHeaderVerdict::kDamaged: return std::string(kDamaged);
    case ImageHeaderVerdict::kUnreadable: break;
    case ImageHeaderVerdict::kTooManyPixels: {
      // A TIFF measured by libtiff has no FreeImage header.
      if (!header.bitmap)
        return "has more pixels than the " + std::to_string(kMaxImagePixels / 1000000) + " million this host opens";
      const auto width = FreeImage_GetWidth(header.bitmap.get()), height = FreeImage_GetHeight(header.bitmap.get());
      return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels, more than the " +
             std::to_string(kMaxImagePixels / 1000000) + " million this host opens";
    }
    case ImageHeaderVerdict::kTooLittleMemory: return vl::text::Utf16ToUtf8(header.memoryRefusal);
  }
  return "cannot be read as an image";
}

// The largest side a document takes, said from the picture's size; empty when it fits.
std::string SideProblem(unsigned width, unsigned height) {
  if (width >= 1 && height >= 1 && width <= kMaxDocumentSide && height <= kMaxDocumentSide) return {};
  return "is " + std::to_string(width) + " x " + std::to_string(height) + " pixels; the host takes 1 to " +
         std::to_string(kMaxDocumentSide) + " pixels a side";
}

enum class Fast { kDecoded, kNotTaken, kDamaged, kNoMemory };

// A JPEG straight from its bytes, into planes when they are wanted, with the orientation and metadata of its
// header.
Fast DecodeJpegFile(std::FILE* stream, const CImageHeader& header, const std::function<bool(bool)>& asPlanes,
                    DecodedImage& image) {
  CPixelBytes file;
  if (!ReadWholeStream(stream, file)) return Fast::kNotTaken;
  const std::uint16_t orientation = ExifOrientation(header.bitmap.get());
  JpegDecodeOutcome outcome = JpegDecodeOutcome::kNotTaken;
  if (asPlanes) {
    UprightPlanes planes(orientation, asPlanes);
    outcome = DecodeJpegRows(file, kMaxImagePixels, planes, image.profile);
    if (outcome == JpegDecodeOutcome::kDecoded) {
      image.planes = planes.TakePlanes();
      image.grey = planes.Grey();
    }
  }
  if (outcome == JpegDecodeOutcome::kNotTaken) {
    CJpegPicture picture;
    outcome = DecodeJpeg(file, orientation, 0, kMaxImagePixels, picture);
    image.colour = std::move(picture.pixels);
    image.grey = picture.grey;
    image.profile = std::move(picture.profile);
  }
  switch (outcome) {
    case JpegDecodeOutcome::kNotTaken: return Fast::kNotTaken;
    case JpegDecodeOutcome::kDamaged: return Fast::kDamaged;
    case JpegDecodeOutcome::kNoMemory: return Fast::kNoMemory;
    case JpegDecodeOutcome::kDecoded: break;
  }
  image.metadata = KeepMetadata(header.bitmap.get(), orientation);
  return Fast::kDecoded;
}

// A TIFF straight from the file, with its own orientation tag (which FreeImage does not keep) and the
// metadata of its header.
Fast DecodeTiffFile(std::FILE* stream, const CImageHeader& header, DecodedImage& image) {
  const std::uint16_t orientation = ReadTiffOrientation(stream);
  CTiffPicture picture;
  switch (DecodeTiff(stream, orientation, kMaxImagePixels, picture)) {
    case TiffDecodeOutcome::kNotTaken: return Fast::kNotTaken;
    case TiffDecodeOutcome::kDamaged: return Fast::kDamaged;
    case TiffDecodeOutcome::kNoMemory: return Fast::kNoMemory;
    case TiffDecodeOutcome::kDecoded: break;
  }
  image.colour = std::move(picture.pixels);
  image.alpha = std::move(picture.alpha);
  image.grey = picture.grey;
  image.profile = std::move(picture.profile);
  image.metadata = KeepMetadata(header.bitmap.get(), orientation);
  if (image.metadata) image.metadata->associatedAlpha = picture.associatedAlpha;
  return Fast::kDecoded;
}

// FreeImage's settings of the program: a JPEG through the accurate inverse transform (the fast one biases red and
// blue about a level down), a PNG's pixels as stored (a gamma chunk would have them converted for a display), a CMYK
// picture as CMYK, so that it is told apart.
int LoadFlags(FREE_IMAGE_FORMAT format) {
  if (format == FIF_JPEG) return JPEG_ACCURATE | JPEG_CMYK;
  if (format == FIF_TIFF) return TIFF_CMYK;
  if (format == FIF_PNG) return PNG_IGNOREGAMMA;
  return 0;
}

// A bitmap FreeImage decoded, converted to RGBA of 8 or 16 bits, into upright buffers.
bool CopyUpright(FIBITMAP* converted, bool sixteenBit, bool withAlpha, std::uint16_t orientation,
                 DecodedImage& image) {
  const int width = static_cast<int>(FreeImage_GetWidth(converted));
  const int height = static_cast<int>(FreeImage_GetHeight(converted));
  const COrientationMap map = MapStoredToShown(orientation, width, height);
  const int sampleBytes = sixteenBit ? 2 : 1;
  image.colour = CSharedPixelBuffer(map.shownWidth, map.shownHeight, sampleBytes);
  if (withAlpha) image.alpha = CSharedPixelBuffer(map.shownWidth, map.shownHeight, sampleBytes, 1);
  std::uint8_t* colour = image.colour.WritePixels();
  std::uint8_t* alpha = withAlpha ? image.alpha.WritePixels() : nullptr;
  if (colour == nullptr || (withAlpha && alpha == nullptr)) return false;
  for (int y = 0; y < height; ++y) {
    // FreeImage keeps rows bottom first.
    const std::uint8_t* row = FreeImage_GetScanLine(converted, height - 1 - y);
    const CStoredRowPlace colourPlace = PlaceOfStoredRow(colour, image.colour.GetStride(), 3 * sampleBytes, map, y);
    const CStoredRowPlace alphaPlace =
        withAlpha ? PlaceOfStoredRow(alpha, image.alpha.GetStride(), sampleBytes, map, y) : CStoredRowPlace{};
    for (int x = 0; x < width; ++x) {
      std::uint8_t* out = colourPlace.first + x * colourPlace.step;
      if (sixteenBit) {
        const auto* pixel = reinterpret_cast<const FIRGBA16*>(row) + x;
        const std::uint16_t rgb[3] = {pixel->red, pixel->green, pixel->blue};
        std::memcpy(out, rgb, sizeof rgb);
        if (withAlpha) std::memcpy(alphaPlace.first + x * alphaPlace.step, &pixel->alpha, 2);
      } else {
        const std::uint8_t* pixel = row + 4 * x;
        out[0] = pixel[FI_RGBA_BLUE];
        out[1] = pixel[FI_RGBA_GREEN];
        out[2] = pixel[FI_RGBA_RED];
        if (withAlpha) alphaPlace.first[x * alphaPlace.step] = pixel[FI_RGBA_ALPHA];
      }
    }
  }
  return true;
}

// Any file through FreeImage, with the program's settings.
std::optional<DecodedImage> DecodeWithFreeImage(CFreeImageSource& source, FREE_IMAGE_FORMAT format, bool forDocument,
                                                std::string& error) {
  FreeImageIO io = FreeImageSourceIO();
  // FreeImage would give grey with alpha an alpha looked up by the grey level.
  if (format == FIF_TIFF && ReadTiffGreyWithAlpha(source.stream)) {
    error = kGreyWithAlphaUnread;
    return std::nullopt;
  }
  // Nor does it read grey with alpha in JPEG 2000 but as grey, its alpha dropped, or a JP2 file's profile.
  std::optional<CJpeg2000Header> jpeg2000;
  if (format == FIF_JP2 || format == FIF_J2K) jpeg2000 = ReadJpeg2000Header(source.stream);
  if (jpeg2000 && jpeg2000->components == 2) {
    error = "is a grey JPEG 2000 picture with alpha, whose alpha the host's reader would drop";
    return std::nullopt;
  }
  if (std::fseek(source.stream, 0, SEEK_SET) != 0) {
    error = "cannot be read as an image";
    return std::nullopt;
  }
  FreeImage_SetOutputMessage(NoteDecoderMessage);
  decoderFoundDamage = false;
  OwnedBitmap bitmap(FreeImage_LoadFromHandle(format, &io, &source, LoadFlags(format)));
  if (decoderFoundDamage) {
    error = kDamaged;
    return std::nullopt;
  }
  if (!bitmap) {
    error = "cannot be read as an image";
    return std::nullopt;
  }
  const unsigned width = FreeImage_GetWidth(bitmap.get()), height = FreeImage_GetHeight(bitmap.get());
  if (error = SideProblem(width, height); !error.empty()) return std::nullopt;
  // As in the program: its inks would become colours without its profile, and the profile would be dropped.
  if (FreeImage_GetColorType(bitmap.get()) == FIC_CMYK) {
    error = "is a CMYK picture, and the host opens RGB and grey photos as the program does";
    return std::nullopt;
  }
  // Formats without a header of their own are measured once decoded, before the document needs more.
  if (const std::u16string refusal =
          MemoryRefusal(std::uint64_t{width} * height, static_cast<int>(FreeImage_GetBPP(bitmap.get())), forDocument);
      !refusal.empty()) {
    error = vl::text::Utf16ToUtf8(refusal);
    return std::nullopt;
  }
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.get());
  const bool sixteenBit = type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16;
  DecodedImage image;
  // As the program does, a picture stored with an alpha channel keeps it, opaque or not (FreeImage calls a 32-bit
  // picture whose alpha is all opaque not transparent); a palette's transparency becomes one.
  const bool withAlpha =
      type == FIT_RGBA16 ||
      (type == FIT_BITMAP && (FreeImage_GetBPP(bitmap.get()) == 32 || FreeImage_IsTransparent(bitmap.get())));
  // FreeImage reads a grey PNG with alpha as colour with alpha; its header still says grey.
  image.grey = type == FIT_UINT16 || (type == FIT_BITMAP && FreeImage_GetColorType(bitmap.get()) == FIC_MINISBLACK) ||
               (format == FIF_PNG && withAlpha && ReadPngGrey(source.stream));
  if (const FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap.get()); profile != nullptr && profile->size > 0) {
    const auto* bytes = static_cast<const std::uint8_t*>(profile->data);
    image.profile.assign(bytes, bytes + profile->size);
  }
  // FreeImage's PNG decoder leaves the iCCP chunk unread.
  if (format == FIF_PNG && image.profile.empty()) image.profile = ReadPngProfile(source.stream);
  if (jpeg2000 && image.profile.empty()) image.profile = std::move(jpeg2000->profile);
  // FreeImage keeps a JPEG's Exif orientation but neither a TIFF's own tag nor a PNG's eXIf chunk.
  std::uint16_t orientation = ExifOrientation(bitmap.get());
  if (format == FIF_TIFF) orientation = ReadTiffOrientation(source.stream);
  if (format == FIF_PNG) orientation = ExifBlockOrientation(ReadPngExif(source.stream));
  const OwnedBitmap converted(sixteenBit ? FreeImage_ConvertToRGBA16(bitmap.get()) : FreeImage_ConvertTo32Bits(bitmap.get()));
  if (!converted) {
    error = "has a pixel format this host does not read";
    return std::nullopt;
  }
  // FreeImage hands over colour stored multiplied by its alpha as it is; the document holds straight colour.
  const bool associatedAlpha = format == FIF_TIFF && withAlpha && ReadTiffAssociatedAlpha(source.stream);
  image.metadata = KeepMetadata(bitmap.get(), orientation);
  if (image.metadata) image.metadata->associatedAlpha = associatedAlpha;
  bitmap.reset();
  if (!CopyUpright(converted.get(), sixteenBit, withAlpha, orientation, image)) throw std::bad_alloc();
  if (associatedAlpha) StraightenColours(image.colour, image.alpha);
  return image;
}

// What a decoded picture is for: a document, or a selection of a document's size.
struct Purpose {
  bool document = true;
  int width = 0;
  int height = 0;
  // For a document: whether a grey or colour picture is wanted as 8-bit planes.
  std::function<bool(bool grey)> asPlanes;

  // Why a picture of this size cannot serve; empty when it can. Before decoding, the size may be either way round.
  std::string SizeProblem(unsigned pictureWidth, unsigned pictureHeight, bool eitherWay) const {
    if (document) return SideProblem(pictureWidth, pictureHeight);
    const auto is = [&](unsigned w, unsigned h) {
      return w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height);
    };
    if (is(pictureWidth, pictureHeight) || (eitherWay && is(pictureHeight, pictureWidth))) return {};
    return "is " + std::to_string(pictureWidth) + " x " + std::to_string(pictureHeight) +
           " pixels, not the document's " + std::to_string(width) + " x " + std::to_string(height);
  }
};

std::optional<DecodedImage> Decode(const std::filesystem::path& file, const Purpose& purpose, std::string& error,
                                   vl::os::FileLocation* readFrom) {
  std::error_code failure;
  if (!std::filesystem::is_regular_file(file, failure)) {
    error = std::filesystem::exists(file, failure) ? "is not a file" : "does not exist";
    return std::nullopt;
  }
  const OpenFile stream(readFrom != nullptr ? vl::os::OpenLocatedFile(file, *readFrom)
                                            : vl::os::OpenRegularFile(file, false));
  if (!stream) {
    error = "cannot be read";
    return std::nullopt;
  }
  // A temporary file that a copy is writing, or that a killed run left, holds no picture of the user's.
  if (vl::os::IsMarkedTemporaryFile(::fileno(stream.get()), file.filename().string())) {
    error = "is a temporary file Velourette 3 made while saving a photo, not a picture";
    return std::nullopt;
  }
  CFreeImageSource source{stream.get(), nullptr};
  CImageHeader header;
  if (error = HeaderProblem(ReadImageHeader(source, kMaxImagePixels, purpose.document, 0, header), header);
      !error.empty()) {
    return std::nullopt;
  }
  std::optional<DecodedImage> image;
  if (header.bitmap) {
    error = purpose.SizeProblem(FreeImage_GetWidth(header.bitmap.get()), FreeImage_GetHeight(header.bitmap.get()), true);
    if (!error.empty()) return std::nullopt;
  }
  // A TIFF may come without FreeImage's header: grey with alpha that FreeImage cannot read and the TIFF decoder can.
  if (header.format == FIF_JPEG || header.format == FIF_TIFF) {
    image.emplace();
    const Fast decoded = header.format == FIF_JPEG ? DecodeJpegFile(stream.get(), header, purpose.asPlanes, *image)
                                                   : DecodeTiffFile(stream.get(), header, *image);
    if (decoded == Fast::kDamaged) {
      error = kDamaged;
      return std::nullopt;
    }
    if (decoded == Fast::kNoMemory) throw std::bad_alloc();
    if (decoded == Fast::kNotTaken) image.reset();
  }
  if (!image) image = DecodeWithFreeImage(source, header.format, purpose.document, error);
  if (!image) return std::nullopt;
  if (header.format == FIF_JPEG && image->metadata) image->metadata->jfifDensity = ReadJfifDensity(stream.get());
  if (purpose.document && image->metadata) KeepFileTags(stream.get(), header.format, *image->metadata);
  if (error = purpose.SizeProblem(image->Width(), image->Height(), false); !error.empty()) return std::nullopt;
  return image;
}

}  // namespace

std::optional<DecodedImage> DecodeImageFile(const std::filesystem::path& file, std::string& error,
                                            const std::function<bool(bool grey)>& asPlanes,
                                            vl::os::FileLocation* readFrom) {
  return Decode(file, Purpose{true, 0, 0, asPlanes}, error, readFrom);
}

std::optional<DecodedImage> DecodeSelectionFile(const std::filesystem::path& file, int width, int height,
                                                std::string& error) {
  return Decode(file, Purpose{false, width, height, {}}, error, nullptr);
}

}  // namespace vl::host
