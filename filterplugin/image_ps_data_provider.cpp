/*
 * Moves pixels between the host's filter record and the working tiles. Each read or write sets one
 * rectangle and one plane in the record, calls advanceState through Advance, and copies the buffer
 * the host then exposes, converting between the host's 16-bit range of 0..32768 and the working
 * 0..65535. Advance records every host failure or cancel in the call and the application. Lab
 * documents pass through the host's colour space suite, in place and in blocks. DrawPreview has
 * the host render a view tile into cached bitmaps, and ReadPixel reads one packed RGB value from
 * an image.
 */
#include "filterplugin/image_ps_data_provider.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "controls/win_control_dc.h"
#include "filterplugin/host_outputs.h"
#include "filterplugin/image_tile_data.h"
#include "filterplugin/plugin_call.h"
#include "filterplugin/ps_plugin_application.h"
#include "filterplugin/tile_row_bands.h"
#include "filterui/view/view_image_tile.h"
#include "hostapi/color_space_suite.h"
#include "platform/gfx/surface.h"
#include "platform/ui/monitor.h"
#include "processing/image_copy_processor.h"
#include "processing/tile_kinds.h"

namespace velourette {
namespace {

using VLAPIEX::CPlainTile;
using VLAPIEX::CPlanarTile;

// The host's 16-bit range is 0..32768, the working range 0..65535: reading doubles (32768 becomes 65535), writing
// halves rounding up, so that a value read and written back unchanged is the host's value again.
inline uint16_t WidenHost16(uint32_t value) { return static_cast<uint16_t>(std::min<uint32_t>(2 * value, 65535)); }
// Example: 65535 gives 32768 and 1 gives 1; reading 32768 widens to 65535, which narrows back to
// 32768, and reading 1 widens to 2, which narrows back to 1.
inline uint16_t NarrowToHost16(uint32_t value) { return static_cast<uint16_t>((value + 1) >> 1); }
// 8 bits from the host's 16-bit range, rounding half up (64 gives 1, 63 gives 0).
inline uint8_t NarrowHost16To8(uint32_t value) {
  // The top of the host range, 32768, gives 256 before the clamp and so maps to 255.
  return static_cast<uint8_t>(std::min<uint32_t>((value >> 7) + ((value >> 6) & 1), 255));
}

// The rows of one plane served by the host (samples `column` bytes apart, rows `rowBytes` apart) into packed
// rows, converted on the way. Packed host rows, the usual case, are read as arrays so that the loop vectorises.
template <class In, class Out, class Convert>
void CopyRowsFromHost(const uint8_t* in, int64_t rowBytes, int32_t column, int32_t width, int32_t height, Out* out,
                      Convert convert) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = in + int64_t{y} * rowBytes;
    Out* target = out + int64_t{y} * width;
    // A column step equal to the sample size means a packed row, which can be indexed directly.
    // Any other step is read sample by sample with memcpy, which can read at any byte offset.
    if (column == static_cast<int32_t>(sizeof(In))) {
      const auto* samples = reinterpret_cast<const In*>(row);
      for (int32_t x = 0; x < width; ++x) target[x] = convert(samples[x]);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      In value;
      std::memcpy(&value, row + int64_t{x} * column, sizeof(value));
      target[x] = convert(value);
    }
  }
}

// Packed rows into the host's buffer, each sample given with the host's present value.
template <class Sample, class Convert>
void CopyRowsToHost(const Sample* in, int32_t width, int32_t height, uint8_t* out, int64_t rowBytes, int32_t column,
                    Convert convert) {
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = out + int64_t{y} * rowBytes;
    const Sample* source = in + int64_t{y} * width;
    // convert also receives the value already in the host buffer. The transparency kernel combines
    // with it, taking the minimum, and the colour copies ignore it.
    if (column == static_cast<int32_t>(sizeof(Sample))) {
      auto* samples = reinterpret_cast<Sample*>(row);
      for (int32_t x = 0; x < width; ++x) samples[x] = convert(source[x], samples[x]);
      continue;
    }
    for (int32_t x = 0; x < width; ++x) {
      Sample present;
      std::memcpy(&present, row + int64_t{x} * column, sizeof(present));
      const Sample value = convert(source[x], present);
      std::memcpy(row + int64_t{x} * column, &value, sizeof(value));
    }
  }
}

