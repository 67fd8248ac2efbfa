#include "platform/codecs/tiff_codec.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/codecs/associated_alpha.h"
#include "platform/codecs/grey_value.h"
#include "platform/codecs/orientation_map.h"
#include "platform/codecs/pixel_bytes.h"
#include "platform/os/regular_file.h"
#include "platform/os/replacement_file.h"
#include "platform/os/thread.h"

namespace {

// libtiff's file: a file being read, from its bytes in memory or at positions of an open file, or a growing block
// being written.
struct TiffFile {
  const uint8_t* source = nullptr;
  std::FILE* positional = nullptr;
  CPixelBytes* target = nullptr;
  uint64_t size = 0;
  uint64_t position = 0;
};

// No TIFF this program writes or reads comes near this; a seek beyond it is a damaged offset.
constexpr uint64_t kMaxFileOffset = uint64_t{1} << 40;

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TiffFile*>(handle);
  if (count <= 0 || file->position >= file->size) return 0;
  if (file->positional) {
    const int64_t read = vl::os::ReadFileAt(file->positional, file->position, buffer, static_cast<size_t>(count));
    if (read < 0) return -1;
    file->position += static_cast<uint64_t>(read);
    return static_cast<tmsize_t>(read);
  }
  if (!file->source) return 0;
  const uint64_t available = std::min<uint64_t>(static_cast<uint64_t>(count), file->size - file->position);
  std::memcpy(buffer, file->source + file->position, available);
  file->position += available;
  return static_cast<tmsize_t>(available);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t count) {
  auto* file = static_cast<TiffFile*>(handle);
  if (!file->target || count < 0) return 0;
  CPixelBytes& bytes = *file->target;
  const uint64_t end = file->position + static_cast<uint64_t>(count);
  if (end > bytes.size()) {
    try {
      bytes.resize(std::max<uint64_t>(end, bytes.size() * 2));
    } catch (...) {
      return 0;
    }
  }
  // libtiff seeks past the end to start a directory or a value on a word boundary: the byte skipped is zero.
  if (file->position > file->size) std::memset(bytes.data() + file->size, 0, file->position - file->size);
  std::memcpy(bytes.data() + file->position, buffer, static_cast<size_t>(count));
  file->position = end;
  file->size = std::max(file->size, end);
  return count;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<TiffFile*>(handle);
  const uint64_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
  const uint64_t position = base + offset;
  if (position > kMaxFileOffset) return static_cast<toff_t>(-1);
  file->position = position;
  return position;
}

// The files are closed by their owners.
int CloseNothing(thandle_t) { return 0; }

toff_t FileSize(thandle_t handle) { return static_cast<TiffFile*>(handle)->size; }

// A file being read is already in memory: libtiff takes its strips from there instead of copying them first.
int MapMemory(thandle_t handle, void** base, toff_t* size) {
  auto* file = static_cast<TiffFile*>(handle);
  if (!file->source) return 0;
  *base = const_cast<uint8_t*>(file->source);
  *size = file->size;
  return 1;
}

void UnmapNothing(thandle_t, void*, toff_t) {}

