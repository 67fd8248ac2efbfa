#include "standalone/standalone_plugin_application.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/preference_codes.h"
#include "filterui/view/view_image.h"
#include "filterui/viewer/image_viewer.h"
#include "image/image.h"
#include "platform/gfx/font.h"
#include "platform/os/thread.h"
#include "platform/text/decimal.h"
#include "platform/ui/backend.h"
#include "processing/worker_pool.h"
#include "retouch/engine/make_view_image.h"
#include "retouch/engine/vl_function.h"
#include "standalone/files/image_file.h"
#include "standalone/filter_progress_dialog.h"
#include "standalone/image_batch.h"
#include "standalone/pixel_buffer_image.h"
#include "standalone/retouch_size.h"
#include "standalone/start_stamps.h"
#include "standalone/terminal_batch_progress.h"

namespace {

constexpr int32_t kMinPreviewSide = 24;
constexpr int kHostTileLayout = 2;
constexpr uint32_t kLoadTickMilliseconds = 50;

// Type code for a provider's bits per pixel: 8-bit samples for 24 or 32, 16-bit samples for 48 or 64; 0 otherwise.
int32_t TypeCodeForBitsPerPixel(int bitsPerPixel) {
  if (bitsPerPixel == 24 || bitsPerPixel == 32) return VLAPIEX::kImageTypeRgb8;
  if (bitsPerPixel == 48 || bitsPerPixel == 64) return VLAPIEX::kImageTypeRgb16;
  return 0;
}

// Every tile invalid and the host's tile grid over the image's buffer; null (the image deleted) when the layout
// cannot be made.
VLAPIEX::CImage* LaidOut(VLAPIEX::CImage* image) {
  image->SetBottomUp(false);
  if (!image->BuildPresetTileLayout(kHostTileLayout, true)) {
    delete image;
    return nullptr;
  }
  image->SetTilesValid(false);
  return image;
}

// Fills one row of the image's buffer from three-channel rows. Same depth: the samples as they are; 16-bit rows
// into an 8-bit image: the high bytes in reversed order (red-green-blue becomes blue-green-red). A fourth channel
// of the image is opaque.
void FillRow(const CSharedPixelBuffer& pixels, VLAPIEX::CImage& image, int row) {
  const int sourceBytes = pixels.GetBytesPerSample();
  const int targetBytes = image.GetTypeCode() == VLAPIEX::kImageTypeRgb16 ? 2 : 1;
  const int channels = image.GetChannelCount();
  const uint8_t* from = pixels.ReadRow(row);
  uint8_t* to = image.GetBuffer() + static_cast<int64_t>(image.GetRowStride()) * row;
  if (sourceBytes == targetBytes && channels == 3) {
    std::memcpy(to, from, static_cast<size_t>(pixels.GetWidth()) * 3 * sourceBytes);
    return;
  }
  for (int x = 0; x < pixels.GetWidth(); ++x) {
    const uint8_t* pixel = from + static_cast<size_t>(x) * 3 * sourceBytes;
    uint8_t* out = to + static_cast<size_t>(x) * channels * targetBytes;
    if (sourceBytes == 2 && targetBytes == 1) {
      out[0] = pixel[5];
      out[1] = pixel[3];
      out[2] = pixel[1];
    } else {
      std::memcpy(out, pixel, 3 * static_cast<size_t>(sourceBytes));
    }
    if (channels == 4) std::memset(out + 3 * targetBytes, 0xFF, targetBytes);
  }
}

// Rows are independent; the image's buffer is fresh memory, whose first touch costs more than the copy, so bands
// of rows are shared out to the workers.
void FillFrom(const CSharedPixelBuffer& pixels, VLAPIEX::CImage& image) {
  constexpr int kBandRows = 64;
  const int bands = (pixels.GetHeight() + kBandRows - 1) / kBandRows;
  if (bands <= 0) return;
  CWorkerPool::Common().RunShared(bands, std::min(bands, vl::os::ProcessorsToRunOn()), [&](int, int band) {
    const int end = std::min(pixels.GetHeight(), (band + 1) * kBandRows);
    for (int row = band * kBandRows; row < end; ++row) FillRow(pixels, image, row);
  });
}

}  // namespace

