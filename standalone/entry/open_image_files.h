// The standalone program's open image files: one ordered, process-wide list whose positions are the image indexes
// of data providers, thumbnails and the batch. The image objects are made by the layer that knows image files; the
// entry and the hand-over reach them through CImageFileOperations.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CFileStandaloneImage;

// Changed only on the user-interface thread.
extern std::vector<CFileStandaloneImage*> OpenImageFiles;

class CImageFileOperations {
 public:
  virtual ~CImageFileOperations() = default;
  // A new image object without a path.
  virtual CFileStandaloneImage* CreateImage() = 0;
  virtual void SetPath(CFileStandaloneImage* image, const std::u16string& path) = 0;
  virtual std::u16string GetPath(const CFileStandaloneImage* image) = 0;
  // The image at full size; false when it cannot be read.
  virtual bool Load(CFileStandaloneImage* image) = 0;
  virtual void DeleteImage(CFileStandaloneImage* image) = 0;
};

// User-interface thread: appends an image object for each path that no open image has already (the same UTF-16
// units: letter case counts), in order. Returns how many were appended.
size_t AppendReceivedFiles(const std::vector<std::u16string>& paths, CImageFileOperations& images);

// User-interface thread, after the application has gone: deletes every open image object and empties the list.
void DeleteOpenImageFiles(CImageFileOperations& images);