// One row of samples from one channel of a pixel layout into another's (samples `inStep` and `outStep` bytes
// apart), converted on the way. The host's planes and the working tiles' interleaved pixels have steps of one sample
// and of three (four with alpha): with those known to the compiler the row is moved in vector registers.
template <class In, class Out, class Convert>
void CopySamples(const uint8_t* in, int32_t inStep, uint8_t* out, int32_t outStep, int32_t width, Convert convert) {
  // The step counts arrive as integral_constant types, so kIn and kOut are compile-time constants
  // in each instantiation.
  const auto copy = [&](auto inSamplesConstant, auto outSamplesConstant) {
    constexpr int32_t kIn = decltype(inSamplesConstant)::value, kOut = decltype(outSamplesConstant)::value;
    const auto* from = reinterpret_cast<const In*>(in);
    auto* to = reinterpret_cast<Out*>(out);
    for (int32_t x = 0; x < width; ++x) to[int64_t{x} * kOut] = convert(from[int64_t{x} * kIn]);
  };
  using One = std::integral_constant<int32_t, 1>;
  using Three = std::integral_constant<int32_t, 3>;
  using Four = std::integral_constant<int32_t, 4>;
  constexpr auto kIn = static_cast<int32_t>(sizeof(In));
  constexpr auto kOut = static_cast<int32_t>(sizeof(Out));
  // Only exact matches take a fast path. For example, an 8-bit host plane with column step 1 read
  // into a tile of step 3 takes copy(One, Three). Interleaved host data with a column step of 3
  // falls through to the byte-wise loop.
  if (inStep == kIn && outStep == 3 * kOut) return copy(One{}, Three{});
  if (inStep == 3 * kIn && outStep == kOut) return copy(Three{}, One{});
  if (inStep == 4 * kIn && outStep == kOut) return copy(Four{}, One{});
  // memcpy reads and writes at any byte offset, so steps that are not multiples of the sample size
  // are handled here.
  for (int32_t x = 0; x < width; ++x) {
    In value;
    std::memcpy(&value, in + int64_t{x} * inStep, sizeof(value));
    const Out converted = convert(value);
    std::memcpy(out + int64_t{x} * outStep, &converted, sizeof(converted));
  }
}

// Copies channel `channel` of rows first..end of a result tile into the host's rows, in the host's range.
using ChannelToHost = void (*)(const VLAPIEX::CImageTile& tile, int channel, int32_t first, int32_t end, uint8_t* out,
                               int64_t rowBytes, int32_t column);

// Rows first..end of the tile go into the same rows of the host buffer. out is the buffer's start,
// and the row offset y * rowBytes is applied here. 16-bit samples are narrowed to the host range;
// 8-bit ones pass unchanged.
template <class Info>
void CopyChannelToHost(const VLAPIEX::CImageTile& tile, int channel, int32_t first, int32_t end, uint8_t* out,
                       int64_t rowBytes, int32_t column) {
  using Sample = typename Info::Sample;
  const auto& typed = static_cast<const CPlainTile<Info>&>(tile);
  constexpr auto kStep = static_cast<int32_t>(CPlainTile<Info>::kSampleStep * sizeof(Sample));
  for (int32_t y = first; y < end; ++y) {
    const auto* in = reinterpret_cast<const uint8_t*>(typed.ChannelRow(y, channel));
    if constexpr (sizeof(Sample) == 2) {
      CopySamples<Sample, Sample>(in, kStep, out + y * rowBytes, column, tile.GetWidth(),
                                  [](Sample value) { return NarrowToHost16(value); });
    } else {
      CopySamples<Sample, Sample>(in, kStep, out + y * rowBytes, column, tile.GetWidth(),
                                  [](Sample value) { return value; });
    }
  }
}

// The copy of a result tile of the document's depth, RGB or RGBA, straight into the host's rows; null for another
// kind of tile.
ChannelToHost StraightCopyFor(const VLAPIEX::CImageTile& tile, bool sixteen) {
  const auto is = [&](auto info) { return dynamic_cast<const CPlainTile<decltype(info)>*>(&tile) != nullptr; };
  if (sixteen) {
    if (is(VLAPIEX::RRGGBB16Info{})) return &CopyChannelToHost<VLAPIEX::RRGGBB16Info>;
    if (is(VLAPIEX::RRGGBBAA16Info{})) return &CopyChannelToHost<VLAPIEX::RRGGBBAA16Info>;
  } else {
    if (is(VLAPIEX::RRGGBB8Info{})) return &CopyChannelToHost<VLAPIEX::RRGGBB8Info>;
    if (is(VLAPIEX::RRGGBBAA8Info{})) return &CopyChannelToHost<VLAPIEX::RRGGBBAA8Info>;
  }
  // Null makes WriteTile go through planes instead. A tile that none of the four casts accepts
  // fails there too, because CopyColoursToPlanes tries the same four formats.
  return nullptr;
}

// Tile rectangles are relative to the filter rectangle; the host takes document coordinates
// narrowed to 16 bits. Example: left 0, top 256, right 256, bottom 512 with a filter rectangle at
// top 10, left 20 gives top 266, left 20, bottom 522, right 276.
HostRect16 ToHostRect(const ImageRect& rect, const HostRect16& filterRect) {
  return HostRect16{static_cast<int16_t>(rect.top + filterRect.top), static_cast<int16_t>(rect.left + filterRect.left),
                    static_cast<int16_t>(rect.bottom + filterRect.top),
                    static_cast<int16_t>(rect.right + filterRect.left)};
}

