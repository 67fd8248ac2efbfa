#include "platform/codecs/jpeg_codec.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/codecs/grey_value.h"
#include "platform/codecs/jpeg_scan_bits.h"
#include "platform/codecs/orientation_map.h"
#include "platform/os/thread.h"

// libjpeg reports errors by calling back, and its callback here jumps back to the step that called the library:
// every step below runs under its own jump point and keeps no C++ object alive across libjpeg's calls, so that a
// jump skips no destructor.

namespace {

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

struct ErrorManager {
  jpeg_error_mgr library{};
  std::jmp_buf jump{};
  bool damaged = false;
  // Off while the colour profile is read, which FreeImage does before any data can be judged.
  bool judgeWarnings = true;
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void JudgeMessage(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level >= 0 || !errors->judgeWarnings) return;
  // libjpeg passes on only the first warning of a picture, so only the first one reaches FreeImage's loader.
  if (cinfo->err->num_warnings == 0) {
    char text[JMSG_LENGTH_MAX];
    cinfo->err->format_message(cinfo, text);
    errors->damaged = IsJpegDamageMessage(text);
  }
  ++cinfo->err->num_warnings;
}

// Rows handed to libjpeg at a time when a band is turned or spread out on the way.
constexpr int kBandRows = 16;

struct Decompressor {
  Decompressor() {
    cinfo.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = JumpOnError;
    errors.library.emit_message = JudgeMessage;
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  jpeg_decompress_struct cinfo{};
  ErrorManager errors;
  bool created = false;
};

bool ReadHeader(Decompressor& decompressor, std::span<const uint8_t> file) {
  j_decompress_ptr cinfo = &decompressor.cinfo;
  if (setjmp(decompressor.errors.jump)) return false;
  jpeg_create_decompress(cinfo);
  decompressor.created = true;
  jpeg_mem_src(cinfo, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
  return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

// The profile as FreeImage's loader assembles it from its chunks; false when there is none or it is incomplete.
bool ReadProfile(Decompressor& decompressor, JOCTET** data, unsigned* length) {
  if (setjmp(decompressor.errors.jump)) return false;
  decompressor.errors.judgeWarnings = false;
  const bool found = jpeg_read_icc_profile(&decompressor.cinfo, data, length);
  decompressor.errors.judgeWarnings = true;
  return found;
}

// FreeImage's choice of the decoder's scale for a size hint.
unsigned ScaleDenominator(const jpeg_decompress_struct& cinfo, int bound) {
  if (bound <= 0) return 1;
  const double scale = std::max<double>(cinfo.image_width, cinfo.image_height) / static_cast<double>(bound);
  if (scale >= 8) return 8;
  if (scale >= 4) return 4;
  if (scale >= 2) return 2;
  return 1;
}

bool SetOutput(Decompressor& decompressor, int bound, bool grey) {
  j_decompress_ptr cinfo = &decompressor.cinfo;
  if (setjmp(decompressor.errors.jump)) return false;
  cinfo->scale_num = 1;
  cinfo->scale_denom = ScaleDenominator(*cinfo, bound);
  cinfo->out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_calc_output_dimensions(cinfo);
  return true;
}

// How the stored rows meet the buffer: straight as its own rows, or through a band of rows that is spread into the
// buffer turned (decoding) or gathered from it (encoding), a grey band holding one sample a pixel (the grey of
// grey_value.h when encoding).
struct BandLayout {
  uint8_t* pixels = nullptr;
  size_t stride = 0;
  COrientationMap map;
  int components = 3;
  bool direct = false;
  uint8_t* band = nullptr;
  size_t bandStride = 0;
  // When encoding, where the band's rows come from in place of the buffer.
  const CJpegRowSource* rows = nullptr;
};

// Calls visit(band pixel, buffer pixel) for every pixel of `rows` stored rows from `storedY`, walking the buffer
// along its rows.
template <typename Visit>
void ForEachBandPixel(const BandLayout& layout, int storedY, int rows, int storedWidth, Visit visit) {
  const COrientationMap& map = layout.map;
  const auto stride = static_cast<ptrdiff_t>(layout.stride);
  // Byte steps in the buffer for one stored pixel to the right and one stored row down.
  const CStoredRowPlace firstRow = PlaceOfStoredRow(layout.pixels, layout.stride, 3, map, storedY);
  const ptrdiff_t stepX = firstRow.step;
  const ptrdiff_t stepY = map.yy * stride + map.xy * 3;
  uint8_t* origin = firstRow.first;
  const int components = layout.components;
  if (map.xx == 0) {
    // A quarter turn: a stored column is a shown row, so the band is walked column by column.
    for (int x = 0; x < storedWidth; ++x) {
      for (int row = 0; row < rows; ++row)
        visit(layout.band + row * layout.bandStride + x * components, origin + x * stepX + row * stepY);
    }
    return;
  }
  for (int row = 0; row < rows; ++row) {
    for (int x = 0; x < storedWidth; ++x)
      visit(layout.band + row * layout.bandStride + x * components, origin + row * stepY + x * stepX);
  }
}

void SpreadBand(const BandLayout& target, int storedY, int rows, int storedWidth) {
  const bool colour = target.components == 3;
  ForEachBandPixel(target, storedY, rows, storedWidth, [colour](const uint8_t* from, uint8_t* to) {
    if (colour) {
      std::memcpy(to, from, 3);
    } else {
      to[0] = to[1] = to[2] = from[0];
    }
  });
}

void GatherBand(const BandLayout& source, int storedY, int rows, int storedWidth) {
  const bool colour = source.components == 3;
  ForEachBandPixel(source, storedY, rows, storedWidth, [colour](uint8_t* to, const uint8_t* from) {
    if (colour) {
      std::memcpy(to, from, 3);
    } else {
      to[0] = GreyOfPixel<uint8_t>(from);
    }
  });
}

// Decodes the rows into the target, or band by band into the sink when there is one.
bool ReadRows(Decompressor& decompressor, const BandLayout& target, const std::atomic<bool>* abandon,
              CJpegRowSink* sink = nullptr) {
  j_decompress_ptr cinfo = &decompressor.cinfo;
  if (setjmp(decompressor.errors.jump)) return false;
  jpeg_start_decompress(cinfo);
  const int width = static_cast<int>(cinfo->output_width);
  JSAMPROW rows[kBandRows];
  while (cinfo->output_scanline < cinfo->output_height) {
    if (abandon != nullptr && abandon->load(std::memory_order_relaxed)) return false;
    const int first = static_cast<int>(cinfo->output_scanline);
    const int count = std::min<int>(kBandRows, static_cast<int>(cinfo->output_height) - first);
    uint8_t* band = target.band;
    if (uint8_t* given = sink != nullptr ? sink->BandMemory(count, target.bandStride) : nullptr) band = given;
    for (int row = 0; row < count; ++row) {
      rows[row] = target.direct ? target.pixels + target.stride * static_cast<size_t>(first + row)
                                : band + target.bandStride * static_cast<size_t>(row);
    }
    int done = 0;
    while (done < count) {
      const JDIMENSION read = jpeg_read_scanlines(cinfo, rows + done, static_cast<JDIMENSION>(count - done));
      if (read == 0) return false;
      done += static_cast<int>(read);
    }
    if (sink != nullptr) {
      sink->Take(first, count, band, target.bandStride);
    } else if (!target.direct) {
      SpreadBand(target, first, count, width);
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

}  // namespace

bool IsJpegDamageMessage(const char* message) {
  return StartsWith(message, "Premature end of JPEG file") || StartsWith(message, "Corrupt JPEG data") ||
         StartsWith(message, "Inconsistent progression sequence");
}

namespace {

// Reads the header and the colour profile of a colour or grey picture of at most `maxPixels` pixels and sets the
// decoder's output for it; false for any other picture.
bool OpenPicture(Decompressor& decompressor, std::span<const uint8_t> file, int bound, uint64_t maxPixels,
                 std::vector<uint8_t>& profile, bool& grey) {
  const jpeg_decompress_struct& cinfo = decompressor.cinfo;
  if (file.empty() || !ReadHeader(decompressor, file)) return false;
  const bool colour = cinfo.num_components == 3 &&
                      (cinfo.jpeg_color_space == JCS_YCbCr || cinfo.jpeg_color_space == JCS_RGB);
  grey = cinfo.num_components == 1 && cinfo.jpeg_color_space == JCS_GRAYSCALE;
  if ((!colour && !grey) || cinfo.data_precision != 8 ||
      uint64_t{cinfo.image_width} * uint64_t{cinfo.image_height} > maxPixels) {
    return false;
  }
  JOCTET* profileData = nullptr;
  unsigned profileLength = 0;
  if (ReadProfile(decompressor, &profileData, &profileLength)) {
    profile.assign(profileData, profileData + profileLength);
    std::free(profileData);
  }
  return SetOutput(decompressor, bound, grey) && cinfo.output_width > 0 && cinfo.output_height > 0;
}

}  // namespace

JpegDecodeOutcome DecodeJpeg(std::span<const uint8_t> file, uint16_t orientation, int bound, uint64_t maxPixels,
                             CJpegPicture& picture, const std::atomic<bool>* abandon) {
  Decompressor decompressor;
  const jpeg_decompress_struct& cinfo = decompressor.cinfo;
  bool grey = false;
  if (!OpenPicture(decompressor, file, bound, maxPixels, picture.profile, grey)) return JpegDecodeOutcome::kNotTaken;
  const bool colour = !grey;
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);

  BandLayout target;
  target.map = MapStoredToShown(orientation, width, height);
  CSharedPixelBuffer pixels(target.map.shownWidth, target.map.shownHeight, 1);
  target.pixels = pixels.WritePixels();
  if (!target.pixels) return JpegDecodeOutcome::kNoMemory;
  target.stride = pixels.GetStride();
  target.components = grey ? 1 : 3;
  target.direct = colour && (orientation < 2 || orientation > 8);
  std::vector<uint8_t> band;
  if (!target.direct) {
    target.bandStride = static_cast<size_t>(width) * target.components;
    band.resize(target.bandStride * kBandRows);
    target.band = band.data();
  }
  if (!ReadRows(decompressor, target, abandon)) {
    return decompressor.errors.damaged ? JpegDecodeOutcome::kDamaged : JpegDecodeOutcome::kNotTaken;
  }
  if (decompressor.errors.damaged) return JpegDecodeOutcome::kDamaged;
  picture.pixels = std::move(pixels);
  picture.grey = grey;
  return JpegDecodeOutcome::kDecoded;
}

JpegDecodeOutcome DecodeJpegRows(std::span<const uint8_t> file, uint64_t maxPixels, CJpegRowSink& sink,
                                 std::vector<uint8_t>& profile) {
  Decompressor decompressor;
  const jpeg_decompress_struct& cinfo = decompressor.cinfo;
  bool grey = false;
  if (!OpenPicture(decompressor, file, 0, maxPixels, profile, grey)) return JpegDecodeOutcome::kNotTaken;
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  if (!sink.Begin(width, height, grey)) return JpegDecodeOutcome::kNotTaken;
  BandLayout target;
  target.components = grey ? 1 : 3;
  target.bandStride = static_cast<size_t>(width) * target.components;
  std::vector<uint8_t> band(target.bandStride * kBandRows);
  target.band = band.data();
  if (!ReadRows(decompressor, target, nullptr, &sink)) {
    return decompressor.errors.damaged ? JpegDecodeOutcome::kDamaged : JpegDecodeOutcome::kNotTaken;
  }
  return decompressor.errors.damaged ? JpegDecodeOutcome::kDamaged : JpegDecodeOutcome::kDecoded;
}

namespace {

// Bytes that live while a picture is coded, where a band outgrows its share of pixel memory: ordinary pages, of
// which only those written cost anything, left unfilled on resize.
template <typename T>
struct ScratchAllocator {
  using value_type = T;
  ScratchAllocator() = default;
  template <typename U>
  explicit ScratchAllocator(const ScratchAllocator<U>&) {}
  T* allocate(size_t count) {
    if (void* memory = std::malloc(count * sizeof(T))) return static_cast<T*>(memory);
    throw std::bad_alloc();
  }
  void deallocate(T* memory, size_t) { std::free(memory); }
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  bool operator==(const ScratchAllocator&) const { return true; }
};
using ScratchBytes = std::vector<uint8_t, ScratchAllocator<uint8_t>>;

// The encoder's output grows in the caller's pixel memory, or fills a slice of memory given and moves on to scratch
// bytes should it outgrow it.
struct ByteDestination {
  jpeg_destination_mgr library{};
  CPixelBytes* bytes = nullptr;
  std::span<uint8_t> slice;
  ScratchBytes* scratch = nullptr;
  size_t used = 0;

  uint8_t* Data() {
    if (bytes != nullptr) return bytes->data();
    return scratch->empty() ? slice.data() : scratch->data();
  }
  size_t Size() const {
    if (bytes != nullptr) return bytes->size();
    return scratch->empty() ? slice.size() : scratch->size();
  }
  void Resize(size_t size) {
    if (bytes != nullptr) {
      bytes->resize(size);
    } else if (scratch->empty()) {
      scratch->resize(size);
      std::memcpy(scratch->data(), slice.data(), slice.size());
    } else {
      scratch->resize(size);
    }
  }
};

void StartBytes(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<ByteDestination*>(cinfo->dest);
  destination->library.next_output_byte = destination->Data();
  destination->library.free_in_buffer = destination->Size();
}

boolean GrowBytes(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<ByteDestination*>(cinfo->dest);
  const size_t used = destination->Size();
  bool grown = true;
  try {
    destination->Resize(used * 2);
  } catch (...) {
    grown = false;
  }
  if (!grown) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  destination->library.next_output_byte = destination->Data() + used;
  destination->library.free_in_buffer = destination->Size() - used;
  return TRUE;
}

void EndBytes(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<ByteDestination*>(cinfo->dest);
  destination->used = destination->Size() - destination->library.free_in_buffer;
}

struct Compressor {
  Compressor() {
    cinfo.err = jpeg_std_error(&errors.library);
    errors.library.error_exit = JumpOnError;
  }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
  jpeg_compress_struct cinfo{};
  ErrorManager errors;
  ByteDestination destination;
  bool created = false;
};

// FreeImage's profile chunks: "ICC_PROFILE", a zero, the chunk's number from 1 and the number of chunks, then
// at most this many bytes of the profile.
constexpr size_t kProfileBytesPerMarker = 65519;

void WriteProfile(j_compress_ptr cinfo, std::span<const uint8_t> profile) {
  const size_t chunks = (profile.size() + kProfileBytesPerMarker - 1) / kProfileBytesPerMarker;
  for (size_t chunk = 0; chunk < chunks; ++chunk) {
    const size_t offset = chunk * kProfileBytesPerMarker;
    const size_t length = std::min(kProfileBytesPerMarker, profile.size() - offset);
    jpeg_write_m_header(cinfo, JPEG_APP0 + 2, static_cast<unsigned>(length + 14));
    for (const char letter : std::string_view("ICC_PROFILE", 12)) jpeg_write_m_byte(cinfo, letter);
    jpeg_write_m_byte(cinfo, static_cast<int>(chunk + 1));
    jpeg_write_m_byte(cinfo, static_cast<int>(chunks));
    for (size_t index = 0; index < length; ++index) jpeg_write_m_byte(cinfo, profile[offset + index]);
  }
}

struct EncodeSettings {
  int width = 0, height = 0;
  bool grey = false;
  int quality = 95;
  CLumaSampling sampling;
};

// Creates the writer with its destination and the settings: FreeImage's, for a picture `settings.height` rows high.
// Runs under the caller's jump point.
void StartWriter(Compressor& compressor, const EncodeSettings& settings) {
  j_compress_ptr cinfo = &compressor.cinfo;
  jpeg_create_compress(cinfo);
  compressor.created = true;
  compressor.destination.library.init_destination = StartBytes;
  compressor.destination.library.empty_output_buffer = GrowBytes;
  compressor.destination.library.term_destination = EndBytes;
  cinfo->dest = &compressor.destination.library;
  cinfo->image_width = static_cast<JDIMENSION>(settings.width);
  cinfo->image_height = static_cast<JDIMENSION>(settings.height);
  cinfo->in_color_space = settings.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  cinfo->input_components = settings.grey ? 1 : 3;
  jpeg_set_defaults(cinfo);
  // FreeImage's new bitmaps are at 72 dpi; the reader's JFIF segment takes the place of this one anyway.
  cinfo->X_density = 72;
  cinfo->Y_density = 72;
  cinfo->density_unit = 1;
  if (!settings.grey) {
    cinfo->comp_info[0].h_samp_factor = settings.sampling.x;
    cinfo->comp_info[0].v_samp_factor = settings.sampling.y;
    for (int component = 1; component < 3; ++component) {
      cinfo->comp_info[component].h_samp_factor = 1;
      cinfo->comp_info[component].v_samp_factor = 1;
    }
  }
  jpeg_set_quality(cinfo, settings.quality, TRUE);
}

// Codes the stored rows from `firstRow` on, `settings.height` of them, as a picture of their own.
bool Compress(Compressor& compressor, const EncodeSettings& settings, std::span<const uint8_t> profile,
              const BandLayout& source, int firstRow) {
  j_compress_ptr cinfo = &compressor.cinfo;
  if (setjmp(compressor.errors.jump)) return false;
  StartWriter(compressor, settings);
  jpeg_start_compress(cinfo, TRUE);
  if (!profile.empty()) WriteProfile(cinfo, profile);
  JSAMPROW rows[kBandRows];
  while (cinfo->next_scanline < cinfo->image_height) {
    const int first = firstRow + static_cast<int>(cinfo->next_scanline);
    const int count = std::min<int>(kBandRows, firstRow + settings.height - first);
    if (source.rows != nullptr) {
      if (!source.rows->Give(first, count, source.band, source.bandStride)) return false;
    } else if (!source.direct) {
      GatherBand(source, first, count, settings.width);
    }
    for (int row = 0; row < count; ++row) {
      rows[row] = source.direct ? source.pixels + source.stride * static_cast<size_t>(first + row)
                                : source.band + source.bandStride * static_cast<size_t>(row);
    }
    int done = 0;
    while (done < count) {
      const JDIMENSION written = jpeg_write_scanlines(cinfo, rows + done, static_cast<JDIMENSION>(count - done));
      if (written == 0) return false;
      done += static_cast<int>(written);
    }
  }
  jpeg_finish_compress(cinfo);
  return true;
}

// Room for coded pixels at high quality without growing; pages never written cost nothing.
size_t RoomFor(const EncodeSettings& settings, int rows) {
  return static_cast<size_t>(settings.width) * static_cast<size_t>(rows) * (settings.grey ? 1 : 3) / 2 + 65536;
}

// A picture coded in bands at once. Each band of whole MCU rows is coded by libjpeg as a picture of its own with the
// same settings, so its colour conversion, chroma averaging, transform, quantisation and Huffman codes are those of
// the whole picture: MCUs never reach across MCU rows. Only the DC values are coded as differences from the block
// before, across rows too, so a band after the first is coded from one MCU row before its own, whose codes (against
// a first DC difference from 0) are dropped: its own rows then are the very bit string of the whole picture's. The
// bands' bits are joined behind the first band's markers, its height made the picture's: the plain encoder's file,
// byte for byte, with only the joining left to one thread.

// The codes of the picture's scan as the writer sets them up, for walking the bands' scans.
struct ScanCodes {
  std::vector<CHuffmanLookup> tables;
  CScanShape shape;
  // MCU rows and MCUs a row.
  int mcuHeight = 0;
  uint64_t mcusPerRow = 0;
};

bool ReadScanCodes(Compressor& compressor, const EncodeSettings& settings, ScanCodes& codes) {
  j_compress_ptr cinfo = &compressor.cinfo;
  if (setjmp(compressor.errors.jump)) return false;
  StartWriter(compressor, settings);
  int maxX = 1, maxY = 1;
  for (int component = 0; component < cinfo->num_components; ++component) {
    maxX = std::max(maxX, cinfo->comp_info[component].h_samp_factor);
    maxY = std::max(maxY, cinfo->comp_info[component].v_samp_factor);
  }
  // A scan of one component has one block an MCU, whatever its sampling.
  const bool interleaved = cinfo->num_components > 1;
  codes.mcuHeight = DCTSIZE * (interleaved ? maxY : 1);
  const int mcuWidth = DCTSIZE * (interleaved ? maxX : 1);
  codes.shape.mcusPerRow = (static_cast<uint64_t>(settings.width) + mcuWidth - 1) / mcuWidth;
  // Tables 0 and 1, each a DC and an AC one.
  codes.tables.reserve(4);
  for (int table = 0; table < 2; ++table) {
    const JHUFF_TBL* dc = cinfo->dc_huff_tbl_ptrs[table];
    const JHUFF_TBL* ac = cinfo->ac_huff_tbl_ptrs[table];
    if (dc == nullptr || ac == nullptr) return false;
    codes.tables.emplace_back(dc->bits, dc->huffval);
    codes.tables.emplace_back(ac->bits, ac->huffval);
  }
  for (int component = 0; component < cinfo->num_components; ++component) {
    const jpeg_component_info& info = cinfo->comp_info[component];
    const int blocks = interleaved ? info.h_samp_factor * info.v_samp_factor : 1;
    if (info.dc_tbl_no > 1 || info.ac_tbl_no > 1 || codes.shape.blocksPerMcu + blocks > CScanShape::kMaxBlocksPerMcu)
      return false;
    codes.shape.lastComponentBlock = codes.shape.blocksPerMcu;
    for (int block = 0; block < blocks; ++block, ++codes.shape.blocksPerMcu) {
      codes.shape.dcTables[codes.shape.blocksPerMcu] = &codes.tables[2 * static_cast<size_t>(info.dc_tbl_no)];
      codes.shape.acTables[codes.shape.blocksPerMcu] = &codes.tables[2 * static_cast<size_t>(info.ac_tbl_no) + 1];
    }
  }
  return true;
}

// A band's file and where its parts lie.
struct CodedBand {
  // Its share of the coding's memory, and scratch bytes should the file outgrow it.
  std::span<uint8_t> slice;
  ScratchBytes overflow;
  const uint8_t* bytes = nullptr;
  size_t used = 0;
  // The frame header (whose height is the band's) and the entropy-coded data.
  size_t frameAt = 0;
  size_t scanBegin = 0;
  size_t scanEnd = 0;
  uint64_t mcus = 0;
  CScanLength length;
  // Its share of the joined scan, stuffed: after its file in its slice, or in scratch bytes.
  uint8_t* joined = nullptr;
  ScratchBytes joinedOverflow;
  size_t joinedBytes = 0;

  std::span<const uint8_t> Scan() const { return std::span<const uint8_t>(bytes + scanBegin, scanEnd - scanBegin); }
};

// Finds the frame header and the scan in a file that libjpeg wrote: markers with their lengths up to the start of
// scan, the scan up to the end of image.
bool FindScan(CodedBand& band) {
  const uint8_t* bytes = band.bytes;
  size_t at = 2;
  band.frameAt = 0;
  while (at + 4 <= band.used && bytes[at] == 0xFF) {
    const uint8_t marker = bytes[at + 1];
    const size_t length = static_cast<size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    if (marker == 0xC0 || marker == 0xC1) band.frameAt = at;
    if (marker == 0xDA) {
      band.scanBegin = at + 2 + length;
      band.scanEnd = band.used - 2;
      return band.frameAt != 0 && band.scanBegin <= band.scanEnd && bytes[band.scanEnd] == 0xFF &&
             bytes[band.scanEnd + 1] == JPEG_EOI;
    }
    at += 2 + length;
  }
  return false;
}

// Bands per thread: enough for the threads to end close together, few enough that the extra MCU rows cost little;
// and at most this many threads, past which a photo's bands would grow so thin that their extra rows cost more than
// the threads bring.
constexpr int kBandsPerWorker = 2;
constexpr int kMostWorkers = 16;

bool CompressInBands(const EncodeSettings& settings, std::span<const uint8_t> profile, const BandLayout& source,
                     int workers, CPixelBytes& encoded) {
  workers = std::min(workers, kMostWorkers);
  ScanCodes codes;
  {
    Compressor compressor;
    if (!ReadScanCodes(compressor, settings, codes)) return false;
  }
  const int mcuRows = (settings.height + codes.mcuHeight - 1) / codes.mcuHeight;
  const int mcuRowsPerBand = std::max(1, (mcuRows + workers * kBandsPerWorker - 1) / (workers * kBandsPerWorker));
  const int bandCount = (mcuRows + mcuRowsPerBand - 1) / mcuRowsPerBand;
  // The bands, and the picture's last MCU row coded alone: the row the last band ends with, as the next band would
  // code it first.
  const int codedCount = bandCount + 1;
  std::vector<CodedBand> bands;
  // Each band codes into a slice of one block of pixel memory, and joins its bits after them there. Fresh small
  // pages cost a fault each, which costs more than the coding of what they hold; the block's huge pages are
  // cleared whole but each band writes little more than the start of its slice.
  constexpr size_t kHugePage = size_t{2} << 20;
  const size_t sliceBytes = (RoomFor(settings, (mcuRowsPerBand + 1) * codes.mcuHeight) + kHugePage - 1) / kHugePage *
                            kHugePage;
  CPixelBytes memory;
  try {
    bands.resize(static_cast<size_t>(codedCount));
    memory.resize(sliceBytes * static_cast<size_t>(codedCount) + kHugePage);
  } catch (...) {
    return false;
  }
  const size_t firstSlice = (kHugePage - reinterpret_cast<uintptr_t>(memory.data()) % kHugePage) % kHugePage;
  for (size_t index = 0; index < bands.size(); ++index)
    bands[index].slice = std::span<uint8_t>(memory.data() + firstSlice + index * sliceBytes, sliceBytes);
  std::atomic<int> nextBand{0}, codedBands{0};
  std::atomic<bool> failed{false};
  const int threads = std::min(workers, bandCount);
  vl::os::RunOnThreads(threads, [&](int) {
    BandLayout own = source;
    std::vector<uint8_t> gathered;
    try {
      if (!own.direct) {
        gathered.resize(own.bandStride * kBandRows);
        own.band = gathered.data();
      }
    } catch (...) {
      failed = true;
      return;
    }
    for (int index = nextBand++; index < codedCount && !failed; index = nextBand++) {
      CodedBand& band = bands[static_cast<size_t>(index)];
      const int firstRow = std::min(index * mcuRowsPerBand, mcuRows - 1) * codes.mcuHeight;
      const int codedFrom = index == 0 || index == bandCount ? firstRow : firstRow - codes.mcuHeight;
      EncodeSettings bandSettings = settings;
      bandSettings.height = std::min(firstRow + mcuRowsPerBand * codes.mcuHeight, settings.height) - codedFrom;
      Compressor compressor;
      compressor.destination.slice = band.slice;
      compressor.destination.scratch = &band.overflow;
      band.mcus = codes.shape.mcusPerRow *
                  static_cast<uint64_t>((bandSettings.height + codes.mcuHeight - 1) / codes.mcuHeight);
      if (!Compress(compressor, bandSettings, index == 0 ? profile : std::span<const uint8_t>(), own, codedFrom)) {
        failed = true;
        return;
      }
      band.bytes = band.overflow.empty() ? band.slice.data() : band.overflow.data();
      band.used = compressor.destination.used;
      if (!FindScan(band) ||
          !MeasureScan(band.Scan(), codes.shape, codes.shape.mcusPerRow, band.length)) {
        failed = true;
        return;
      }
      ++codedBands;
    }
  });
  // A thread that could not have its memory left its bands to the others; none may be missing.
  if (failed || codedBands != codedCount) return false;

  // A band's codes end with those of its last MCU row, which the next band (or, for the last, the row coded alone)
  // codes first: the same bits after the DC codes of that row's first MCU, which are coded against 0 there. Those
  // bits hold Huffman codes, never only 1-bits, so they fit before the padding's 1-bits at one place alone: the end
  // of the band's codes, found without walking them all (the walk stays, should the bits ever not tell).
  nextBand = 0;
  vl::os::RunOnThreads(threads, [&](int) {
    for (int index = nextBand++; index < bandCount && !failed; index = nextBand++) {
      CodedBand& band = bands[static_cast<size_t>(index)];
      const CodedBand& next = bands[static_cast<size_t>(index) + 1];
      const CScanPiece ending{next.Scan(), next.length.firstDcBits, next.length.firstRowBits - next.length.firstDcBits};
      if (!FindScanEnd(band.Scan(), ending, band.length.allBits) &&
          !MeasureScan(band.Scan(), codes.shape, band.mcus, band.length)) {
        failed = true;
      }
    }
  });
  if (failed) return false;

  // Where each band's own bits start in the joined scan.
  bands.pop_back();
  std::vector<CScanPiece> pieces(bands.size());
  std::vector<uint64_t> starts(bands.size() + 1, 0);
  for (size_t index = 0; index < bands.size(); ++index) {
    const CodedBand& band = bands[index];
    CScanPiece& piece = pieces[index];
    piece.entropyCoded = band.Scan();
    piece.firstBit = index == 0 ? 0 : band.length.firstRowBits;
    piece.bits = band.length.allBits - piece.firstBit;
    starts[index + 1] = starts[index] + piece.bits;
  }
  // Each band writes the joined scan's bytes that start within its bits.
  nextBand = 0;
  vl::os::RunOnThreads(threads, [&](int) {
    for (int index = nextBand++; index < bandCount && !failed; index = nextBand++) {
      CodedBand& band = bands[static_cast<size_t>(index)];
      const uint64_t firstBit = (starts[static_cast<size_t>(index)] + 7) / 8 * 8;
      const uint64_t endBit = starts[static_cast<size_t>(index) + 1];
      if (firstBit >= endBit && index + 1 < bandCount) continue;
      const size_t room = (endBit - std::min(firstBit, endBit)) / 8 * 2 + 16;
      const size_t joinedAt = (band.used + 63) / 64 * 64;
      if (band.overflow.empty() && joinedAt + room <= band.slice.size()) {
        band.joined = band.slice.data() + joinedAt;
      } else {
        try {
          band.joinedOverflow.resize(room);
        } catch (...) {
          failed = true;
          return;
        }
        band.joined = band.joinedOverflow.data();
      }
      band.joinedBytes = WriteJoinedScanBytes(pieces, firstBit, endBit, band.joined);
    }
  });
  if (failed) return false;

  // The first band's markers with the picture's height, the joined scan and the end of image.
  const CodedBand& first = bands.front();
  std::vector<size_t> offsets(bands.size() + 1, first.scanBegin);
  for (size_t index = 0; index < bands.size(); ++index) offsets[index + 1] = offsets[index] + bands[index].joinedBytes;
  try {
    encoded.resize(offsets.back() + 2);
  } catch (...) {
    return false;
  }
  uint8_t* out = encoded.data();
  std::memcpy(out, first.bytes, first.scanBegin);
  out[first.frameAt + 5] = static_cast<uint8_t>(settings.height >> 8);
  out[first.frameAt + 6] = static_cast<uint8_t>(settings.height);
  nextBand = 0;
  vl::os::RunOnThreads(threads, [&](int) {
    for (int index = nextBand++; index < bandCount; index = nextBand++) {
      const CodedBand& band = bands[static_cast<size_t>(index)];
      uint8_t* to = out + offsets[static_cast<size_t>(index)];
      if (band.joinedBytes > 0) std::memcpy(to, band.joined, band.joinedBytes);
    }
  });
  out[offsets.back()] = 0xFF;
  out[offsets.back() + 1] = JPEG_EOI;
  return true;
}

// Codes the picture from the source into `encoded`, on that many workers; false without memory.
bool Encode(const EncodeSettings& settings, std::span<const uint8_t> profile, BandLayout source, CPixelBytes& encoded,
            int workers) {
  try {
    encoded.resize(RoomFor(settings, settings.height));
  } catch (...) {
    return false;
  }
  if (workers > 1) return CompressInBands(settings, profile, source, workers, encoded);
  std::vector<uint8_t> band;
  Compressor compressor;
  try {
    if (!source.direct) {
      band.resize(source.bandStride * kBandRows);
      source.band = band.data();
    }
  } catch (...) {
    return false;
  }
  compressor.destination.bytes = &encoded;
  if (!Compress(compressor, settings, profile, source, 0)) return false;
  encoded.resize(compressor.destination.used);
  return true;
}

}  // namespace

CLumaSampling LumaSamplingFor(int chromaStepX, int chromaStepY) {
  if (chromaStepX == 2 && chromaStepY == 2) return {2, 2};
  if (chromaStepX == 2 && chromaStepY == 1) return {2, 1};
  if (chromaStepX == 4 && chromaStepY == 1) return {4, 1};
  return {1, 1};
}

bool EncodeJpeg(const CSharedPixelBuffer& pixels, uint16_t orientation, bool grey, int quality, int chromaStepX,
                int chromaStepY, std::span<const uint8_t> profile, CPixelBytes& encoded, int workers) {
  if (pixels.IsEmpty() || pixels.GetBytesPerSample() != 1 || pixels.GetChannels() != 3) return false;
  const bool quarter = orientation >= 5 && orientation <= 8;
  EncodeSettings settings;
  settings.width = quarter ? pixels.GetHeight() : pixels.GetWidth();
  settings.height = quarter ? pixels.GetWidth() : pixels.GetHeight();
  settings.grey = grey;
  settings.quality = quality;
  settings.sampling = LumaSamplingFor(chromaStepX, chromaStepY);
  BandLayout source;
  // Only read: the layout serves both directions.
  source.pixels = const_cast<uint8_t*>(pixels.ReadPixels());
  source.stride = pixels.GetStride();
  source.map = MapStoredToShown(orientation, settings.width, settings.height);
  source.components = grey ? 1 : 3;
  source.direct = !grey && (orientation < 2 || orientation > 8);
  if (!source.direct) source.bandStride = static_cast<size_t>(settings.width) * source.components;
  return Encode(settings, profile, source, encoded, workers);
}

bool EncodeJpegRows(int width, int height, const CJpegRowSource& rows, int quality, CPixelBytes& encoded,
                    int workers) {
  if (width <= 0 || height <= 0) return false;
  EncodeSettings settings;
  settings.width = width;
  settings.height = height;
  settings.quality = quality;
  BandLayout source;
  source.rows = &rows;
  source.bandStride = static_cast<size_t>(width) * source.components;
  return Encode(settings, {}, source, encoded, workers);
}
