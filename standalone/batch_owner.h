// What the batch of the standalone program needs of the application that runs it: the open images and their
// full-size providers, each image made the filter's current one and rendered, the function's start measured ahead,
// the cancelled flag, and where the photos saved and the failures go. The application is its one owner; the batch
// and the progress window that follows it reach the application only through this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "retouch/engine/vl_function.h"
#include "standalone/files/standalone_image.h"

class CImageStandaloneDataProvider;

class CBatchOwner {
 public:
  virtual ~CBatchOwner() = default;

  virtual int32_t GetRecordCount() const = 0;
  // Null when the index names no image.
  virtual CFileStandaloneImage* ImageAt(int32_t index) const = 0;
  virtual CImageStandaloneDataProvider* FullImageProvider(int32_t index) = 0;
  // Each image's values decided for its render; once, before the batch's first load.
  virtual void DecideBatchValues() = 0;
  // Image `index` becomes the filter's current image, with its provider and its own values.
  virtual void MakeCurrentForRender(int32_t index) = 0;
  // On the rendering thread: the current image rendered at full size; true when the result is complete.
  virtual bool RenderForBatch() = 0;
  // The function's start settings, read on the thread that owns it before any render (a render rewrites the
  // engine's); none without the filter's function.
  virtual std::optional<VLAPIEX::CVLFunction::StartSettings> CurrentStartSettings() = 0;
  // On a file thread, while another image may render: the start of image `index` measured for its render.
  virtual void MeasureStartAhead(int32_t index, const VLAPIEX::CVLFunction::StartSettings& settings) = 0;
  virtual void DropStartMeasures() = 0;
  virtual bool IsRunCancelled() const = 0;
  virtual void CancelRun() = 0;
  // What became of the photos, told at the batch's end in the order of the images.
  virtual void AddBatchFailure(const std::u16string& path, const std::u16string& reason) = 0;
  virtual void AddBatchSaved(const std::u16string& path) = 0;
};
