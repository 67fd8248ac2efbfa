// The filter as the application sees it: the function object the application attaches and then asks to define the
// parameters, to create the filter window and the image engine, to start on a document (images, faces, automatic
// skin tone, thread count), to render, to apply value lists and to show the about box, the help file and the
// preferences. It owns the document's working images: source, destination, the host's selection mask, the
// luminance/chroma pyramid of the source and the pyramid of the selection mask.
//
// What needs windows (the filter window, the about and preferences dialogs, opening the help file) is reached
// through CFilterFunctionServices, which the deliverable that has those windows installs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/application_meta.h"
#include "app/values/four_char_code.h"
#include "image/generic_image.h"
#include "image/image.h"
#include "image/image_pyramid.h"
#include "platform/os/event.h"
#include "processing/image_pyramid_info.h"
#include "processing/tile_kinds.h"
#include "processing/ycc_image_pyramid.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/face_map.h"

class CApplicationDialog;
class CImageDataProvider;

namespace VLAPIEX {

class CImageVLFilterMob;
class CVLFunction;

// The windows of the filter, supplied from above; each operation may assume its application.
class CFilterFunctionServices {
 public:
  virtual ~CFilterFunctionServices() = default;
  // A new filter window for the application and its function; the caller owns it.
  virtual CApplicationDialog* CreateFilterPanel(CApplication& application, CVLFunction& function) = 0;
  // Gives each parameter of the session that has an entry with the same code that entry's current value.
  virtual void ApplyValueList(CApplicationDialog& window, const CSDKValueDataList& values) = 0;
  // New about and preferences dialogs; the caller runs them modally and deletes them.
  virtual CApplicationDialog* CreateAboutDialog(CApplication& application) = 0;
  virtual CApplicationDialog* CreatePreferencesDialog(CApplication& application, CVLFunction& function) = 0;
  // Opens the document of that name beside the program through the window; false when it cannot be found.
  virtual bool OpenDocument(CApplicationDialog* window, const std::u16string& name) = 0;
  // The system's message box with the warning icon, owned by the active window.
  virtual void ShowWarningMessage(const std::u16string& text, const std::u16string& caption) = 0;
};
// The process-wide services (not owned); null uninstalls them.
void SetFilterFunctionServices(CFilterFunctionServices* services);
CFilterFunctionServices* GetFilterFunctionServices();

// Installs services for one run of a deliverable and puts back the ones before when the run ends, however it ends.
class CScopedFilterFunctionServices {
 public:
  explicit CScopedFilterFunctionServices(CFilterFunctionServices* services) : previous_(GetFilterFunctionServices()) {
    SetFilterFunctionServices(services);
  }
  ~CScopedFilterFunctionServices() { SetFilterFunctionServices(previous_); }
  CScopedFilterFunctionServices(const CScopedFilterFunctionServices&) = delete;
  CScopedFilterFunctionServices& operator=(const CScopedFilterFunctionServices&) = delete;

 private:
  CFilterFunctionServices* previous_;
};

// What a function's start measures on a photo, made ahead of the photo's turn (a batch measures the next photo
// while the one before renders): the 8-bit source, its pyramid, the faces found on it, the half-size copy and the
// automatic skin tone. Nothing in it refers to a function or an application.
struct CStartMeasure {
  std::unique_ptr<CImage> source;
  std::unique_ptr<CYCCImagePyramid> pyramid;
  // Faces and skin tone are measured only for a function that has its engine.
  bool measured = false;
  FaceMap faces;
  std::unique_ptr<CImage> halfSource;
  // The half-size copy could be had and the skin tone was estimated on it.
  bool estimated = false;
  AutoSkinToneMap skinTone;
};

class CVLFunction : public CVLApplicationMeta {
 public:
  // What Start's measurement depends on besides the photo: read from the preferences and the engine by the thread
  // that owns the function, handed to a measurement made on another.
  struct StartSettings {
    bool withEngine = false;
    bool detectFaces = false;
    bool centreWeighted = false;
    int32_t sizeClass = 2;
  };

  using MaskLevelImage = CGenericImage<CPlainTile<M8_Info>>;
  using MaskPyramid = CImagePyramidInfo<MaskLevelImage>;