// A tile typed over transfer buffers, for the copy kernel.
template <class Tile>
std::unique_ptr<Tile> TileOver(uint8_t* pixels, int32_t width, int32_t height) {
  using Buffer = typename Tile::BufferType;
  // The tile owns no memory. Its stride comes from OwnRowStride(width), and its rows are then the
  // caller's pixels, so that buffer has to be laid out with that stride and stay alive while the
  // tile is used.
  auto tile = std::make_unique<Tile>(nullptr, static_cast<int32_t>(Buffer::OwnRowStride(width)), Tile::kBytesPerPixel);
  tile->SetRect(0, 0, width, height);
  tile->SetData(pixels, false);
  return tile;
}

// The colour planes of a result tile in the tile data, at the tile's own depth; false for another kind of tile.
template <class Info>
bool CopyColoursToPlanes(const VLAPIEX::CImageTile& tile, CImageTileData& data) {
  const auto* typed = dynamic_cast<const CPlainTile<Info>*>(&tile);
  if (typed == nullptr) return false;
  using PlaneInfo = std::conditional_t<VLAPIEX::kIs8BitFormat<Info>, VLAPIEX::RRGGBB8Info, VLAPIEX::RRGGBB16Info>;
  auto planes = TileOver<CPlanarTile<PlaneInfo>>(data.GetColourPlanes(), tile.GetWidth(), tile.GetHeight());
  return VLAPIEX::copy_kernels::CopyTypedTile(*typed, *planes, nullptr);
}

}  // namespace

bool IsHostLabMode(const FilterRecord& record) {
  return record.imageMode == kImageModeLab || record.imageMode == kImageModeLab48;
}

// The colour planes lie one after another, plane p starting at sample p * pixels, and are
// converted in place. At most 10000 pixels go per suite call, so 25000 pixels go as 10000, 10000
// and 5000. Each block is packed into four-sample host colours: the first sample is zeroed and the
// last three carry the planes. 16-bit values are narrowed to the host range before the call and
// widened after it.
void ConvertHostColorSpace(CPluginCall& call, uint8_t* planes, bool sixteenBit, int32_t width, int32_t height,
                           bool labToRgb) {
  constexpr int64_t kBlock = 10000;
  const int64_t pixels = int64_t{width} * height;
  const int32_t from = labToRgb ? kColorSpaceLab : kColorSpaceRGB;
  const int32_t to = labToRgb ? kColorSpaceRGB : kColorSpaceLab;
  for (int64_t start = 0; start < pixels; start += kBlock) {
    const auto count = static_cast<int32_t>(std::min(kBlock, pixels - start));
    const ColorSpaceSuite* suite = call.AcquireColorSpaceSuite();
    int32_t error = 0;
    if (sixteenBit) {
      auto* samples = reinterpret_cast<uint16_t*>(planes);
      std::vector<HostColor16> colours(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        colours[i][0] = 0;
        for (int p = 0; p < 3; ++p) colours[i][p + 1] = NarrowToHost16(samples[p * pixels + start + i]);
      }
      error = suite->Convert16(from, to, colours.data(), count);
      // The conversion stops with CHostError carrying the host's code. The blocks before the
      // failing one are already converted when it is thrown.
      if (error != 0) throw CHostError(error);
      for (int32_t i = 0; i < count; ++i) {
        for (int p = 0; p < 3; ++p) samples[p * pixels + start + i] = WidenHost16(colours[i][p + 1]);
      }
    } else {
      std::vector<HostColor8> colours(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        colours[i][0] = 0;
        for (int p = 0; p < 3; ++p) colours[i][p + 1] = planes[p * pixels + start + i];
      }
      error = suite->Convert8(from, to, colours.data(), count);
      if (error != 0) throw CHostError(error);
      for (int32_t i = 0; i < count; ++i) {
        for (int p = 0; p < 3; ++p) planes[p * pixels + start + i] = colours[i][p + 1];
      }
    }
  }
}

// The record is taken once from the call, so a null call leaves it null. The size getters,
// ReadTile and WriteTile check for that, while Advance, RequestInput and InputPlanes assume a
// record.
CImagePSDataProvider::CImagePSDataProvider(CPluginCall* call, CPSPluginApplication* application)
    : call_(call), record_(call != nullptr ? call->GetFilterRecord() : nullptr), application_(application) {}

CImagePSDataProvider::~CImagePSDataProvider() = default;

int CImagePSDataProvider::GetWidth() const {
  return record_ != nullptr ? record_->filterRect.right - record_->filterRect.left : 0;
}

int CImagePSDataProvider::GetHeight() const {
  return record_ != nullptr ? record_->filterRect.bottom - record_->filterRect.top : 0;
}

int CImagePSDataProvider::GetBitsPerChannel() const { return record_ != nullptr ? record_->depth : 0; }

// Asks the host to fill the record's buffers for the rectangle and planes already set, and stores
// the answer in the call whatever it is. A missing advanceState counts as kHostParameterMissing. A
// cancel marks the application cancelled, and any other failure becomes its host failure. Both
// return false, so the read or write stops at once.
bool CImagePSDataProvider::Advance() {
  const int16_t answer = record_->advanceState != nullptr ? record_->advanceState() : int16_t{kHostParameterMissing};
  call_->StoreHostResult(answer);
  if (answer == kHostNoError) return true;
  if (answer == kHostUserCanceled) {
    if (application_ != nullptr) application_->SetCancelled(true);
  } else if (application_ != nullptr) {
    application_->SetHostFailure(answer);
  }
  return false;
}