void ApplyValueDataList(CSDKValueList& parameters, const CSDKValueDataList& values) {
  for (CSDKValue& parameter : parameters) {
    const CSDKValueData* value = values.FindByKey(parameter.GetCode());
    if (value) parameter.CSDKValueData::Assign(*value);
  }
}

CStandalonePluginApplication::CStandalonePluginApplication(std::vector<CFileStandaloneImage*>& openImages,
                                                           int32_t presetSelector, bool noDialog)
    : openImages_(openImages), presetSelector_(presetSelector), noDialog_(noDialog) {}

CStandalonePluginApplication::~CStandalonePluginApplication() {
  StopImageLoading();
  CTimer::Stop();
  // The window's strip of images asks this object, its image source, as it goes: the window must go while this
  // object is whole, not later in the framework's destructor.
  DeleteWindow();
  ReleaseImages();
  records_.clear();
}

CFileStandaloneImage* CStandalonePluginApplication::ImageAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= openImages_.size()) return nullptr;
  return openImages_[static_cast<size_t>(index)];
}

CStandaloneImageRecord* CStandalonePluginApplication::GetRecord(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= records_.size()) return nullptr;
  return records_[static_cast<size_t>(index)].get();
}

void CStandalonePluginApplication::AddDataProviders() {
  const int32_t count = static_cast<int32_t>(openImages_.size());
  for (int32_t index = recordCount_; index < count; ++index) {
    auto record = std::make_unique<CStandaloneImageRecord>();
    record->fullImageProvider = std::make_unique<CImageStandaloneDataProvider>(
        ImageAt(index), CImageStandaloneDataProvider::kFullImage);
    record->previewProvider =
        std::make_unique<CImageStandaloneDataProvider>(ImageAt(index), CImageStandaloneDataProvider::kPreview);
    records_.push_back(std::move(record));
  }
  recordCount_ = std::max(recordCount_, count);
}

void CStandalonePluginApplication::CreateDataProviders() {
  if (openImages_.empty()) return;
  AddDataProviders();
  // The window opens on the first photo that could be loaded; those before it stay in the strip, struck out.
  currentIndex_ = 0;
  for (int32_t index = 0; index < recordCount_; ++index) {
    if (ImageAt(index) && ImageAt(index)->IsLoaded()) {
      currentIndex_ = index;
      break;
    }
  }
  UseDataProvider(records_[static_cast<size_t>(currentIndex_)]->fullImageProvider.get());
}

void CStandalonePluginApplication::ReleaseImages() {
  for (auto& record : records_) {
    record->fullImageProvider.reset();
    record->previewProvider.reset();
  }
  UseDataProvider(nullptr);
}

void CStandalonePluginApplication::LoadLastUsed() {
  SetSilent(noDialog_);
  CSession* session = GetSession();
  session->LoadLastUsed();
  if (presetSelector_ != -1) {
    if (CSDKValue* selector = FindParameter(GetPresetSelectorCode())) selector->SetValue(presetSelector_);
    if (!session->ApplyPreset(presetSelector_)) {
      presetMissing_ = true;
      // A run without the window must not retouch the files with settings the user did not ask for.
      if (noDialog_) SetCancelled(true);
    }
  }
  // From here on these are the start values: what a never-shown image gets with "Use Last Params".
  session->GetStoredValues()->AssignFromValues(*session->GetParameters());
}

void CStandalonePluginApplication::BeforeMainDialog() {
  if (CApplicationDialog* window = GetWindow()) WatchForFirstFinishedPreview(*window);
  TellWhenTooSmall();
}

void CStandalonePluginApplication::PrepareWindow() {
  vl::ui::CurrentBackend();
  // The font system is read on first use, and the interface's face found and loaded: a font made and let go
  // leaves both in place for the window's own.
  const vl::gfx::Font warmUp("Trebuchet MS", -12, 400);
  // The window's picture of the photo needs only the photo: it is made while the start goes on to the faces and
  // the skin tone.
  if (auto* function = retouchFunction_.Get()) {
    if (VLAPIEX::CImage* source = function->WaitForStartSource()) CImageViewer::PrepareBeforePyramid(*function, source);
  }
}

void CStandalonePluginApplication::AfterMainDialog() {
  StampWindowClosed();
  StopImageLoading();
}

