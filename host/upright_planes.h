// A JPEG's rows straight into a document's 8-bit planes, turned upright on the way: a document that takes the
// file's samples as they are needs no picture of the decoder's own beside its planes (on a 24-megapixel photo, 72 MB
// of fresh memory and a pass over them saved).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "host/document.h"
#include "platform/codecs/jpeg_codec.h"
#include "platform/codecs/orientation_map.h"
#include "platform/os/page_population.h"

namespace vl::host {

class UprightPlanes final : public CJpegRowSink {
 public:
  // `wanted` says whether a grey (or a colour) picture is to be kept as such planes.
  UprightPlanes(std::uint16_t orientation, std::function<bool(bool grey)> wanted)
      : orientation_(orientation), wanted_(std::move(wanted)) {}

  bool Begin(int storedWidth, int storedHeight, bool grey) override;
  void Take(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride) override;

  bool Grey() const { return grey_; }
  // Red, green and blue, or the one grey plane; upright.
  std::vector<Plane> TakePlanes() {
    population_.reset();
    return std::move(planes_);
  }

 private:
  std::uint16_t orientation_;
  std::function<bool(bool grey)> wanted_;
  bool grey_ = false;
  int storedWidth_ = 0;
  COrientationMap map_;
  std::vector<Plane> planes_;
  // Made ready while the decoder fills them, in bands of this many rows; ends before the planes go.
  static constexpr int kPopulatedBandRows = 256;
  std::optional<vl::os::PagePopulation> population_;
};

}  // namespace vl::host