  // The reference area of the face detection's picture and the share by which a level may exceed it.
  static constexpr int64_t kDetectionArea = 1024 * 1024;
  static constexpr int64_t kDetectionTolerance = static_cast<int64_t>(1024 * 1024 * 0.15);

  explicit CVLFunction(CApplication* application);
  ~CVLFunction() override;

  // The filter's parameter table into the session, then the engine's smoothing tables.
  void DefineParameters() override;
  CApplicationDialog* CreateFilterPanel() override;
  CGenericImageFilter* CreateImageFilter() override;
  void Start() override;
  StartSettings CurrentStartSettings() const;
  // What Start measures, on any thread, on an 8-bit source of a photo without a selection mask (the function's
  // images are left alone); null when the source or its pyramid cannot be had, in which case Start fails the same
  // way.
  static std::unique_ptr<CStartMeasure> MeasureStart(const StartSettings& settings, std::unique_ptr<CImage> source);
  // Start on the current data provider's photo with its measure made ahead: the same images, faces, skin tone,
  // mask settings and thread count as Start, except that the destination is left for the render (Run(true))
  // to acquire.
  void StartFrom(std::unique_ptr<CStartMeasure> measure);
  // For work beside a Start running on another thread that needs only the photo (the window's picture of it):
  // waits until that Start has acquired its source and returns it; null when no Start is under way (it has not
  // begun or has ended) or it acquired none. The source stays as it is until that Start is joined.
  CImage* WaitForStartSource();
  void ApplyValues(const CSDKValueDataList& values) override;
  void ShowAbout() override;
  void OpenHelp() override;
  void ShowPreferences() override;
  // Why the host could give no image to work on (a document too small), left by its image builder during Start;
  // the application shows it in the place of the window.
  std::u16string GetErrorMessage() const override { return errorMessage_; }
  void SetErrorMessage(std::u16string_view message) override { errorMessage_ = message; }

  // The final render of the whole photo (a preview pass is CImageVLFilterMob::Run), after acquiring the images at
  // full depth when asked; the engine's result. The 8-bit images that Start acquired from the current data provider
  // serve as the full-depth ones when the photo is 8-bit: only the destination is acquired again (see
  // TakeStartImages). A final render that no other render follows lets the source's pyramid go (its levels are
  // given back as the render reads them); a render without reacquiring builds it again. When such a render gave
  // tiles of the source back as well (an application that can read them again), the next render reads the images
  // again whatever it is asked.
  bool Run(bool reacquire);
  std::u16string GetName() const { return name_; }
  void SetName(std::u16string_view name) { name_ = name; }

  // With fillLevelsLater the source pyramid's levels are laid out at once and filled on a worker thread: see
  // WaitForSourceLevels.
  bool AcquireImages(bool fourChannels, bool eightBit, bool fillLevelsLater = false);
  bool BuildPyramid(CImage* source, bool fillLevelsLater = false);
  void FreeImages();
  // The half-size copy of the source that Start's skin-tone estimate made, for a render that needs the same one
  // for its mask (the caller owns it); null when it was made of another image or is gone.
  CImage* TakeHalfSizeSource(const CImage* source);
  // A display pyramid of the source made ahead of the window that shows it (beside a Start, from the source
  // WaitForStartSource gave), kept until that window's viewer takes it; the one kept before goes, and so does this
  // one when the images are freed.
  void KeepViewPyramid(const CImage* source, std::unique_ptr<CImagePyramid> pyramid);
  // The display pyramid kept for the source (the caller owns it), once; null when none was kept or it was kept for
  // another image, which then goes.
  std::unique_ptr<CImagePyramid> TakeViewPyramid(const CImage* source);
  // Returns once the source pyramid's levels are filled. The final render fills them on a worker thread while the
  // engine makes the skin mask from the source, and the engine waits here before it queues the smoothing, the
  // first reader of the levels; outside a render they are always filled.
  void WaitForSourceLevels();
  MaskPyramid* GetAuxPyramid() const { return maskPyramid_.get(); }
  CYCCImagePyramid* GetSourcePyramid() const { return sourcePyramid_.get(); }
  CImage* GetSourceImage() const { return source_.get(); }
  CImage* GetDestinationImage() const { return destination_.get(); }
  CImage* GetHostMaskImage() const { return hostMask_.get(); }

