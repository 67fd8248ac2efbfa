// One open image of the standalone program: its preview (for thumbnails), its full-size pixels and the output
// the render writes into, with the metadata kept for writing the result back over its file. The preview is
// loaded on the loader thread while the user-interface thread works with the full image.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "standalone/files/image_file_metadata.h"
#include "platform/codecs/shared_pixel_buffer.h"

class CStandaloneImage {
 public:
  CStandaloneImage() = default;
  CStandaloneImage(const CStandaloneImage&) = delete;
  CStandaloneImage& operator=(const CStandaloneImage&) = delete;
  virtual ~CStandaloneImage() = default;

  // Loads the preview once per object (a failed one becomes a black placeholder and is not retried). Once
  // `abandon` (when given) is set, the decode gives up soon and the preview stays unloaded.
  virtual void LoadPreview(const std::atomic<bool>* abandon = nullptr) = 0;
  // Loads the full image; true when it is loaded. Otherwise `failure` (when given and known) says why; a load given
  // up because `abandon` was set says nothing.
  virtual bool Load(std::u16string* failure = nullptr, const std::atomic<bool>* abandon = nullptr) = 0;
  // Writes the output over the image's file; false when not loaded or the write failed (the file stays as it was).
  // A JPEG is coded on `codingThreads` threads (SaveImageFile).
  virtual bool Save(std::u16string* failure = nullptr, int codingThreads = 1) = 0;
  // Why the loaded output could not be saved, known before it is rendered; none when it can be.
  virtual std::optional<std::u16string> SaveProblem() const = 0;

  void FreePreview();
  void FreeFullImage();
  // The loaded pixels once no render reads them any more; the output and the metadata stay for the save.
  void FreeLoadedPixels() { fullImage_ = CSharedPixelBuffer(); }

  bool IsPreviewLoaded() const { return previewLoaded_; }
  bool IsLoaded() const { return loaded_; }
  // Why the photo cannot be opened, as its last load, full or preview, found; empty while nothing is known
  // against it.
  std::u16string GetOpenProblem() const;
  const std::u16string& GetDisplayName() const { return displayName_; }

  CSharedPixelBuffer& GetPreview() { return preview_; }
  CSharedPixelBuffer& GetFullImage() { return fullImage_; }
  CSharedPixelBuffer& GetOutput() { return output_; }
  // Converts rows of blue, green, red bytes from the file's colour space to sRGB for the screen; false (rows
  // unchanged) when the file carries no usable profile.
  bool ApplyColourTransform(uint8_t* rows, int width, int height, int rowBytes) const;
  bool HasColourProfile() const;

 protected:
  // Makes freshly read metadata the image's own. A preview's never replaces that of a loaded full image, whose
  // save depends on it.
  void PublishMetadata(CImageFileMetadata metadata, bool fromFullImage);
  // Empty: the photo opened. Loads run on the loader and batch threads while the window asks.
  void SetOpenProblem(std::u16string problem);
  // The file as the first load that read it found it (a thumbnail's, as a rule); none before. Every later load,
  // and so the save, is tied to it: the user chose the photo as the window showed it, a photo that could not be
  // opened too (struck out, not another picture put in its place since).
  std::optional<vl::os::FileIdentity> FirstRead() const;
  // Whether the first load found no file it could open (the photo struck out for that): a file put under its name
  // since is not the photo the user chose either.
  bool FirstReadFoundNoFile() const;
  // Kept from the file a load opened, or its absence, unless a first read was kept before.
  void KeepFirstRead(const std::optional<vl::os::FileIdentity>& opened);
  void ForgetFirstRead();

  std::atomic<bool> previewLoaded_{false};
  // Set and cleared on a batch's file threads while the window and the render ask.
  std::atomic<bool> loaded_{false};
  std::u16string displayName_;
  CSharedPixelBuffer preview_;
  CSharedPixelBuffer fullImage_;
  CSharedPixelBuffer output_;
  mutable std::mutex metadataMutex_;
  CImageFileMetadata metadata_;
  // Guards the open problem and the first read, both set by loads on any thread.
  mutable std::mutex problemMutex_;
  std::u16string openProblem_;
  std::optional<vl::os::FileIdentity> firstRead_;
  bool firstReadFoundNoFile_ = false;
};

class CFileStandaloneImage : public CStandaloneImage {
 public:
  // Stores the path; the display name becomes the text after its last slash. An empty path changes nothing.
  void SetPath(const std::u16string& path);
  const std::u16string& GetPath() const { return path_; }

  void LoadPreview(const std::atomic<bool>* abandon = nullptr) override;
  bool Load(std::u16string* failure = nullptr, const std::atomic<bool>* abandon = nullptr) override;
  bool Save(std::u16string* failure = nullptr, int codingThreads = 1) override;
  std::optional<std::u16string> SaveProblem() const override;
  // How the last save wrote the file other than the photo was (without its colour profile); empty when as it was.
  const std::u16string& GetSaveNote() const { return saveNote_; }

 private:
  // Reads the file into `buffer` as LoadImageFile does, tied to the first read: a file other than the one first read,
  // or any file where the first read found none, is refused with `failure` saying so.
  bool ReadTiedToFirstRead(CImageFileMetadata& metadata, CSharedPixelBuffer& buffer, bool previewMode, int bound,
                           std::u16string& failure, const std::atomic<bool>* abandon);

  std::u16string path_;
  std::u16string saveNote_;
};
