#include "standalone/files/image_file.h"

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codecs/associated_alpha.h"
#include "platform/codecs/free_image_stream.h"
#include "platform/codecs/image_header.h"
#include "platform/codecs/image_memory.h"
#include "platform/codecs/jpeg2000_boxes.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/pixel_bytes.h"
#include "platform/codecs/png_codec.h"
#include "platform/codecs/tiff_codec.h"
#include "platform/gfx/color_transform.h"
#include "platform/os/file_location.h"
#include "platform/os/regular_file.h"
#include "platform/os/replacement_file.h"
#include "platform/os/temporary_files.h"
#include "platform/text/decimal.h"
#include "platform/text/utf.h"
#include "standalone/files/decoder_complaints.h"
#include "standalone/files/free_image_bitmap.h"
#include "standalone/files/image_file_pixels.h"
#include "standalone/files/image_orientation.h"
#include "standalone/files/webp_chunks.h"

namespace {

bool Abandoned(const std::atomic<bool>* abandon) {
  return abandon != nullptr && abandon->load(std::memory_order_relaxed);
}

// None for a name that is not UTF-8 text: converted, it would name another file ("caf\xE9" would become
// "caf\uFFFD").
std::optional<std::filesystem::path> FileSystemPath(const std::u16string& path) {
  if (vl::text::HasUnpairedSurrogate(path)) return std::nullopt;
  return std::filesystem::path(vl::text::Utf16ToUtf8(path));
}

constexpr std::u16string_view kProgramTemporaryFile =
    u"it is a temporary file Velourette 3 made while saving a photo, not a photo";
constexpr std::u16string_view kNotUtf8Name = u"its name is not UTF-8 text, and such a name cannot be opened";

// Replaces the bitmap by a converted one that keeps the metadata and the profile; false when there is none.
bool ReplaceKeepingMetadata(CFreeImageBitmap& bitmap, FIBITMAP* converted) {
  if (!converted) return false;
  FreeImage_CloneMetadata(converted, bitmap.Get());
  FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap.Get());
  if (profile && profile->data && profile->size > 0)
    FreeImage_CreateICCProfile(converted, profile->data, profile->size);
  bitmap.Reset(converted);
  return true;
}

// FreeImage decodes a JPEG with libjpeg's fast integer inverse transform unless asked for the accurate one; the
// fast one biases the colour-difference planes, so that every retouched JPEG came back about one level lower in
// red and blue. The size hint makes the decoder scale down for previews. A PNG's gamma chunk would have its
// pixels converted for a display of gamma 2.2 while the chunk goes back into the written file: its pixels are read
// as they are stored.
// CMYK pictures are loaded as CMYK (not converted to RGB by FreeImage) so that they can be told apart.
int LoadFlags(FREE_IMAGE_FORMAT format, int bound) {
  if (format == FIF_PNG) return PNG_IGNOREGAMMA;
  if (format == FIF_TIFF) return TIFF_CMYK;
  if (format != FIF_JPEG) return 0;
  return JPEG_ACCURATE | JPEG_CMYK | (bound > 0 ? bound << 16 : 0);
}

void SetFailure(std::u16string* failure, std::u16string_view text) {
  if (failure) *failure = text;
}

constexpr std::u16string_view kDamaged = u"it is damaged or cut short";
constexpr std::u16string_view kJpeg2000GreyWithAlpha =
    u"it is a grey JPEG 2000 picture with alpha, whose alpha the program's reader would drop";
constexpr std::u16string_view kGreyWithAlphaUnread =
    u"it is a grey picture with alpha stored in a way the program does not read (it reads one alpha sample of 8 or "
    u"16 bits, uncompressed or compressed by LZW, Deflate or PackBits)";

std::atomic<bool> fastCodecs{true};

enum class FastDecode { kDecoded, kNotTaken, kDamaged };