void CStandalonePluginApplication::ReleaseEngineJobs() {
  if (CGenericImageFilter* engine = GetImageFilter()) engine->Cancel();
}

void CStandalonePluginApplication::StartFunctionIfNeeded() {
  CStandaloneImageRecord* record = GetRecord(currentIndex_);
  if (!record || !record->restart || !GetFunction()) return;
  auto* function = retouchFunction_.Get();
  if (function && record->startMeasure) {
    function->StartFrom(std::move(record->startMeasure));
  } else {
    GetFunction()->Start();
  }
}

std::optional<VLAPIEX::CVLFunction::StartSettings> CStandalonePluginApplication::CurrentStartSettings() {
  auto* function = retouchFunction_.Get();
  if (!function) return std::nullopt;
  return function->CurrentStartSettings();
}

void CStandalonePluginApplication::MeasureStartAhead(int32_t index,
                                                     const VLAPIEX::CVLFunction::StartSettings& settings) {
  CStandaloneImageRecord* record = GetRecord(index);
  if (!record || !record->restart || !record->fullImageProvider) return;
  CImageStandaloneDataProvider* provider = record->fullImageProvider.get();
  // What Start acquires: the photo in 8 bits, three channels.
  std::unique_ptr<VLAPIEX::CImage> source(MakeSourceImage(provider, false, true, false));
  record->startMeasure = VLAPIEX::CVLFunction::MeasureStart(settings, std::move(source));
}

void CStandalonePluginApplication::DropStartMeasures() {
  for (auto& record : records_) record->startMeasure.reset();
}

bool CStandalonePluginApplication::SelectImage(int32_t index, bool switchImage, std::u16string* failure) {
  CFileStandaloneImage* image = ImageAt(index);
  CStandaloneImageRecord* record = GetRecord(index);
  if (!image || !record) return false;
  if (!switchImage) {
    currentIndex_ = index;
    return true;
  }
  if (index == currentIndex_) return true;
  if (!image->Load(failure)) return false;
  ReleaseEngineJobs();
  CSDKValueList& live = *GetSession()->GetParameters();
  if (CStandaloneImageRecord* old = GetRecord(currentIndex_)) old->savedValues.AssignFromValues(live);
  if (CFileStandaloneImage* oldImage = ImageAt(currentIndex_)) oldImage->FreeFullImage();
  currentIndex_ = index;
  UseDataProvider(record->fullImageProvider.get());
  if (!record->savedValues.empty()) {
    ApplyValueDataList(live, record->savedValues);
  } else if (GetPreferences()->GetPreference(PreferenceCode::kUseLastParameters) != 0) {
    ApplyValueDataList(live, *GetSession()->GetStoredValues());
  }
  if (CApplicationFunction* function = GetFunction()) {
    if (CApplicationDialog* window = GetWindow()) window->StopPreview();
    function->Start();
  }
  GetSession()->GetHistory()->Truncate(-1);
  TellWhenTooSmall();
  return true;
}

void CStandalonePluginApplication::TellWhenTooSmall() {
  CFileStandaloneImage* image = ImageAt(currentIndex_);
  if (!image || !image->IsLoaded()) return;
  // The window shows such a photo unretouched, whatever the settings: said now, not after OK.
  if (const std::optional<std::u16string> problem = RetouchSizeProblem(image->GetFullImage())) {
    ShowInformationMessage(u"\"" + image->GetDisplayName() + u"\" cannot be retouched: " + *problem +
                           u". OK leaves its file as it is.");
  }
}

VLAPIEX::CImage* CStandalonePluginApplication::GetSourceImage(bool destination, bool force8Bits,
                                                              VLAPIEX::CImage* /*auxiliary*/, bool forceAlpha) {
  return MakeSourceImage(dynamic_cast<CImageStandaloneDataProvider*>(GetDataProvider()), destination, force8Bits,
                         forceAlpha);
}

