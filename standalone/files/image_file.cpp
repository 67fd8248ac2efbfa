#include "standalone/files/image_file.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/os/file_location.h"
#include "platform/os/regular_file.h"
#include "platform/os/replacement_file.h"
#include "platform/text/utf.h"
#include "standalone/files/free_image_bitmap.h"

namespace {

unsigned DLL_CALLCONV ReadProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fread(buffer, size, count, static_cast<std::FILE*>(handle)));
}

unsigned DLL_CALLCONV WriteProc(void* buffer, unsigned size, unsigned count, fi_handle handle) {
  return static_cast<unsigned>(std::fwrite(buffer, size, count, static_cast<std::FILE*>(handle)));
}

int DLL_CALLCONV SeekProc(fi_handle handle, long offset, int origin) {
  return ::fseeko(static_cast<std::FILE*>(handle), offset, origin);
}

long DLL_CALLCONV TellProc(fi_handle handle) { return ::ftello(static_cast<std::FILE*>(handle)); }

FreeImageIO StreamIO() {
  FreeImageIO io;
  io.read_proc = ReadProc;
  io.write_proc = WriteProc;
  io.seek_proc = SeekProc;
  io.tell_proc = TellProc;
  return io;
}

std::filesystem::path FileSystemPath(const std::u16string& path) {
  return std::filesystem::path(vl::text::Utf16ToUtf8(path));
}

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

// The Exif orientation: the last "Orientation" of the main and the sub-IFD models that has a text form.
uint16_t ReadOrientation(FIBITMAP* bitmap) {
  uint16_t orientation = 1;
  for (const FREE_IMAGE_MDMODEL model : {FIMD_EXIF_MAIN, FIMD_EXIF_EXIF}) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(model, bitmap, "Orientation", &tag) || !tag) continue;
    const char* text = FreeImage_TagToString(model, tag);
    if (!text || std::strlen(text) <= 1) continue;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1 ||
        FreeImage_GetTagLength(tag) < 2 || !FreeImage_GetTagValue(tag))
      continue;
    std::memcpy(&orientation, FreeImage_GetTagValue(tag), 2);
  }
  return orientation;
}

// The still-image formats a photograph comes in. FreeImage decodes many older formats besides, through plugins
// that a crafted file can keep busy for hours or worse; the program opens none of them.
bool IsPhotoFormat(FREE_IMAGE_FORMAT format) {
  switch (format) {
    case FIF_JPEG: case FIF_PNG: case FIF_TIFF: case FIF_BMP: case FIF_GIF: case FIF_WEBP: case FIF_JP2:
    case FIF_J2K: case FIF_RAW:
      return true;
    default:
      return false;
  }
}

// FreeImage's GIF decoder runs through the whole rectangle its first frame declares, however short the file, and
// its scan for frames reads on past the end of a file whose blocks never reach the trailer, forever: the first
// frame must lie inside the logical screen (whose size the header check has bounded) and the blocks must end in
// the trailer within the file.
bool GifBlocksFit(std::FILE* stream) {
  uint8_t header[13];
  if (std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(header, 1, 13, stream) != 13) return false;
  const uint32_t screenWidth = header[6] | (header[7] << 8), screenHeight = header[8] | (header[9] << 8);
  if ((header[10] & 0x80) && std::fseek(stream, 3L << ((header[10] & 7) + 1), SEEK_CUR) != 0) return false;
  // Sub-blocks up to the empty one; false when the file ends first.
  auto skipSubBlocks = [stream] {
    for (;;) {
      const int length = std::fgetc(stream);
      if (length == EOF) return false;
      if (length == 0) return true;
      if (std::fseek(stream, length, SEEK_CUR) != 0) return false;
    }
  };
  bool firstFrame = true;
  for (;;) {
    const int introducer = std::fgetc(stream);
    if (introducer == 0x3B) return !firstFrame;
    if (introducer == 0x21) {
      if (std::fgetc(stream) == EOF || !skipSubBlocks()) return false;
      continue;
    }
    if (introducer != 0x2C) return false;
    uint8_t frame[9];
    if (std::fread(frame, 1, 9, stream) != 9) return false;
    if (firstFrame) {
      const uint32_t left = frame[0] | (frame[1] << 8), top = frame[2] | (frame[3] << 8);
      const uint32_t width = frame[4] | (frame[5] << 8), height = frame[6] | (frame[7] << 8);
      if (width == 0 || height == 0 || left + width > screenWidth || top + height > screenHeight) return false;
      firstFrame = false;
    }
    if ((frame[8] & 0x80) && std::fseek(stream, 3L << ((frame[8] & 7) + 1), SEEK_CUR) != 0) return false;
    // The code size, then the compressed data.
    if (std::fgetc(stream) == EOF || !skipSubBlocks()) return false;
  }
}