// A JPEG straight from its bytes into the buffer (jpeg_codec.h), with the metadata FreeImage's path keeps of it.
// Whatever that path would judge otherwise than by the picture's data (a broken marker chain, a file cut short
// before its end marker, a picture libjpeg gives up on) is left to it.
FastDecode DecodeJpegFile(std::FILE* stream, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                          bool previewMode, int bound, uint64_t maxPixels, const std::atomic<bool>* abandon) {
  CPixelBytes file;
  if (!ReadWholeStream(stream, file)) return FastDecode::kNotTaken;
  CImageFileMetadata read;
  read.SetFormat(FIF_JPEG);
  if (!read.GetJpegSegments().Read(file, read.GetExifBlock(), previewMode) || !read.GetJpegSegments().IsComplete())
    return FastDecode::kNotTaken;
  read.SetOrientation(read.GetExifBlock().GetOrientation().value_or(1));
  CJpegPicture picture;
  switch (DecodeJpeg(file, read.GetOrientation(), bound, maxPixels, picture, abandon)) {
    // FreeImage then tries in memory of its own.
    case JpegDecodeOutcome::kNotTaken: case JpegDecodeOutcome::kNoMemory: return FastDecode::kNotTaken;
    case JpegDecodeOutcome::kDamaged: return FastDecode::kDamaged;
    case JpegDecodeOutcome::kDecoded: break;
  }
  if (!picture.profile.empty()) read.SetProfile(picture.profile, picture.grey);
  read.SetGrey(picture.grey);
  metadata = std::move(read);
  buffer = std::move(picture.pixels);
  return FastDecode::kDecoded;
}

// A TIFF straight from its bytes into the buffer (tiff_codec.h), with the tags FreeImage's path keeps of it.
FastDecode DecodeTiffFile(std::FILE* stream, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                          uint64_t maxPixels, const std::atomic<bool>* abandon) {
  CImageFileMetadata read;
  read.SetFormat(FIF_TIFF);
  read.GetTiffTags().Read(stream);
  read.SetOrientation(read.GetTiffTags().GetOrientation().value_or(1));
  CTiffPicture picture;
  // A file is read strip by strip where the strips lie; bytes from no file are already in memory.
  TiffDecodeOutcome outcome = TiffDecodeOutcome::kNotTaken;
  if (::fileno(stream) >= 0) {
    outcome = DecodeTiff(stream, read.GetOrientation(), maxPixels, picture, abandon);
  } else {
    CPixelBytes file;
    if (!ReadWholeStream(stream, file)) return FastDecode::kNotTaken;
    outcome = DecodeTiff(file, read.GetOrientation(), maxPixels, picture);
  }
  switch (outcome) {
    case TiffDecodeOutcome::kNotTaken: case TiffDecodeOutcome::kNoMemory: return FastDecode::kNotTaken;
    case TiffDecodeOutcome::kDamaged: return FastDecode::kDamaged;
    case TiffDecodeOutcome::kDecoded: break;
  }
  if (!picture.profile.empty()) read.SetProfile(picture.profile, picture.grey);
  if (!picture.alpha.IsEmpty()) read.SetAlpha(std::move(picture.alpha));
  read.SetGrey(picture.grey);
  metadata = std::move(read);
  buffer = std::move(picture.pixels);
  return FastDecode::kDecoded;
}

// The grey of a TIFF of grey with alpha as the TIFF decoder reads it, as stored, in FreeImage's 8-bit grey bitmap
// (16 bits by their high bytes): FreeImage's loader cannot read some of these, and would read multiplied grey as
// stored. Null when the decoder does not take the picture.
FIBITMAP* PreviewGreyWithAlpha(std::FILE* stream, uint64_t maxPixels) {
  CTiffPicture picture;
  TiffDecodeOutcome outcome = TiffDecodeOutcome::kNotTaken;
  if (::fileno(stream) >= 0) {
    outcome = DecodeTiff(stream, 1, maxPixels, picture);
  } else if (CPixelBytes file; ReadWholeStream(stream, file)) {
    outcome = DecodeTiff(file, 1, maxPixels, picture);
  }
  if (outcome != TiffDecodeOutcome::kDecoded) return nullptr;
  const CSharedPixelBuffer& pixels = picture.pixels;
  const int width = pixels.GetWidth(), height = pixels.GetHeight(), bytes = pixels.GetBytesPerSample();
  FIBITMAP* bitmap = FreeImage_Allocate(width, height, 8);
  if (!bitmap) return nullptr;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = pixels.ReadRow(y);
    // FreeImage keeps rows bottom first.
    uint8_t* line = FreeImage_GetScanLine(bitmap, height - 1 - y);
    for (int x = 0; x < width; ++x, row += 3 * bytes) {
      uint16_t grey = row[0];
      if (bytes == 2) {
        std::memcpy(&grey, row, 2);
        grey >>= 8;
      }
      line[x] = static_cast<uint8_t>(grey);
    }
  }
  return bitmap;
}