struct CloseTiff {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, CloseTiff>;

// The file must outlive the handle.
TiffHandle OpenMemory(TiffFile& file, const char* mode) {
  return TiffHandle(TIFFClientOpen("", mode, &file, ReadMemory, WriteMemory, SeekMemory, CloseNothing, FileSize,
                                   MapMemory, UnmapNothing));
}

// The buffer keeps 8-bit colour in blue-green-red order, as FreeImage's bitmaps do, and 16-bit colour in the
// file's red-green-blue order.
template <typename Sample>
constexpr bool kBlueFirst = sizeof(Sample) == 1;

// Whether a stored pixel of `samples` samples ends in an alpha sample: grey with alpha, or RGBA.
constexpr bool WithAlpha(int samples) { return samples == 2 || samples == 4; }

// One stored row of `kSamples` samples a pixel (grey, grey with alpha, RGB or RGBA) into the buffer and the alpha
// channel; colour stored multiplied by its alpha (`associated`) comes out straight.
template <typename Sample, int kSamples>
void SpreadRow(const uint8_t* stored, int width, const CStoredRowPlace& colour, const CStoredRowPlace& opacity,
               bool associated) {
  constexpr size_t kPixelBytes = 3 * sizeof(Sample);
  if (kSamples == 3 && !kBlueFirst<Sample> && colour.step == static_cast<ptrdiff_t>(kPixelBytes)) {
    std::memcpy(colour.first, stored, kPixelBytes * static_cast<size_t>(width));
    return;
  }
  uint8_t* out = colour.first;
  uint8_t* alpha = opacity.first;
  for (int x = 0; x < width; ++x, stored += kSamples * sizeof(Sample), out += colour.step) {
    Sample in[kSamples];
    std::memcpy(in, stored, sizeof(in));
    Sample pixel[3];
    if constexpr (kSamples <= 2) {
      pixel[0] = pixel[1] = pixel[2] = in[0];
    } else {
      pixel[0] = in[kBlueFirst<Sample> ? 2 : 0];
      pixel[1] = in[1];
      pixel[2] = in[kBlueFirst<Sample> ? 0 : 2];
    }
    if constexpr (WithAlpha(kSamples)) {
      if (associated)
        for (Sample& sample : pixel) sample = StraightSample(sample, in[kSamples - 1]);
      std::memcpy(alpha, &in[kSamples - 1], sizeof(Sample));
      alpha += opacity.step;
    }
    std::memcpy(out, pixel, kPixelBytes);
  }
}

// The reverse: one stored row gathered from the buffer and the alpha channel, the colour multiplied by its alpha
// for a file that stores it so (`associated`).
template <typename Sample, int kSamples>
void GatherRow(uint8_t* stored, int width, const CStoredRowPlace& colour, const CStoredRowPlace& opacity,
               bool associated) {
  constexpr size_t kPixelBytes = 3 * sizeof(Sample);
  if (kSamples == 3 && !kBlueFirst<Sample> && colour.step == static_cast<ptrdiff_t>(kPixelBytes)) {
    std::memcpy(stored, colour.first, kPixelBytes * static_cast<size_t>(width));
    return;
  }
  const uint8_t* in = colour.first;
  const uint8_t* alpha = opacity.first;
  for (int x = 0; x < width; ++x, stored += kSamples * sizeof(Sample), in += colour.step) {
    Sample out[kSamples];
    if constexpr (kSamples <= 2) {
      out[0] = GreyOfPixel<Sample>(in);
    } else {
      Sample pixel[3];
      std::memcpy(pixel, in, kPixelBytes);
      out[0] = pixel[kBlueFirst<Sample> ? 2 : 0];
      out[1] = pixel[1];
      out[2] = pixel[kBlueFirst<Sample> ? 0 : 2];
    }
    if constexpr (WithAlpha(kSamples)) {
      constexpr int kAlpha = kSamples - 1;
      std::memcpy(&out[kAlpha], alpha, sizeof(Sample));
      alpha += opacity.step;
      if (associated)
        for (int c = 0; c < kAlpha; ++c) out[c] = MultipliedSample(out[c], out[kAlpha]);
    }
    std::memcpy(stored, out, sizeof(out));
  }
}

// The picture as stored in the file and as held in the buffers.
struct StoredLayout {
  int width = 0, height = 0;
  int samples = 3;
  int bytesPerSample = 1;
  // The colour is stored multiplied by the alpha sample.
  bool associatedAlpha = false;
  // Rows of a strip, or of a row of tiles: the band of rows read at once.
  uint32_t rowsPerStrip = 0;
  // Tiles of this size, or none (0): strips.
  uint32_t tileWidth = 0, tileLength = 0;
  // Each sample in a plane of its own instead of the samples of a pixel side by side.
  bool separatePlanes = false;
  COrientationMap map;
  uint8_t* pixels = nullptr;
  size_t stride = 0;
  uint8_t* alpha = nullptr;
  size_t alphaStride = 0;

