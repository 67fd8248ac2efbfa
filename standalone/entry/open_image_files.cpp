#include "standalone/entry/open_image_files.h"

#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <unordered_set>
#include <utility>

#include "platform/os/file_identity.h"
#include "platform/os/temporary_files.h"
#include "platform/text/utf.h"

namespace {

// The photos taken so far: a file by its device and inode (with the path that took it), a path that leads to no
// file by its text.
class CTakenImages {
 public:
  // True when the path names a photo not taken before; it is taken from now on. For a photo taken before under
  // another name (a hard link), `takenAs` is set to the path that took it.
  bool Take(const std::u16string& path, std::optional<std::u16string>& takenAs) {
    // A name that is not UTF-8 leads to no file: converted, it would lead to another.
    if (vl::text::HasUnpairedSurrogate(path)) return texts_.insert(path).second;
    const std::string name = vl::text::Utf16ToUtf8(path);
    const auto identity = vl::os::IdentityOfPath(name);
    if (!identity) return texts_.insert(path).second;
    // Named by the user, it is theirs whatever it looks like: no sweep of stale temporary files removes it.
    vl::os::SpareFromSweep(name);
    std::error_code unknown;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(name, unknown);
    if (unknown) resolved.clear();
    const auto [taken, isNew] = files_.try_emplace({identity->device, identity->inode}, Taken{path, resolved});
    if (isNew) return true;
    // The same name spelled otherwise, or a symbolic link to it, leads to the retouched picture too.
    if (!resolved.empty() && !taken->second.resolved.empty() && resolved != taken->second.resolved)
      takenAs = taken->second.path;
    return false;
  }

 private:
  struct Taken {
    std::u16string path;
    // Its folders and name with every link and dot resolved.
    std::filesystem::path resolved;
  };
  std::map<std::pair<uint64_t, uint64_t>, Taken> files_;
  std::unordered_set<std::u16string> texts_;
};

}  // namespace

std::vector<std::u16string> DistinctImagePaths(const std::vector<std::u16string>& paths,
                                               const std::vector<std::u16string>& open,
                                               std::vector<OtherImageName>* otherNames) {
  CTakenImages taken;
  std::optional<std::u16string> takenAs;
  for (const std::u16string& path : open) taken.Take(path, takenAs);
  std::vector<std::u16string> distinct;
  for (const std::u16string& path : paths) {
    takenAs.reset();
    if (taken.Take(path, takenAs))
      distinct.push_back(path);
    else if (takenAs && otherNames)
      otherNames->push_back({*takenAs, path});
  }
  return distinct;
}

size_t AppendReceivedFiles(std::vector<CFileStandaloneImage*>& openImages, const std::vector<std::u16string>& paths,
                           CImageFileOperations& images) {
  std::vector<std::u16string> open;
  open.reserve(openImages.size());
  for (const CFileStandaloneImage* image : openImages) open.push_back(images.GetPath(image));
  size_t appended = 0;
  std::vector<OtherImageName> otherNames;
  const std::vector<std::u16string> distinct = DistinctImagePaths(paths, open, &otherNames);
  for (const OtherImageName& other : otherNames) images.NoteOtherName(other.photo, other.otherName);
  for (const std::u16string& path : distinct) {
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