bool FitsInMemory(const CFreeImageBitmap& bitmap, bool previewMode, std::u16string* failure) {
  const uint64_t pixels = uint64_t(bitmap.GetWidth()) * uint64_t(bitmap.GetHeight());
  const std::u16string refusal = MemoryRefusal(pixels, bitmap.GetBitsPerPixel(), !previewMode);
  if (refusal.empty()) return true;
  SetFailure(failure, u"it " + refusal);
  return false;
}

bool Decode(std::FILE* stream, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer, bool previewMode,
            int bound, uint64_t maxPixels, std::u16string* failure, const std::atomic<bool>* abandon) {
  FreeImageIO io = FreeImageSourceIO();
  CFreeImageSource source{stream, abandon};
  CImageHeader header;
  switch (ReadImageHeader(source, maxPixels, !previewMode, bound, header)) {
    case ImageHeaderVerdict::kDecode: break;
    case ImageHeaderVerdict::kNotAPhoto:
      SetFailure(failure, u"it is not a photo in a format the program reads");
      return false;
    case ImageHeaderVerdict::kDamaged: SetFailure(failure, kDamaged); return false;
    case ImageHeaderVerdict::kUnreadable: return false;
    case ImageHeaderVerdict::kTooManyPixels:
      SetFailure(failure, u"it has more pixels than the program retouches (" +
                              vl::text::FormatInteger(static_cast<int64_t>(maxPixels / 1000000)) + u" million)");
      return false;
    case ImageHeaderVerdict::kTooLittleMemory: SetFailure(failure, u"it " + header.memoryRefusal); return false;
  }
  const FREE_IMAGE_FORMAT format = header.format;
  header.bitmap.reset();
  // A JPEG preview is decoded scaled down; everything else at its full size.
  const bool scaledDown = format == FIF_JPEG && bound > 0;
  // A TIFF preview is FreeImage's 8-bit conversion, made smaller: FreeImage's path.
  if ((format == FIF_JPEG || (format == FIF_TIFF && !previewMode && bound <= 0)) && fastCodecs) {
    const FastDecode decoded = format == FIF_JPEG
                                   ? DecodeJpegFile(stream, metadata, buffer, previewMode, bound, maxPixels, abandon)
                                   : DecodeTiffFile(stream, metadata, buffer, maxPixels, abandon);
    switch (decoded) {
      case FastDecode::kDecoded: return true;
      case FastDecode::kDamaged: SetFailure(failure, kDamaged); return false;
      case FastDecode::kNotTaken: break;
    }
  }
  // An abandoned fast decode is not tried again FreeImage's way.
  if (Abandoned(abandon)) return false;
  // FreeImage would give grey with alpha an alpha looked up by the grey level; a preview shows no alpha.
  const bool greyWithAlpha = format == FIF_TIFF && ReadTiffGreyWithAlpha(stream);
  if (greyWithAlpha && !previewMode) {
    SetFailure(failure, kGreyWithAlphaUnread);
    return false;
  }
  // FreeImage reads grey with alpha in JPEG 2000 as grey, its alpha dropped: written back, it would be lost. Nor does
  // it read a JP2 file's profile, which goes back into the file with the retouched pixels.
  std::optional<CJpeg2000Header> jpeg2000;
  if (format == FIF_JP2 || format == FIF_J2K) jpeg2000 = ReadJpeg2000Header(stream);
  if (jpeg2000 && jpeg2000->components == 2 && !previewMode) {
    SetFailure(failure, kJpeg2000GreyWithAlpha);
    return false;
  }
  const int flags = LoadFlags(format, bound);
  const CDecoderComplaints complaints;
  CFreeImageBitmap bitmap(greyWithAlpha ? PreviewGreyWithAlpha(stream, maxPixels) : nullptr);
  if (!bitmap && std::fseek(stream, 0, SEEK_SET) == 0)
    bitmap.Reset(FreeImage_LoadFromHandle(format, &io, &source, flags));
  if (Abandoned(abandon)) return false;
  if (complaints.FoundDamage()) {
    SetFailure(failure, kDamaged);
    return false;
  }
  if (!bitmap || !FreeImage_HasPixels(bitmap.Get()) || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 ||
      uint64_t(bitmap.GetWidth()) * uint64_t(bitmap.GetHeight()) > maxPixels)
    return false;
  // A CMYK photo would come back as RGB, its inks turned into colours without its profile and the profile dropped:
  // a print file is left as it is.
  if (FreeImage_GetColorType(bitmap.Get()) == FIC_CMYK) {
    SetFailure(failure, u"it is a CMYK picture, and the program retouches RGB and greyscale photos");
    return false;
  }
  // Formats without a header-only load are measured once decoded, before the retouch needs more.
  if (!FreeImage_FIFSupportsNoPixels(format) && !scaledDown && !FitsInMemory(bitmap, previewMode, failure))
    return false;

  // A JPEG keeps the size its decoder delivered for the hint.
  if (format != FIF_JPEG && bound > 0 && (bitmap.GetWidth() > bound || bitmap.GetHeight() > bound)) {
    if (!ReplaceKeepingMetadata(bitmap, FreeImage_MakeThumbnail(bitmap.Get(), bound, TRUE))) return false;
  }
  metadata.Reset();
  metadata.SetFormat(format);
  if (format == FIF_JPEG) {
    CPixelBytes file;
    if (!ReadWholeStream(stream, file)) return false;
    // A JPEG that ends before its end-of-image marker lost the rest of its picture.
    if (!metadata.GetJpegSegments().Read(file, metadata.GetExifBlock(), previewMode) ||
        !metadata.GetJpegSegments().IsComplete()) {
      SetFailure(failure, kDamaged);
      return false;
    }
    metadata.SetOrientation(metadata.GetExifBlock().GetOrientation().value_or(1));
  } else if (format == FIF_PNG) {
    if (!metadata.GetPngChunks().Read(stream, metadata.GetExifBlock(), previewMode)) {
      SetFailure(failure, kDamaged);
      return false;
    }
    metadata.SetOrientation(metadata.GetExifBlock().GetOrientation().value_or(1));
  } else if (format == FIF_TIFF) {
    metadata.GetTiffTags().Read(stream);
    metadata.SetOrientation(metadata.GetTiffTags().GetOrientation().value_or(1));
  } else {
    metadata.KeepMetadataOf(bitmap.Get());
    bool lossless = false;
    if (format == FIF_WEBP && ReadWebpChunks(stream, lossless, metadata.GetExifBlock())) {
      metadata.SetLossless(lossless);
      metadata.SetOrientation(metadata.GetExifBlock().GetOrientation().value_or(1));
    }
  }
  // FreeImage does not read a PNG's profile.
  std::vector<uint8_t> profile = metadata.GetPngChunks().GetProfile();
  if (const FIICCPROFILE* embedded = FreeImage_GetICCProfile(bitmap.Get());
      format != FIF_PNG && embedded && embedded->data && embedded->size > 0) {
    const auto* bytes = static_cast<const uint8_t*>(embedded->data);
    profile.assign(bytes, bytes + embedded->size);
  }
  if (jpeg2000 && profile.empty()) profile = std::move(jpeg2000->profile);

  CDecodedLayout layout;
  CFreeImageBitmap alpha;
  if (!SplitDecodedBitmap(bitmap, previewMode, layout, alpha)) return false;
  if (!TurnUpright(bitmap, metadata.GetOrientation())) return false;
  if (alpha && !TurnUpright(alpha, metadata.GetOrientation())) return false;
  CSharedPixelBuffer pixels = CopyBitmapToBuffer(bitmap, 3);
  if (pixels.IsEmpty()) return false;
  if (alpha) {
    CSharedPixelBuffer opacity = CopyBitmapToBuffer(alpha, 1);
    if (opacity.IsEmpty()) return false;
    // FreeImage hands over colour stored multiplied by its alpha as it is; the retouch works on straight colour.
    if (format == FIF_TIFF && metadata.GetTiffTags().StoresAssociatedAlpha()) StraightenColours(pixels, opacity);
    metadata.SetAlpha(std::move(opacity));
  }
  // FreeImage reads a grey PNG with alpha (or with a transparent grey) as colour with alpha; its header still says
  // grey.
  metadata.SetGrey(layout.grey || (format == FIF_PNG && layout.alpha && metadata.GetPngChunks().HoldsGrey()));
  if (!profile.empty()) metadata.SetProfile(profile, metadata.IsGrey());
  buffer = std::move(pixels);
  return true;
}

