// Documents, layers and planes of the host.
#include "host/document.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>
#include <stdexcept>

#include "platform/os/zeroed_memory.h"

#include "hostapi/filter_record.h"

namespace vl::host {

namespace {

// Pixel blocks of planes that were freed, kept for the next copy of a plane of the same size: a filter run copies
// every plane it writes and frees the replaced one, and a block taken back from here is already mapped, where a
// fresh one costs the system a page fault and a cleared page per 2 MB. Only a few are kept.
class RecycledBlocks {
 public:
  // The function-local static is built on first use and destroyed at exit, which frees any blocks
  // still kept.
  static RecycledBlocks& Get() {
    static RecycledBlocks blocks;
    return blocks;
  }
  ~RecycledBlocks() {
    for (const Block& block : blocks_) {
      vl::os::FreePixels(block.pixels);
    }
  }
  // Put takes ownership of pixels. Blocks under 1 MB are freed at once rather than kept.
  void Put(std::uint8_t* pixels, std::size_t size) {
    std::lock_guard lock(mutex_);
    if (size < kSmallest) {
      vl::os::FreePixels(pixels);
      return;
    }
    // The oldest block goes first: what was freed last is what the next run copies.
    if (blocks_.size() == kKept) {
      vl::os::FreePixels(blocks_.front().pixels);
      blocks_.erase(blocks_.begin());
    }
    blocks_.push_back(Block{pixels, size});
  }
  // Only a block of exactly the requested size is reused, and the first such block is taken. The
  // caller then owns it, and null means none matched.
  std::uint8_t* Take(std::size_t size) {
    std::lock_guard lock(mutex_);
    for (auto block = blocks_.begin(); block != blocks_.end(); ++block) {
      if (block->size == size) {
        std::uint8_t* pixels = block->pixels;
        blocks_.erase(block);
        return pixels;
      }
    }
    return nullptr;
  }

