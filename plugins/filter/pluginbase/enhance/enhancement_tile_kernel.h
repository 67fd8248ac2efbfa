// The tile walk of the enhancement kernels: one tile of the luminance/chroma block image (and the same pixels of
// the two blurred luminance planes) into one tile of the RGB or RGBA output, written once for every pixel format
// and every kernel of the family; compile-time switches choose the steps (sharpen, soften, colour tone with the
// skin-mask blend, selection blend).
//
// Inside a row the walk steps through the current block pixel by pixel and moves to the same row of the next block
// column after N pixels; the output, source, mask and selection rows advance by their own strides. The stop byte
// is read after every row whose index is a multiple of 8; the rows after it keep their previous contents.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "enhance/enhancement_pixel.h"
#include "image/block_image.h"
#include "processing/tile_kinds.h"
#include "processing/ycc_conversion.h"

namespace VLAPIEX {

// The pixel formats of one member of the family: skin mask, unprocessed source, working blocks (with their block
// size) and output.
template <class MaskInfo_, class SourceInfo_, class WorkInfo_, int N, class OutputInfo_>
struct EnhancementFormats {
  using MaskInfo = MaskInfo_;
  using SourceInfo = SourceInfo_;
  using WorkInfo = WorkInfo_;
  using OutputInfo = OutputInfo_;
  static constexpr int kBlockSize = N;