// FreeImage empties its target before it finds out whether it can encode: ask first. The depth question is asked
// of standard bitmaps only; other types answer by their type.
bool CanWrite(FREE_IMAGE_FORMAT format, const COutputType& output) {
  return format != FIF_UNKNOWN && IsPhotoFormat(format) && FreeImage_FIFSupportsWriting(format) &&
         FreeImage_FIFSupportsExportType(format, output.type) &&
         (output.type != FIT_BITMAP || FreeImage_FIFSupportsExportBPP(format, output.bitsPerPixel));
}

constexpr int kJpegQuality = 95;

// A JPEG is written at quality 95 with no less chroma resolution than it had (FreeImage would halve it both ways);
// a TIFF with LZW compression; a JPEG 2000 file losslessly, and a WebP file losslessly when it was, else at
// quality 95 (FreeImage's own choices are a 16:1 rate and quality 75 whatever the photo was).
int SaveFlags(FREE_IMAGE_FORMAT format, const CImageFileMetadata& metadata) {
  if (format == FIF_TIFF) return TIFF_LZW;
  if (format == FIF_JP2 || format == FIF_J2K) return 1;
  if (format == FIF_WEBP) return metadata.IsLossless() ? WEBP_LOSSLESS : 95;
  if (format != FIF_JPEG) return 0;
  const CJpegSegments& jpeg = metadata.GetJpegSegments();
  const CLumaSampling luma = LumaSamplingFor(jpeg.GetChromaStepX(), jpeg.GetChromaStepY());
  int sampling = JPEG_SUBSAMPLING_444;
  if (luma.x == 2 && luma.y == 2) sampling = JPEG_SUBSAMPLING_420;
  else if (luma.x == 2 && luma.y == 1) sampling = JPEG_SUBSAMPLING_422;
  else if (luma.x == 4 && luma.y == 1) sampling = JPEG_SUBSAMPLING_411;
  return kJpegQuality | sampling;
}