VLAPIEX::CImage* CStandalonePluginApplication::MakeSourceImage(CImageStandaloneDataProvider* provider,
                                                               bool destination, bool force8Bits, bool forceAlpha) {
  if (!provider || !provider->GetImage()) return nullptr;
  const int width = provider->GetWidth(), height = provider->GetHeight();
  if (width < kMinRetouchSide || height < kMinRetouchSide) return nullptr;
  const int channels = forceAlpha ? 4 : 3;
  const int32_t typeCode = force8Bits ? VLAPIEX::kImageTypeRgb8 : TypeCodeForBitsPerPixel(provider->GetBitsPerPixel());
  if (typeCode == 0) return nullptr;
  CStandaloneImage* image = provider->GetImage();
  const CSharedPixelBuffer& loaded = provider->GetBuffer();
  // The photo's own form: three channels of its own depth (an 8-bit photo asked for in 8 bits included).
  const bool ownForm = !forceAlpha && typeCode == TypeCodeForBitsPerPixel(provider->GetBitsPerPixel());
  VLAPIEX::CImage* result = nullptr;
  if (destination && ownForm && !force8Bits) {
    // The render writes straight into the output, every pixel of it before it is read (a render that fails or is
    // cancelled is not saved): taking it parts it from the loaded pixels without a copy, in pages that come into
    // memory only as the render writes them.
    CSharedPixelBuffer& output = image->GetOutput();
    if (!output.OverwritePixels()) return nullptr;
    result = new CPixelBufferImage(typeCode, output);
  } else if (!destination && ownForm) {
    // The engine reads its source where the photo was loaded.
    result = new CPixelBufferImage(typeCode, loaded);
  } else {
    result = new VLAPIEX::CImage(typeCode, width, height, channels, false);
    if (!result->GetBuffer()) {
      delete result;
      return nullptr;
    }
    if (!destination) FillFrom(loaded, *result);
  }
  result = LaidOut(result);
  // A source's pixels are current: the render hands each tile's validity on to the destination's, and the result
  // counts as complete only when every destination tile is valid.
  if (result && !destination) result->SetTilesValid(true);
  return result;
}

VLAPIEX::CImage* CStandalonePluginApplication::GetPreviewImage(int imageIndex) {
  CStandaloneImageRecord* record = GetRecord(imageIndex);
  if (!record || !record->previewProvider || !record->previewProvider->GetImage()) return nullptr;
  // A photo loaded at full size within the preview's bound is its own preview, read already: the window shows it
  // before its thumbnail's turn has come.
  const CFileStandaloneImage* image = ImageAt(imageIndex);
  const bool fullIsPreview = image && !image->IsPreviewLoaded() && image->IsLoaded() && record->fullImageProvider &&
                             record->fullImageProvider->GetWidth() <= kPreviewSizeBound &&
                             record->fullImageProvider->GetHeight() <= kPreviewSizeBound;
  const CImageStandaloneDataProvider& provider = fullIsPreview ? *record->fullImageProvider : *record->previewProvider;
  const int width = provider.GetWidth(), height = provider.GetHeight();
  if (width < kMinPreviewSide || height < kMinPreviewSide) return nullptr;
  const int32_t typeCode = TypeCodeForBitsPerPixel(provider.GetBitsPerPixel());
  if (typeCode == 0) return nullptr;
  auto* result = new VLAPIEX::CImage(typeCode, width, height, 3, true);
  if (!result->GetBuffer()) {
    delete result;
    return nullptr;
  }
  FillFrom(provider.GetBuffer(), *result);
  return LaidOut(result);
}

std::u16string CStandalonePluginApplication::GetImageDisplayName(int32_t index) {
  const CFileStandaloneImage* image = ImageAt(index);
  return image ? image->GetDisplayName() : std::u16string();
}

std::u16string CStandalonePluginApplication::GetImageProblem(int32_t index) {
  const CFileStandaloneImage* image = ImageAt(index);
  return image ? image->GetOpenProblem() : std::u16string();
}

VLAPIEX::CImage* CStandalonePluginApplication::MakeViewImage(VLAPIEX::CImage* /*blockImage*/, const ImageRect& /*rect*/,
                                                              int size) {
  return MakeThumbnail(currentIndex_, size);
}

VLAPIEX::CImage* CStandalonePluginApplication::MakeThumbnail(int32_t index, int32_t size) {
  std::unique_ptr<VLAPIEX::CImage> preview(GetPreviewImage(index));
  if (!preview) return nullptr;
  std::unique_ptr<VLAPIEX::CImage> reduced(
      VLAPIEX::MakeViewImage(preview.get(), ImageRect{0, 0, preview->GetWidth(), preview->GetHeight()}, size));
  // The strip hands the thumbnail's tiles to the provider, which draws display tiles only.
  return VLAPIEX::CopyToViewImage(reduced.get()).release();
}

