#include "standalone/entry/open_image_files.h"

#include <unordered_set>

std::vector<CFileStandaloneImage*> OpenImageFiles;

size_t AppendReceivedFiles(const std::vector<std::u16string>& paths, CImageFileOperations& images) {
  // A message may carry thousands of paths: each is looked up once, not compared with every open image.
  std::unordered_set<std::u16string> open;
  for (const CFileStandaloneImage* image : OpenImageFiles) open.insert(images.GetPath(image));
  size_t appended = 0;
  for (const std::u16string& path : paths) {
    if (!open.insert(path).second) continue;
    CFileStandaloneImage* image = images.CreateImage();
    if (!image) continue;
    images.SetPath(image, path);
    OpenImageFiles.push_back(image);
    ++appended;
  }
  return appended;
}

void DeleteOpenImageFiles(CImageFileOperations& images) {
  std::vector<CFileStandaloneImage*> open;
  open.swap(OpenImageFiles);
  for (CFileStandaloneImage* image : open) images.DeleteImage(image);
}