  size_t RowBytes() const { return static_cast<size_t>(width) * samples * bytesPerSample; }
  int Planes() const { return separatePlanes ? samples : 1; }
  // Samples a pixel has in one strip or tile.
  int PieceSamples() const { return separatePlanes ? 1 : samples; }
  uint32_t Bands() const { return (static_cast<uint32_t>(height) - 1) / rowsPerStrip + 1; }
  uint32_t TilesAcross() const { return (static_cast<uint32_t>(width) - 1) / tileWidth + 1; }
  // Whether a band is one strip stored as the rows are spread: read in place, without gathering.
  bool InterleavedStrips() const { return tileWidth == 0 && !separatePlanes; }
  bool IsGreyWithAlpha() const { return samples == 2; }
  CStoredRowPlace ColourPlace(int storedY) const {
    return PlaceOfStoredRow(pixels, stride, 3 * bytesPerSample, map, storedY);
  }
  CStoredRowPlace AlphaPlace(int storedY) const {
    return alpha ? PlaceOfStoredRow(alpha, alphaStride, bytesPerSample, map, storedY) : CStoredRowPlace{};
  }
};

template <typename Sample>
void SpreadStoredRow(const StoredLayout& layout, const uint8_t* stored, int storedY) {
  const CStoredRowPlace colour = layout.ColourPlace(storedY), opacity = layout.AlphaPlace(storedY);
  switch (layout.samples) {
    case 1: SpreadRow<Sample, 1>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    case 2: SpreadRow<Sample, 2>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    case 3: SpreadRow<Sample, 3>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    default: SpreadRow<Sample, 4>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
  }
}

template <typename Sample>
void GatherStoredRow(const StoredLayout& layout, uint8_t* stored, int storedY) {
  const CStoredRowPlace colour = layout.ColourPlace(storedY), opacity = layout.AlphaPlace(storedY);
  switch (layout.samples) {
    case 1: GatherRow<Sample, 1>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    case 2: GatherRow<Sample, 2>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    case 3: GatherRow<Sample, 3>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
    default: GatherRow<Sample, 4>(stored, layout.width, colour, opacity, layout.associatedAlpha); break;
  }
}

// Strips are shared out among the threads in runs of about this many bytes of pixels.
constexpr size_t kRunBytes = size_t{1} << 18;

// Strips a run, whole strips of about kRunBytes.
uint32_t StripsPerRun(const StoredLayout& layout) {
  const size_t stripBytes = std::max<size_t>(1, layout.RowBytes() * layout.rowsPerStrip);
  return static_cast<uint32_t>(std::max<size_t>(1, kRunBytes / stripBytes));
}

int WorkersFor(uint32_t runs) {
  return static_cast<int>(std::min<uint64_t>(runs, static_cast<uint64_t>(vl::os::ProcessorsToRunOn())));
}

// The compressions FreeImage's loader decodes through libtiff without a colour conversion of its own.
bool IsPlainCompression(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE: case COMPRESSION_LZW: case COMPRESSION_ADOBE_DEFLATE: case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
      return TIFFIsCODECConfigured(compression) != 0;
    default:
      return false;
  }
}

// One extra sample, the alpha, by which the colour is stored multiplied.
bool StoresAssociatedAlpha(TIFF* tiff) {
  uint16_t extraCount = 0;
  const uint16_t* extraKinds = nullptr;
  return TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount == 1 && extraKinds &&
         extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
}

// Grey with samples beyond its grey: FreeImage's loader takes the extra one for a palette's transparency (the alpha it
// gives back is a table's, looked up by the grey level).
bool IsGreyWithExtraSamples(uint16_t photometric, uint16_t samples) {
  return (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) && samples >= 2;
}

// No tile of a photo's file has a side longer than this or than the picture's (tiles' sides are multiples of 16): a
// longer one is a damaged field, and every thread would hold a tile.
constexpr uint32_t kMaxTileSide = 1024;

// The tiles of grey with alpha: their size, and as many as the picture needs.
bool ReadTileLayout(TIFF* tiff, StoredLayout& layout) {
  uint32_t tileWidth = 0, tileLength = 0;
  const auto width = static_cast<uint32_t>(layout.width), height = static_cast<uint32_t>(layout.height);
  if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileLength) ||
      tileWidth == 0 || tileLength == 0 || tileWidth > std::max(width, kMaxTileSide) + 15 ||
      tileLength > std::max(height, kMaxTileSide) + 15)
    return false;
  layout.tileWidth = tileWidth;
  layout.tileLength = tileLength;
  layout.rowsPerStrip = std::min(tileLength, height);
  const uint64_t tileBytes = uint64_t{tileWidth} * tileLength * layout.PieceSamples() * layout.bytesPerSample;
  return static_cast<uint64_t>(TIFFTileSize64(tiff)) == tileBytes &&
         TIFFNumberOfTiles(tiff) == uint64_t{layout.TilesAcross()} * layout.Bands() * layout.Planes();
}

