// CPresetThumbnails: the small pictures of value lists (presets, undo states) that the drop-downs show. Each list
// is rendered once by the image engine on a reduced copy of the picture, on a worker thread, and kept under the
// row's id and a fingerprint of its values; until it arrives the caller draws a placeholder. Arrivals are taken
// in on the user-interface thread by the render queue's timer, which then calls the arrival callback.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>

#include "app/values/sdk_value_list.h"
#include "filterui/presets/thumbnail_render.h"
#include "processing/thread_controller.h"
#include "processing/thread_handler.h"

namespace VLAPIEX {
class CImage;
}

class CPresetThumbnails final : private CThreadHandler {
 public:
  // The reduced copy of the picture that lists are rendered on (its longer side), and the box pictures are shown
  // in, in logical pixels.
  static constexpr int kRenderSide = 256;
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 48;

  explicit CPresetThumbnails(std::function<void()> onArrived);
  ~CPresetThumbnails();
  CPresetThumbnails(const CPresetThumbnails&) = delete;
  CPresetThumbnails& operator=(const CPresetThumbnails&) = delete;

  // The picture every list is rendered on: an 8-bit RGB or RGBA image in plain tiles, reduced to kRenderSide.
  // False (and no pictures) for any other image or one too small to render.
  bool SetSource(VLAPIEX::CImage* image);
  bool HasSource() const { return source_ != nullptr; }

  // The finished picture of the list, or null. A list not rendered yet is queued (once): its values are laid
  // over a copy of the definitions, so that values the list lacks keep their current settings.
  const ThumbnailPicture* Get(int64_t id, const CSDKValueDataList& values, const CSDKValueList& definitions);
  // Lists queued or rendering.
  int GetPendingCount() const { return static_cast<int>(jobs_.size()); }

 private:
  using Key = std::pair<int64_t, uint64_t>;
  class Job;
  class Queue : public CThreadController {
   public:
    ~Queue() override;

   protected:
    void ThreadProc(CThreadObject* item, bool transient, std::atomic<uint8_t>* stopFlag) override;
  };

  void OnUpdate(CThreadController* controller) override { (void)controller; }
  bool OnThreadStarting(CThreadController* controller, CThreadObject* item) override {
    (void)controller, (void)item;
    return true;
  }
  // Takes the finished picture into the cache and forgets the job.
  bool OnThreadFinished(CThreadController* controller, CThreadObject* item) override;

  std::function<void()> onArrived_;
  std::shared_ptr<const ThumbnailSource> source_;
  std::map<Key, ThumbnailPicture> pictures_;
  std::list<std::unique_ptr<Job>> jobs_;
  // Declared last: destroyed first, it stops the workers before the jobs they render go.
  Queue queue_;
};
