// What the filter window asks of its preview viewer: zoom in percent and its steps, the best fit, the
// before/after split layout, a refresh, the keyboard focus and whom to tell of a finished preview painted. The viewer
// of the preview pane implements it; the window only forwards commands and accelerators to it.
#pragma once

#include <cstdint>
#include <functional>

class CFilterPreviewViewer {
 public:
  virtual ~CFilterPreviewViewer() = default;
  virtual int GetZoomPercent() = 0;
  // The parameter is the command's (for a menu command the point where the menu was opened).
  virtual void SetZoomPercent(int percent, intptr_t parameter) = 0;
  virtual void ZoomStepUp(intptr_t parameter) = 0;
  virtual void ZoomStepDown(intptr_t parameter) = 0;
  virtual double GetBestFitZoomPercent() = 0;
  // 0 full window, 1 split horizontally, 2 split vertically.
  virtual void SetSplitMode(int mode) = 0;
  virtual void Refresh() = 0;
  virtual void TakeFocus() = 0;
  // Called after each paint that drew a finished preview; an empty one tells no one.
  virtual void SetFinishedPaintObserver(std::function<void()> observer) = 0;
};