// tileData is an opaque handle that must point at a CImageTileData; null fails at once.
bool CImagePSDataProvider::ReadTile(void*& tileData, const ImageRect& rect, bool force8Bit) {
  if (tileData == nullptr) return false;
  return ReadTile(*static_cast<CImageTileData*>(tileData), rect, force8Bit);
}

// Allocates the tile data at the working depth, where force8Bit narrows a 16-bit document to 8
// bits. For each of at most three colour planes it then sets that plane as the input plane,
// advances and copies the host rows in. The transparency plane follows if it is wanted. Any
// failing advance returns false, with the tile data partly filled.
bool CImagePSDataProvider::ReadTile(CImageTileData& data, const ImageRect& rect, bool force8Bit) {
  if (record_ == nullptr) return false;
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  const bool hostSixteen = record_->depth == 16;
  const bool sixteen = !force8Bit && hostSixteen;
  if (!data.Allocate(width, height, sixteen ? 2 : 1, HasTransparency(), HasSelectionMask())) return false;
  RequestInput(rect);

  // The rows of one plane served by the host into plane `target` of the tile data.
  const auto copyPlane = [&](uint8_t* target) {
    const int64_t rowBytes = record_->inRowBytes;
    // A column step below one sample, such as 0, is raised to the sample size, so the copy never
    // uses a zero step.
    const int32_t column = std::max<int32_t>(record_->inColumnBytes, hostSixteen ? 2 : 1);
    const int32_t outBytes = sixteen ? 2 : 1;
    ForEachTileRowBand(height, [&](int32_t first, int32_t end) {
      const uint8_t* in = static_cast<const uint8_t*>(record_->inData) + first * rowBytes;
      // Output rows are packed at width * outBytes, so the band starting at row `first` starts at
      // first * width * outBytes bytes.
      uint8_t* out = target + int64_t{first} * width * outBytes;
      if (!hostSixteen) {
        CopyRowsFromHost<uint8_t>(in, rowBytes, column, width, end - first, out, [](uint8_t v) { return v; });
      } else if (sixteen) {
        CopyRowsFromHost<uint16_t>(in, rowBytes, column, width, end - first, reinterpret_cast<uint16_t*>(out),
                                   [](uint16_t v) { return WidenHost16(v); });
      } else {
        CopyRowsFromHost<uint16_t>(in, rowBytes, column, width, end - first, out,
                                   [](uint16_t v) { return NarrowHost16To8(v); });
      }
      return true;
    });
  };

  const int32_t planes = InputPlanes();
  for (int32_t plane = 0; plane < std::min(planes, 3); ++plane) {
    record_->inLoPlane = record_->inHiPlane = static_cast<int16_t>(plane);
    if (!Advance()) return false;
    copyPlane(data.GetPlane(plane));
    // The mask is copied once, while the first plane's request is current, one byte per pixel at
    // maskRowBytes per host row. It needs a mask buffer in both the tile data and the record, as
    // well as HasSelectionMask.
    if (plane == 0 && data.GetSelectionMask() != nullptr && record_->maskData != nullptr && HasSelectionMask()) {
      const auto* mask = static_cast<const uint8_t*>(record_->maskData);
      for (int32_t y = 0; y < height; ++y) {
        std::memcpy(data.GetSelectionMask() + int64_t{y} * width, mask + int64_t{y} * record_->maskRowBytes,
                    static_cast<size_t>(width));
      }
    }
  }
  const int64_t planeBytes = int64_t{width} * height * data.GetBytesPerSample();
  // A one-plane document has its single plane copied into planes 1 and 2, so all three colour
  // planes hold data.
  if (planes == 1) {
    std::memcpy(data.GetPlane(1), data.GetPlane(0), static_cast<size_t>(planeBytes));
    std::memcpy(data.GetPlane(2), data.GetPlane(0), static_cast<size_t>(planeBytes));
  }
  if (data.GetTransparency() != nullptr && HasTransparency()) {
    // The transparency is requested as the plane after the input planes, so its index is their
    // count, for example 3 after three colour planes.
    record_->inLoPlane = record_->inHiPlane = static_cast<int16_t>(planes);
    if (!Advance()) return false;
    copyPlane(data.GetTransparency());
  }
  // Lab planes are turned into RGB in place only after every plane has been read, so the tile data
  // holds RGB.
  if (IsHostLabMode(*record_)) ConvertHostColorSpace(*call_, data.GetColourPlanes(), sixteen, width, height, true);
  return true;
}

// ReadStraight copies exactly three colour planes and never a mask or transparency. It is
// therefore limited to plain 8-bit RGB or 16-bit RGB48 documents of three planes with neither.
bool CImagePSDataProvider::ReadsStraightIntoTiles() const {
  return record_ != nullptr &&
         ((record_->depth == 8 && record_->imageMode == kImageModeRGB) ||
          (record_->depth == 16 && record_->imageMode == kImageModeRGB48)) &&
         InputPlanes() == 3 && !HasTransparency() && !HasSelectionMask();
}