  static_assert(std::is_same_v<WorkInfo, YCC16Info> || std::is_same_v<WorkInfo, YCCT16Info>);
  static_assert(OutputInfo::kChannels == WorkInfo::kChannels, "the output has alpha exactly when T is worked");
  static_assert(kIsYccFormat<SourceInfo> || sizeof(typename SourceInfo::Sample) == sizeof(typename OutputInfo::Sample),
                "an RGB source has the output's depth");
  static_assert(!kIsYccFormat<SourceInfo> || kIs8BitFormat<OutputInfo>, "working-space sources feed 8-bit outputs");
};

// Everything one kernel call reads, resolved and checked by the processor before the walk.
template <class Formats>
struct EnhancementTileInputs {
  CBlockTileIterator work;
  CBlockTileIterator sharpen;  // used by the sharpening kernels only
  CBlockTileIterator soften;   // used by the softening kernels only
  CPlainTile<typename Formats::OutputInfo>* output = nullptr;
  const CPlainTile<typename Formats::SourceInfo>* source = nullptr;  // null when no blend needs it
  const CPlainTile<typename Formats::MaskInfo>* mask = nullptr;      // null: no skin-mask blend
  const CPlainTile<M8_Info>* selection = nullptr;                    // used by the selection kernels only
  int32_t width = 0;
  int32_t height = 0;
  ColorToneTables tables;
  int32_t sharpenAmount = 0;
  const int32_t* sharpenCurve = nullptr;
};

namespace enhancement_detail {

// The unprocessed pixel x of a source row at the output's depth.
template <class SourceInfo>
inline void ReadOriginal(const typename SourceInfo::Sample* const* row, int32_t x, int32_t (&o)[3]) {
  constexpr int kStep = CPlainTile<SourceInfo>::kSampleStep;
  if constexpr (kIsYccFormat<SourceInfo>) {
    const Rgb16Value rgb = Ycc16ToRgb16(row[0][x * kStep], row[1][x * kStep], row[2][x * kStep]);
    o[0] = Narrow16To8(rgb.r), o[1] = Narrow16To8(rgb.g), o[2] = Narrow16To8(rgb.b);
  } else {
    for (int c = 0; c < 3; ++c) o[c] = row[c][x * kStep];
  }
}

}  // namespace enhancement_detail

// Returns false when it stopped for the stop byte.
template <class Formats, bool kSharpen, bool kSoften, bool kTone, bool kSelection>
bool RunEnhancementKernel(const EnhancementTileInputs<Formats>& in, const CancelFlag* stop) {
  using OutputInfo = typename Formats::OutputInfo;
  using SourceInfo = typename Formats::SourceInfo;
  using MaskInfo = typename Formats::MaskInfo;
  using OutputSample = typename OutputInfo::Sample;
  using SourceSample = typename SourceInfo::Sample;
  constexpr int N = Formats::kBlockSize;
  constexpr int kWorkChannels = Formats::WorkInfo::kChannels;
  constexpr bool kEightBit = kIs8BitFormat<OutputInfo>;
  constexpr bool kHasAlpha = OutputInfo::kChannels == 4;
  constexpr int kOutStep = CPlainTile<OutputInfo>::kSampleStep;
  constexpr int kMaxValue = kEightBit ? 255 : 65535;

  for (int32_t y = 0; y < in.height; ++y) {
    const int32_t blockRowOffset = y / N;
    const int64_t rowInBlock = int64_t{y % N} * N;
    OutputSample* out[4] = {};
    for (int c = 0; c < OutputInfo::kChannels; ++c) out[c] = in.output->ChannelRow(y, c);
    const SourceSample* sourceRow[3] = {};
    if (in.source != nullptr) {
      for (int c = 0; c < 3; ++c) sourceRow[c] = in.source->ChannelRow(y, c);
    }
    const typename MaskInfo::Sample* maskRow = in.mask != nullptr ? in.mask->ChannelRow(y, kMask) : nullptr;
    const uint8_t* selectionRow = nullptr;
    if constexpr (kSelection) selectionRow = in.selection->ChannelRow(y, kMask);

    int32_t x = 0;
    for (int32_t column = 0; x < in.width; ++column) {
      const uint16_t* w = in.work.GetBlock(in.work.firstBlockColumn + column, in.work.firstBlockRow + blockRowOffset) +
                          rowInBlock * kWorkChannels;
      const uint16_t* b1 = nullptr;
      const uint16_t* b2 = nullptr;
      if constexpr (kSharpen) {
        b1 = in.sharpen.GetBlock(in.sharpen.firstBlockColumn + column, in.sharpen.firstBlockRow + blockRowOffset) +
             rowInBlock;
      }
      if constexpr (kSoften) {
        b2 = in.soften.GetBlock(in.soften.firstBlockColumn + column, in.soften.firstBlockRow + blockRowOffset) +
             rowInBlock;
      }
      const int32_t end = std::min(x + N, in.width);
      for (; x < end; ++x, w += kWorkChannels) {
        int32_t luminance = w[0];
        const int32_t c1 = static_cast<int16_t>(w[1]);
        const int32_t c2 = static_cast<int16_t>(w[2]);
        if constexpr (kSharpen) luminance = SharpenLuminance(luminance, *b1++, in.sharpenAmount, in.sharpenCurve);
        if constexpr (kSoften) luminance = SoftenLuminance(luminance, *b2++);
        const Rgb16Value rgb = Ycc16ToRgb16(luminance, c1, c2);
        int32_t v[3];
        int32_t o[3] = {0, 0, 0};
        bool haveOriginal = false;
        if constexpr (!kTone) {
          v[0] = rgb.r, v[1] = rgb.g, v[2] = rgb.b;
          if constexpr (kEightBit) {
            for (int32_t& value : v) value = Narrow16To8(value);
          }
        } else {
          const Rgb16Value toned = Hsl16ToRgb16(ApplyColorTone(RgbToHsl16(rgb.r, rgb.g, rgb.b), in.tables));
          v[0] = toned.r, v[1] = toned.g, v[2] = toned.b;
          // No cap yet: 65535 becomes 256 and is limited only after the blends.
          if constexpr (kEightBit) {
            for (int32_t& value : v) value = (value + 127) >> 8;
          }
          if (maskRow != nullptr) {
            enhancement_detail::ReadOriginal<SourceInfo>(sourceRow, x, o);
            haveOriginal = true;
            const int32_t m = maskRow[x];
            const int32_t weight = kIs8BitFormat<MaskInfo> ? SkinWeight8(m) : SkinWeight16(m);
            for (int c = 0; c < 3; ++c) v[c] = SkinBlend(v[c], o[c], weight);
          }
        }
        if constexpr (kSelection) {
          if (!haveOriginal) enhancement_detail::ReadOriginal<SourceInfo>(sourceRow, x, o);
          const int32_t a = selectionRow[x];
          for (int c = 0; c < 3; ++c) v[c] = SelectionBlend(v[c], o[c], a);
        }
        for (int c = 0; c < 3; ++c) out[c][x * kOutStep] = static_cast<OutputSample>(std::clamp(v[c], 0, kMaxValue));
        if constexpr (kHasAlpha) {
          const int32_t t = w[3];
          out[3][x * kOutStep] = static_cast<OutputSample>(kEightBit ? NarrowTransparency(t) : t);
        }
      }
    }
    if (y % 8 == 0 && IsStopRequested(stop)) return false;
  }
  return true;
}

}  // namespace VLAPIEX
