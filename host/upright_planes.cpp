#include "host/upright_planes.h"

#include "platform/os/parallel_slices.h"

namespace vl::host {

bool UprightPlanes::Begin(int storedWidth, int storedHeight, bool grey) {
  if (!wanted_(grey)) return false;
  grey_ = grey;
  storedWidth_ = storedWidth;
  map_ = MapStoredToShown(orientation_, storedWidth, storedHeight);
  for (int plane = 0; plane < (grey ? 1 : 3); ++plane) {
    planes_.emplace_back(map_.shownWidth, map_.shownHeight, 1);
    // The decoder's one thread would fault in the planes' fresh pages one by one: they are faulted in side by side.
    vl::os::FaultInParallel(planes_.back().Row(0), planes_.back().RowBytes() * static_cast<std::size_t>(map_.shownHeight));
  }
  return true;
}

void UprightPlanes::Take(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride) {
  const int samplesPerPixel = grey_ ? 1 : 3;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* samples = band + bandStride * static_cast<std::size_t>(row);
    CStoredRowPlace places[3];
    for (std::size_t index = 0; index < planes_.size(); ++index) {
      places[index] = PlaceOfStoredRow(planes_[index].Row(0), planes_[index].RowBytes(), 1, map_, storedY + row);
    }
    if (!grey_ && places[0].step == 1) {
      // An upright stored row: blue-green-red samples parted among the three planes in one pass.
      std::uint8_t* red = places[0].first;
      std::uint8_t* green = places[1].first;
      std::uint8_t* blue = places[2].first;
      for (int x = 0; x < storedWidth_; ++x) {
        blue[x] = samples[3 * x];
        green[x] = samples[3 * x + 1];
        red[x] = samples[3 * x + 2];
      }
      continue;
    }
    for (std::size_t index = 0; index < planes_.size(); ++index) {
      // Blue-green-red samples: the red plane takes the third.
      const std::uint8_t* from = samples + (grey_ ? 0 : 2 - index);
      const CStoredRowPlace& place = places[index];
      for (int x = 0; x < storedWidth_; ++x) place.first[x * place.step] = from[x * samplesPerPixel];
    }
  }
}

}  // namespace vl::host