// A profile describes the pixels of its own class only: a grey one a picture written as grey, an RGB one a picture
// written as colour. A grey photo written as colour (its alpha channel goes where a writer takes alpha only beside
// colour) takes the RGB profile that gives its equal channels its grey profile's tones: without a profile they would
// show with sRGB's.
std::vector<uint8_t> ProfileToWrite(const CImageFileMetadata& metadata, bool grey) {
  if (metadata.HasGreyProfile() == grey) return metadata.GetProfile();
  if (metadata.HasGreyProfile()) return vl::gfx::ColorProfile::FromMemory(metadata.GetProfile()).RgbProfileOfGrey();
  return {};
}

// The JPEG writer that goes straight from the buffer (jpeg_codec.h); false for a file it does not take.
bool EncodeWithoutFreeImage(const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer, bool grey,
                            int codingThreads, CPixelBytes& encoded) {
  return metadata.GetFormat() == FIF_JPEG && !metadata.GetCarrier() && metadata.GetAlpha().IsEmpty() &&
         EncodeJpeg(buffer, metadata.GetOrientation(), grey, kJpegQuality,
                    metadata.GetJpegSegments().GetChromaStepX(), metadata.GetJpegSegments().GetChromaStepY(),
                    ProfileToWrite(metadata, grey), encoded, codingThreads);
}

enum class StraightWrite { kWritten, kNotTaken, kFailed };

// A TIFF written by libtiff straight from the buffer into the file while its strips are coded (tiff_codec.h). One
// the writer gives up on, half-way or not, is emptied again for FreeImage's way; kFailed when it cannot be.
StraightWrite WriteTiffStraight(const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer, bool grey,
                                vl::os::ReplacementFile& replacement) {
  if (metadata.GetFormat() != FIF_TIFF || metadata.GetCarrier()) return StraightWrite::kNotTaken;
  // A file that stored its colour multiplied by its alpha gets it so again.
  CTiffDescription description;
  description.associatedAlpha = metadata.GetTiffTags().StoresAssociatedAlpha();
  if (EncodeTiff(buffer, metadata.GetAlpha(), metadata.GetOrientation(), grey, ProfileToWrite(metadata, grey),
                 replacement.Stream(), description))
    return StraightWrite::kWritten;
  return replacement.Restart() ? StraightWrite::kNotTaken : StraightWrite::kFailed;
}

