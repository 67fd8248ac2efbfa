// A JPEG's rows straight into a document's 8-bit planes, turned upright on the way: a document that takes the
// file's samples as they are needs no picture of the decoder's own beside its planes (on a 24-megapixel photo, 72 MB
// of fresh memory and a pass over them saved). The decoder's thread only copies each band it hands over; another
// thread parts the bands among the planes meanwhile (an eighth of the decode's time, off the thread that decodes).
// The decoder writes each band straight into the memory it is handed over in, where there is memory for it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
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
  ~UprightPlanes() override;
  UprightPlanes(const UprightPlanes&) = delete;
  UprightPlanes& operator=(const UprightPlanes&) = delete;

  bool Begin(int storedWidth, int storedHeight, bool grey) override;
  std::uint8_t* BandMemory(int rows, std::size_t bandStride) override;
  void Take(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride) override;

  bool Grey() const { return grey_; }
  // Red, green and blue, or the one grey plane; upright. Once every band taken is in them.
  std::vector<Plane> TakePlanes() {
    EndSpreading();
    population_.reset();
    return std::move(planes_);
  }

 private:
  // A band of stored rows copied for the spreading thread.
  struct HandedBand {
    int storedY = 0;
    int rows = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> bytes;
  };

  // The slot the next band is handed over in, once the spreading thread has left one free. Only the decoder's thread
  // hands bands over: the slot stays the next free one while the spreading thread takes handed ones away.
  HandedBand& FreeSlot();
  // Parts a band of stored rows among the planes.
  void Spread(int storedY, int rows, const std::uint8_t* band, std::size_t bandStride);
  // The spreading thread: the bands handed over, in turn, until it is ended and none is left.
  void SpreadHandedBands();
  // Lets the spreading thread spread the bands handed to it, and ends it.
  void EndSpreading();

  std::uint16_t orientation_;
  std::function<bool(bool grey)> wanted_;
  bool grey_ = false;
  int storedWidth_ = 0;
  COrientationMap map_;
  std::vector<Plane> planes_;
  // Made ready while the decoder fills them, in bands of this many rows; ends before the planes go.
  static constexpr int kPopulatedBandRows = 256;
  std::optional<vl::os::PagePopulation> population_;
  // A few bands in a ring: the decoder waits only when the spreading thread is that far behind.
  static constexpr std::size_t kHandedBands = 4;
  std::mutex handedMutex_;
  std::condition_variable handedChanged_;
  std::array<HandedBand, kHandedBands> handed_;
  std::size_t firstHanded_ = 0;
  std::size_t handedCount_ = 0;
  bool endSpreading_ = false;
  // Not started (the bands are spread on the decoder's thread) when the system gives no thread.
  std::thread spreading_;
};

}  // namespace vl::host