 private:
  struct Block {
    std::uint8_t* pixels;
    std::size_t size;
  };
  static constexpr std::size_t kSmallest = 1u << 20;
  static constexpr std::size_t kKept = 4;
  std::mutex mutex_;
  std::vector<Block> blocks_;
};

}  // namespace

void Plane::FreePixels::operator()(std::uint8_t* pixels) const {
  vl::os::FreePixels(pixels);
}

// A plane whose Size() is 0 holds no block. A failed allocation throws bad_alloc, so a constructed
// plane of non-zero size always has pixels.
Plane::Plane(int width, int height, int bytesPerSample)
    : width_(width), height_(height), bytesPerSample_(bytesPerSample) {
  if (Size() > 0) {
    bytes_.reset(static_cast<std::uint8_t*>(vl::os::AllocatePixels(Size())));
    if (!bytes_) {
      throw std::bad_alloc();
    }
  }
}

Plane::Plane(const Plane& other)
    : width_(other.width_), height_(other.height_), bytesPerSample_(other.bytesPerSample_) {
  if (Size() == 0) {
    return;
  }
  // Every byte is overwritten: a recycled block serves as well as a cleared one.
  std::uint8_t* pixels = RecycledBlocks::Get().Take(Size());
  // With no recycled block of this size, a fresh block is allocated.
  bytes_.reset(pixels != nullptr ? pixels : static_cast<std::uint8_t*>(vl::os::AllocatePixels(Size())));
  if (!bytes_) {
    throw std::bad_alloc();
  }
  std::memcpy(bytes_.get(), other.bytes_.get(), Size());
}

// The old block is handed to the recycler before the dimensions change, because Put is given the
// old Size(). The moved-from plane keeps its dimensions but loses its block, which its destructor
// tolerates because it checks bytes_.
Plane& Plane::operator=(Plane&& other) noexcept {
  if (this != &other) {
    if (bytes_) {
      RecycledBlocks::Get().Put(bytes_.release(), Size());
    }
    width_ = other.width_;
    height_ = other.height_;
    bytesPerSample_ = other.bytesPerSample_;
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

Plane::~Plane() {
  if (bytes_) {
    RecycledBlocks::Get().Put(bytes_.release(), Size());
  }
}

// The copy is made before anything changes here, so if it throws bad_alloc this plane is left as
// it was.
Plane& Plane::operator=(const Plane& other) {
  if (this != &other) {
    Plane copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// memcmp runs only when both planes share a non-zero Size(), so null blocks of empty planes are
// never compared.
bool Plane::operator==(const Plane& other) const {
  return width_ == other.width_ && height_ == other.height_ && bytesPerSample_ == other.bytesPerSample_ &&
         (Size() == 0 || std::memcmp(bytes_.get(), other.bytes_.get(), Size()) == 0);
}

// Two-byte samples are read through memcpy in native byte order, which avoids unaligned access.
// Coordinates are not checked.
std::uint32_t Plane::At(int x, int y) const {
  const std::uint8_t* at = Row(y) + static_cast<std::size_t>(x) * bytesPerSample_;
  if (bytesPerSample_ == 2) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  }
  return *at;
}

// The value is truncated to the sample width: 300 in an 8-bit plane stores 44.
void Plane::Set(int x, int y, std::uint32_t value) {
  std::uint8_t* at = Row(y) + static_cast<std::size_t>(x) * bytesPerSample_;
  if (bytesPerSample_ == 2) {
    const auto sample = static_cast<std::uint16_t>(value);
    std::memcpy(at, &sample, 2);
  } else {
    *at = static_cast<std::uint8_t>(value);
  }
}

void Plane::Fill(std::uint32_t value) {
  if (bytesPerSample_ == 1) {
    // memset uses only the low byte of the value.
    std::memset(bytes_.get(), static_cast<int>(value), Size());
    return;
  }
  const auto sample = static_cast<std::uint16_t>(value);
  for (std::size_t at = 0; at < Size(); at += 2) {
    std::memcpy(bytes_.get() + at, &sample, 2);
  }
}

// A plane with no pixels answers true.
bool Plane::AllAtLeast(std::uint32_t value) const {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      if (At(x, y) < value) return false;
    }
  }
  return true;
}

Document::Document(std::string name, ColorMode mode, int depth, int width, int height)
    : name_(std::move(name)), mode_(mode), depth_(depth), width_(width), height_(height) {}

int Document::ImageMode() const {
  switch (mode_) {
    case ColorMode::kGrey:
      return depth_ == 16 ? kImageModeGray16 : kImageModeGrayScale;
    case ColorMode::kRgb:
      return depth_ == 16 ? kImageModeRGB48 : kImageModeRGB;
    case ColorMode::kLab:
      return depth_ == 16 ? kImageModeLab48 : kImageModeLab;
  }
  // A mode outside the three cases falls back to 8-bit RGB.
  return kImageModeRGB;
}

Layer Document::MakeLayer(std::string name, std::uint32_t fill, bool withTransparency) const {
  Layer layer;
  layer.name = std::move(name);
  for (int channel = 0; channel < ChannelCount(); ++channel) {
    // Depth 8 gives 1 byte per sample and depth 16 gives 2. Every channel is filled with the same
    // value.
    layer.channels.emplace_back(width_, height_, depth_ / 8);
    layer.channels.back().Fill(fill);
  }
  if (withTransparency) {
    layer.transparency.emplace(width_, height_, depth_ / 8);
    layer.transparency->Fill(MaxSample());
  }
  return layer;
}

void Document::AddLayer(Layer layer) {
  const auto fits = [&](const Plane& plane) {
    return plane.Width() == width_ && plane.Height() == height_ && plane.BytesPerSample() == depth_ / 8;
  };
  // Both the channel count and every plane's size and sample width must match. Otherwise
  // invalid_argument is thrown and the document is left unchanged.
  bool ok = static_cast<int>(layer.channels.size()) == ChannelCount();
  for (const Plane& plane : layer.channels) {
    ok = ok && fits(plane);
  }
  if (!ok || (layer.transparency && !fits(*layer.transparency))) {
    throw std::invalid_argument("a layer that does not fit its document");
  }
  // The layer goes directly after the current one, at current_ + 1, and becomes the current layer.
  layers_.insert(layers_.begin() + (current_ + 1), std::move(layer));
  ++current_;
}

}  // namespace vl::host
