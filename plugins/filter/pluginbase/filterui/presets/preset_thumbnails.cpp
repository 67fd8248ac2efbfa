// Thumbnail cache: queueing renders, taking in their pictures, and the fingerprint that tells lists apart.
#include "filterui/presets/preset_thumbnails.h"

#include <utility>

namespace {

// All renders run under one key, one at a time: thumbnails must not take workers from the preview.
constexpr uintptr_t kRenderKey = 1;

// FNV-1a over the codes and current values: two lists with the same id but other values (an undo state that was
// replaced) get their own pictures.
uint64_t Fingerprint(const CSDKValueDataList& values) {
  uint64_t hash = 14695981039346656037ull;
  auto mix = [&hash](uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      hash ^= (word >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  for (const CSDKValueData& value : values) {
    mix(static_cast<uint32_t>(value.GetCode()));
    mix(static_cast<uint32_t>(value.GetValue()));
  }
  return hash;
}

}  // namespace

class CPresetThumbnails::Job final : public CThreadObject {
 public:
  Job(Key key, CSDKValueList values, std::shared_ptr<const ThumbnailSource> source)
      : key_(std::move(key)), values_(std::move(values)), source_(std::move(source)) {}

  uintptr_t GetHandlerKey() const override { return kRenderKey; }
  bool Equals(const CThreadObject* other) const override {
    const auto* job = dynamic_cast<const Job*>(other);
    return job != nullptr && job->key_ == key_;
  }

  void Render(const std::atomic<uint8_t>* stop) {
    rendered_ = RenderThumbnail(*source_, values_, kWidth, kHeight, picture_, stop);
  }
  const Key& GetKey() const { return key_; }
  bool IsRendered() const { return rendered_; }
  ThumbnailPicture& Picture() { return picture_; }

 private:
  Key key_;
  CSDKValueList values_;
  std::shared_ptr<const ThumbnailSource> source_;
  ThumbnailPicture picture_;
  bool rendered_ = false;
};

CPresetThumbnails::Queue::~Queue() { StopAll(); }

void CPresetThumbnails::Queue::ThreadProc(CThreadObject* item, bool, std::atomic<uint8_t>* stopFlag) {
  static_cast<Job*>(item)->Render(stopFlag);
}

CPresetThumbnails::CPresetThumbnails(std::function<void()> onArrived) : onArrived_(std::move(onArrived)) {
  queue_.SetMaxThreads(1);
  queue_.AddObserver(this);
}

CPresetThumbnails::~CPresetThumbnails() {
  queue_.RemoveObserver(this);
  queue_.StopAll();
}

bool CPresetThumbnails::SetSource(VLAPIEX::CImage* image) {
  queue_.StopAll();
  jobs_.clear();
  pictures_.clear();
  source_ = MakeThumbnailSource(image, kRenderSide);
  return source_ != nullptr;
}

const ThumbnailPicture* CPresetThumbnails::Get(int64_t id, const CSDKValueDataList& values,
                                               const CSDKValueList& definitions) {
  if (source_ == nullptr) return nullptr;
  const Key key{id, Fingerprint(values)};
  if (const auto found = pictures_.find(key); found != pictures_.end()) return &found->second;
  for (const auto& job : jobs_) {
    if (job->GetKey() == key) return nullptr;
  }
  CSDKValueList list = definitions;
  for (CSDKValue& definition : list) {
    if (const CSDKValueData* value = values.FindByKey(definition.GetCode())) {
      static_cast<CSDKValueData&>(definition).Assign(*value);
    }
  }
  jobs_.push_back(std::make_unique<Job>(key, std::move(list), source_));
  queue_.AddEntry(jobs_.back().get(), false, true);
  queue_.Run(false, kRenderKey);
  return nullptr;
}

bool CPresetThumbnails::OnThreadFinished(CThreadController*, CThreadObject* item) {
  for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
    if (it->get() != item) continue;
    // A render that failed keeps its placeholder; an empty picture stands for it so that it is not queued again.
    pictures_[(*it)->GetKey()] = (*it)->IsRendered() ? std::move((*it)->Picture()) : ThumbnailPicture{};
    jobs_.erase(it);
    if (onArrived_) onArrived_();
    break;
  }
  return true;
}
