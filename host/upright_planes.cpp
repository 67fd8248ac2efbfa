#include "host/upright_planes.h"

#include <algorithm>

#include "platform/os/thread.h"

namespace vl::host {

bool UprightPlanes::Begin(int storedWidth, int storedHeight, bool grey) {
  if (!wanted_(grey)) return false;
  grey_ = grey;
  storedWidth_ = storedWidth;
  map_ = MapStoredToShown(orientation_, storedWidth, storedHeight);
  for (int plane = 0; plane < (grey ? 1 : 3); ++plane) {
    planes_.emplace_back(map_.shownWidth, map_.shownHeight, 1);
  }
  // The decoder's one thread would fault in the planes' fresh pages one by one: they are made ready on the other
  // processors while it decodes, band by band in every plane, in the order in which it comes to them (the rows of a
  // picture stored upside down from the bottom; one stored turned fills its planes column by column, and they are
  // made ready as a whole).
  const bool byRows = map_.yx == 0;
  const int bandRows = byRows ? kPopulatedBandRows : map_.shownHeight;
  std::vector<vl::os::PagePopulation::Block> blocks;
  for (int band = 0; band * bandRows < map_.shownHeight; ++band) {
    const int first = byRows && map_.yy < 0 ? std::max(0, map_.shownHeight - (band + 1) * bandRows) : band * bandRows;
    const int end =
        byRows && map_.yy < 0 ? map_.shownHeight - band * bandRows : std::min(map_.shownHeight, (band + 1) * bandRows);
    for (Plane& plane : planes_) {
      blocks.push_back({plane.Row(first), plane.RowBytes() * static_cast<std::size_t>(end - first)});
    }
  }
  population_.emplace(blocks, vl::os::ProcessorsToRunOn() - 1);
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
