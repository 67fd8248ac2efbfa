/*
 * Implements loading, freeing, publishing metadata and saving for an open image, with every load
 * tied to the file identity its first read saw so later loads do not take up a different file put
 * under the same path. metadataMutex_ guards the metadata and the setting of loaded_ during a full
 * load. problemMutex_ guards the open problem and the first-read record, which loads on several
 * threads update.
 */
#include "standalone/files/standalone_image.h"

#include <cstring>

#include "standalone/files/image_file.h"

namespace {

constexpr int kPlaceholderSize = 32;
// Failure given when the first read found no file but a later load opened one.
constexpr std::u16string_view kFilePutInPlaceSince =
    u"a file was put under its name after the program found none it could open there";

}  // namespace

void CStandaloneImage::FreePreview() {
  if (!previewLoaded_) return;
  // Dropping this handle frees the pixels only once no other handle shares the body.
  preview_ = CSharedPixelBuffer();
  previewLoaded_ = false;
}

void CStandaloneImage::FreeFullImage() {
  if (!loaded_) return;
  fullImage_ = CSharedPixelBuffer();
  // output_ is released too, since after Load it may share fullImage_'s body.
  output_ = CSharedPixelBuffer();
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  metadata_.ReleaseWriterData();
  loaded_ = false;
}

bool CStandaloneImage::ApplyColourTransform(uint8_t* rows, int width, int height, int rowBytes) const {
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  return metadata_.TransformToSrgb(rows, width, height, rowBytes);
}

bool CStandaloneImage::HasColourProfile() const {
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  return metadata_.HasProfile();
}

void CStandaloneImage::PublishMetadata(CImageFileMetadata metadata, bool fromFullImage) {
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  // The check and the assignment share the lock Load holds while setting loaded_, so a preview
  // finishing after a full load cannot replace its metadata.
  if (!fromFullImage && loaded_) return;
  metadata_ = std::move(metadata);
}

std::u16string CStandaloneImage::GetOpenProblem() const {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  return openProblem_;
}

void CStandaloneImage::SetOpenProblem(std::u16string problem) {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  openProblem_ = std::move(problem);
}

std::optional<vl::os::FileIdentity> CStandaloneImage::FirstRead() const {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  return firstRead_;
}

bool CStandaloneImage::FirstReadFoundNoFile() const {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  return firstReadFoundNoFile_;
}

void CStandaloneImage::KeepFirstRead(const std::optional<vl::os::FileIdentity>& opened) {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  // Only the first call counts; a first read that opened nothing records that instead of an
  // identity.
  if (firstRead_ || firstReadFoundNoFile_) return;
  firstRead_ = opened;
  firstReadFoundNoFile_ = !opened;
}

void CStandaloneImage::ForgetFirstRead() {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  firstRead_.reset();
  firstReadFoundNoFile_ = false;
}

void CFileStandaloneImage::SetPath(const std::u16string& path) {
  if (path.empty()) return;
  // Only a different path drops the first-read record; setting the same path again keeps it.
  if (path != path_) ForgetFirstRead();
  path_ = path;
  const size_t slash = path.find_last_of(u'/');
  // e.g. u"/a/b.png" shows as u"b.png"; a path without a slash is shown whole.
  displayName_ = slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool CFileStandaloneImage::ReadTiedToFirstRead(CImageFileMetadata& metadata, CSharedPixelBuffer& buffer,
                                               bool previewMode, int bound, std::u16string& failure,
                                               const std::atomic<bool>* abandon) {
  const std::optional<vl::os::FileIdentity> firstRead = FirstRead();
  std::optional<vl::os::FileIdentity> opened;
  // Passes the first identity, when kept, so LoadImageFile can refuse another file, and receives
  // the identity of the one it opened.
  const bool loaded = LoadImageFile(path_, metadata, buffer, previewMode, bound, &failure, abandon,
                                    firstRead ? &*firstRead : nullptr, &opened);
  // An abandoned load read nothing the user saw: it is no first read.
  if (!loaded && abandon != nullptr && abandon->load()) return false;
  // The first read found no file, so whatever opened now was put there later and is discarded.
  if (opened && FirstReadFoundNoFile()) {
    metadata = CImageFileMetadata();
    buffer = CSharedPixelBuffer();
    failure = kFilePutInPlaceSince;
    return false;
  }
  // Recorded even when decoding failed after the file opened, or when nothing opened.
  KeepFirstRead(opened);
  return loaded;
}

void CFileStandaloneImage::LoadPreview(const std::atomic<bool>* abandon) {
  if (previewLoaded_) return;
  CImageFileMetadata metadata;
  CSharedPixelBuffer preview;
  std::u16string failure;
  const bool loaded = ReadTiedToFirstRead(metadata, preview, true, kPreviewSizeBound, failure, abandon);
  // An abandoned, unloaded preview publishes nothing and leaves previewLoaded_ false, so a later
  // call tries again.
  if (abandon != nullptr && abandon->load() && !loaded) return;
  if (loaded) {
    PublishMetadata(std::move(metadata), false);
  } else {
    SetOpenProblem(failure.empty() ? u"it cannot be read" : failure);
    PublishMetadata(CImageFileMetadata(), false);
    // Zeroed 8-bit samples: black.
    preview = CSharedPixelBuffer(kPlaceholderSize, kPlaceholderSize, 1);
  }
  // The flag is set only after preview_ holds the result.
  preview_ = std::move(preview);
  previewLoaded_ = true;
}

bool CFileStandaloneImage::Load(std::u16string* failure, const std::atomic<bool>* abandon) {
  if (loaded_) return true;
  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  std::u16string reason;
  // Bound 0 is passed for the full image, while the preview uses kPreviewSizeBound.
  if (!ReadTiedToFirstRead(metadata, full, false, 0, reason, abandon)) {
    // An abandoned load records no problem, leaving the photo as it stood.
    if (abandon == nullptr || !abandon->load()) SetOpenProblem(reason.empty() ? u"it cannot be read" : reason);
    if (failure) *failure = reason;
    return false;
  }
  SetOpenProblem({});
  fullImage_ = std::move(full);
  // output_ shares the full image's body; the first write through it separates it, so fullImage_
  // stays as read.
  output_ = fullImage_;
  {
    const std::lock_guard<std::mutex> lock(metadataMutex_);
    metadata_ = std::move(metadata);
    // Set under the lock together with the metadata so PublishMetadata sees both or neither.
    loaded_ = true;
  }
  return true;
}

bool CFileStandaloneImage::Save(std::u16string* failure, int codingThreads) {
  if (!loaded_) {
    if (failure) *failure = u"the image is not loaded";
    return false;
  }
  // The lock spans the whole write so no load can replace the metadata mid-save.
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  saveNote_.clear();
  if (!SaveImageFile(path_, metadata_, output_, failure, codingThreads, &saveNote_)) return false;
  // The file is now the program's own result: a later load reads that as its first.
  ForgetFirstRead();
  return true;
}

std::optional<std::u16string> CFileStandaloneImage::SaveProblem() const {
  if (!loaded_) return u"the image is not loaded";
  const std::lock_guard<std::mutex> lock(metadataMutex_);
  // The leading :: calls the free function SaveProblem, not this member.
  return ::SaveProblem(metadata_, output_);
}
