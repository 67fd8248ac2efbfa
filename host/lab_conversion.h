// RGB and Lab of the host's documents and of the colour-space suite, through LittleCMS: sRGB on one side, CIE Lab
// with D50 white on the other, relative colorimetric intent. Samples are encoded as in documents:
// 8 bits: RGB 0..255, L 0..255 for 0..100, a and b with 128 for 0; 16 bits: RGB 0..32768, L 0..32768 for 0..100,
// a and b with 16384 for 0 (128 steps per unit). Results are rounded and clamped to the range.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vl::host {

class LabConversion {
 public:
  // The process's converter (its transforms are made once).
  static const LabConversion& Get();

  LabConversion();
  ~LabConversion();
  LabConversion(const LabConversion&) = delete;
  LabConversion& operator=(const LabConversion&) = delete;

  // `count` pixels of three interleaved samples, in place; depth 8 or 16.
  void RgbToLab(std::uint16_t* samples, std::size_t count, int depth) const;
  void LabToRgb(std::uint16_t* samples, std::size_t count, int depth) const;

 private:
  void* toLab_ = nullptr;
  void* toRgb_ = nullptr;
};

}  // namespace vl::host