CImageDataProvider* CStandalonePluginApplication::GetThumbnailProvider(int32_t index) {
  CStandaloneImageRecord* record = GetRecord(index);
  if (!record || !record->previewProvider) return nullptr;
  // The record's provider may still point at the image it was made for before a reload.
  record->previewProvider->SetImage(ImageAt(index));
  return record->previewProvider.get();
}

bool CStandalonePluginApplication::IsImageLoaded(int index) {
  for (const CImageLoadRequest& request : requests_)
    if (request.index == index) return false;
  const CFileStandaloneImage* image = ImageAt(index);
  return image && image->IsPreviewLoaded();
}

void CStandalonePluginApplication::RequestImageLoad(int index, CImageLoadHandler* handler) {
  for (auto request = requests_.begin(); request != requests_.end(); ++request) {
    if (request->index != index) continue;
    request->handler = handler;
    request->cancelled = false;
    // Right behind the load in progress, so that what the user looks at now comes next.
    const auto second = std::next(requests_.begin());
    if (requests_.size() >= 3 && request != requests_.begin() && request != second)
      requests_.splice(second, requests_, request);
    return;
  }
  CFileStandaloneImage* image = ImageAt(index);
  if (!image || image->IsPreviewLoaded()) return;
  CImageLoadRequest& request = requests_.emplace_back();
  request.index = index;
  request.handler = handler;
  request.completion = std::make_unique<vl::os::Event>(vl::os::Event::ResetMode::Auto);
  if (requests_.size() == 1) {
    StartLoader(request);
    CTimer::Start(kLoadTickMilliseconds);
  }
}

void CStandalonePluginApplication::StartLoader(CImageLoadRequest& request) {
  CFileStandaloneImage* image = ImageAt(request.index);
  vl::os::Event* completion = request.completion.get();
  const std::atomic<bool>* abandon = &abandonLoads_;
  request.loader = std::thread([image, completion, abandon] {
    if (image) image->LoadPreview(abandon);
    completion->Set();
  });
}

void CStandalonePluginApplication::OnTimer() {
  if (requests_.empty()) {
    CTimer::Stop();
    return;
  }
  CImageLoadRequest& head = requests_.front();
  if (!head.completion->Wait(1)) return;
  if (head.loader.joinable()) head.loader.join();
  const int32_t index = head.index;
  CImageLoadHandler* handler = head.cancelled ? nullptr : head.handler;
  if (head.cancelled)
    if (CFileStandaloneImage* image = ImageAt(index)) image->FreePreview();
  requests_.pop_front();
  if (!requests_.empty())
    StartLoader(requests_.front());
  else
    CTimer::Stop();
  if (handler) handler->OnImageLoaded(index);
}

void CStandalonePluginApplication::CancelImageLoad(int index) {
  for (auto request = requests_.begin(); request != requests_.end(); ++request) {
    if (request->index != index) continue;
    if (request == requests_.begin())
      request->cancelled = true;
    else
      requests_.erase(request);
    return;
  }
  if (CFileStandaloneImage* image = ImageAt(index)) image->FreePreview();
}

void CStandalonePluginApplication::StopImageLoading() {
  if (requests_.empty()) return;
  CImageLoadRequest& head = requests_.front();
  abandonLoads_ = true;
  if (head.loader.joinable()) head.loader.join();
  abandonLoads_ = false;
  requests_.clear();
  CTimer::Stop();
}

