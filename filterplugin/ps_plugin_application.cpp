#include "filterplugin/ps_plugin_application.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/values/four_char_code.h"
#include "filterplugin/host_outputs.h"
#include "filterplugin/image_ps_data_provider.h"
#include "filterplugin/image_tile_data.h"
#include "filterplugin/plugin_call.h"
#include "filterplugin/script_parameters.h"
#include "filterplugin/tile_row_bands.h"
#include "image/image.h"
#include "platform/os/page_population.h"
#include "platform/os/thread.h"
#include "processing/image_copy_processor.h"
#include "processing/tile_kinds.h"
#include "retouch/engine/vl_function.h"
#include "retouch/table/parameter_codes.h"

namespace velourette {
namespace {

using namespace VLAPIEX;

constexpr std::u16string_view kTooSmallMessage = u"Error: Unsupported image size (minimum supported size 256x256).";

// The planes read for a tile (PlaneInfo: three colour planes, or four with the transparency) into its working
// tile; a fourth channel the planes lack is opaque.
template <class PlaneInfo, class TileInfo>
bool CopyPlanesToTile(const CImageTileData& data, CImageTile* tile) {
  auto* typed = dynamic_cast<CPlainTile<TileInfo>*>(tile);
  if (typed == nullptr) return false;
  using PlaneTile = CPlanarTile<PlaneInfo>;
  PlaneTile planes(nullptr, static_cast<int32_t>(PlaneTile::BufferType::OwnRowStride(data.GetWidth())),
                   PlaneTile::kBytesPerPixel);
  planes.SetRect(0, 0, data.GetWidth(), data.GetHeight());
  planes.SetData(data.GetColourPlanes(), false);
  return ForEachTileRowBand(std::min(data.GetHeight(), typed->GetHeight()), [&](int32_t first, int32_t end) {
    return copy_kernels::CopyTypedRows(planes, *typed, first, end, nullptr);
  });
}

bool CopyReadTile(const CImageTileData& data, CImageTile* tile, int32_t typeCode, int32_t channels,
                  bool withTransparency) {
  const bool wide = typeCode == kImageTypeRgb16;
  if (channels == 3) {
    return wide ? CopyPlanesToTile<RRGGBB16Info, RRGGBB16Info>(data, tile)
                : CopyPlanesToTile<RRGGBB8Info, RRGGBB8Info>(data, tile);
  }
  if (withTransparency) {
    return wide ? CopyPlanesToTile<RRGGBBAA16Info, RRGGBBAA16Info>(data, tile)
                : CopyPlanesToTile<RRGGBBAA8Info, RRGGBBAA8Info>(data, tile);
  }
  return wide ? CopyPlanesToTile<RRGGBB16Info, RRGGBBAA16Info>(data, tile)
              : CopyPlanesToTile<RRGGBB8Info, RRGGBBAA8Info>(data, tile);
}

// The tile's own pixels as a block of memory; none for a tile that owns none.
template <class TileInfo>
std::optional<vl::os::PagePopulation::Block> OwnPixels(CImageTile* tile) {
  auto* typed = dynamic_cast<CPlainTile<TileInfo>*>(tile);
  if (typed == nullptr || !typed->OwnsData() || typed->GetData() == nullptr) return std::nullopt;
  const int64_t bytes = CPlainTile<TileInfo>::BufferType::OwnBytes(typed->GetRowStride(), typed->GetHeight());
  return vl::os::PagePopulation::Block{typed->GetData(), static_cast<size_t>(bytes)};
}

// The tiles' pixel memory is fresh, and this system takes milliseconds to fault in each of its huge pages on the
// thread that first writes it. The tiles are filled one after the other on the thread that talks to the host, so
// their pages are made ready on the other processors meanwhile, in the same order (on a 24-megapixel photo, a good
// part of the host's share of a run).
std::vector<vl::os::PagePopulation::Block> TilePixels(const CImage& image, int32_t typeCode, int32_t channels) {
  const bool wide = typeCode == kImageTypeRgb16;
  const auto pixelsOf = channels == 3 ? (wide ? OwnPixels<RRGGBB16Info> : OwnPixels<RRGGBB8Info>)
                                      : (wide ? OwnPixels<RRGGBBAA16Info> : OwnPixels<RRGGBBAA8Info>);
  std::vector<vl::os::PagePopulation::Block> blocks;
  for (int32_t index = 0; index < image.GetTileCount(); ++index) {
    if (const auto block = pixelsOf(image.GetTile(index))) blocks.push_back(*block);
  }
  return blocks;
}

// A tile read straight from the host into its rows.
template <class Info>
bool ReadStraightIntoTile(CImagePSDataProvider& provider, CImageTile* tile, const ImageRect& rect) {
  auto* typed = dynamic_cast<CPlainTile<Info>*>(tile);
  return typed != nullptr && provider.ReadTileInto(*typed, rect);
}

void CopySelection(const CImageTileData& data, CImageTile* maskTile) {
  auto* typed = dynamic_cast<CPlainTile<M8_Info>*>(maskTile);
  if (typed == nullptr || data.GetSelectionMask() == nullptr) return;
  for (int32_t y = 0; y < data.GetHeight(); ++y) {
    const uint8_t* from = data.GetSelectionMask() + int64_t{y} * data.GetWidth();
    std::copy(from, from + data.GetWidth(), typed->ChannelRow(y, kMask));
  }
  typed->SetValid(true);
}

}  // namespace

CPSPluginApplication::CPSPluginApplication(CPluginCall& call) : call_(call) {}

CPSPluginApplication::~CPSPluginApplication() = default;

CImagePSDataProvider* CPSPluginApplication::GetPSDataProvider() {
  return dynamic_cast<CImagePSDataProvider*>(GetDataProvider());
}

FilterRecord* CPSPluginApplication::GetFilterRecord() const { return call_.GetFilterRecord(); }

void CPSPluginApplication::CreateDataProviders() {
  delete GetDataProvider();
  SetDataProvider(std::make_unique<CImagePSDataProvider>(&call_, this));
}

void CPSPluginApplication::LoadLastUsed() {
  SetSilent(false);
  CSession* session = GetSession();
  session->LoadLastUsed();
  ReadScriptParametersSlot();
  // The output option the window last used asks nothing of a run without it: unless the played parameters ask
  // for a new layer or document (made by the console), such a run retouches the current layer as it is, and no
  // skin mask goes into the photo's own transparency.
  if (IsSilent() && !outputPlayed_) {
    if (CSDKValue* output = FindParameter(ParameterCode::kOutput)) output->SetValue(0);
  }
  session->GetStoredValues()->AssignFromValues(*session->GetParameters());
}

bool CPSPluginApplication::SaveLastUsed() {
  const bool saved = GetSession()->SaveLastUsed();
  if (!IsSilent()) WriteScriptParametersSlot();
  return saved;
}

bool CPSPluginApplication::ReadScriptParametersSlot() {
  bool display = true;
  PlayedParameters played;
  const int16_t result = ReadScriptParameters(*this, call_, &display, &played);
  SetSilent(!display);
  outputPlayed_ = played.outputPlayed;
  playedDocuments_ = played.documentCount;
  if (played.damagedDocument) {
    // Nothing runs on settings that did not arrive whole; the host is told why.
    SetHostFailure(kHostBadParameters);
    SetCancelled(true);
  }
  if (!played.outputFault.empty()) {
    SetHostFailure(ReportToHost(GetFilterRecord(), played.outputFault));
    SetCancelled(true);
  }
  return result == 0;
}

bool CPSPluginApplication::WriteScriptParametersSlot() { return WriteScriptParameters(*this, call_) == 0; }

bool CPSPluginApplication::IsConsoleRun() {
  const CSDKValue* console = FindParameter(ParameterCode::kRunFromConsole);
  return console != nullptr && console->GetValue() == 1;
}

bool CPSPluginApplication::ShouldProcessImage() {
  const CSDKValue* output = FindParameter(ParameterCode::kOutput);
  if (output == nullptr || output->GetValue() == 0) return true;
  // A new layer or document is made by the console, which then plays the filter on it silently. A replay from
  // anywhere else has nobody to make it: processing the current layer in its place would overwrite the photo
  // the user asked to keep.
  return IsSilent() && IsConsoleRun();
}

void CPSPluginApplication::AfterMainDialog() {
  if (CApplicationDialog* window = GetWindow()) window->StopPreview();
}

void CPSPluginApplication::ReleaseEngineJobs() {
  if (CGenericImageFilter* engine = GetImageFilter()) engine->Cancel();
}

bool CPSPluginApplication::AskForNewOutputs() {
  const CSDKValue* output = FindParameter(ParameterCode::kOutput);
  const int32_t kind = output->GetValue() == 1 ? kNewOutputLayers : kNewOutputDocuments;
  // After the window the recorded parameters carry its settings; a silent replay records what it was played, and
  // the console makes an output of each preset document in it.
  const int32_t count = IsSilent() ? playedDocuments_ : 1;
  // Without a module to make them the host says so first: that is the fault whatever the run carries.
  if (count == 0 && HostMakesNewOutputs(GetFilterRecord())) {
    SetHostFailure(ReportToHost(GetFilterRecord(),
                                kind == kNewOutputLayers
                                    ? "asks for new layers ('pdOu' 1) and carries no preset document ('pdRw') to "
                                      "make them with"
                                    : "asks for new documents ('pdOu' 2) and carries no preset document ('pdRw') "
                                      "to make them with"));
    return false;
  }
  const int16_t answer = AskHostForNewOutputs(GetFilterRecord(), kind, std::max(count, 1));
  if (answer != kHostNoError) SetHostFailure(answer);
  return answer == kHostNoError;
}

bool CPSPluginApplication::Render() {
  if (IsCancelled()) return false;
  // The parameters alone are the result: they are recorded for the console, which makes the new layers or
  // documents, when the host has one to make them.
  if (!ShouldProcessImage()) return AskForNewOutputs();
  CVLFunction* function = retouchFunction_.Get();
  if (function == nullptr) return false;
  // As in the program's run without its window, an automatic mask takes its skin tone from the faces first.
  const CSDKValue* newMask = FindParameter(ParameterCode::kNewMask);
  if (IsSilent() && newMask != nullptr && newMask->GetValue() == 1) {
    function->Start();
    if (IsCancelled() || runError_ != 0) return false;
  }
  const bool rendered = function->Run(true);
  ReleaseEngineJobs();
  return rendered && !IsCancelled();
}

VLAPIEX::CImage* CPSPluginApplication::GetSourceImage(bool destination, bool force8Bits, VLAPIEX::CImage* mask,
                                                      bool forceAlpha) {
  CImagePSDataProvider* provider = GetPSDataProvider();
  if (provider == nullptr) return nullptr;
  const int32_t width = provider->GetWidth();
  const int32_t height = provider->GetHeight();
  if (width < kMinimumSide || height < kMinimumSide) {
    if (CApplicationFunction* function = GetFunction()) function->SetErrorMessage(kTooSmallMessage);
    // Without the window nobody sees the message: the host is told why the document was not taken, for its user.
    if (IsSilent()) {
      SetHostFailure(ReportToHost(GetFilterRecord(), "the document is " + std::to_string(width) + " x " +
                                                         std::to_string(height) +
                                                         " pixels, too small to retouch: it needs at least " +
                                                         std::to_string(kMinimumSide) + " pixels a side"));
    }
    return nullptr;
  }
  const int32_t bits = force8Bits ? 8 : provider->GetBitsPerChannel();
  const int32_t typeCode = bits == 8 ? kImageTypeRgb8 : bits == 16 ? kImageTypeRgb16 : 0;
  if (typeCode == 0) return nullptr;
  const bool transparency = provider->HasTransparency();
  const int32_t channels = transparency || forceAlpha ? 4 : 3;
  auto image = std::make_unique<CImage>();
  image->SetFormat(typeCode, channels, channels * bits);
  image->SetSize(width, height);
  if (!image->BuildPresetTileLayout(2, false)) return nullptr;
  image->SetTilesValid(false);
  if (destination) return image.release();

  const bool withSelection = mask != nullptr && provider->HasSelectionMask();
  if (withSelection) {
    mask->SetFormat(kImageTypeMask8, 1, 8);
    mask->SetSize(width, height);
    if (!mask->BuildPresetTileLayout(2, false) || mask->GetTileCount() != image->GetTileCount()) return nullptr;
  }
  sourceForm_ = {.image = nullptr,
                 .typeCode = typeCode,
                 .channels = channels,
                 .force8Bits = force8Bits,
                 .withTransparency = transparency && !forceAlpha,
                 .straight = channels == 3 && provider->ReadsStraightIntoTiles()};
  const vl::os::PagePopulation population(TilePixels(*image, typeCode, channels), vl::os::ProcessorsToRunOn() - 1);
  // One set of transfer buffers for every tile: the tiles are read one after the other.
  CImageTileData data(GetMemoryAllocator());
  for (int32_t i = 0; i < image->GetTileCount(); ++i) {
    // Nothing more is served after a cancel or a host error: the build ends there.
    if (!ReadSourceTile(*provider, data, image->GetTile(i), withSelection ? mask->GetTile(i) : nullptr)) {
      return nullptr;
    }
  }
  sourceForm_.image = image.get();
  return image.release();
}

bool CPSPluginApplication::ReadSourceTile(CImagePSDataProvider& provider, CImageTileData& data, CImageTile* tile,
                                          CImageTile* maskTile) const {
  const ImageRect rect{tile->GetX0(), tile->GetY0(), tile->GetX1(), tile->GetY1()};
  const SourceForm& form = sourceForm_;
  if (form.straight) {
    const bool read = form.typeCode == kImageTypeRgb8 ? ReadStraightIntoTile<RRGGBB8Info>(provider, tile, rect)
                                                      : ReadStraightIntoTile<RRGGBB16Info>(provider, tile, rect);
    if (!read) return false;
  } else {
    if (!provider.ReadTile(data, rect, form.force8Bits)) return false;
    if (maskTile != nullptr) CopySelection(data, maskTile);
    if (!CopyReadTile(data, tile, form.typeCode, form.channels, form.withTransparency)) return false;
  }
  tile->SetValid(true);
  return true;
}

bool CPSPluginApplication::RereadsSourceTiles(const CImage& source) const {
  return IsSilent() && &source == sourceForm_.image && source.GetTypeCode() == kImageTypeRgb16 &&
         source.GetTypeCode() == sourceForm_.typeCode && source.GetChannelCount() == sourceForm_.channels &&
         GetFilterRecord() != nullptr;
}

bool CPSPluginApplication::ReadSourceTileAgain(CImage& source, int32_t index) {
  CImagePSDataProvider* provider = GetPSDataProvider();
  CImageTile* tile = source.GetTile(index);
  if (provider == nullptr || tile == nullptr || tile->GetData() == nullptr || IsCancelled() ||
      !RereadsSourceTiles(source)) {
    return false;
  }
  if (rereadData_ == nullptr) rereadData_ = std::make_unique<CImageTileData>(GetMemoryAllocator());
  const CTileRowsOnThisThread alone;
  return ReadSourceTile(*provider, *rereadData_, tile, nullptr);
}

}  // namespace velourette