// A bitmap encoded into memory by FreeImage.
class CEncodedFile {
 public:
  CEncodedFile(FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, int flags) : memory_(FreeImage_OpenMemory()) {
    BYTE* data = nullptr;
    DWORD size = 0;
    if (memory_ && FreeImage_SaveToMemory(format, bitmap, memory_, flags) &&
        FreeImage_AcquireMemory(memory_, &data, &size) && data && size > 0)
      bytes_ = std::span<const uint8_t>(data, size);
  }
  CEncodedFile(const CEncodedFile&) = delete;
  CEncodedFile& operator=(const CEncodedFile&) = delete;
  ~CEncodedFile() {
    if (memory_) FreeImage_CloseMemory(memory_);
  }
  bool IsValid() const { return !bytes_.empty(); }
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  FIMEMORY* memory_;
  std::span<const uint8_t> bytes_;
};

// Why the file was not replaced; `detail` says what could not be kept for AccessNotKept.
std::u16string RefusalText(vl::os::ReplacementFile::Refusal refusal, const std::string& detail = {}) {
  switch (refusal) {
    case vl::os::ReplacementFile::Refusal::Changed:
      return u"the file was changed, replaced or moved after it was opened";
    case vl::os::ReplacementFile::Refusal::ReadOnly:
      return u"the file is read-only";
    case vl::os::ReplacementFile::Refusal::NotAFile:
      return u"its name is taken by a link or something other than a file";
    case vl::os::ReplacementFile::Refusal::AccessNotKept:
      return u"the retouched file could not keep the photo's " + vl::text::Utf8ToUtf16(detail);
    case vl::os::ReplacementFile::Refusal::NoTemporaryFile:
    case vl::os::ReplacementFile::Refusal::None:
      break;
  }
  return u"no file can be created in its folder";
}

}  // namespace

bool LoadImageFile(const std::u16string& path, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                   bool previewMode, int bound, std::u16string* failure, const std::atomic<bool>* abandon,
                   const vl::os::FileIdentity* firstRead) {
  // The path is resolved here, once: the result goes back to the file read now, wherever the path leads later.
  const std::optional<std::filesystem::path> name = FileSystemPath(path);
  if (!name) {
    SetFailure(failure, kNotUtf8Name);
    return false;
  }
  // An empty line of a list file gives such a name.
  if (path.empty()) {
    SetFailure(failure, u"its name is empty");
    return false;
  }
  vl::os::FileLocation location;
  errno = 0;
  std::FILE* stream = vl::os::OpenLocatedFile(*name, location);
  if (!stream) {
    const bool missing = errno == ENOENT || errno == ENOTDIR;
    std::error_code unknown;
    SetFailure(failure, missing                                         ? u"there is no such file"
                        : std::filesystem::is_directory(*name, unknown) ? u"it is a folder, not a photo"
                                                                        : u"it cannot be read");
    return false;
  }
  // A temporary file that a copy is writing, or that a killed run left, holds no photo of the user's: it is refused
  // by name, neither retouched nor removed.
  if (vl::os::IsMarkedTemporaryFile(::fileno(stream), location.name)) {
    std::fclose(stream);
    SetFailure(failure, kProgramTemporaryFile);
    return false;
  }
  // The user chose the photo as it was first read (its thumbnail): another picture in its place is not theirs.
  if (firstRead && !(*location.file == *firstRead)) {
    std::fclose(stream);
    SetFailure(failure, RefusalText(vl::os::ReplacementFile::Refusal::Changed));
    return false;
  }
  vl::os::RemoveStaleReplacements(location);
  const CFreeImageUser user;
  const bool loaded = Decode(stream, metadata, buffer, previewMode, bound, kMaxImagePixels, failure, abandon);
  std::fclose(stream);
  if (!loaded && Abandoned(abandon)) {
    SetFailure(failure, u"");
    return false;
  }
  if (!loaded && failure && failure->empty()) *failure = u"it cannot be read as a photo";
  if (loaded) metadata.SetLocation(std::move(location));
  return loaded;
}

bool DecodeImageBytes(const uint8_t* bytes, size_t size, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                      bool previewMode, int bound, uint64_t maxPixels) {
  if (!bytes || size == 0) return false;
  std::FILE* stream = ::fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
  if (!stream) return false;
  const CFreeImageUser user;
  const bool loaded =
      Decode(stream, metadata, buffer, previewMode, bound, std::min(maxPixels, kMaxImagePixels), nullptr, nullptr);
  std::fclose(stream);
  return loaded;
}

