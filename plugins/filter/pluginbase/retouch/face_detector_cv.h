// The face detector built on OpenCV's cascade classifier: the trained frontal-face cascade is read from the
// module's "XML" resource 301, the picture is turned grey and histogram-equalised, and the multi-scale search
// scales the picture rather than the classifier. OpenCV stays inside face_detector_cv.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "retouch/face_detector.h"

namespace fd {

// The grey picture the classifier searches, before equalisation: OpenCV's luma weights on pixels laid out
// B, G, R (24 bits) or B, G, R, A (32 bits). grey holds height rows of greyStride bytes. False for an invalid
// picture or a grey stride shorter than a row.
bool ConvertToGrey(const FaceImageDesc& image, uint8_t* grey, int32_t greyStride);

class xFaceDetectorCV : public CFaceDetectorParams, public CFaceDetector {
 public:
  xFaceDetectorCV();
  ~xFaceDetectorCV() override;
  xFaceDetectorCV(const xFaceDetectorCV&) = delete;
  xFaceDetectorCV& operator=(const xFaceDetectorCV&) = delete;

  bool RunDetection() override;
  bool Init(bool loadFeatures) override;
  FaceMap Detect(const FaceImageDesc& image, int32_t fullWidth, int32_t fullHeight) override;
  const FaceMap& GetFaceMap() const override;

  // Init once the cascade texts are read: the face cascade must read, the eye cascade (when asked for and not
  // empty) may fail. A text that OpenCV cannot parse counts as not read.
  bool LoadCascades(bool loadFeatures, const std::string& faceCascade, const std::string& eyeCascade);

 private:
  struct Classifiers;  // face, eye and mouth classifiers
  std::unique_ptr<Classifiers> classifiers_;
  // The face classifier was read from the resource (Init), and goes back to the kept ones with this detector.
  bool faceKept_ = false;
};

// Reads the face cascade from its resource ahead of the first detection, on the calling thread (while a photo is
// decoded on another): Init takes the classifier read here instead of reading the text again (tens of
// milliseconds). A detector gives its classifier back when it goes, for the next one; each is used by one detector
// at a time.
void PreloadFaceCascade();

}  // namespace fd