  // Clears the faces, detects them again when asked, and estimates the skin tone into the engine. 0 without an
  // engine, else 1.
  int32_t DetectFaces(bool centreWeighted, bool redetect, bool halfSize);
  // Detects faces on the pyramid level nearest the reference area; false when the detector or the picture
  // cannot be had.
  bool RunFaceDetector(FaceMap& faces, bool featureCascades);
  static bool DetectFacesOnPyramid(CYCCImagePyramid* sourcePyramid, FaceMap& faces, bool featureCascades);
  const FaceMap& GetFaceMap() const { return faces_; }

  int32_t GetAutoSkinHue(int64_t layerId) const;
  int32_t GetAutoSkinSaturation(int64_t layerId) const;
  int32_t GetAutoSkinLuminance(int64_t layerId) const;
  int32_t GetAutoSkinLatitude(int64_t layerId) const;
  int32_t GetAutoSkinFuzziness(int64_t layerId) const;
  // The estimate of one of the skin-colour values by its code; 0 for a code the estimate does not give.
  int32_t GetAutoSkinValue(FourCharCode code, int64_t layerId) const;
  void ApplyNewMaskMode();

  void ReadThreadCountPreference();
  int32_t GetThreadCount() const { return threadCount_; }
  void SetThreadCount(int32_t count) { threadCount_ = count; }

  // The thread count for a prTc value: 0 means the hardware's threads; outside 1..8 gives 2.
  static int32_t ThreadCountFromPreference(int32_t preference, int32_t hardwareThreads);
  // The level of a pyramid (sizes from level 0 down) on which faces are searched.
  static int32_t PickDetectionLevel(const std::vector<std::pair<int32_t, int32_t>>& levelSizes);

 private:
  CImageVLFilterMob* Engine() const;
  int32_t PreferenceOrZero(FourCharCode code) const;
  // The number of levels BuildPyramid gives a source of that size; 0 when it makes no pyramid.
  int32_t PyramidDepthFor(int32_t width, int32_t height) const;
  static int32_t PyramidDepth(int32_t sizeClass, int32_t width, int32_t height);
  // The faces, half-size copy and skin tone of a measure, taken on (Start's last steps).
  void FinishStart(CStartMeasure& measure);
  // Keeps the source, its pyramid and the host's selection that Start acquired when a full-depth acquisition
  // would give the same ones (the same provider, a full-depth destination of the source's format, a pyramid of
  // the depth a new one would have), and acquires a new destination; false, keeping nothing new, otherwise.
  bool TakeStartImages();
  // What WaitForStartSource waits for: whether a Start runs and whether its source is acquired.
  void SetStartState(bool running, bool sourceAcquired);

  FaceMap faces_;
  std::unique_ptr<CImage> source_;
  std::unique_ptr<CImage> destination_;
  std::unique_ptr<CImage> hostMask_;
  std::unique_ptr<CYCCImagePyramid> sourcePyramid_;
  // The last final render gave tiles of source_ back: their pixels are gone.
  bool sourceTilesSpent_ = false;
  // Set while a render's pyramid levels are being filled on a worker thread; signalled when they are.
  std::shared_ptr<vl::os::Event> levelsFilled_;
  std::unique_ptr<MaskPyramid> maskPyramid_;
  // Start's half-size copy of source_, kept for the render's mask.
  std::unique_ptr<CImage> halfSource_;
  // KeepViewPyramid's pyramid and the source it was made of; kept on the window's thread while Start may free the
  // images on its own.
  std::mutex viewPyramidMutex_;
  const CImage* viewPyramidSource_ = nullptr;
  std::unique_ptr<CImagePyramid> viewPyramid_;
  // The provider Start acquired the current images from; null once they are freed or acquired otherwise.
  CImageDataProvider* startProvider_ = nullptr;
  std::u16string name_;
  std::u16string errorMessage_;
  int32_t threadCount_ = 1;
  std::mutex startStateMutex_;
  std::condition_variable startStateChanged_;
  bool startRunning_ = false;
  bool startSourceAcquired_ = false;
};

}  // namespace VLAPIEX