// The pictures FreeImage's loader reads sample for sample (its generic strip loader): 8 or 16-bit unsigned RGB, RGB
// with one extra sample, which it takes for alpha, or min-is-black grey, in interleaved strips; and grey with one
// extra sample, its alpha, which that loader gets wrong (IsGreyWithExtraSamples): read here as the picture it is,
// in strips or tiles, interleaved or in separate planes.
bool ReadStoredLayout(TIFF* tiff, uint64_t maxPixels, StoredLayout& layout) {
  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  uint16_t samples = 0, bitsPerSample = 0, photometric = 0, planar = 0, compression = 0;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) ||
      !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bitsPerSample) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression) ||
      !TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip))
    return false;
  TIFFGetField(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  const bool colour = photometric == PHOTOMETRIC_RGB && (samples == 3 || samples == 4);
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK && (samples == 1 || samples == 2);
  const bool tiled = TIFFIsTiled(tiff) != 0;
  layout.separatePlanes = planar == PLANARCONFIG_SEPARATE && samples > 1;
  // Other pictures in tiles or planes are left to FreeImage, which reads them right.
  if ((tiled || layout.separatePlanes) && !(grey && samples == 2)) return false;
  if ((!colour && !grey) || (bitsPerSample != 8 && bitsPerSample != 16) || sampleFormat != SAMPLEFORMAT_UINT ||
      (planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE) || !IsPlainCompression(compression))
    return false;
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX ||
      uint64_t{width} * uint64_t{height} > maxPixels)
    return false;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  layout.samples = samples;
  layout.bytesPerSample = bitsPerSample / 8;
  layout.associatedAlpha = WithAlpha(samples) && StoresAssociatedAlpha(tiff);
  if (tiled) return ReadTileLayout(tiff, layout);
  layout.rowsPerStrip = std::min(rowsPerStrip == 0 ? height : rowsPerStrip, height);
  const uint64_t scanlineBytes = uint64_t{width} * layout.PieceSamples() * layout.bytesPerSample;
  return static_cast<uint64_t>(TIFFScanlineSize64(tiff)) == scanlineBytes &&
         TIFFNumberOfStrips(tiff) == uint64_t{layout.Bands()} * layout.Planes();
}

// The bytes of one strip or tile.
size_t PieceBytes(const StoredLayout& layout) {
  if (layout.InterleavedStrips()) return 0;
  const size_t pieceWidth = layout.tileWidth > 0 ? layout.tileWidth : static_cast<size_t>(layout.width);
  const size_t pieceRows = layout.tileWidth > 0 ? layout.tileLength : layout.rowsPerStrip;
  return pieceWidth * pieceRows * layout.PieceSamples() * layout.bytesPerSample;
}

// The `index`th band of `rows` rows, a strip or a row of tiles, into `band` as interleaved strips store it: a band
// of tiles or planes is gathered there through `piece` (PieceBytes), a tile or a plane's strip at a time. The
// bytes read, fewer for a band cut short; -1 for one that cannot be decoded.
tmsize_t ReadBand(TIFF* reader, const StoredLayout& layout, uint32_t index, int rows, CPixelBytes& piece,
                  uint8_t* band) {
  const size_t rowBytes = layout.RowBytes();
  const auto wanted = static_cast<tmsize_t>(rowBytes * static_cast<size_t>(rows));
  if (layout.InterleavedStrips()) return TIFFReadEncodedStrip(reader, index, band, wanted);
  const size_t sampleBytes = layout.bytesPerSample, pixelBytes = sampleBytes * layout.samples;
  const size_t pieceWidth = layout.tileWidth > 0 ? layout.tileWidth : static_cast<size_t>(layout.width);
  const size_t pieceRowBytes = pieceWidth * sampleBytes * layout.PieceSamples();
  const uint32_t across = layout.tileWidth > 0 ? layout.TilesAcross() : 1;
  for (uint32_t column = 0; column < across; ++column) {
    const size_t firstX = column * pieceWidth;
    const size_t columns = std::min(pieceWidth, static_cast<size_t>(layout.width) - firstX);
    for (int plane = 0; plane < layout.Planes(); ++plane) {
      // Tiles are stored whole, also where they reach past the picture; a plane's strips follow the plane before.
      const auto pieceWanted =
          static_cast<tmsize_t>(layout.tileWidth > 0 ? piece.size() : pieceRowBytes * static_cast<size_t>(rows));
      const tmsize_t read =
          layout.tileWidth > 0
              ? TIFFReadEncodedTile(reader,
                                    TIFFComputeTile(reader, static_cast<uint32_t>(firstX), index * layout.rowsPerStrip,
                                                    0, static_cast<uint16_t>(plane)),
                                    piece.data(), pieceWanted)
              : TIFFReadEncodedStrip(reader, index + static_cast<uint32_t>(plane) * layout.Bands(), piece.data(),
                                     pieceWanted);
      if (read != pieceWanted) return read == -1 ? -1 : 0;
      for (int row = 0; row < rows; ++row) {
        const uint8_t* from = piece.data() + pieceRowBytes * static_cast<size_t>(row);
        uint8_t* to = band + rowBytes * static_cast<size_t>(row) + firstX * pixelBytes + plane * sampleBytes;
        if (!layout.separatePlanes) {
          std::memcpy(to, from, columns * pixelBytes);
          continue;
        }
        for (size_t x = 0; x < columns; ++x, from += sampleBytes, to += pixelBytes) std::memcpy(to, from, sampleBytes);
      }
    }
  }
  return wanted;
}

