// Zoom snapping, steps, best fit and size conversions of the viewer.
#include "filterui/view/view_zoom.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace VLAPIEX {

namespace {

constexpr int kZoomInSteps[] = {5, 25, 50, 100, 200, 400};
constexpr int kZoomOutSteps[] = {10, 25, 50, 100, 200, 400};

// Truncation toward zero of a value that may lie outside the int range (a zoom of 0 divides by zero).
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

}  // namespace

int32_t CViewZoom::SnapZoom(int percent, const CImage* level0) {
  // In 64 bits: a wild percent must not overflow before the caller limits it.
  const int64_t requested = int64_t{percent} * 1024 / 100;
  const int32_t zoom = static_cast<int32_t>(std::clamp<int64_t>(requested, INT32_MIN, INT32_MAX));
  if (zoom >= 1024 || level0 == nullptr) return zoom;

  int32_t smallest = 2048;
  int32_t divisor = 0;
  const int32_t lastColumn = level0->GetTileColumns() - 1, lastRow = level0->GetTileRows() - 1;
  for (int32_t i = 0; i < level0->GetTileCount(); ++i) {
    const CImageTile* tile = level0->GetTile(i);
    if (tile->GetColumn() == lastColumn || tile->GetRow() == lastRow) continue;
    for (const int32_t size : {tile->GetWidth(), tile->GetHeight()}) {
      if (size <= 0) continue;
      smallest = std::min(smallest, size);
      divisor = std::gcd(divisor, size);
    }
  }
  int32_t grid = divisor > 0 ? divisor : 1;
  if (grid > 1) grid = grid % 32 == 0 ? 32 : grid % 16 == 0 ? 16 : grid;
  int64_t steps = TruncateToInt(static_cast<double>(smallest) * zoom / 1024.0 / static_cast<double>(grid) + 0.5);
  // Tiles smaller than their grid would round a small zoom down to nothing, and a zoom of 0 shows nothing and
  // cannot be divided by: the smallest snapped zoom is one grid step.
  if (zoom > 0) steps = std::max<int64_t>(steps, 1);
  return static_cast<int32_t>(steps * grid * 1024 / smallest);
}

int CViewZoom::GetZoomPercent(int32_t zoom) { return TruncateToInt(static_cast<double>(zoom) * 100.0 / 1024.0 + 0.5); }

int CViewZoom::ZoomInPercent(int percent) {
  for (size_t i = 0; i + 1 < std::size(kZoomInSteps); ++i) {
    if (kZoomInSteps[i] <= percent && percent < kZoomInSteps[i + 1]) return kZoomInSteps[i + 1];
  }
  return kMaximumPercent;
}

int CViewZoom::ZoomOutPercent(int percent) {
  for (size_t i = 0; i + 1 < std::size(kZoomOutSteps); ++i) {
    if (kZoomOutSteps[i] < percent && percent <= kZoomOutSteps[i + 1]) return kZoomOutSteps[i];
  }
  return kMinimumPercent;
}

float CViewZoom::GetBestFitZoom(int32_t paneWidth, int32_t paneHeight, int32_t imageWidth, int32_t imageHeight) {
  if (imageWidth == 0 || imageHeight == 0) return 100.0f;
  const float across = static_cast<float>(paneWidth - 5) * 100.0f / static_cast<float>(imageWidth);
  const float down = static_cast<float>(paneHeight - 5) * 100.0f / static_cast<float>(imageHeight);
  const float fit = std::min(across, down);
  if (fit < static_cast<float>(kMinimumPercent)) return static_cast<float>(kMinimumPercent);
  return std::min(fit, static_cast<float>(kMaximumPercent));
}

int CViewZoom::GetLevelForZoom(int32_t zoom) {
  if (zoom > 512) return 0;
  if (zoom > 256) return 1;
  if (zoom > 128) return 2;
  return 3;
}

int32_t CViewZoom::ImageToDisplay(int32_t size, int32_t zoom) {
  return TruncateToInt(static_cast<double>(size) * zoom / 1024.0 + 0.5);
}

int32_t CViewZoom::DisplayToImage(int32_t size, int32_t zoom) {
  if (zoom <= 0) return 0;
  return TruncateToInt(static_cast<double>(size) / (static_cast<double>(zoom) / 1024.0) + 0.5);
}

}  // namespace VLAPIEX
