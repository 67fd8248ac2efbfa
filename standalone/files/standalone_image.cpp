#include "standalone/files/standalone_image.h"

#include <cstring>

#include "standalone/files/image_file.h"

namespace {

constexpr int kPlaceholderSize = 32;

}  // namespace

void CStandaloneImage::FreePreview() {
  if (!previewLoaded_) return;
  preview_ = CSharedPixelBuffer();
  previewLoaded_ = false;
}

void CStandaloneImage::FreeFullImage() {
  if (!loaded_) return;
  fullImage_ = CSharedPixelBuffer();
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

void CStandaloneImage::KeepFirstRead(const CImageFileMetadata& metadata) {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  if (!firstRead_) firstRead_ = metadata.GetLocation().file;
}

void CStandaloneImage::ForgetFirstRead() {
  const std::lock_guard<std::mutex> lock(problemMutex_);
  firstRead_.reset();
}

void CFileStandaloneImage::SetPath(const std::u16string& path) {
  if (path.empty()) return;
  if (path != path_) ForgetFirstRead();
  path_ = path;
  const size_t slash = path.find_last_of(u'/');
  displayName_ = slash == std::u16string::npos ? path : path.substr(slash + 1);
}

void CFileStandaloneImage::LoadPreview(const std::atomic<bool>* abandon) {
  if (previewLoaded_) return;
  CImageFileMetadata metadata;
  CSharedPixelBuffer preview;
  std::u16string failure;
  const std::optional<vl::os::FileIdentity> firstRead = FirstRead();
  if (LoadImageFile(path_, metadata, preview, true, kPreviewSizeBound, &failure, abandon,
                    firstRead ? &*firstRead : nullptr)) {
    KeepFirstRead(metadata);
    PublishMetadata(std::move(metadata), false);
  } else if (abandon != nullptr && abandon->load()) {
    return;
  } else {
    SetOpenProblem(failure.empty() ? u"it cannot be read" : failure);
    PublishMetadata(CImageFileMetadata(), false);
    // Zeroed 8-bit samples: black.
    preview = CSharedPixelBuffer(kPlaceholderSize, kPlaceholderSize, 1);
  }
  preview_ = std::move(preview);
  previewLoaded_ = true;
}

bool CFileStandaloneImage::Load(std::u16string* failure, const std::atomic<bool>* abandon) {
  if (loaded_) return true;
  CImageFileMetadata metadata;
  CSharedPixelBuffer full;
  std::u16string reason;
  const std::optional<vl::os::FileIdentity> firstRead = FirstRead();
  if (!LoadImageFile(path_, metadata, full, false, 0, &reason, abandon, firstRead ? &*firstRead : nullptr)) {
    if (abandon == nullptr || !abandon->load()) SetOpenProblem(reason.empty() ? u"it cannot be read" : reason);
    if (failure) *failure = reason;
    return false;
  }
  SetOpenProblem({});
  KeepFirstRead(metadata);
  fullImage_ = std::move(full);
  output_ = fullImage_;
  {
    const std::lock_guard<std::mutex> lock(metadataMutex_);
    metadata_ = std::move(metadata);
    loaded_ = true;
  }
  return true;
}

bool CFileStandaloneImage::Save(std::u16string* failure, int codingThreads) {
  if (!loaded_) {
    if (failure) *failure = u"the image is not loaded";
    return false;
  }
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
  return ::SaveProblem(metadata_, output_);
}