std::optional<std::u16string> SaveProblem(const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer) {
  if (buffer.IsEmpty() || buffer.GetChannels() != 3) return u"there is no image to write";
  // The form a colour photo of this depth and alpha needs; a greyscale one is held to it too, so that whether a file
  // is refused does not turn on its being grey.
  const COutputType output = OutputTypeFor(buffer.GetBytesPerSample(), !metadata.GetAlpha().IsEmpty(), false);
  if (!CanWrite(static_cast<FREE_IMAGE_FORMAT>(metadata.GetFormat()), output))
    return u"its format cannot be written back with this picture's depth and channels";
  // Only the first page would be written back: the others would be lost.
  if (metadata.GetFormat() == FIF_TIFF && metadata.GetTiffTags().HasMoreDirectories())
    return u"the file holds several pages";
  if (metadata.GetFormat() == FIF_PNG && metadata.GetPngChunks().HasMoreFrames())
    return u"the file holds several frames";
  return std::nullopt;
}

bool SaveImageFile(const std::u16string& path, const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer,
                   std::u16string* failure, int codingThreads, std::u16string* note) {
  const CFreeImageUser user;
  if (const std::optional<std::u16string> problem = SaveProblem(metadata, buffer)) {
    SetFailure(failure, *problem);
    return false;
  }
  const FREE_IMAGE_FORMAT format = static_cast<FREE_IMAGE_FORMAT>(metadata.GetFormat());
  const CSharedPixelBuffer& alpha = metadata.GetAlpha();
  // A greyscale photo goes back grey (grey_value.h says why the retouch leaves it so); of the formats, PNG and TIFF
  // alone hold grey with alpha.
  const bool grey = metadata.IsGrey() && (alpha.IsEmpty() || format == FIF_PNG || format == FIF_TIFF);
  if (grey && !CanWrite(format, OutputTypeFor(buffer.GetBytesPerSample(), false, true))) {
    SetFailure(failure, u"its format cannot be written back with this picture's depth and channels");
    return false;
  }
  // A file that was read goes back exactly where it was read from; a buffer from nowhere makes the file named.
  std::optional<vl::os::FileLocation> location = metadata.GetLocation();
  if (!location->IsKnown()) {
    const std::optional<std::filesystem::path> name = FileSystemPath(path);
    if (!name) {
      SetFailure(failure, kNotUtf8Name);
      return false;
    }
    location = vl::os::LocateForWriting(*name);
  }
  if (!location) {
    SetFailure(failure, RefusalText(vl::os::ReplacementFile::Refusal::NotAFile));
    return false;
  }
  vl::os::ReplacementFile replacement(*location);
  if (!replacement.IsOpen()) {
    SetFailure(failure, RefusalText(replacement.GetRefusal()));
    return false;
  }
  // A TIFF straight into the file and a JPEG straight into memory; the rest, and a file the fast paths cannot take,
  // through FreeImage.
  const StraightWrite straight =
      fastCodecs ? WriteTiffStraight(metadata, buffer, grey, replacement) : StraightWrite::kNotTaken;
  if (straight == StraightWrite::kFailed) {
    SetFailure(failure, u"the image could not be written (is the disk full?)");
    return false;
  }
  // Whether the file takes the photo's profile as one of grey pixels (ProfileToWrite); a PNG's iCCP chunk goes by its
  // own rule (CPngChunks).
  bool profileForGrey = grey && format != FIF_PNG;
  CPixelBytes fastEncoded;
  std::optional<CEncodedFile> encoded;
  std::vector<uint8_t> withProfile;
  std::span<const uint8_t> bytes;
  if (straight == StraightWrite::kWritten) {
    // Written already.
  } else if (fastCodecs && EncodeWithoutFreeImage(metadata, buffer, grey, codingThreads, fastEncoded)) {
    bytes = std::span<const uint8_t>(fastEncoded.data(), fastEncoded.size());
  } else {
    // Back to the stored orientation where the written file carries the orientation tag again; a format whose
    // tag the writer does not keep gets the picture upright.
    const bool orientationTravels = format == FIF_JPEG || format == FIF_PNG || format == FIF_TIFF;
    CFreeImageBitmap bitmap;
    if (!MakeOutputBitmap(buffer, alpha, grey, bitmap) ||
        (orientationTravels && !TurnToStored(bitmap, metadata.GetOrientation()))) {
      SetFailure(failure, u"not enough memory");
      return false;
    }
    if (FIBITMAP* carrier = metadata.GetCarrier()) FreeImage_CloneMetadata(bitmap.Get(), carrier);
    // A PNG gets its own iCCP chunk back; FreeImage's writers take grey with alpha as colour.
    profileForGrey = profileForGrey && alpha.IsEmpty();
    std::vector<uint8_t> profile = ProfileToWrite(metadata, grey && alpha.IsEmpty());
    // A grey profile LittleCMS cannot follow gives no RGB one: the photo is not written without a profile.
    if (profile.empty() && metadata.HasGreyProfile() && format != FIF_PNG) {
      SetFailure(failure,
                 u"the photo's grey colour profile gives no RGB one for its pixels, which this format takes as colour");
      return false;
    }
    if (!profile.empty() && format != FIF_PNG)
      FreeImage_CreateICCProfile(bitmap.Get(), profile.data(), static_cast<long>(profile.size()));
    if (format == FIF_PNG && !alpha.IsEmpty()) {
      if (!EncodePngWithAlpha(bitmap.Get(), grey, fastEncoded)) {
        SetFailure(failure, u"the image could not be encoded");
        return false;
      }
      bytes = std::span<const uint8_t>(fastEncoded.data(), fastEncoded.size());
    } else {
      encoded.emplace(format, bitmap.Get(), SaveFlags(format, metadata));
      if (!encoded->IsValid()) {
        SetFailure(failure, u"the image could not be encoded");
        return false;
      }
      bytes = encoded->Bytes();
      // FreeImage's JPEG 2000 writer writes no profile: it goes into the file's header here.
      if (format == FIF_JP2 && !profile.empty()) {
        withProfile.assign(bytes.begin(), bytes.end());
        if (!PutJpeg2000Profile(withProfile, profile)) {
          SetFailure(failure, u"the photo's colour profile could not be written");
          return false;
        }
        bytes = withProfile;
      }
    }
  }
  // What is written, one part after the other.
  std::vector<std::span<const uint8_t>> parts{bytes};
  std::optional<CJpegSegments::Parts> jpegParts;
  std::optional<std::string> pngComposed;
  if (format == FIF_JPEG || format == FIF_PNG) {
    CExifBlock exif = metadata.GetExifBlock();
    exif.StampDateTime();
    if (format == FIF_JPEG) {
      jpegParts = metadata.GetJpegSegments().ComposeParts(bytes, exif);
    } else {
      pngComposed = metadata.GetPngChunks().Compose(bytes, exif);
    }
    if (!jpegParts && !pngComposed) {
      SetFailure(failure, u"the photo's metadata could not be written");
      return false;
    }
    const auto asBytes = [](std::string_view text) {
      return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    };
    if (jpegParts) {
      parts = {asBytes(jpegParts->head), jpegParts->picture, asBytes(jpegParts->tail)};
    } else {
      parts = {asBytes(*pngComposed)};
    }
  }

  bool written = true;
  // A TIFF written straight into the file leaves an empty part here, with no bytes to point at.
  for (const std::span<const uint8_t> part : parts)
    written =
        written && (part.empty() || std::fwrite(part.data(), 1, part.size(), replacement.Stream()) == part.size());
  if (!written || !replacement.Flush()) {
    SetFailure(failure, u"the image could not be written (is the disk full?)");
    return false;
  }
  // The TIFF's tags go into the written file in place: a new first directory appended to it.
  if (format == FIF_TIFF && metadata.GetTiffTags().HasFirstDirectoryTags() &&
      !metadata.GetTiffTags().Merge(replacement.Stream())) {
    SetFailure(failure, u"the photo's metadata could not be written (is the disk full?)");
    return false;
  }
  if (!replacement.Commit()) {
    SetFailure(failure, replacement.GetRefusal() == vl::os::ReplacementFile::Refusal::None
                            ? u"the written image could not replace the file"
                            : RefusalText(replacement.GetRefusal(), replacement.GetRefusalDetail()));
    return false;
  }
  // Written without a word, the photo would lose its profile unseen: told as vl-host tells it of a layer.
  if (note && profileForGrey && !metadata.GetProfile().empty() && !metadata.HasGreyProfile())
    *note = u"without its colour profile, an RGB one, which does not describe the grey pixels it holds";
  return true;
}

void SetFastImageCodecsForTesting(bool enabled) { fastCodecs = enabled; }
