// Colour management with LittleCMS: ICC profiles from memory or files, and transforms of 8-bit pixel rows from
// sRGB to a display's profile (the monitor transform) or from an image's embedded profile to sRGB.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vl::gfx {

class ColorProfile {
 public:
  ColorProfile() = default;
  static ColorProfile FromMemory(std::span<const std::uint8_t> bytes);
  static ColorProfile FromFile(const std::string& path);
  static ColorProfile Srgb();

  bool IsValid() const { return handle_ != nullptr; }
  // True for a profile whose data colour space is RGB: the only kind a three-channel BGR transform can take.
  bool IsRgb() const;
  // True for a profile whose data colour space is grey.
  bool IsGrey() const;
  // The profile's description, empty when it has none.
  std::string Description() const;
  void* Handle() const { return handle_.get(); }

  // An RGB profile under which a pixel of three equal channels shows the tone this grey profile gives that grey:
  // the grey tone curve on each channel, sRGB's primaries, the grey profile's description and copyright. What a grey
  // picture written as RGB pixels takes in place of its grey profile, which describes no RGB pixels: without a
  // profile they would show with sRGB's tones. Empty for a profile that is not grey or has no grey tone curve.
  std::vector<std::uint8_t> RgbProfileOfGrey() const;

 private:
  struct Closer {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Closer> handle_;
};

class ColorTransform {
 public:
  ColorTransform() = default;
  // sRGB to the display's profile, perceptual intent: what every colour-managed bitmap goes through.
  static ColorTransform SrgbToDisplay(const ColorProfile& display);
  // An image's own profile to sRGB, perceptual intent.
  static ColorTransform ToSrgb(const ColorProfile& source);

  bool IsValid() const { return handle_ != nullptr; }
  // Transforms `height` rows of `width` pixels of blue, green, red bytes; rows start `rowBytes` apart in both
  // buffers (padding bytes are left alone). Source and destination may be the same buffer.
  void TransformBgrRows(const std::uint8_t* source, std::uint8_t* destination, int width, int height,
                        int rowBytes) const;

 private:
  struct Deleter {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Deleter> handle_;
};

}  // namespace vl::gfx
