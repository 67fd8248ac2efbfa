// Documents, layers and planes of the host.
#include "host/document.h"

#include <cstring>
#include <stdexcept>

#include "hostapi/filter_record.h"

namespace vl::host {

Plane::Plane(int width, int height, int bytesPerSample)
    : width_(width), height_(height), bytesPerSample_(bytesPerSample),
      bytes_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerSample) {}

std::uint32_t Plane::At(int x, int y) const {
  const std::uint8_t* at = Row(y) + static_cast<std::size_t>(x) * bytesPerSample_;
  if (bytesPerSample_ == 2) {
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
  }
  return *at;
}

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
    std::memset(bytes_.data(), static_cast<int>(value), bytes_.size());
    return;
  }
  const auto sample = static_cast<std::uint16_t>(value);
  for (std::size_t at = 0; at < bytes_.size(); at += 2) {
    std::memcpy(bytes_.data() + at, &sample, 2);
  }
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
  return kImageModeRGB;
}

Layer Document::MakeLayer(std::string name, std::uint32_t fill, bool withTransparency) const {
  Layer layer;
  layer.name = std::move(name);
  for (int channel = 0; channel < ChannelCount(); ++channel) {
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
  bool ok = static_cast<int>(layer.channels.size()) == ChannelCount();
  for (const Plane& plane : layer.channels) {
    ok = ok && fits(plane);
  }
  if (!ok || (layer.transparency && !fits(*layer.transparency))) {
    throw std::invalid_argument("a layer that does not fit its document");
  }
  layers_.insert(layers_.begin() + (current_ + 1), std::move(layer));
  ++current_;
}

}  // namespace vl::host