// libtiff's file over an open file, read at positions; none for a stream without a file behind it.
std::optional<TiffFile> PositionalFile(std::FILE* file) {
  if (::fseeko(file, 0, SEEK_END) != 0) return std::nullopt;
  const off_t size = ::ftello(file);
  if (size <= 0) return std::nullopt;
  return TiffFile{nullptr, file, nullptr, static_cast<uint64_t>(size), 0};
}

// Decodes the file that `file` reads (from its start).
TiffDecodeOutcome Decode(const TiffFile& file, uint16_t orientation, uint64_t maxPixels, CTiffPicture& picture,
                         const std::atomic<bool>* abandon) {
  TiffFile source = file;
  const TiffHandle tiff = OpenMemory(source, "r");
  StoredLayout layout;
  if (!tiff || !ReadStoredLayout(tiff.get(), maxPixels, layout)) return TiffDecodeOutcome::kNotTaken;
  layout.map = MapStoredToShown(orientation, layout.width, layout.height);
  CSharedPixelBuffer pixels(layout.map.shownWidth, layout.map.shownHeight, layout.bytesPerSample);
  CSharedPixelBuffer alpha;
  const bool withAlpha = WithAlpha(layout.samples);
  if (withAlpha) alpha = CSharedPixelBuffer(layout.map.shownWidth, layout.map.shownHeight, layout.bytesPerSample, 1);
  layout.pixels = pixels.WritePixels();
  layout.stride = pixels.GetStride();
  if (withAlpha) {
    layout.alpha = alpha.WritePixels();
    layout.alphaStride = alpha.GetStride();
  }
  if (!layout.pixels || (withAlpha && !layout.alpha)) return TiffDecodeOutcome::kNoMemory;

  // Each thread reads through a handle of its own on the same bytes; the first uses the one opened here.
  const uint32_t strips = layout.Bands();
  const uint32_t stripsPerRun = StripsPerRun(layout);
  const uint32_t runs = (strips - 1) / stripsPerRun + 1;
  std::atomic<uint32_t> nextRun{0}, decodedStrips{0};
  std::atomic<bool> damaged{false}, incomplete{false};
  vl::os::RunOnThreads(WorkersFor(runs), [&](int worker) {
    // libtiff reads the header from where the file stands.
    TiffFile ownSource = file;
    TiffHandle ownHandle;
    TIFF* reader = tiff.get();
    if (worker > 0) {
      ownHandle = OpenMemory(ownSource, "r");
      reader = ownHandle.get();
    }
    if (!reader) return;
    CPixelBytes strip, piece;
    try {
      strip.resize(layout.RowBytes() * layout.rowsPerStrip);
      piece.resize(PieceBytes(layout));
    } catch (...) {
      return;
    }
    for (uint32_t run = nextRun++; run < runs && !damaged && !incomplete; run = nextRun++) {
      for (uint32_t index = run * stripsPerRun; index < std::min(strips, (run + 1) * stripsPerRun); ++index) {
        if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) {
          incomplete = true;
          return;
        }
        const int firstRow = static_cast<int>(index * layout.rowsPerStrip);
        const int rows = std::min(static_cast<int>(layout.rowsPerStrip), layout.height - firstRow);
        const auto wanted = static_cast<tmsize_t>(layout.RowBytes() * static_cast<size_t>(rows));
        const tmsize_t read = ReadBand(reader, layout, index, rows, piece, strip.data());
        // FreeImage's loader gives up on the picture when a strip fails; a strip that comes back short it would
        // show in part, which is left to it (grey with alpha it is not given: ReadTiffGreyWithAlpha).
        if (read == -1) damaged = true;
        if (read != wanted) incomplete = true;
        if (read != wanted) return;
        for (int row = 0; row < rows; ++row) {
          const uint8_t* stored = strip.data() + layout.RowBytes() * static_cast<size_t>(row);
          if (layout.bytesPerSample == 2)
            SpreadStoredRow<uint16_t>(layout, stored, firstRow + row);
          else
            SpreadStoredRow<uint8_t>(layout, stored, firstRow + row);
        }
        ++decodedStrips;
      }
    }
  });
  if (damaged) return TiffDecodeOutcome::kDamaged;
  // A thread that could not have its handle or memory left its runs to the others; none may be missing.
  if (incomplete || decodedStrips != strips) return TiffDecodeOutcome::kNotTaken;

  uint32_t profileSize = 0;
  const void* profileData = nullptr;
  if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileSize, &profileData) && profileData && profileSize > 0) {
    const auto* bytes = static_cast<const uint8_t*>(profileData);
    picture.profile.assign(bytes, bytes + profileSize);
  }
  picture.pixels = std::move(pixels);
  picture.alpha = std::move(alpha);
  picture.grey = layout.samples <= 2;
  picture.associatedAlpha = layout.associatedAlpha;
  return TiffDecodeOutcome::kDecoded;
}

}  // namespace

