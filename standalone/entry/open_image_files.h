// The standalone program's open image files: one ordered list, made by the entry for the length of a run, whose
// positions are the image indexes of data providers, thumbnails and the batch. The image objects are made by the
// layer that knows image files; the entry and the hand-over reach them through CImageFileOperations.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CFileStandaloneImage;

class CImageFileOperations {
 public:
  virtual ~CImageFileOperations() = default;
  // A new image object without a path.
  virtual CFileStandaloneImage* CreateImage() = 0;
  virtual void SetPath(CFileStandaloneImage* image, const std::u16string& path) = 0;
  virtual std::u16string GetPath(const CFileStandaloneImage* image) = 0;
  // The image at full size; false when it cannot be read, with the reason in `failure` where it is known.
  virtual bool Load(CFileStandaloneImage* image, std::u16string* failure) = 0;
  virtual void DeleteImage(CFileStandaloneImage* image) = 0;
  // `otherName` names the file of the photo `photo` under another name (a hard link), and was left out: once the
  // photo is saved, only `photo` leads to the retouched picture.
  virtual void NoteOtherName(const std::u16string& /*photo*/, const std::u16string& /*otherName*/) {}
};

// A path left out as another name of a photo taken before it: a hard link of the same file.
struct OtherImageName {
  std::u16string photo;
  std::u16string otherName;
};

// The paths, in order, without those that name a photo named before them or among `open`. A photo counts once
// under every spelling ("a.jpg", "./a.jpg", "../dir/a.jpg", a link to it: the same device and inode); a path that
// leads to no file counts by its text (letter case included), and is refused later when it is opened. A path left
// out that is another name of the file (a hard link: it leads there through other folders and names) goes into
// `otherNames` when given.
std::vector<std::u16string> DistinctImagePaths(const std::vector<std::u16string>& paths,
                                               const std::vector<std::u16string>& open = {},
                                               std::vector<OtherImageName>* otherNames = nullptr);

// User-interface thread: appends to the open images an image object for each path of a photo that none of them
// shows already (DistinctImagePaths), in order, and notes each other name of a photo with `images`. Returns how many
// were appended.
size_t AppendReceivedFiles(std::vector<CFileStandaloneImage*>& openImages, const std::vector<std::u16string>& paths,
                           CImageFileOperations& images);

// User-interface thread, after the application has gone: deletes every open image object and empties the list.
void DeleteOpenImageFiles(std::vector<CFileStandaloneImage*>& openImages, CImageFileOperations& images);