constexpr uint16_t kTagOrientation = 274;

bool HasExifTag(const CExifBlock& exif, uint16_t tag) {
  return std::any_of(exif.Entries().begin(), exif.Entries().end(),
                     [tag](const CExifEntry& entry) { return entry.tag == tag; });
}

// FreeImage turns counter-clockwise.
double UprightAngle(uint16_t orientation) {
  switch (orientation) {
    case 8: return 90;
    case 3: return 180;
    case 6: return -90;
    default: return 0;
  }
}

// FreeImage decodes a JPEG with libjpeg's fast integer inverse transform unless asked for the accurate one; the
// fast one biases the colour-difference planes, so that every retouched JPEG came back about one level lower in
// red and blue. The size hint makes the decoder scale down for previews.
int LoadFlags(FREE_IMAGE_FORMAT format, int bound) {
  if (format != FIF_JPEG) return 0;
  return JPEG_ACCURATE | (bound > 0 ? bound << 16 : 0);
}

bool Decode(std::FILE* stream, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer, bool previewMode,
            int bound, uint64_t maxPixels) {
  FreeImageIO io = StreamIO();
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, stream, 0);
  if (!IsPhotoFormat(format) || !FreeImage_FIFSupportsReading(format)) return false;
  if (FreeImage_FIFSupportsNoPixels(format)) {
    if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
    const CFreeImageBitmap header(FreeImage_LoadFromHandle(format, &io, stream, FIF_LOAD_NOPIXELS));
    if (!header || uint64_t(header.GetWidth()) * uint64_t(header.GetHeight()) > maxPixels) return false;
  }
  if (format == FIF_GIF && !GifBlocksFit(stream)) return false;
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  const int flags = LoadFlags(format, bound);
  CFreeImageBitmap bitmap(FreeImage_LoadFromHandle(format, &io, stream, flags));
  if (!bitmap || !FreeImage_HasPixels(bitmap.Get()) || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 ||
      uint64_t(bitmap.GetWidth()) * uint64_t(bitmap.GetHeight()) > maxPixels)
    return false;

  // A JPEG keeps the size its decoder delivered for the hint.
  if (format != FIF_JPEG && bound > 0 && (bitmap.GetWidth() > bound || bitmap.GetHeight() > bound)) {
    if (!ReplaceKeepingMetadata(bitmap, FreeImage_MakeThumbnail(bitmap.Get(), bound, TRUE))) return false;
  }
  const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap.Get());
  const bool keep = (type == FIT_BITMAP && bitmap.GetBitsPerPixel() == 24) ||
                    (type == FIT_RGB16 && bitmap.GetBitsPerPixel() == 48 && !previewMode);
  // 16-bit grey reaches 24 bits only through 8-bit grey (its high bytes).
  if (type == FIT_UINT16 && !ReplaceKeepingMetadata(bitmap, FreeImage_ConvertTo8Bits(bitmap.Get()))) return false;
  if (!keep && !ReplaceKeepingMetadata(bitmap, FreeImage_ConvertTo24Bits(bitmap.Get()))) return false;
  // The row copy below relies on exactly these two layouts.
  const FREE_IMAGE_TYPE converted = FreeImage_GetImageType(bitmap.Get());
  if (!(converted == FIT_BITMAP && bitmap.GetBitsPerPixel() == 24) &&
      !(converted == FIT_RGB16 && bitmap.GetBitsPerPixel() == 48))
    return false;

  metadata.Reset();
  if (format == FIF_JPEG) {
    metadata.GetExifBlock().Read(stream);
  } else if (format == FIF_TIFF) {
    metadata.GetTiffTags().Read(stream);
  } else {
    metadata.KeepMetadataOf(bitmap.Get());
  }
  FIICCPROFILE* profile = FreeImage_GetICCProfile(bitmap.Get());
  if (profile && profile->data && profile->size > 0)
    metadata.SetProfile(std::span<const uint8_t>(static_cast<const uint8_t*>(profile->data),
                                                 static_cast<size_t>(profile->size)));
  metadata.SetOrientation(ReadOrientation(bitmap.Get()));
  if (const double angle = UprightAngle(metadata.GetOrientation()); angle != 0) {
    bitmap.Reset(FreeImage_Rotate(bitmap.Get(), angle, nullptr));
    if (!bitmap) return false;
  }

  const int bytesPerSample = bitmap.GetBitsPerPixel() == 48 ? 2 : 1;
  CSharedPixelBuffer pixels(bitmap.GetWidth(), bitmap.GetHeight(), bytesPerSample);
  uint8_t* destination = pixels.WritePixels();
  if (!destination) return false;
  const size_t rowBytes = static_cast<size_t>(bitmap.GetWidth()) * 3 * bytesPerSample;
  const int height = bitmap.GetHeight();
  for (int line = 0; line < height; ++line)
    std::memcpy(destination + pixels.GetStride() * static_cast<size_t>(height - 1 - line),
                bitmap.GetBits() + static_cast<size_t>(bitmap.GetPitch()) * line, rowBytes);
  buffer = std::move(pixels);
  return true;
}

