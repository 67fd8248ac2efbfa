// Pixel formats of the working images: the run-time image type codes and the compile-time traits classes that
// parameterise typed tiles, block images, views and every processor template.
//
// A traits class holds no data. It names the sample type of one channel in a typed tile, the channel count, the
// bytes per pixel of a typed tile, and where each logical channel lies inside an interleaved pixel. Kernels name
// channels logically (kRed, kY, kMask, ...) and let the tile-buffer type turn that into memory positions, so the
// same kernel runs over interleaved and planar tile buffers.
//
// Channel order in memory of an interleaved typed-tile pixel:
//   RRGGBB8Info, MERGEDRGB8Info   B, G, R      (bytes)          -- the 3-channel 8-bit formats are BGR
//   RRGGBBAA8Info, MERGEDRGBA8Info R, G, B, A  (bytes)          -- the 4-channel 8-bit formats are RGBA
//   RRGGBB16Info                  R, G, B      (uint16)
//   RRGGBBAA16Info                R, G, B, A   (uint16)
//   Y_16Info                      Y            (uint16, 0..43983)
//   YCC16Info                     Y, C1, C2    (int32; Y 0..43983, C1/C2 -22472..22480)
//   YCCT16Info                    Y, C1, C2, T (int32; T 0..65535)
//   HSL16Info                     H, S, L      (int32, 0..65535 each)
//   M8_Info / M16_Info            mask value   (uint8 / uint16)
// Block images (block_image.h) hold every channel of these formats as one 16-bit value in the same order.
#pragma once

#include <cstdint>

namespace VLAPIEX {

// Image type codes (the type code field of every image).
enum ImageTypeCode : int32_t {
  kImageTypeRgb8 = 1,        // RGB or RGBA, 8 bits per channel
  kImageTypeRgb16 = 2,       // RGB or RGBA, 16 bits per channel
  kImageTypeMergedRgb8 = 3,  // RGB or RGBA, 8 bits, whole image in one contiguous buffer
  kImageTypeYcc = 4,         // luminance/chroma working space (1, 3 or 4 channels)
  kImageTypeHsl = 5,         // hue, saturation, luminance
  kImageTypeMask8 = 6,       // 8-bit mask
  kImageTypeMask16 = 7,      // 16-bit mask
  kImageTypeNone = 8,        // no format yet (the empty image)
};

// Logical channels. Kernels always address channels by these numbers; the tile buffer maps them to memory.
enum RgbChannel : int { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };
enum YccChannel : int { kY = 0, kC1 = 1, kC2 = 2, kT = 3 };
enum HslChannel : int { kHue = 0, kSaturation = 1, kLightness = 2 };
enum MaskChannel : int { kMask = 0 };

// Working-space ranges that kernels clamp to.
inline constexpr int32_t kYccMaxY = 43983;
inline constexpr int32_t kYccMinChroma = -22472;
inline constexpr int32_t kYccMaxChroma = 22480;

namespace detail {
template <class SampleT, int32_t TypeCode, int Channels, int O0, int O1 = 1, int O2 = 2, int O3 = 3>
struct PixelFormat {
  using Sample = SampleT;
  static constexpr int32_t kTypeCode = TypeCode;
  static constexpr int kChannels = Channels;
  static constexpr int kBytesPerPixel = Channels * static_cast<int>(sizeof(SampleT));
  // Memory position (in samples) of logical channel c inside an interleaved pixel.
  static constexpr int ChannelOffset(int c) { return c == 0 ? O0 : c == 1 ? O1 : c == 2 ? O2 : O3; }
};
}  // namespace detail

struct RRGGBB8Info : detail::PixelFormat<uint8_t, kImageTypeRgb8, 3, 2, 1, 0> {};
struct RRGGBBAA8Info : detail::PixelFormat<uint8_t, kImageTypeRgb8, 4, 0> {};
struct RRGGBB16Info : detail::PixelFormat<uint16_t, kImageTypeRgb16, 3, 0> {};
struct RRGGBBAA16Info : detail::PixelFormat<uint16_t, kImageTypeRgb16, 4, 0> {};
struct MERGEDRGB8Info : detail::PixelFormat<uint8_t, kImageTypeMergedRgb8, 3, 2, 1, 0> {};
// No kernel reads or writes this format; its channels are kept in R, G, B, A order like RRGGBBAA8Info.
struct MERGEDRGBA8Info : detail::PixelFormat<uint8_t, kImageTypeMergedRgb8, 4, 0> {};
struct Y_16Info : detail::PixelFormat<uint16_t, kImageTypeYcc, 1, 0> {};
struct YCC16Info : detail::PixelFormat<int32_t, kImageTypeYcc, 3, 0> {};
struct YCCT16Info : detail::PixelFormat<int32_t, kImageTypeYcc, 4, 0> {};
struct HSL16Info : detail::PixelFormat<int32_t, kImageTypeHsl, 3, 0> {};
struct M8_Info : detail::PixelFormat<uint8_t, kImageTypeMask8, 1, 0> {};
struct M16_Info : detail::PixelFormat<uint16_t, kImageTypeMask16, 1, 0> {};

// Nominal bits per channel of a type code (8 or 16), 0 for a code that is not a format.
constexpr int BitsPerChannel(int32_t typeCode) {
  switch (typeCode) {
    case kImageTypeRgb8:
    case kImageTypeMergedRgb8:
    case kImageTypeMask8:
      return 8;
    case kImageTypeRgb16:
    case kImageTypeYcc:
    case kImageTypeHsl:
    case kImageTypeMask16:
      return 16;
    default:
      return 0;
  }
}

// Calls visitor(Info{}) with the traits class of a (type code, channel count) pair and returns true, or returns
// false for a pair that is not a format. Factories use it to pick a template instantiation.
template <class Visitor>
bool VisitPixelFormat(int32_t typeCode, int channelCount, Visitor&& visitor) {
  switch (channelCount) {
    case 1:
      switch (typeCode) {
        case kImageTypeYcc: visitor(Y_16Info{}); return true;
        case kImageTypeMask8: visitor(M8_Info{}); return true;
        case kImageTypeMask16: visitor(M16_Info{}); return true;
        default: return false;
      }
    case 3:
      switch (typeCode) {
        case kImageTypeRgb8: visitor(RRGGBB8Info{}); return true;
        case kImageTypeRgb16: visitor(RRGGBB16Info{}); return true;
        case kImageTypeMergedRgb8: visitor(MERGEDRGB8Info{}); return true;
        case kImageTypeYcc: visitor(YCC16Info{}); return true;
        case kImageTypeHsl: visitor(HSL16Info{}); return true;
        default: return false;
      }
    case 4:
      switch (typeCode) {
        case kImageTypeRgb8: visitor(RRGGBBAA8Info{}); return true;
        case kImageTypeRgb16: visitor(RRGGBBAA16Info{}); return true;
        case kImageTypeMergedRgb8: visitor(MERGEDRGBA8Info{}); return true;
        case kImageTypeYcc: visitor(YCCT16Info{}); return true;
        default: return false;
      }
    default:
      return false;
  }
}

}  // namespace VLAPIEX