bool CStandalonePluginApplication::RunBatch() {
  if (IsCancelled()) return false;
  batchStarted_ = true;
  // No loader thread may read an image while it is rendered, saved or freed.
  StopImageLoading();
  // Nor may the window's preview render on the engine beside the batch's renders: it is stopped and waited for.
  if (CApplicationDialog* window = GetWindow()) window->StopPreview();
  AddDataProviders();
  CImageBatch batch(*this);
  batch.StartFirstPhoto();
  batch_ = &batch;
  // Without the window and without a screen, a progress window would only be drawn off-screen for nobody.
  const bool here = IsSilent() && std::string_view(vl::ui::CurrentBackend().Name()) == "headless";
  batchRan_ = here ? RunBatchHere(batch) : RunBatchInWindow(batch);
  batch_ = nullptr;
  if (!batchRan_) {
    // What the first load found is no one's concern now; the providers forget the batch.
    batch.Abandon();
    for (CFileStandaloneImage* image : openImages_) {
      if (image) AddBatchFailure(image->GetPath(), u"the progress window could not be opened");
    }
  }
  if (batchRan_ && !IsCancelled() && !batch.IsComplete()) {
    // The loop ended under the batch: what was not finished is not retouched, and the run is no success.
    batch.Abandon();
    for (int32_t index = std::max(batch.GetCurrentIndex(), 0); index < batch.GetImageCount(); ++index) {
      if (CFileStandaloneImage* image = ImageAt(index)) {
        AddBatchFailure(image->GetPath(), u"the batch ended before it was retouched");
      }
    }
    return false;
  }
  return batchRan_ && !IsCancelled();
}

bool CStandalonePluginApplication::RunBatchInWindow(CImageBatch& batch) {
  CFilterProgressDialog dialog(*this, batch);
  CApplicationDialog* previous = GetWindow();
  SetWindow(&dialog);
  dialog.DoModal(nullptr, u"Velourette", false);
  SetWindow(previous);
  return batch.HasRun() || IsCancelled();
}

bool CStandalonePluginApplication::RunBatchHere(CImageBatch& batch) {
  // Without a window nothing turns Ctrl+C or SIGTERM into Cancel, and ended at once the program would leave a
  // script's log without a word on which photos it had written over: the signal cancels the batch instead, whose
  // end names them, and the program ends by it afterwards.
  const vl::os::TerminationRequest request;
  terminationRequest_ = &request;
  CTerminalBatchProgress terminal(batch);
  batch.Run([&terminal] { terminal.Show(false); });
  terminal.Show(true);
  batch.End();
  terminationRequest_ = nullptr;
  interruptingSignal_ = request.Signal();
  if (interruptingSignal_ != 0) batch.Cancel();
  return true;
}

CImageStandaloneDataProvider* CStandalonePluginApplication::FullImageProvider(int32_t index) {
  CStandaloneImageRecord* record = GetRecord(index);
  return record ? record->fullImageProvider.get() : nullptr;
}

void CStandalonePluginApplication::DecideBatchValues() {
  const bool useLastParameters = GetPreferences()->GetPreference(PreferenceCode::kUseLastParameters) != 0;
  CSession* session = GetSession();
  const CSDKValueList& live = *session->GetParameters();
  for (int32_t index = 0; index < recordCount_; ++index) {
    CStandaloneImageRecord* record = GetRecord(index);
    if (!record) continue;
    if (index == currentIndex_) {
      record->savedValues.AssignFromValues(live);
      // Without the window the framework never started the function on this image: its faces and skin tone
      // have not been measured yet.
      if (IsSilent()) record->restart = true;
    } else if (record->savedValues.empty()) {
      if (useLastParameters) {
        record->savedValues = *session->GetStoredValues();
      } else {
        record->savedValues.AssignFromValues(live);
      }
      // Whichever values it takes, a photo never shown has not had its own faces and skin tone measured: without
      // that it would be retouched with the skin tone of the photo shown last.
      record->restart = true;
    }
  }
}

void CStandalonePluginApplication::MakeCurrentForRender(int32_t index) {
  currentIndex_ = index;
  CStandaloneImageRecord* record = GetRecord(index);
  UseDataProvider(record->fullImageProvider.get());
  ApplyValueDataList(*GetSession()->GetParameters(), record->savedValues);
}

void CStandalonePluginApplication::OnRenderTilesRunning() {
  if (CImageBatch* batch = batch_.load()) batch->RenderSetUpEnded();
}

void CStandalonePluginApplication::OnRenderProgress(int percent) {
  if (CImageBatch* batch = batch_.load()) batch->SetBatchProgress(percent);
}

bool CStandalonePluginApplication::RenderCurrentImage() {
  StartFunctionIfNeeded();
  auto* function = retouchFunction_.Get();
  const bool rendered = function && function->Run(true);
  ReleaseEngineJobs();
  // The function's images point into the output buffer, which the next tick saves and frees.
  if (function) function->FreeImages();
  return rendered;
}