bool CImagePSDataProvider::ReadTileInto(const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB8Info>& tile, const ImageRect& rect) {
  return ReadStraight(tile, rect);
}

// 8-bit tiles accept either host depth, with 16-bit documents narrowed, but 16-bit tiles need a
// 16-bit document because this path does not widen 8-bit samples.
bool CImagePSDataProvider::ReadTileInto(const VLAPIEX::CPlainTile<VLAPIEX::RRGGBB16Info>& tile, const ImageRect& rect) {
  return record_ != nullptr && record_->depth == 16 && ReadStraight(tile, rect);
}

// Copies the host's three planes straight into the interleaved channels of a plain tile, row by
// row, bypassing the tile data that ReadTile fills.
template <class Info>
bool CImagePSDataProvider::ReadStraight(const CPlainTile<Info>& tile, const ImageRect& rect) {
  if (!ReadsStraightIntoTiles()) return false;
  using Sample = typename Info::Sample;
  // The copy is clipped to the smaller of the rectangle and the tile: a 300-wide rectangle into a
  // 256-wide tile copies 256 samples per row, though the host is asked for all 300.
  const int32_t width = std::min(rect.right - rect.left, tile.GetWidth());
  const int32_t height = std::min(rect.bottom - rect.top, tile.GetHeight());
  const bool hostSixteen = record_->depth == 16;
  constexpr auto kTileStep = static_cast<int32_t>(CPlainTile<Info>::kSampleStep * sizeof(Sample));
  RequestInput(rect);
  for (int32_t plane = 0; plane < 3; ++plane) {
    record_->inLoPlane = record_->inHiPlane = static_cast<int16_t>(plane);
    if (!Advance()) return false;
    const auto* in = static_cast<const uint8_t*>(record_->inData);
    const int64_t rowBytes = record_->inRowBytes;
    const int32_t column = std::max<int32_t>(record_->inColumnBytes, hostSixteen ? 2 : 1);
    ForEachTileRowBand(height, [&](int32_t first, int32_t end) {
      for (int32_t y = first; y < end; ++y) {
        const uint8_t* row = in + y * rowBytes;
        auto* target = reinterpret_cast<uint8_t*>(tile.ChannelRow(y, plane));
        // The conversions of ReadTile: the working range from the host's 16 bits, or 8 bits from them.
        if constexpr (sizeof(Sample) == 2) {
          CopySamples<uint16_t, uint16_t>(row, column, target, kTileStep, width,
                                          [](uint16_t value) { return WidenHost16(value); });
        } else if (hostSixteen) {
          CopySamples<uint16_t, uint8_t>(row, column, target, kTileStep, width,
                                         [](uint16_t value) { return NarrowHost16To8(value); });
        } else {
          CopySamples<uint8_t, uint8_t>(row, column, target, kTileStep, width, [](uint8_t value) { return value; });
        }
      }
      return true;
    });
  }
  return true;
}

// Asks for the rectangle in document coordinates at full scale (rate one). The mask rectangle is
// empty unless there is a selection mask.
void CImagePSDataProvider::RequestInput(const ImageRect& rect) {
  record_->inRect = ToHostRect(rect, record_->filterRect);
  record_->maskRect = HasSelectionMask() ? record_->inRect : HostRect16{};
  record_->inputRate = kHostFixedOne;
  record_->maskRate = kHostFixedOne;
  record_->inputPadding = 255;
  record_->maskPadding = 255;
}

// A zero inLayerPlanes falls back to the record's plane count.
int32_t CImagePSDataProvider::InputPlanes() const {
  return record_->inLayerPlanes != 0 ? record_->inLayerPlanes : record_->planes;
}

