// The pixel map is turned into 24-bit rows (over the checkerboard where masked), drawn by the device context
// into a surface of the block's size, and the surface's pixels are copied into the module's target.
#include "host/pixel_display.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gfx/device_context.h"
#include "platform/gfx/surface.h"

namespace vl::host {

namespace {

// Side, in pixels, of each square of the checkerboard that shows through masked pixels.
constexpr int kCheckerSize = 8;

// The colour depends on the target coordinates, not the source ones, so the pattern stays fixed on
// the surface whatever part is drawn. For example, (0,0) gives 0xFF, (8,0) gives 0xCC and (8,8)
// gives 0xFF again.
std::uint8_t Checker(int x, int y) {
  return ((x / kCheckerSize + y / kCheckerSize) % 2 == 0) ? 0xFF : 0xCC;
}

}  // namespace

std::int16_t DisplayPixels(const PixelMap* source, const HostRect32* sourceRect, std::int32_t destinationRow,
                           std::int32_t destinationColumn, void* platformContext, std::string& error) {
  auto* target = static_cast<HostDrawingTarget*>(platformContext);
  if (source == nullptr || sourceRect == nullptr || target == nullptr || source->baseAddr == nullptr) {
    error = "displayPixels without a pixel map, rectangle or drawing target";
    return kHostBadParameters;
  }
  // Only version 1 maps are read, in RGB or grey. A grey map has one plane, and it feeds all three
  // output channels below.
  if (source->version != 1 || (source->imageMode != kImageModeRGB && source->imageMode != kImageModeGrayScale)) {
    error = "displayPixels of a pixel map that is not version 1 in RGB or grey";
    return kHostBadParameters;
  }
  // Each target row must hold at least 4 bytes for every pixel, because the copy at the end writes
  // 4 bytes a pixel.
  if (target->version != 1 || target->pixels == nullptr || target->width < 0 || target->height < 0 ||
      target->rowBytes < target->width * 4) {
    error = "displayPixels into a drawing target that is not version 1 with 4 bytes per pixel";
    return kHostBadParameters;
  }
  const HostRect32& bounds = source->bounds;
  const HostRect32& rect = *sourceRect;
  // Because the rectangle lies inside the bounds, the offsets y - bounds.top and x - bounds.left
  // used below are never negative.
  if (rect.top < bounds.top || rect.left < bounds.left || rect.bottom > bounds.bottom || rect.right > bounds.right) {
    error = "displayPixels of a rectangle outside the pixel map's bounds";
    return kHostBadParameters;
  }
  const PixelMask* mask = source->masks;
  // A mask is accepted only when it is simple and has data. Its weights are read one byte a pixel,
  // with the same bounds offsets as the map.
  if (mask != nullptr && (mask->maskData == nullptr || mask->maskDescription != kPixelMaskSimple)) {
    error = "displayPixels with a mask that is not a simple mask";
    return kHostBadParameters;
  }
  // The part of the rectangle that lands on the target.
  const int left = std::max(rect.left, rect.left - destinationColumn);
  const int top = std::max(rect.top, rect.top - destinationRow);
  // Worked example for the clipping: rect.left 10, rect.right 110, destinationColumn -20 and
  // target width 50 give left = max(10, 30) = 30 and right = min(110, 80) = 80. That makes a width
  // of 50 at targetLeft 0.
  const int right = std::min<std::int64_t>(rect.right, std::int64_t{rect.left} - destinationColumn + target->width);
  const int bottom = std::min<std::int64_t>(rect.bottom, std::int64_t{rect.top} - destinationRow + target->height);
  // A rectangle that lands wholly off the target draws nothing and still succeeds.
  if (left >= right || top >= bottom) {
    return kHostNoError;
  }
  const int width = right - left;
  const int height = bottom - top;
  // Rows are padded up to a multiple of 4 bytes. A width of 5 needs 15 bytes, and (15 + 3) & ~3 =
  // 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  std::vector<std::uint8_t> rows(stride * static_cast<std::size_t>(height));
  const auto* base = static_cast<const std::uint8_t*>(source->baseAddr);
  const int planes = source->imageMode == kImageModeRGB ? 3 : 1;
  const int targetLeft = destinationColumn + (left - rect.left);
  const int targetTop = destinationRow + (top - rect.top);
  for (int y = top; y < bottom; ++y) {
    std::uint8_t* out = rows.data() + stride * static_cast<std::size_t>(y - top);
    const std::int64_t rowOffset = std::int64_t{y - bounds.top} * source->rowBytes;
    for (int x = left; x < right; ++x, out += 3) {
      const std::int64_t at = rowOffset + std::int64_t{x - bounds.left} * source->colBytes;
      std::uint8_t rgb[3];
      for (int channel = 0; channel < 3; ++channel) {
        // In grey mode the plane offset is always 0, so the same sample fills red, green and blue.
        rgb[channel] = base[at + std::int64_t{planes == 3 ? channel : 0} * source->planeBytes];
      }
      if (mask != nullptr) {
        // A weight of 255 keeps the pixel, 0 shows the checker, and values in between blend the
        // two. The +127 rounds to nearest: value 0, weight 128 over 0xFF gives (32385 + 127) / 255
        // = 127.
        const std::uint32_t weight = static_cast<const std::uint8_t*>(
            mask->maskData)[std::int64_t{y - bounds.top} * mask->rowBytes + std::int64_t{x - bounds.left} * mask->colBytes];
        const std::uint32_t background = Checker(targetLeft + (x - left), targetTop + (y - top));
        for (std::uint8_t& value : rgb) {
          value = static_cast<std::uint8_t>((value * weight + background * (255 - weight) + 127) / 255);
        }
      }
      // Each row is stored blue first, the reverse of the plane order.
      out[0] = rgb[2];
      out[1] = rgb[1];
      out[2] = rgb[0];
    }
  }
  vl::gfx::Surface block(width, height, vl::gfx::PixelFormat::kRgb24);
  // If the surface cannot be made, the call fails as out of memory, and nothing has been written
  // to the target yet.
  if (!block.IsValid()) {
    error = "displayPixels: no memory for the block";
    return kHostOutOfMemory;
  }
  {
    // The inner block ends the context's lifetime before the surface's pixels are read back.
    vl::gfx::DeviceContext context(&block);
    context.SetDIBitsToDevice(vl::gfx::Point{0, 0}, width, height, rows.data(), false);
  }
  const std::uint8_t* drawn = block.Data();
  for (int y = 0; y < height; ++y) {
    // Rows land at (targetTop + y, targetLeft) in the target. These coordinates are never
    // negative, because of the clipping above.
    std::uint8_t* out = target->pixels + std::int64_t{targetTop + y} * target->rowBytes + std::int64_t{targetLeft} * 4;
    std::memcpy(out, drawn + static_cast<std::size_t>(y) * static_cast<std::size_t>(block.Stride()),
                static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x) {
      // Every written pixel gets its fourth byte set to 0xFF.
      out[x * 4 + 3] = 0xFF;  // opaque
    }
  }
  return kHostNoError;
}

}  // namespace vl::host
