#include "standalone/entry/open_image_files.h"

#include <set>
#include <unordered_set>
#include <utility>

#include "platform/os/file_identity.h"
#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

namespace {

// The photos taken so far: a file by its device and inode, a path that leads to no file by its text.
class CTakenImages {
 public:
  // True when the path names a photo not taken before; it is taken from now on.
  bool Take(const std::u16string& path) {
    // A name that is not UTF-8 leads to no file: converted, it would lead to another.
    if (vl::text::HasUnpairedSurrogate(path)) return texts_.insert(path).second;
    const std::string name = vl::text::Utf16ToUtf8(path);
    if (const auto identity = vl::os::IdentityOfPath(name)) {
      // Named by the user, it is theirs whatever it looks like: no sweep of stale temporary files removes it.
      vl::os::SpareFromSweep(name);
      return files_.emplace(identity->device, identity->inode).second;
    }
    return texts_.insert(path).second;
  }

 private:
  std::set<std::pair<uint64_t, uint64_t>> files_;
  std::unordered_set<std::u16string> texts_;
};

}  // namespace

std::vector<std::u16string> DistinctImagePaths(const std::vector<std::u16string>& paths,
                                               const std::vector<std::u16string>& open) {
  CTakenImages taken;
  for (const std::u16string& path : open) taken.Take(path);
  std::vector<std::u16string> distinct;
  for (const std::u16string& path : paths) {
    if (taken.Take(path)) distinct.push_back(path);
  }
  return distinct;
}

size_t AppendReceivedFiles(std::vector<CFileStandaloneImage*>& openImages, const std::vector<std::u16string>& paths,
                           CImageFileOperations& images) {
  std::vector<std::u16string> open;
  open.reserve(openImages.size());
  for (const CFileStandaloneImage* image : openImages) open.push_back(images.GetPath(image));
  size_t appended = 0;
  for (const std::u16string& path : DistinctImagePaths(paths, open)) {
    CFileStandaloneImage* image = images.CreateImage();
    if (!image) continue;
    images.SetPath(image, path);
    openImages.push_back(image);
    ++appended;
  }
  return appended;
}
void DeleteOpenImageFiles(std::vector<CFileStandaloneImage*>& openImages, CImageFileOperations& images) {
  std::vector<CFileStandaloneImage*> open;
  open.swap(openImages);
  for (CFileStandaloneImage* image : open) images.DeleteImage(image);
}