// Writes a result tile back to the host plane by plane, colour first and then optionally the
// transparency. Each plane is set as the output plane, fetched with Advance and overwritten in the
// buffer the host exposes. RGB results of a known layout are copied straight from the tile's rows.
// Lab documents and other layouts go through written_, which is kept between calls. There the tile
// is converted to Lab if needed and narrowed to the host's 16-bit range.
bool CImagePSDataProvider::WriteTile(const VLAPIEX::CImageTile& tile, const VLAPIEX::CImageTile* transparency,
                                     int tileCount) {
  if (record_ == nullptr || application_ == nullptr) return false;
  const int32_t width = tile.GetWidth();
  const int32_t height = tile.GetHeight();
  const bool sixteen = record_->depth == 16;
  // An RGB result goes from its rows straight into the host's, a Lab document's through planes converted for the
  // host.
  const ChannelToHost straight = IsHostLabMode(*record_) ? nullptr : StraightCopyFor(tile, sixteen);
  if (straight == nullptr) {
    if (written_ == nullptr) written_ = std::make_unique<CImageTileData>(application_->GetMemoryAllocator());
    CImageTileData& data = *written_;
    if (!data.Allocate(width, height, sixteen ? 2 : 1, false, false)) return false;
    const bool copied = sixteen ? CopyColoursToPlanes<VLAPIEX::RRGGBB16Info>(tile, data) ||
                                      CopyColoursToPlanes<VLAPIEX::RRGGBBAA16Info>(tile, data)
                                : CopyColoursToPlanes<VLAPIEX::RRGGBB8Info>(tile, data) ||
                                      CopyColoursToPlanes<VLAPIEX::RRGGBBAA8Info>(tile, data);
    if (!copied) return false;
    const int64_t pixels = int64_t{width} * height;
    if (IsHostLabMode(*record_)) ConvertHostColorSpace(*call_, data.GetColourPlanes(), sixteen, width, height, false);
    if (sixteen) {
      auto* samples = reinterpret_cast<uint16_t*>(data.GetColourPlanes());
      // The planar path narrows to the host range here, in place, because its copies below pass
      // samples unchanged. The straight path narrows inside CopyChannelToHost instead.
      for (int64_t i = 0; i < 3 * pixels; ++i) samples[i] = NarrowToHost16(samples[i]);
    }
  }
  // The mask of a result has the result's depth.
  const auto* mask8 = sixteen ? nullptr : dynamic_cast<const CPlainTile<VLAPIEX::M8_Info>*>(transparency);
  const auto* mask16 = sixteen ? dynamic_cast<const CPlainTile<VLAPIEX::M16_Info>*>(transparency) : nullptr;
  // Transparency is written only when the mask tile matches the result's depth (M8 for 8-bit, M16
  // for 16-bit) and CanWriteTransparency allows it; otherwise only colour planes go out.
  const bool writeTransparency = (mask8 != nullptr || mask16 != nullptr) && CanWriteTransparency();

  const ImageRect rect{tile.GetX0(), tile.GetY0(), tile.GetX1(), tile.GetY1()};
  record_->outRect = ToHostRect(rect, record_->filterRect);
  record_->inRect = record_->outRect;
  record_->maskRect = HasSelectionMask() ? record_->outRect : HostRect16{};
  record_->inputRate = kHostFixedOne;
  record_->maskRate = kHostFixedOne;
  record_->inputPadding = 255;
  record_->maskPadding = 255;
  // A zero outLayerPlanes falls back to the record's plane count, as InputPlanes does for input.
  const int32_t planes = record_->outLayerPlanes != 0 ? record_->outLayerPlanes : record_->planes;
  const int32_t bytes = sixteen ? 2 : 1;
  // With three colour planes and a transparency to write, the loop runs four times and index 3 is
  // the transparency. With one output plane it runs over plane 0 and then index 1.
  for (int32_t plane = 0; plane < std::min(planes, 3) + (writeTransparency ? 1 : 0); ++plane) {
    const bool isTransparency = plane >= std::min(planes, 3);
    // Every sample of a colour plane's rectangle is written below; the transparency is lowered from what it holds.
    if (outputWrittenWhole_ == isTransparency) {
      outputWrittenWhole_ = !isTransparency;
      TellHostOutputWrittenWhole(record_, outputWrittenWhole_);
    }
    // The transparency plane is addressed by the output plane count, after the colour planes.
    record_->outLoPlane = record_->outHiPlane = static_cast<int16_t>(isTransparency ? planes : plane);
    if (!Advance()) return false;
    auto* out = static_cast<uint8_t*>(record_->outData);
    const int32_t column = std::max<int32_t>(record_->outColumnBytes, bytes);
    if (!isTransparency) {
      const int64_t rowBytes = record_->outRowBytes;
      ForEachTileRowBand(height, [&](int32_t first, int32_t end) {
        // rows points at the band's first host row for the planar copies. The straight copy takes
        // the buffer's start and offsets by the band's rows itself.
        uint8_t* rows = out + first * rowBytes;
        if (straight != nullptr) {
          straight(tile, plane, first, end, out, rowBytes, column);
        } else if (sixteen) {
          const auto* in = reinterpret_cast<const uint16_t*>(written_->GetPlane(plane)) + int64_t{first} * width;
          CopyRowsToHost(in, width, end - first, rows, rowBytes, column,
                         [](uint16_t value, uint16_t) { return value; });
        } else {
          const uint8_t* in = written_->GetPlane(plane) + int64_t{first} * width;
          CopyRowsToHost(in, width, end - first, rows, rowBytes, column, [](uint8_t value, uint8_t) { return value; });
        }
        return true;
      });
      continue;
    }
    // The skin mask only ever lowers the layer's transparency; a full mask value leaves it as it is.
    for (int32_t y = 0; y < height; ++y) {
      if (mask8 != nullptr) {
        CopyRowsToHost(mask8->ChannelRow(y, VLAPIEX::kMask), width, 1, out + int64_t{y} * record_->outRowBytes,
                       record_->outRowBytes, column,
                       [](uint8_t mask, uint8_t present) { return mask < 255 ? std::min(present, mask) : present; });
      } else {
        // Each mask row goes through as a one-row block, with out already at row y. In 16 bits the
        // test is on the working value before narrowing. Example: mask 40000 narrows to 20000,
        // which lowers a present 25000 to 20000, while mask 65535 keeps the present value. In 8
        // bits, mask 100 lowers a present 200 to 100.
        CopyRowsToHost(mask16->ChannelRow(y, VLAPIEX::kMask), width, 1, out + int64_t{y} * record_->outRowBytes,
                       record_->outRowBytes, column, [](uint16_t mask, uint16_t present) {
                         return mask < 65535 ? std::min<uint16_t>(present, NarrowToHost16(mask)) : present;
                       });
      }
    }
  }

  ++writtenTiles_;
  const int32_t done = std::min(writtenTiles_, tileCount);
  // Progress goes out on every second tile and on the last: with 5 tiles it is sent after tiles 2,
  // 4 and 5. Capping done at tileCount means any later tile reports tileCount of tileCount.
  if ((done % 2 == 0 || done == tileCount) && record_->progressProc != nullptr) record_->progressProc(done, tileCount);
  // The rectangles are emptied after each tile, so every later read or write has to set its own.
  record_->inRect = record_->outRect = record_->maskRect = HostRect16{};
  return true;
}

