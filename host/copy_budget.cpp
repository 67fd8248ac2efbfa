#include "host/copy_budget.h"

namespace vl::host {

namespace {

// The room kept for the work after the copies, per pixel of the document: a filter's working images (the
// retouching filter peaks at about 25 bytes a pixel) and a layer's save.
constexpr std::uint64_t kWorkingBytesPerPixel = 32;

std::uint64_t PlaneBytes(const Plane& plane) {
  return plane.RowBytes() * static_cast<std::uint64_t>(plane.Height());
}

}  // namespace

std::uint64_t LayerBytes(const Layer& layer) {
  std::uint64_t bytes = layer.transparency ? PlaneBytes(*layer.transparency) : 0;
  for (const Plane& channel : layer.channels) bytes += PlaneBytes(channel);
  return bytes;
}

std::uint64_t DocumentBytes(const Document& document) {
  std::uint64_t bytes = document.Selection() ? PlaneBytes(*document.Selection()) : 0;
  for (const Layer& layer : document.Layers()) bytes += LayerBytes(layer);
  return bytes;
}

std::uint64_t RoomForCopies(const Document& document, std::uint64_t available) {
  const std::uint64_t working = kWorkingBytesPerPixel * static_cast<std::uint64_t>(document.Width()) *
                                static_cast<std::uint64_t>(document.Height());
  return available <= working ? 0 : available - working;
}

std::uint64_t CopiesThatFit(std::uint64_t bytesPerCopy, const Document& document, std::uint64_t available) {
  const std::uint64_t room = RoomForCopies(document, available);
  if (room == 0) return 0;
  return bytesPerCopy == 0 ? UINT64_MAX : room / bytesPerCopy;
}

std::string MegabytesText(std::uint64_t bytes) {
  return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace vl::host