void SetFailure(std::u16string* failure, std::u16string_view text) {
  if (failure) *failure = text;
}

std::u16string_view RefusalText(vl::os::ReplacementFile::Refusal refusal) {
  switch (refusal) {
    case vl::os::ReplacementFile::Refusal::Changed:
      return u"the file was changed, replaced or moved after it was opened";
    case vl::os::ReplacementFile::Refusal::ReadOnly:
      return u"the file is read-only";
    case vl::os::ReplacementFile::Refusal::NotAFile:
      return u"its name is taken by a link or something other than a file";
    case vl::os::ReplacementFile::Refusal::NoTemporaryFile:
    case vl::os::ReplacementFile::Refusal::None:
      break;
  }
  return u"no file can be created in its folder";
}

}  // namespace

bool LoadImageFile(const std::u16string& path, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                   bool previewMode, int bound) {
  // The path is resolved here, once: the result goes back to the file read now, wherever the path leads later.
  vl::os::FileLocation location;
  std::FILE* stream = vl::os::OpenLocatedFile(FileSystemPath(path), location);
  if (!stream) return false;
  vl::os::RemoveStaleReplacements(location);
  const CFreeImageUser user;
  const bool loaded = Decode(stream, metadata, buffer, previewMode, bound, kMaxImagePixels);
  std::fclose(stream);
  if (loaded) metadata.SetLocation(std::move(location));
  return loaded;
}

bool DecodeImageBytes(const uint8_t* bytes, size_t size, CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                      bool previewMode, int bound, uint64_t maxPixels) {
  if (!bytes || size == 0) return false;
  std::FILE* stream = ::fmemopen(const_cast<uint8_t*>(bytes), size, "rb");
  if (!stream) return false;
  const CFreeImageUser user;
  const bool loaded = Decode(stream, metadata, buffer, previewMode, bound, std::min(maxPixels, kMaxImagePixels));
  std::fclose(stream);
  return loaded;
}

