// For the viewer's tests and benchmarks: the owner's loading sequence on a memory host, the hand-over of the
// session's values, and the folder the viewer's pictures are written to.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "filterui/viewer/image_viewer.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/engine/testing/memory_application.h"

namespace vl::testing {

// Stops the preview, hands over the host (the application) and its images, zooms to the percent (0: the best fit)
// with the first display scaling on this thread, and shows the images. False when the host has no images.
inline bool LoadIntoViewer(CImageViewer& viewer, CMemoryApplication& app, int percent = 0) {
  viewer.StopPreview();
  if (app.Function()->GetSourceImage() == nullptr) return false;
  viewer.SetApplication(&app);
  viewer.SetImages(app.Function()->GetSourceImage(), app.Function()->GetDestinationImage());
  viewer.suppressNotices = false;
  viewer.SetZoomPercent(percent > 0 ? percent : static_cast<int>(viewer.GetBestFitZoom()), nullptr, true);
  viewer.SetShowingImages(true);
  return true;
}

// The session's values to the viewer, as the window's value-change handler hands them over.
inline void DeliverSessionValues(CImageViewer& viewer, CMemoryApplication& app) {
  CSDKValueDataList values;
  values.AssignFromValues(*app.GetSession()->GetParameters());
  viewer.OnParametersChanged(values, app.Engine()->GetParameterBlock());
}

// VL_TEST_OUTPUT/viewer (or the temporary folder's), created.
inline std::filesystem::path ViewerOutputFolder() {
  const char* output = std::getenv("VL_TEST_OUTPUT");
  std::filesystem::path folder = output ? output : std::filesystem::temp_directory_path();
  folder /= "viewer";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace vl::testing
