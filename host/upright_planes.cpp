#include "host/upright_planes.h"

#include <algorithm>
#include <new>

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
  spreading_ = vl::os::StartThread([this] { SpreadHandedBands(); });
  return true;
}

UprightPlanes::~UprightPlanes() { EndSpreading(); }

UprightPlanes::HandedBand& UprightPlanes::FreeSlot() {
  std::unique_lock lock(handedMutex_);
  handedChanged_.wait(lock, [this] { return handedCount_ < kHandedBands; });
  // The slot past the handed ones: the spreading thread does not read it until it is counted in.
  return handed_[(firstHanded_ + handedCount_) % kHandedBands];
}

std::uint8_t* UprightPlanes::BandMemory(int rows, std::size_t bandStride) {
  if (!spreading_.joinable()) return nullptr;
  HandedBand& slot = FreeSlot();
  try {
    slot.bytes.resize(std::max(slot.bytes.size(), static_cast<std::size_t>(rows) * bandStride));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return slot.bytes.data();
}

void UprightPlanes::Take(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride) {
  if (!spreading_.joinable()) return Spread(storedY, rows, band, bandStride);
  HandedBand& slot = FreeSlot();
  // A band in the decoder's own buffer (the slot's memory could not be had) is copied into the slot.
  if (band != slot.bytes.data()) {
    const std::size_t bytes = static_cast<std::size_t>(rows) * bandStride;
    try {
      if (slot.bytes.size() < bytes) slot.bytes.resize(bytes);
    } catch (const std::bad_alloc&) {
      // Without memory for the copy the band is spread here; the handed ones hold other rows.
      return Spread(storedY, rows, band, bandStride);
    }
    std::copy(band, band + bytes, slot.bytes.data());
  }
  slot.storedY = storedY;
  slot.rows = rows;
  slot.stride = bandStride;
  const std::lock_guard lock(handedMutex_);
  ++handedCount_;
  handedChanged_.notify_all();
}

void UprightPlanes::SpreadHandedBands() {
  std::unique_lock lock(handedMutex_);
  for (;;) {
    handedChanged_.wait(lock, [this] { return handedCount_ > 0 || endSpreading_; });
    if (handedCount_ == 0) return;
    const HandedBand& slot = handed_[firstHanded_];
    lock.unlock();
    Spread(slot.storedY, slot.rows, slot.bytes.data(), slot.stride);
    lock.lock();
    firstHanded_ = (firstHanded_ + 1) % kHandedBands;
    --handedCount_;
    handedChanged_.notify_all();
  }
}

void UprightPlanes::EndSpreading() {
  if (!spreading_.joinable()) return;
  {
    const std::lock_guard lock(handedMutex_);
    endSpreading_ = true;
  }
  handedChanged_.notify_all();
  spreading_.join();
}

void UprightPlanes::Spread(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride) {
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
