/*
 * Acquires the host's source and destination images through the owning application, lays a YCC
 * pyramid on the source and runs the engine's render over them. Start (or MeasureStart on a source
 * handed in, then StartFrom) fills the pyramid, searches faces and estimates the skin tone;
 * FinishStart stores the result and records the data provider, so that the next Run can take these
 * images through TakeStartImages instead of reading the host again. Pyramid levels may be filled
 * on a worker-pool thread, signalled through a shared event that FreeImages and Run wait on before
 * the pyramid can go. Start publishes its progress under a mutex and condition variable for
 * WaitForStartSource. Dialogs and help go through a process-wide services object that may be null.
 */
#include "retouch/engine/vl_function.h"

#include <algorithm>
#include <thread>

#include "app/application.h"
#include "app/preference_codes.h"
#include "controls/base/text_tables.h"
#include "platform/os/thread.h"
#include "processing/image_copy_processor.h"
#include "processing/scale_down_bilinear_processor.h"
#include "processing/worker_pool.h"
#include "retouch/auto_skin_tone.h"
#include "retouch/engine/image_vl_filter_mob.h"
#include "retouch/face_detector_cv.h"
#include "retouch/filter_parameters.h"
#include "retouch/table/filter_parameter_rows.h"

namespace VLAPIEX {

namespace {

// Null until SetFilterFunctionServices is called; every panel, dialog and help call returns early
// while it is null.
CFilterFunctionServices* TheFilterFunctionServices = nullptr;

// Handed to the base class as its table callback; it defines the same parameters as
// DefineParameters.
void DefineTable(CApplication& application) { DefineFilterParameters(application); }

// Values from presets and scripts arrive unchecked: every index is limited to the parameter's range.
void ClampToRange(CSDKValue& parameter) {
  // A parameter whose minimum exceeds its maximum has no usable range, so its values are left as
  // they came.
  if (parameter.GetMin() > parameter.GetMax()) return;
  std::vector<ValueIndex> indices;
  parameter.CollectIndices(indices);
  // Every index the parameter holds is clamped, not only the first: with a range of 0 to 100 a
  // stored 140 becomes 100 and -5 becomes 0.
  for (ValueIndex index : indices) {
    parameter.SetValueAt(index, std::clamp(parameter.GetValueAt(index), parameter.GetMin(), parameter.GetMax()));
  }
}

// One setting of a layer's automatic skin tone. A layer without an estimate gets a zeroed entry, which it answers
// from then on; without an engine the setting's fallback.
int32_t AutoSkinValue(CImageVLFilterMob* engine, int64_t layerId, int32_t AutoSkinToneResult::*setting,
                      int32_t fallback) {
  if (engine == nullptr) return fallback;
  // try_emplace inserts only when the layer has no entry, so an existing estimate is never
  // overwritten; a new layer's hue then reads 0, not the fallback 100.
  return engine->autoSkinResults.try_emplace(layerId, AutoSkinToneResult{0, 0, 0, 0, 0}).first->second.*setting;
}

// A pyramid of `depth` levels laid on the source (levels not filled yet); null when the source cannot have one.
std::unique_ptr<CYCCImagePyramid> LaidPyramid(CImage* source, int32_t depth) {
  auto pyramid = std::make_unique<CYCCImagePyramid>();
  // The levels are only laid here; FillLevels computes their pixels later, now or on a worker.
  pyramid->Lay(source, depth, false);
  // A source the pyramid cannot take (another format or tile class) leaves it without levels.
  if (pyramid->GetPyramid() == nullptr || pyramid->GetPyramid()->GetLevelCount() != depth) return nullptr;
  return pyramid;
}

// Start's measurement on a source and its filled pyramid: faces, the half-size copy and the skin tone.
void MeasureFacesAndSkinTone(const CVLFunction::StartSettings& settings, CImage* source, CYCCImagePyramid* pyramid,
                             CStartMeasure& measure) {
  // Without an engine `measured` stays false, so FinishStart keeps the faces and skin results
  // already held.
  if (!settings.withEngine) return;
  measure.measured = true;
  // The faces are searched on a level of the pyramid while the half-size copy is made: neither reads the other.
  auto detectFaces = [&] { CVLFunction::DetectFacesOnPyramid(pyramid, measure.faces, false); };
  std::thread detector;
  // When no thread is started, detection runs inline after the half-size copy instead.
  if (settings.detectFaces) detector = vl::os::StartThread(detectFaces);
  // The estimate's half-size copy is the one a render of the same source makes for its mask: it is kept.
  measure.halfSource.reset(source != nullptr ? CreateHalfSizeImage(source) : nullptr);
  if (detector.joinable()) {
    // Joined before the estimate, which reads measure.faces.
    detector.join();
  } else if (settings.detectFaces) {
    detectFaces();
  }
  measure.estimated = measure.halfSource != nullptr && measure.halfSource->GetTileCount() > 0;
  if (measure.estimated) {
    EstimateSkinToneOnImage(measure.skinTone, measure.halfSource.get(), settings.centreWeighted, true,
                            &measure.faces);
  }
}

}  // namespace

// Process-wide: it affects every CVLFunction, and the caller keeps ownership.
void SetFilterFunctionServices(CFilterFunctionServices* services) { TheFilterFunctionServices = services; }
CFilterFunctionServices* GetFilterFunctionServices() { return TheFilterFunctionServices; }

CVLFunction::CVLFunction(CApplication* application) : CVLApplicationMeta(application, &DefineTable) {}

// FreeImages first waits for a pending level fill, so the worker never fills a pyramid that has
// been destroyed.
CVLFunction::~CVLFunction() { FreeImages(); }

void CVLFunction::DefineParameters() {
  if (GetOwner() != nullptr) DefineFilterParameters(*GetOwner());
}

CApplicationDialog* CVLFunction::CreateFilterPanel() {
  if (GetOwner() == nullptr || TheFilterFunctionServices == nullptr) return nullptr;
  return TheFilterFunctionServices->CreateFilterPanel(*GetOwner(), *this);
}

// The engine created here becomes the owner's image filter; Engine() gets it back by dynamic_cast,
// null when the owner holds a filter of another type.
CGenericImageFilter* CVLFunction::CreateImageFilter() { return new CImageVLFilterMob(GetOwner(), this); }

CImageVLFilterMob* CVLFunction::Engine() const {
  return GetOwner() != nullptr ? dynamic_cast<CImageVLFilterMob*>(GetOwner()->GetImageFilter()) : nullptr;
}

int32_t CVLFunction::PreferenceOrZero(FourCharCode code) const {
  // A missing owner or preference reads as 0, which callers take as off, or in the thread count as
  // "use the processors".
  if (GetOwner() == nullptr) return 0;
  const CSDKValue* value = GetOwner()->GetPreferences()->FindByKey(code);
  return value != nullptr ? value->GetValue() : 0;
}

void CVLFunction::FreeImages() {
  // The pool's fill task holds a raw pointer to sourcePyramid_, so the wait must come before the
  // reset below.
  WaitForSourceLevels();
  // Cleared so that TakeStartImages cannot hand over images being freed.
  startProvider_ = nullptr;
  halfSource_.reset();
  source_.reset();
  sourceTilesSpent_ = false;
  destination_.reset();
  hostMask_.reset();
  sourcePyramid_.reset();
  maskPyramid_.reset();
  // Only the view pyramid is guarded, since KeepViewPyramid and TakeViewPyramid use it under the
  // same mutex.
  const std::lock_guard lock(viewPyramidMutex_);
  viewPyramidSource_ = nullptr;
  viewPyramid_.reset();
}

void CVLFunction::KeepViewPyramid(const CImage* source, std::unique_ptr<CImagePyramid> pyramid) {
  const std::lock_guard lock(viewPyramidMutex_);
  // The source is recorded only with a pyramid, so a null pyramid can never match a later Take.
  viewPyramidSource_ = pyramid != nullptr ? source : nullptr;
  viewPyramid_ = std::move(pyramid);
}

std::unique_ptr<CImagePyramid> CVLFunction::TakeViewPyramid(const CImage* source) {
  const std::lock_guard lock(viewPyramidMutex_);
  // Taking always empties the slot; a pyramid kept for another source is destroyed when this
  // returns null.
  std::unique_ptr<CImagePyramid> pyramid = std::move(viewPyramid_);
  const bool same = viewPyramidSource_ == source;
  viewPyramidSource_ = nullptr;
  return same ? std::move(pyramid) : nullptr;
}

bool CVLFunction::AcquireImages(bool fourChannels, bool eightBit, bool fillLevelsLater) {
  FreeImages();
  CApplication* application = GetOwner();
  if (application == nullptr) return false;
  CImageDataProvider* provider = application->GetDataProvider();
  // An empty image goes to the application as the auxiliary, which fills the selection into it.
  if (provider != nullptr && provider->HasSelectionMask()) hostMask_ = std::make_unique<CImage>();
  source_.reset(application->GetSourceImage(false, eightBit, hostMask_.get(), fourChannels));
  destination_.reset(source_ != nullptr ? application->GetSourceImage(true, eightBit, nullptr, fourChannels) : nullptr);
  // Any failure frees everything acquired so far, the mask included, so no half-acquired state
  // stays.
  if (source_ == nullptr || destination_ == nullptr || !BuildPyramid(source_.get(), fillLevelsLater)) {
    FreeImages();
    return false;
  }
  // A selection without tiles, or laid out unlike the source, counts as absent.
  if (hostMask_ != nullptr && (hostMask_->GetTileCount() == 0 ||
                               hostMask_->GetTileCount() != source_->GetTileCount() ||
                               hostMask_->GetTypeCode() != kImageTypeMask8 || hostMask_->GetChannelCount() != 1)) {
    hostMask_.reset();
  }
  // A selection pyramid is built only for 8-bit acquisitions with a usable mask; full depth keeps
  // just hostMask_.
  if (!eightBit || hostMask_ == nullptr) return true;
  maskPyramid_ = std::make_unique<MaskPyramid>();
  maskPyramid_->Init<CPlainTile<M8_Info>>(hostMask_.get(), 4, true, true, false, hostMask_->GetTypeCode(),
                                          hostMask_->GetPixelSize(), hostMask_->GetChannelCount());
  return true;
}

int32_t CVLFunction::PyramidDepthFor(int32_t width, int32_t height) const {
  CImageVLFilterMob* engine = Engine();
  // Without an engine size class 2 is assumed.
  return PyramidDepth(engine != nullptr ? engine->GetSizeSettings()->sizeClass : 2, width, height);
}

int32_t CVLFunction::PyramidDepth(int32_t sizeClass, int32_t width, int32_t height) {
  // The size checks override the class: 800x1200 gives 7, 400x2000 gives 6, and a side under 256
  // gives 0, meaning no pyramid.
  int32_t depth = sizeClass == 2 ? kPyramidDepth : sizeClass == 0 ? 7 : 8;
  if (width < 1024 || height < 1024) depth = 7;
  if (width < 512 || height < 512) depth = 6;
  if (width < 256 || height < 256) return 0;
  return depth;
}

bool CVLFunction::BuildPyramid(CImage* source, bool fillLevelsLater) {
  if (source == nullptr || source->GetTileCount() == 0) return false;
  sourcePyramid_.reset();
  // A rebuilt pyramid voids the start hand-over until FinishStart records the provider again.
  startProvider_ = nullptr;
  const int32_t depth = PyramidDepthFor(source->GetWidth(), source->GetHeight());
  if (depth == 0) return false;
  sourcePyramid_ = LaidPyramid(source, depth);
  if (sourcePyramid_ == nullptr) return false;
  if (!fillLevelsLater) {
    sourcePyramid_->FillLevels();
    return true;
  }
  // Manual reset keeps the event set, so each later Wait returns at once rather than only the
  // first.
  auto filled = std::make_shared<vl::os::Event>(vl::os::Event::ResetMode::Manual);
  CYCCImagePyramid* pyramid = sourcePyramid_.get();
  // The task owns a share of the event, so the event outlives levelsFilled_ being reset before the
  // fill ends.
  auto fill = [pyramid, filled] {
    pyramid->FillLevels();
    filled->Set();
  };
  levelsFilled_ = filled;
  // Without a thread to be had the levels are filled here and now.
  if (!CWorkerPool::Common().Run(fill)) fill();
  return true;
}

void CVLFunction::WaitForSourceLevels() {
  if (levelsFilled_ == nullptr) return;
  // -1 waits without a time limit; resetting makes later calls return at once.
  levelsFilled_->Wait(-1);
  levelsFilled_.reset();
}

int32_t CVLFunction::ThreadCountFromPreference(int32_t preference, int32_t hardwareThreads) {
  // Preference 0 on 12 processors gives 12, outside 1 to 8, so 2; preference 0 on 6 gives 6;
  // preference 4 gives 4.
  const int32_t count = preference == 0 ? hardwareThreads : preference;
  return count < 1 || count > 8 ? 2 : count;
}

void CVLFunction::ReadThreadCountPreference() {
  threadCount_ = ThreadCountFromPreference(PreferenceOrZero(PreferenceCode::kThreadCount), vl::os::ProcessorsToRunOn());
}

void CVLFunction::Start() {
  // Running without a source, then with one, then stopped: WaitForStartSource wakes on these
  // steps.
  SetStartState(true, false);
  // The 8-bit acquisition also builds the selection pyramid; a failure leaves source_ null and is
  // not checked.
  AcquireImages(false, true);
  // Marked acquired even after a failed acquisition, so a waiter then gets a null source.
  SetStartState(true, true);
  CStartMeasure measure;
  MeasureFacesAndSkinTone(CurrentStartSettings(), source_.get(), sourcePyramid_.get(), measure);
  FinishStart(measure);
  SetStartState(false, false);
}

void CVLFunction::SetStartState(bool running, bool sourceAcquired) {
  {
    const std::lock_guard lock(startStateMutex_);
    startRunning_ = running;
    startSourceAcquired_ = sourceAcquired;
  }
  // Notified after the lock is released, so woken waiters do not block on it at once.
  startStateChanged_.notify_all();
}

CImage* CVLFunction::WaitForStartSource() {
  std::unique_lock lock(startStateMutex_);
  // Returns at once when no Start is running; otherwise waits until the source is acquired or
  // Start ends.
  startStateChanged_.wait(lock, [this] { return !startRunning_ || startSourceAcquired_; });
  // The rest of Start reads the source and never replaces it.
  return startRunning_ ? source_.get() : nullptr;
}

CVLFunction::StartSettings CVLFunction::CurrentStartSettings() const {
  StartSettings settings;
  CImageVLFilterMob* engine = Engine();
  settings.withEngine = engine != nullptr;
  settings.detectFaces = PreferenceOrZero(PreferenceCode::kFaceDetection) > 0;
  settings.centreWeighted = PreferenceOrZero(PreferenceCode::kCentreWeightedAutoMask) > 0;
  if (engine != nullptr) settings.sizeClass = engine->GetSizeSettings()->sizeClass;
  return settings;
}

// Reads no members, working only on the settings and the source handed in; StartFrom installs the
// result.
std::unique_ptr<CStartMeasure> CVLFunction::MeasureStart(const StartSettings& settings, std::unique_ptr<CImage> source) {
  if (source == nullptr || source->GetTileCount() == 0) return nullptr;
  const int32_t depth = PyramidDepth(settings.sizeClass, source->GetWidth(), source->GetHeight());
  if (depth == 0) return nullptr;
  auto measure = std::make_unique<CStartMeasure>();
  measure->pyramid = LaidPyramid(source.get(), depth);
  if (measure->pyramid == nullptr) return nullptr;
  // Filled before measuring, since face detection reads a level of it.
  measure->pyramid->FillLevels();
  MeasureFacesAndSkinTone(settings, source.get(), measure->pyramid.get(), *measure);
  // The source is moved in last, after the pyramid and measurement used it.
  measure->source = std::move(source);
  return measure;
}

void CVLFunction::StartFrom(std::unique_ptr<CStartMeasure> measure) {
  // The measure must not be null; its source and pyramid replace all images held.
  FreeImages();
  source_ = std::move(measure->source);
  sourcePyramid_ = std::move(measure->pyramid);
  FinishStart(*measure);
}

void CVLFunction::FinishStart(CStartMeasure& measure) {
  CImageVLFilterMob* engine = Engine();
  if (measure.measured && engine != nullptr) {
    faces_ = std::move(measure.faces);
    halfSource_ = std::move(measure.halfSource);
    // Without a half-size copy the estimate does not run and the results before stay.
    if (measure.estimated) engine->autoSkinResults = std::move(measure.skinTone);
  }
  ApplyNewMaskMode();
  ReadThreadCountPreference();
  // Recorded only with a source; TakeStartImages checks that the application still has this
  // provider.
  if (source_ != nullptr && GetOwner() != nullptr) startProvider_ = GetOwner()->GetDataProvider();
}

CImage* CVLFunction::TakeHalfSizeSource(const CImage* source) {
  // Only the half copy of the current source is handed over; ownership passes to the caller, so a
  // second call returns null.
  if (source == nullptr || source != source_.get()) return nullptr;
  return halfSource_.release();
}

bool CVLFunction::TakeStartImages() {
  CImageDataProvider* provider = startProvider_;
  // Cleared at once, so the start images are handed over at most once, whatever follows.
  startProvider_ = nullptr;
  CApplication* application = GetOwner();
  if (provider == nullptr || application == nullptr || application->GetDataProvider() != provider) return false;
  CImagePyramid* levels = sourcePyramid_ != nullptr ? sourcePyramid_->GetPyramid() : nullptr;
  // The depth is checked again because the engine's size class may have changed since the start.
  if (source_ == nullptr || levels == nullptr ||
      levels->GetLevelCount() != PyramidDepthFor(source_->GetWidth(), source_->GetHeight())) {
    return false;
  }
  // A full-depth destination, which must match the source in type, channels and tile count.
  std::unique_ptr<CImage> destination(application->GetSourceImage(true, false, nullptr, false));
  if (destination == nullptr || destination->GetTypeCode() != source_->GetTypeCode() ||
      destination->GetChannelCount() != source_->GetChannelCount() ||
      destination->GetTileCount() != source_->GetTileCount()) {
    return false;
  }
  // The render writes into a destination of its own (in the program, the output buffer itself); a full-depth
  // acquisition builds no pyramid of the host's selection.
  destination_ = std::move(destination);
  maskPyramid_.reset();
  return true;
}

bool CVLFunction::Run(bool reacquire) {
  if (reacquire || sourceTilesSpent_) {
    // With one worker allowed the levels are filled before the render goes on, not beside it.
    ReadThreadCountPreference();
    // Otherwise a fresh full-depth acquisition, its levels filled on the pool when more than one
    // thread may run.
    if (!TakeStartImages()) AcquireImages(false, false, threadCount_ > 1);
  } else if (source_ != nullptr && sourcePyramid_ == nullptr) {
    // The render before gave the levels back as it read them: they are made again from the same source.
    BuildPyramid(source_.get(), false);
  }
  CImageVLFilterMob* engine = Engine();
  const bool rendered = engine != nullptr && engine->Process();
  // A render that never reached the smoothing has not waited for the levels yet.
  WaitForSourceLevels();
  // Levels given back read as zero: the next render builds its pyramid afresh, from the host or from the source.
  if (engine != nullptr && engine->SpentSourceLevels()) sourcePyramid_.reset();
  // Kept so that the next Run acquires anew even when asked not to.
  sourceTilesSpent_ = engine != nullptr && engine->SpentSourceTiles();
  return rendered;
}

int32_t CVLFunction::DetectFaces(bool centreWeighted, bool redetect, bool halfSize) {
  CImageVLFilterMob* engine = Engine();
  if (engine == nullptr) return 0;
  faces_.clear();
  // Without redetect the faces list stays empty for the estimate below.
  if (redetect) RunFaceDetector(faces_, false);
  EstimateSkinToneFromFaces(engine->autoSkinResults, source_.get(), centreWeighted, halfSize, &faces_);
  return 1;
}

int32_t CVLFunction::PickDetectionLevel(const std::vector<std::pair<int32_t, int32_t>>& levelSizes) {
  for (size_t level = 0; level < levelSizes.size(); ++level) {
    // Widened before multiplying so large levels do not overflow; the first level within the area
    // and tolerance wins, level 0 when none does.
    const int64_t area = int64_t{levelSizes[level].first} * levelSizes[level].second;
    if (area <= kDetectionArea + kDetectionTolerance) return static_cast<int32_t>(level);
  }
  return 0;
}

bool CVLFunction::RunFaceDetector(FaceMap& faces, bool featureCascades) {
  return DetectFacesOnPyramid(sourcePyramid_.get(), faces, featureCascades);
}

bool CVLFunction::DetectFacesOnPyramid(CYCCImagePyramid* sourcePyramid, FaceMap& faces, bool featureCascades) {
  auto detector = std::make_unique<fd::xFaceDetectorCV>();
  detector->margin = 0.05f;
  detector->minFacePercent = 10.0f;
  detector->minEyePercent = 10.0f;
  detector->minMouthPercent = 20.0f;
  if (!detector->Init(featureCascades)) return false;
  CImagePyramid* pyramid = sourcePyramid != nullptr ? sourcePyramid->GetPyramid() : nullptr;
  if (pyramid == nullptr || pyramid->GetLevelCount() < 1) return false;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  for (int level = 0; level < pyramid->GetLevelCount(); ++level) {
    const CImage* image = pyramid->GetLevel(level);
    sizes.emplace_back(image != nullptr ? image->GetWidth() : 0, image != nullptr ? image->GetHeight() : 0);
  }
  // The detector reads only tile 0's data, so the merged copy must hold the whole level in that
  // one tile.
  std::unique_ptr<CImage> copy(CopyToMergedRgb8Image(pyramid->GetLevel(PickDetectionLevel(sizes))));
  if (copy == nullptr || copy->GetTileCount() == 0) return false;
  // Cleared only once a copy exists, so earlier failures leave the faces held.
  faces.clear();
  FaceImageDesc picture;
  picture.data = copy->GetTile(0)->GetData();
  picture.format = 2;
  picture.width = copy->GetWidth();
  picture.height = copy->GetHeight();
  const int32_t channels = 3;
  picture.bitsPerPixel = channels * 8;
  // Row bytes rounded up to a multiple of 16: width 101 gives 303 bytes and a stride of 304.
  picture.stride = (picture.width * channels + 15) / 16 * 16;
  const CImage* full = pyramid->GetLevel(0);
  // The detector also gets level 0's size along with the smaller level it searches.
  faces = detector->Detect(picture, full->GetWidth(), full->GetHeight());
  return true;
}

int32_t CVLFunction::GetAutoSkinHue(int64_t layerId) const {
  // The fallback applies only without an engine; a layer without an estimate reads 0.
  return AutoSkinValue(Engine(), layerId, &AutoSkinToneResult::hue, 100);
}
int32_t CVLFunction::GetAutoSkinSaturation(int64_t layerId) const {
  return AutoSkinValue(Engine(), layerId, &AutoSkinToneResult::saturation, 50);
}
int32_t CVLFunction::GetAutoSkinLuminance(int64_t layerId) const {
  return AutoSkinValue(Engine(), layerId, &AutoSkinToneResult::luminance, 50);
}
int32_t CVLFunction::GetAutoSkinLatitude(int64_t layerId) const {
  return AutoSkinValue(Engine(), layerId, &AutoSkinToneResult::latitude, 100);
}
int32_t CVLFunction::GetAutoSkinFuzziness(int64_t layerId) const {
  return AutoSkinValue(Engine(), layerId, &AutoSkinToneResult::fuzziness, 100);
}

int32_t CVLFunction::GetAutoSkinValue(FourCharCode code, int64_t layerId) const {
  switch (code) {
    case ParameterCode::kMaskHue: return GetAutoSkinHue(layerId);
    case ParameterCode::kMaskSaturation: return GetAutoSkinSaturation(layerId);
    case ParameterCode::kMaskLuminance: return GetAutoSkinLuminance(layerId);
    case ParameterCode::kMaskLatitude: return GetAutoSkinLatitude(layerId);
    case ParameterCode::kFuzziness: return GetAutoSkinFuzziness(layerId);
    // Codes outside the automatic skin settings read 0.
    default: return 0;
  }
}

void CVLFunction::ApplyNewMaskMode() {
  CApplication* application = GetOwner();
  if (application == nullptr) return;
  CSDKValueList* parameters = application->GetSession()->GetParameters();
  const CSDKValue* mode = parameters->FindByKey(ParameterCode::kNewMask);
  if (mode == nullptr) return;
  // Mode 1 writes layer -1's automatic estimate into each automatic skin parameter.
  if (mode->GetValue() == 1) {
    for (FourCharCode code : kAutomaticSkinColourCodes) {
      if (CSDKValue* parameter = parameters->FindByKey(code)) parameter->SetValue(GetAutoSkinValue(code, -1));
    }
    return;
  }
  // The stored estimate counts when the stored values hold the skin colour; a stored fuzziness comes along.
  const CSDKValueDataList* stored = application->GetSession()->GetStoredValues();
  for (FourCharCode code : kSkinColourCodes) {
    // One missing skin code leaves the parameters untouched.
    if (stored->FindByKey(code) == nullptr) return;
  }
  for (FourCharCode code : kAutomaticSkinColourCodes) {
    const CSDKValueData* entry = stored->FindByKey(code);
    CSDKValue* parameter = parameters->FindByKey(code);
    if (entry != nullptr && parameter != nullptr) parameter->SetValue(entry->GetValue());
  }
}

void CVLFunction::ApplyValues(const CSDKValueDataList& values) {
  CApplication* application = GetOwner();
  if (application == nullptr) return;
  // With a window open the values go through the dialog so its controls follow, and the session is
  // not set here.
  if (CApplicationDialog* window = application->GetWindow(); window != nullptr && TheFilterFunctionServices != nullptr) {
    TheFilterFunctionServices->ApplyValueList(*window, values);
    return;
  }
  for (CSDKValue& parameter : *application->GetSession()->GetParameters()) {
    const CSDKValueData* entry = values.FindByKey(parameter.GetCode());
    if (entry == nullptr) continue;
    // Assigned through the base type with the whole stored entry, then clamped, since the value
    // arrives unchecked.
    static_cast<CSDKValueData&>(parameter).Assign(*entry);
    ClampToRange(parameter);
  }
}

void CVLFunction::ShowAbout() {
  CApplication* application = GetOwner();
  if (application == nullptr || TheFilterFunctionServices == nullptr) return;
  std::unique_ptr<CApplicationDialog> dialog(TheFilterFunctionServices->CreateAboutDialog(*application));
  if (dialog != nullptr) dialog->DoModal(application->GetWindow(), T7[Text7::kAboutTitle], false);
}

void CVLFunction::ShowPreferences() {
  CApplication* application = GetOwner();
  if (application == nullptr || TheFilterFunctionServices == nullptr) return;
  std::unique_ptr<CApplicationDialog> dialog(TheFilterFunctionServices->CreatePreferencesDialog(*application, *this));
  if (dialog != nullptr) dialog->DoModal(application->GetWindow(), T7[Text7::kPreferencesTitle], false);
}

void CVLFunction::OpenHelp() {
  CApplication* application = GetOwner();
  if (application == nullptr || TheFilterFunctionServices == nullptr) return;
  // The guide's file name is the product name followed by a fixed suffix.
  const std::u16string name = std::u16string(T7[Text7::kProductName]) + u"PluginUsersGuide.pdf";
  if (!TheFilterFunctionServices->OpenDocument(application->GetWindow(), name)) {
    TheFilterFunctionServices->ShowWarningMessage(T7[Text7::kHelpFileMissing], T7[Text7::kProductName]);
  }
}

}  // namespace VLAPIEX