// Draws an 8-bit RGB or RGBA view tile. The host's displayPixels renders each block into a bitmap
// cached in the tile, and the bitmap is then drawn into its share of rect. Blocks are rendered
// only when they have no bitmap, or all of them when rebuild is set. The planar copy of the tile
// is made at most once per call, for the first block that needs it. Any failure returns null.
ControlDraw* CImagePSDataProvider::DrawPreview(ControlDraw* context, VLAPIEX::CViewImageTileBase* tile,
                                               const uint8_t* mask, const ImageRectF& rect, bool rebuild) {
  auto* dc = dynamic_cast<WinControlDC*>(context);
  auto* rgb = dynamic_cast<VLAPIEX::CViewImageTileRGB8*>(tile);
  auto* rgba = dynamic_cast<VLAPIEX::CViewImageTileRGBA8*>(tile);
  if (dc == nullptr || tile == nullptr || tile->GetData() == nullptr || (rgb == nullptr && rgba == nullptr) ||
      record_ == nullptr || record_->displayPixels == nullptr) {
    return nullptr;
  }
  const int32_t width = tile->GetWidth();
  const int32_t height = tile->GetHeight();
  if (width <= 0 || height <= 0) return nullptr;
  vl::ui::MonitorInfo desktop;
  if (!vl::ui::GetMonitorInfo(vl::ui::PrimaryMonitor(), desktop) || desktop.bounds.Width() <= 0 ||
      desktop.bounds.Height() <= 0) {
    return nullptr;
  }
  // The view is drawn in blocks that each stay well inside the screen's size.
  const auto blocks = [](int32_t size, int dpi, int32_t screen) {
    // Example: a 3000-pixel-wide view at 144 dpi on a 1920-wide screen gives 3000 × 1.5 / 1920 ≈
    // 2.34. That is rounded up to 3 and doubled to 6 columns of 500 pixels.
    return 2 * static_cast<int32_t>(std::ceil(static_cast<double>(size) * dpi / 96.0 / screen));
  };
  const int32_t columns = std::max(1, blocks(width, dc->LogicalPixelsX(), desktop.bounds.Width()));
  const int32_t rows = std::max(1, blocks(height, dc->LogicalPixelsY(), desktop.bounds.Height()));
  const int32_t blockWidth = std::max(1, width / columns);
  const int32_t blockHeight = std::max(1, height / rows);
  const float stepX = std::trunc((rect.right - rect.left) / columns);
  const float stepY = std::trunc((rect.bottom - rect.top) / rows);

  // The host draws planes: the view's pixels as R, G and B planes (and the alpha plane as the mask).
  std::vector<uint8_t> planes;
  const auto planarPixels = [&]() -> const uint8_t* {
    if (!planes.empty()) return planes.data();
    planes.resize(static_cast<size_t>(width) * height * (rgba != nullptr ? 4 : 3));
    if (rgba != nullptr) {
      auto planar = TileOver<CPlanarTile<VLAPIEX::RRGGBBAA8Info>>(planes.data(), width, height);
      VLAPIEX::copy_kernels::CopyTypedTile(*static_cast<const CPlainTile<VLAPIEX::RRGGBBAA8Info>*>(rgba), *planar,
                                           nullptr);
    } else {
      auto planar = TileOver<CPlanarTile<VLAPIEX::RRGGBB8Info>>(planes.data(), width, height);
      VLAPIEX::copy_kernels::CopyTypedTile(*static_cast<const CPlainTile<VLAPIEX::RRGGBB8Info>*>(rgb), *planar,
                                           nullptr);
    }
    return planes.data();
  };

  bool drawn = true;
  for (int32_t row = 0; row < rows; ++row) {
    for (int32_t column = 0; column < columns; ++column) {
      const int index = row * columns + column;
      const int32_t x0 = column * blockWidth, y0 = row * blockHeight;
      // The last column and row take the remainder: 1000 pixels in 3 columns gives blocks of 333,
      // 333 and 334.
      const int32_t x1 = column == columns - 1 ? width : x0 + blockWidth;
      const int32_t y1 = row == rows - 1 ? height : y0 + blockHeight;
      if (rebuild) tile->SetBitmap(index, nullptr);
      vl::gfx::Surface* bitmap = tile->GetBitmap(index);
      if (bitmap == nullptr) {
        bitmap = dc->CreateDibBitmap(RECT{0, 0, x1 - x0, y1 - y0});
        if (bitmap == nullptr) return nullptr;
        tile->SetBitmap(index, bitmap);
        const uint8_t* pixels = planarPixels();
        // The mask passed in wins. Otherwise an RGBA tile uses its own alpha, the fourth plane
        // after the three colour planes, and an RGB tile draws unmasked.
        PixelMask maskPlane{nullptr, mask != nullptr ? mask : (rgba != nullptr ? pixels + 3 * int64_t{width} * height
                                                                               : nullptr),
                            width, 1, kPixelMaskSimple};
        PixelMap map{};
        map.version = 1;
        // Host rectangles run top, left, bottom, right, so height comes before width here and in
        // source below.
        map.bounds = HostRect32{0, 0, height, width};
        map.imageMode = kImageModeRGB;
        map.rowBytes = width;
        map.colBytes = 1;
        // Planes are packed width * height bytes apart, as the planar copy lays them out.
        map.planeBytes = width * height;
        map.baseAddr = pixels;
        map.masks = maskPlane.maskData != nullptr ? &maskPlane : nullptr;
        HostDrawingTarget target{1, bitmap->Width(), bitmap->Height(), bitmap->Stride(), bitmap->Data()};
        const HostRect32 source{y0, x0, y1, x1};
        // source selects this block within the whole tile, and the host draws it at the target
        // bitmap's origin.
        record_->displayPixels(&map, &source, 0, 0, &target);
        bitmap->MarkDirty();
      }
      // A failed begin abandons the whole drawing and returns null.
      if (dc->BeginBitmapDraw(bitmap) == nullptr) return nullptr;
      const float left = rect.left + column * stepX, top = rect.top + row * stepY;
      // Steps are truncated, so the last column and row stretch to rect's far edges.
      const float right = column == columns - 1 ? rect.right : left + stepX;
      const float bottom = row == rows - 1 ? rect.bottom : top + stepY;
      // EndBitmapDraw is called before drawn is tested, so every block is still drawn after one
      // fails, and the result stays false.
      drawn = dc->EndBitmapDraw(RECT{0, 0, x1 - x0, y1 - y0}, RECTF{left, top, right, bottom}) && drawn;
    }
  }
  return drawn ? context : nullptr;
}