TiffDecodeOutcome DecodeTiff(std::span<const uint8_t> file, uint16_t orientation, uint64_t maxPixels,
                             CTiffPicture& picture) {
  return Decode(TiffFile{file.data(), nullptr, nullptr, file.size(), 0}, orientation, maxPixels, picture, nullptr);
}

TiffDecodeOutcome DecodeTiff(std::FILE* file, uint16_t orientation, uint64_t maxPixels, CTiffPicture& picture,
                             const std::atomic<bool>* abandon) {
  const std::optional<TiffFile> source = PositionalFile(file);
  if (!source) return TiffDecodeOutcome::kNotTaken;
  return Decode(*source, orientation, maxPixels, picture, abandon);
}

uint16_t ReadTiffOrientation(std::FILE* file) {
  std::optional<TiffFile> source = PositionalFile(file);
  const TiffHandle tiff = source ? OpenMemory(*source, "r") : TiffHandle();
  uint16_t orientation = 1;
  if (!tiff || TIFFGetField(tiff.get(), TIFFTAG_ORIENTATION, &orientation) != 1) return 1;
  return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool ReadTiffAssociatedAlpha(std::FILE* file) {
  std::optional<TiffFile> source = PositionalFile(file);
  const TiffHandle tiff = source ? OpenMemory(*source, "r") : TiffHandle();
  return tiff && StoresAssociatedAlpha(tiff.get());
}

bool ReadTiffGreyWithAlphaSize(std::FILE* file, uint32_t& width, uint32_t& height, int& bitsPerPixel) {
  std::optional<TiffFile> source = PositionalFile(file);
  const TiffHandle tiff = source ? OpenMemory(*source, "r") : TiffHandle();
  StoredLayout layout;
  if (!tiff || !ReadStoredLayout(tiff.get(), UINT64_MAX, layout) || !layout.IsGreyWithAlpha()) return false;
  width = static_cast<uint32_t>(layout.width);
  height = static_cast<uint32_t>(layout.height);
  bitsPerPixel = 8 * layout.samples * layout.bytesPerSample;
  return true;
}

bool ReadTiffGreyWithAlpha(std::FILE* file) {
  std::optional<TiffFile> source = PositionalFile(file);
  // A stream without a file behind it (bytes in memory) is read whole.
  CPixelBytes bytes;
  if (source && ::fileno(file) < 0) {
    if (!ReadWholeStream(file, bytes)) return false;
    source = TiffFile{bytes.data(), nullptr, nullptr, bytes.size(), 0};
  }
  const TiffHandle tiff = source ? OpenMemory(*source, "r") : TiffHandle();
  uint16_t photometric = 0, samples = 0;
  return tiff && TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric) &&
         TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples) &&
         IsGreyWithExtraSamples(photometric, samples);
}

namespace {

// The fields FreeImage's writer gives a picture, set in its order, with `rowsPerStrip` or, for none, libtiff's
// default strip size as the writer asks for it.
bool SetWriterFields(TIFF* tiff, const StoredLayout& layout, std::span<const uint8_t> profile, uint32_t length,
                     uint32_t rowsPerStrip, const CTiffDescription& description) {
  const uint16_t photometric = layout.samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
  bool set = true;
  if (WithAlpha(layout.samples)) {
    const uint16_t alpha[1] = {layout.associatedAlpha ? uint16_t{EXTRASAMPLE_ASSOCALPHA}
                                                      : uint16_t{EXTRASAMPLE_UNASSALPHA}};
    set = set && TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, alpha);
  }
  set = set && TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
  if (!profile.empty())
    set = set && TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
  set = set && TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(layout.width)) &&
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, length) &&
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(layout.samples)) &&
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(8 * layout.bytesPerSample)) &&
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) &&
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
        TIFFSetField(tiff, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  if (!set) return false;
  const uint32_t strip = rowsPerStrip > 0 ? rowsPerStrip : TIFFDefaultStripSize(tiff, static_cast<uint32_t>(-1));
  if (!description.xmp.empty() &&
      !TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(description.xmp.size()), description.xmp.data()))
    return false;
  return TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, strip) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TIFFSetField(tiff, TIFFTAG_XRESOLUTION, description.xDotsPerInch) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, description.yDotsPerInch) &&
         TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, uint32_t{0}) &&
         TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
         TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_NONE) &&
         TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
}

