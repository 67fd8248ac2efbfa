// Face detection with OpenCV's cascade classifier. Everything around the classifier (margins, ranking, scaling,
// records) is CFaceDetectorParams'; this file wraps the picture, runs the searches and turns what they find into
// candidates. No exception leaves it: OpenCV reports bad input and exhausted memory by throwing.
#include "retouch/face_detector_cv.h"

#include <opencv2/core.hpp>
#include <opencv2/core/ocl.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/os/thread.h"

namespace fd {

namespace {

// Reads a cascade from its XML text into classifier; false (and the classifier empty) when it does not read.
bool ReadClassifier(const std::string& text, cv::CascadeClassifier& classifier) {
  if (text.empty()) return false;
  try {
    cv::FileStorage storage(text, cv::FileStorage::READ | cv::FileStorage::MEMORY);
    const bool read = storage.isOpened() && classifier.read(storage.getFirstTopLevelNode());
    storage.release();
    if (read && !classifier.empty()) return true;
  } catch (...) {
    // OpenCV throws on text it cannot parse: a cascade that does not read, like any other.
  }
  classifier = cv::CascadeClassifier();
  return false;
}

// Face classifiers read from the resource and not in use: reading the cascade's text costs tens of milliseconds,
// and a classifier's search is not safe to share, so each detector takes one of its own while it lives.
class KeptFaceClassifiers {
 public:
  // A kept classifier, waiting for a read under way; none when there is none.
  std::optional<cv::CascadeClassifier> Take() {
    std::unique_lock lock(mutex_);
    readDone_.wait(lock, [this] { return reading_ == 0; });
    if (kept_.empty()) return std::nullopt;
    cv::CascadeClassifier classifier = std::move(kept_.back());
    kept_.pop_back();
    return classifier;
  }
  void Give(cv::CascadeClassifier classifier) {
    const std::lock_guard lock(mutex_);
    // One per detector that may run at once is plenty (the window's and a batch's).
    if (kept_.size() < 2) kept_.push_back(std::move(classifier));
  }
  // Reads one when none is kept or being read.
  void Preload() {
    {
      const std::lock_guard lock(mutex_);
      if (!kept_.empty() || reading_ > 0) return;
      ++reading_;
    }
    cv::CascadeClassifier classifier;
    const bool read = ReadClassifier(LoadXmlResource(kFaceCascadeResource), classifier);
    {
      const std::lock_guard lock(mutex_);
      if (read) kept_.push_back(std::move(classifier));
      --reading_;
    }
    readDone_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable readDone_;
  int reading_ = 0;
  std::vector<cv::CascadeClassifier> kept_;
};

KeptFaceClassifiers& KeptFaces() {
  static KeptFaceClassifiers kept;
  return kept;
}

// The smallest side the classifier looks for: percent of the shorter side of what it searches.
int MinimumSide(const cv::Mat& searched, float percent) {
  return static_cast<int>(static_cast<float>(std::min(searched.rows, searched.cols)) * (percent / 100.0f));
}

DetectedRect ToDetected(const cv::Rect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

// The picture's pixels without a copy.
cv::Mat WrapPixels(const FaceImageDesc& image) {
  return cv::Mat(image.height, image.width, image.bitsPerPixel == 32 ? CV_8UC4 : CV_8UC3, image.data,
                 static_cast<size_t>(image.stride));
}

}  // namespace

bool ConvertToGrey(const FaceImageDesc& image, uint8_t* grey, int32_t greyStride) {
  if (!CFaceDetectorParams::IsValidImage(image) || grey == nullptr || greyStride < image.width) return false;
  try {
    cv::Mat out(image.height, image.width, CV_8UC1, grey, static_cast<size_t>(greyStride));
    // CopyToMergedRgb8Image lays the bytes out blue, green, red.
    cv::cvtColor(WrapPixels(image), out, image.bitsPerPixel == 32 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    // Had cvtColor reallocated the output, nothing would have reached grey.
    return out.data == grey;
  } catch (...) {
    return false;
  }
}

struct xFaceDetectorCV::Classifiers {
  cv::CascadeClassifier face;
  cv::CascadeClassifier eye;
  // Never loaded: no mouth cascade is carried, so mouths are never searched for.
  cv::CascadeClassifier mouth;
};

xFaceDetectorCV::xFaceDetectorCV() : classifiers_(std::make_unique<Classifiers>()) {}

xFaceDetectorCV::~xFaceDetectorCV() {
  if (faceKept_ && !classifiers_->face.empty()) KeptFaces().Give(std::move(classifiers_->face));
}

bool xFaceDetectorCV::Init(bool loadFeatures) {
  if (std::optional<cv::CascadeClassifier> kept = KeptFaces().Take()) {
    detectFeatures = loadFeatures;
    classifiers_->face = std::move(*kept);
    faceKept_ = true;
    if (loadFeatures) ReadClassifier(LoadXmlResource(kEyeCascadeResource), classifiers_->eye);
    return true;
  }
  faceKept_ = LoadCascades(loadFeatures, LoadXmlResource(kFaceCascadeResource),
                           loadFeatures ? LoadXmlResource(kEyeCascadeResource) : std::string());
  return faceKept_;
}

void PreloadFaceCascade() { KeptFaces().Preload(); }

bool xFaceDetectorCV::LoadCascades(bool loadFeatures, const std::string& faceCascade,
                                   const std::string& eyeCascade) {
  detectFeatures = loadFeatures;
  if (!ReadClassifier(faceCascade, classifiers_->face)) return false;
  if (loadFeatures && !eyeCascade.empty()) ReadClassifier(eyeCascade, classifiers_->eye);
  return true;
}

FaceMap xFaceDetectorCV::Detect(const FaceImageDesc& picture, int32_t width, int32_t height) {
  return DetectFaces(picture, width, height);
}

const FaceMap& xFaceDetectorCV::GetFaceMap() const { return CFaceDetectorParams::GetFaceMap(); }

bool xFaceDetectorCV::RunDetection() {
  if (!IsValidImage(image) || classifiers_->face.empty()) return false;
  try {
    // Process-wide, and left so after the run. Never more threads than the processors this process may run on:
    // bound to one (taskset), a second thread would ask OpenCV's thread pool for a worker it may not have, and the
    // pool says so on standard error.
    cv::setUseOptimized(true);
    cv::setNumThreads(std::min(2, vl::os::ProcessorsToRunOn()));
    // The searches run on the processor (they are given plain matrices, never device ones): without this, OpenCV's
    // first check for a device would load and probe the OpenCL runtime, tens of milliseconds at the window's start.
    cv::ocl::setUseOpenCL(false);

    const cv::Mat pixels = WrapPixels(image);
    cv::Mat grey(image.height, image.width, CV_8UC1);
    if (!ConvertToGrey(image, grey.data, static_cast<int32_t>(grey.step))) return false;
    cv::equalizeHist(grey, grey);

    const int side = MinimumSide(grey, minFacePercent);
    std::vector<cv::Rect> found;
    classifiers_->face.detectMultiScale(grey, found, 1.2, 3, cv::CASCADE_SCALE_IMAGE, cv::Size(side, side));
    if (found.empty()) return false;

    std::vector<FaceCandidate> candidates;
    for (const cv::Rect& detection : found) {
      FaceCandidate candidate;
      candidate.box = ExpandFaceBox(ToDetected(detection), margin, grey.cols, grey.rows);
      const FaceRect& box = candidate.box;
      if (detectFeatures && !classifiers_->eye.empty()) {
        // The eyes lie in the upper half of the box.
        const auto regionHeight = static_cast<int>(static_cast<float>(box.Height()) * 0.5f);
        const cv::Mat region = pixels(cv::Rect(box.x0, box.y0, box.Width(), regionHeight));
        if (region.empty()) continue;
        const int eyeSide = MinimumSide(region, minEyePercent);
        std::vector<cv::Rect> eyes;
        classifiers_->eye.detectMultiScale(region, eyes, 1.1, 3, 0, cv::Size(eyeSide, eyeSide));
        for (const cv::Rect& eye : eyes) {
          candidate.eyes.push_back(ExpandFeatureBox(box.x0, box.y0, ToDetected(eye), margin));
        }
      }
      if (detectFeatures && !classifiers_->mouth.empty()) {
        // The mouth lies in the band from 60 % to 95 % of the box height.
        const auto boxHeight = static_cast<float>(box.Height());
        const int regionTop = box.y0 + static_cast<int>(boxHeight - 0.4f * boxHeight);
        const auto regionHeight = static_cast<int>(0.35f * boxHeight);
        const cv::Mat region = pixels(cv::Rect(box.x0, regionTop, box.Width(), regionHeight));
        if (region.empty()) continue;
        const int mouthSide = MinimumSide(region, minMouthPercent);
        std::vector<cv::Rect> mouths;
        classifiers_->mouth.detectMultiScale(region, mouths, 1.1, 3, cv::CASCADE_FIND_BIGGEST_OBJECT,
                                             cv::Size(mouthSide, mouthSide));
        for (const cv::Rect& mouth : mouths) {
          candidate.mouths.push_back(ExpandFeatureBox(box.x0, regionTop, ToDetected(mouth), margin));
        }
      }
      candidates.push_back(std::move(candidate));
    }
    StoreFaces(std::move(candidates));
    return !faceList.empty();
  } catch (...) {
    faceList.clear();
    faceMap.clear();
    return false;
  }
}

}  // namespace fd