bool SaveImageFile(const std::u16string& path, const CImageFileMetadata& metadata, const CSharedPixelBuffer& buffer,
                   std::u16string* failure) {
  const CFreeImageUser user;
  const int bytesPerSample = buffer.GetBytesPerSample();
  if (buffer.IsEmpty() || buffer.GetChannels() != 3) {
    SetFailure(failure, u"there is no image to write");
    return false;
  }
  const std::filesystem::path target = FileSystemPath(path);
  const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(target.c_str());
  const FREE_IMAGE_TYPE type = bytesPerSample == 2 ? FIT_RGB16 : FIT_BITMAP;
  const int bitsPerPixel = bytesPerSample == 2 ? 48 : 24;
  // FreeImage empties its target before it finds out whether it can encode: ask first.
  // The depth question is asked of standard bitmaps only; other types answer by their type.
  if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(format) ||
      !FreeImage_FIFSupportsExportType(format, type) ||
      (type == FIT_BITMAP && !FreeImage_FIFSupportsExportBPP(format, bitsPerPixel))) {
    SetFailure(failure, u"the file's format cannot hold this image");
    return false;
  }
  // Only the first page would be written back: the others would be lost.
  if (format == FIF_TIFF && metadata.GetTiffTags().HasMoreDirectories()) {
    SetFailure(failure, u"the file holds several pages");
    return false;
  }

  CFreeImageBitmap bitmap(FreeImage_AllocateT(type, buffer.GetWidth(), buffer.GetHeight(), bitsPerPixel));
  if (!bitmap) {
    SetFailure(failure, u"not enough memory");
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(buffer.GetWidth()) * 3 * bytesPerSample;
  const int height = buffer.GetHeight();
  for (int line = 0; line < height; ++line)
    std::memcpy(bitmap.GetBits() + static_cast<size_t>(bitmap.GetPitch()) * line, buffer.ReadRow(height - 1 - line),
                rowBytes);
  // Back to the orientation the file stores, so that its Exif orientation still holds; but only where the written
  // file will carry that orientation again. Otherwise (no Exif block kept, another format) the image is written
  // upright, so that it never shows turned on its side.
  const CExifBlock& exif = metadata.GetExifBlock();
  const CTiffTagCopier& tiffTags = metadata.GetTiffTags();
  const bool orientationTravels =
      UprightAngle(metadata.GetOrientation()) != 0 &&
      ((format == FIF_JPEG && HasExifTag(exif, kTagOrientation)) ||
       (format == FIF_TIFF && tiffTags.FirstDirectory().count(kTagOrientation)));
  const double angle = orientationTravels ? -UprightAngle(metadata.GetOrientation()) : 0;
  if (angle != 0) {
    bitmap.Reset(FreeImage_Rotate(bitmap.Get(), angle, nullptr));
    if (!bitmap) {
      SetFailure(failure, u"not enough memory");
      return false;
    }
  }
  if (FIBITMAP* carrier = metadata.GetCarrier()) FreeImage_CloneMetadata(bitmap.Get(), carrier);
  if (metadata.HasProfile()) {
    std::vector<uint8_t> profile = metadata.GetProfile();
    FreeImage_CreateICCProfile(bitmap.Get(), profile.data(), static_cast<long>(profile.size()));
  }

  // A file that was read goes back exactly where it was read from; a buffer from nowhere makes the file named.
  std::optional<vl::os::FileLocation> location = metadata.GetLocation();
  if (!location->IsKnown()) location = vl::os::LocateForWriting(target);
  if (!location) {
    SetFailure(failure, RefusalText(vl::os::ReplacementFile::Refusal::NotAFile));
    return false;
  }
  vl::os::ReplacementFile replacement(*location);
  if (!replacement.IsOpen()) {
    SetFailure(failure, RefusalText(replacement.GetRefusal()));
    return false;
  }
  FreeImageIO io = StreamIO();
  const int flags = format == FIF_JPEG ? 95 : format == FIF_TIFF ? TIFF_LZW : 0;
  if (!FreeImage_SaveToHandle(format, bitmap.Get(), &io, replacement.Stream(), flags) || !replacement.Flush()) {
    SetFailure(failure, u"the image could not be written (is the disk full?)");
    return false;
  }
  // The metadata step works on the new file through its stream; when it fails, that file stays as FreeImage wrote
  // it, unless its pixels were turned back for an orientation that now would not be written.
  bool metadataWritten = false;
  if (exif.HasEntries()) {
    CExifBlock copy = exif;
    metadataWritten = copy.Write(replacement.Stream());
  } else if (tiffTags.HasFirstDirectoryTags()) {
    metadataWritten = tiffTags.Merge(replacement.Stream());
  }
  if (orientationTravels && !metadataWritten) {
    SetFailure(failure, u"the image's orientation could not be written");
    return false;
  }
  if (!replacement.Commit()) {
    SetFailure(failure, replacement.GetRefusal() == vl::os::ReplacementFile::Refusal::None
                            ? u"the written image could not replace the file"
                            : RefusalText(replacement.GetRefusal()));
    return false;
  }
  return true;
}