// The strips of a run of rows coded apart from the rest: LZW starts afresh with every strip, so the strips that a
// writer of the run's rows alone produces are the ones the writer of the whole picture would. The writer's file is
// the thread's own block, used again for its next run (a fresh block for every run costs more in page faults than
// the coding itself). `strips` gets where each strip lies in it.
struct StripPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
};

struct EncodedRun {
  CPixelBytes bytes;
  std::vector<StripPlace> places;
};

bool EncodeRun(const StoredLayout& layout, int firstRow, int rows, CPixelBytes& row, CPixelBytes& scratch,
               std::vector<StripPlace>& strips) {
  TiffFile target{nullptr, nullptr, &scratch, 0, 0};
  const TiffHandle tiff = OpenMemory(target, "w");
  if (!tiff || !SetWriterFields(tiff.get(), layout, {}, static_cast<uint32_t>(rows), layout.rowsPerStrip, {}))
    return false;
  // As FreeImage's writer does, row by row from a copy: the differencing works on the row it is given.
  for (int index = 0; index < rows; ++index) {
    if (layout.bytesPerSample == 2)
      GatherStoredRow<uint16_t>(layout, row.data(), firstRow + index);
    else
      GatherStoredRow<uint8_t>(layout, row.data(), firstRow + index);
    if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<uint32_t>(index), 0) < 0) return false;
  }
  if (!TIFFFlushData(tiff.get())) return false;
  strips.clear();
  for (uint32_t strip = 0; strip < TIFFNumberOfStrips(tiff.get()); ++strip) {
    const StripPlace place{TIFFGetStrileOffset(tiff.get(), strip), TIFFGetStrileByteCount(tiff.get(), strip)};
    if (place.size == 0 || place.offset + place.size > target.size) return false;
    strips.push_back(place);
  }
  return true;
}

// A file this far written is handed to the disk on the way (the sync at the end has less to wait for).
constexpr uint64_t kWritebackBytes = uint64_t{16} << 20;

// libtiff's file: an open file being written.
tmsize_t ReadStream(thandle_t handle, void* buffer, tmsize_t count) {
  return count <= 0 ? 0
                    : static_cast<tmsize_t>(std::fread(buffer, 1, static_cast<size_t>(count),
                                                       static_cast<std::FILE*>(handle)));
}

tmsize_t WriteStream(thandle_t handle, void* buffer, tmsize_t count) {
  return count <= 0 ? 0
                    : static_cast<tmsize_t>(std::fwrite(buffer, 1, static_cast<size_t>(count),
                                                        static_cast<std::FILE*>(handle)));
}

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<std::FILE*>(handle);
  if (offset > kMaxFileOffset || ::fseeko(stream, static_cast<off_t>(offset), whence) != 0)
    return static_cast<toff_t>(-1);
  return static_cast<toff_t>(::ftello(stream));
}

toff_t StreamSize(thandle_t handle) {
  auto* stream = static_cast<std::FILE*>(handle);
  const off_t here = ::ftello(stream);
  if (here < 0 || ::fseeko(stream, 0, SEEK_END) != 0) return 0;
  const off_t size = ::ftello(stream);
  ::fseeko(stream, here, SEEK_SET);
  return size < 0 ? 0 : static_cast<toff_t>(size);
}

int NoMapping(thandle_t, void**, toff_t*) { return 0; }

}  // namespace

