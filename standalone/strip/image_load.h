// Loading the previews of open images in the background for the strip of thumbnails: whoever shows a thumbnail
// asks for its image's preview and hears on the user-interface thread when it has arrived.
#pragma once

class CImageLoadHandler {
 public:
  virtual ~CImageLoadHandler() = default;
  // The preview of the image at the index is loaded (a placeholder when its file could not be read).
  virtual void OnImageLoaded(int index) = 0;
};

class CImageLoad {
 public:
  virtual ~CImageLoad() = default;
  // False while a request for the index waits or runs; otherwise whether its preview is loaded.
  virtual bool IsImageLoaded(int index) = 0;
  // Queues the preview load of the image, or moves a queued request for it forward and gives it the handler.
  virtual void RequestImageLoad(int index, CImageLoadHandler* handler) = 0;
  // Drops the request for the image, or frees its preview when none is queued.
  virtual void CancelImageLoad(int index) = 0;
};
