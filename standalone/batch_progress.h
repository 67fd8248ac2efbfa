// What the batch offers to the data providers of the images it renders: whether the user cancelled, and the
// progress of the image being rendered.
#pragma once

class CBatchProgress {
 public:
  virtual ~CBatchProgress() = default;
  virtual bool IsBatchCancelled() = 0;
  // Percent (0 to 100) of the current image.
  virtual void SetBatchProgress(int percent) = 0;
};