bool EncodeTiff(const CSharedPixelBuffer& pixels, const CSharedPixelBuffer& alpha, uint16_t orientation, bool grey,
                std::span<const uint8_t> profile, std::FILE* file, const CTiffDescription& description) {
  if (pixels.IsEmpty() || pixels.GetChannels() != 3 ||
      (pixels.GetBytesPerSample() != 1 && pixels.GetBytesPerSample() != 2))
    return false;
  const bool hasAlpha = !alpha.IsEmpty();
  if (hasAlpha && (alpha.GetWidth() != pixels.GetWidth() || alpha.GetHeight() != pixels.GetHeight() ||
                   alpha.GetBytesPerSample() != pixels.GetBytesPerSample() || alpha.GetChannels() != 1))
    return false;
  const bool quarter = orientation >= 5 && orientation <= 8;
  StoredLayout layout;
  layout.width = quarter ? pixels.GetHeight() : pixels.GetWidth();
  layout.height = quarter ? pixels.GetWidth() : pixels.GetHeight();
  layout.samples = (grey ? 1 : 3) + (hasAlpha ? 1 : 0);
  layout.bytesPerSample = pixels.GetBytesPerSample();
  // Opaque colour is the same either way: such a picture is written as FreeImage's writer writes it.
  layout.associatedAlpha = hasAlpha && description.associatedAlpha && !IsFullyOpaque(alpha);
  layout.map = MapStoredToShown(orientation, layout.width, layout.height);
  // Only read: the layout serves both directions.
  layout.pixels = const_cast<uint8_t*>(pixels.ReadPixels());
  layout.stride = pixels.GetStride();
  if (hasAlpha) {
    layout.alpha = const_cast<uint8_t*>(alpha.ReadPixels());
    layout.alphaStride = alpha.GetStride();
  }

  // The whole file's writer first, for its strip size; the strips come from the runs' writers.
  TiffHandle tiff(TIFFClientOpen("", "w", file, ReadStream, WriteStream, SeekStream, CloseNothing, StreamSize,
                                 NoMapping, UnmapNothing));
  if (!tiff || !SetWriterFields(tiff.get(), layout, profile, static_cast<uint32_t>(layout.height), 0, description) ||
      !TIFFGetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, &layout.rowsPerStrip) || layout.rowsPerStrip == 0)
    return false;
  layout.rowsPerStrip = std::min(layout.rowsPerStrip, static_cast<uint32_t>(layout.height));
  const uint32_t strips = (static_cast<uint32_t>(layout.height) - 1) / layout.rowsPerStrip + 1;
  const uint32_t stripsPerRun = StripsPerRun(layout);
  const uint32_t runCount = (strips - 1) / stripsPerRun + 1;
  // Each thread codes the next run into a block of its own and leaves it with the runs coded before; whichever
  // thread finds the next run in the file's order there writes it, and the ones after it that are ready, while the
  // others go on coding: the file grows while the picture is coded, in the order of its strips. Blocks go back to
  // a pool once written (fresh ones for every run would cost more in page faults than the coding).
  const size_t runBytes = layout.RowBytes() * layout.rowsPerStrip * stripsPerRun;
  std::atomic<uint32_t> nextRun{0};
  std::atomic<bool> failed{false};
  std::mutex mutex;
  std::map<uint32_t, EncodedRun> coded;
  std::vector<CPixelBytes> pool;
  uint32_t writtenRuns = 0;
  bool writing = false;
  // Bytes written since the system was last asked to start writing them to the disk.
  uint64_t unsynced = 0;
  // Writes the coded runs that are next in order, while this thread is the one writing.
  auto writeReadyRuns = [&](std::unique_lock<std::mutex>& lock) {
    writing = true;
    for (auto next = coded.find(writtenRuns); next != coded.end() && !failed; next = coded.find(writtenRuns)) {
      EncodedRun run = std::move(next->second);
      coded.erase(next);
      uint32_t strip = writtenRuns * stripsPerRun;
      lock.unlock();
      for (const StripPlace& place : run.places) {
        const auto size = static_cast<tmsize_t>(place.size);
        if (TIFFWriteRawStrip(tiff.get(), strip++, run.bytes.data() + place.offset, size) != size) failed = true;
        unsynced += place.size;
      }
      if (unsynced >= kWritebackBytes) {
        vl::os::StartWriteback(file);
        unsynced = 0;
      }
      lock.lock();
      pool.push_back(std::move(run.bytes));
      ++writtenRuns;
    }
    writing = false;
  };
  vl::os::RunOnThreads(WorkersFor(runCount), [&](int) {
    CPixelBytes row;
    try {
      row.resize(layout.RowBytes());
    } catch (...) {
      return;
    }
    for (uint32_t index = nextRun++; index < runCount && !failed; index = nextRun++) {
      EncodedRun run;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!pool.empty()) {
          run.bytes = std::move(pool.back());
          pool.pop_back();
        }
      }
      const auto firstRow = static_cast<int>(index * stripsPerRun * layout.rowsPerStrip);
      const int rows = std::min(static_cast<int>(stripsPerRun * layout.rowsPerStrip), layout.height - firstRow);
      bool encoded = false;
      try {
        // LZW gives at most one code of at most 12 bits for every byte, and a clear code now and then: a strip
        // rarely grows by more than half.
        if (run.bytes.size() < runBytes * 3 / 2 + 4096) run.bytes.resize(runBytes * 3 / 2 + 4096);
        run.places.reserve(stripsPerRun);
        encoded = EncodeRun(layout, firstRow, rows, row, run.bytes, run.places);
      } catch (...) {
      }
      std::unique_lock<std::mutex> lock(mutex);
      if (!encoded) {
        failed = true;
        return;
      }
      coded.emplace(index, std::move(run));
      if (!writing) writeReadyRuns(lock);
    }
  });
  // A thread that could not have its memory left its runs to the others; none may be missing.
  if (failed || writtenRuns != runCount || !TIFFFlush(tiff.get())) return false;
  tiff.reset();
  return true;
}