// Uses the first tile whose bounds hold the point and leaves colour unchanged when none does. The
// bounds test includes X1 and Y1, so the offsets are clamped to the last column and row. A tile of
// a non-RGB or merged format, or of another type than the image reports, yields 0.
void CImagePSDataProvider::ReadPixel(VLAPIEX::CImage* image, ImagePoint point, int32_t& colour) {
  if (image == nullptr) return;
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    const VLAPIEX::CImageTile* tile = image->GetTile(i);
    if (tile == nullptr || point.x < tile->GetX0() || point.x > tile->GetX1() || point.y < tile->GetY0() ||
        point.y > tile->GetY1()) {
      continue;
    }
    const int32_t column = std::min(point.x - tile->GetX0(), tile->GetWidth() - 1);
    const int32_t row = std::min(point.y - tile->GetY0(), tile->GetHeight() - 1);
    colour = 0;
    VLAPIEX::VisitPixelFormat(image->GetTypeCode(), image->GetChannelCount(), [&](auto info) {
      using Info = decltype(info);
      if constexpr (VLAPIEX::kIsRgbFormat<Info> && !std::is_same_v<Info, VLAPIEX::MERGEDRGB8Info> &&
                    !std::is_same_v<Info, VLAPIEX::MERGEDRGBA8Info>) {
        const auto* typed = dynamic_cast<const CPlainTile<Info>*>(tile);
        if (typed == nullptr || typed->GetData() == nullptr) return;
        // 16-bit samples give their high byte, 8-bit ones themselves.
        const int shift = VLAPIEX::kIs8BitFormat<Info> ? 0 : 8;
        // Example: a 16-bit red of 0xABCD keeps 0xAB; 8-bit red, green and blue of 200, 100 and 50
        // give 0xC86432.
        const int32_t red = *typed->ChannelAddress(column, row, VLAPIEX::kRed) >> shift;
        const int32_t green = *typed->ChannelAddress(column, row, VLAPIEX::kGreen) >> shift;
        const int32_t blue = *typed->ChannelAddress(column, row, VLAPIEX::kBlue) >> shift;
        colour = (red << 16) | (green << 8) | blue;
      }
    });
    return;
  }
}

}  // namespace velourette
