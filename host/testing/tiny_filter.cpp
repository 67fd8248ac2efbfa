// The tiny filter module the host's tests and benchmark run: it inverts every colour plane it is served, tile by
// tile, through advanceState (or, with 'loop', through the host's continue calls), and writes its parameters back
// for the host to record. Its parameters also make it misbehave on purpose, to show that the host survives that.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hostapi/action_suites.h"
#include "hostapi/filter_record.h"
#include "hostapi/module_resources.h"
#include "hostapi/resource_writer.h"

#ifndef TINY_NAME
#define TINY_NAME "Tiny Invert"
#define TINY_EVENT "Invr"
#define TINY_SCOPE "5f0c7a52-1d3e-4b8a-9c61-7e2f40a9b3d1"
#endif

namespace {

constexpr void WritePropertyList(hostapi::ResourceWriter& out) {
  out.PropertyListHead(6);
  out.CodeProperty("8BIM", "kind", "8BFM");
  out.ByteStringProperty("8BIM", "name", TINY_NAME);
  out.ByteStringProperty("8BIM", "catg", "Tests");
  out.CStringProperty("8BIM", "8664", "PluginMain");
  out.ScriptingProperty("tiny", TINY_EVENT, 16100, TINY_SCOPE, false);
  out.CStringProperty("8BIM", "enbl",
                      "in (PSHOP_ImageMode, RGBMode, LabMode, GrayScaleMode, RGB48Mode, Gray16Mode, Lab48Mode)");
}

constexpr void WriteTerminology(hostapi::ResourceWriter& out) {
  out.TerminologyHead("Tests", "Test modules", "tiny");
  out.EventHead(TINY_NAME, "Inverts the planes it is served", "tiny", TINY_EVENT);
  out.Int16(6);
  out.EventParameter("tile size", "tile", "long", "tile size", 0);
  out.EventParameter("invert transparency", "trns", "bool", "invert transparency", 0);
  out.EventParameter("through continue", "loop", "bool", "through continue", 0);
  out.EventParameter("fault", "flt ", "long", "fault", 0);
  out.EventParameter("output", "outp", "long", "output", 0);
  out.EventParameter("pass through", "pass", "bool", "pass through", 0);
  out.Int16(0);
  out.Int16(0);
  out.Int16(0);
}

HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16100))
constexpr auto kPropertyList = hostapi::BuildResource<WritePropertyList>();
HOST_RESOURCE(HOST_TERMINOLOGY_SECTION(16100))
constexpr auto kTerminology = hostapi::BuildResource<WriteTerminology>();

// Faults on purpose; kWriteTheFile stands for another program that saves into the file VL_TINY_WRITTEN names while
// the filter runs, kReplaceTheFile for one that saves a new file and renames it over that name; kCrashWhenUnloaded
// crashes in the module's static destructors.
enum Fault {
  kNone,
  kKeepSuite,
  kLeakDescriptor,
  kRectOutside,
  kPlaneOutOfRange,
  kEndTheProcess,
  kCrash,
  kWriteTheFile,
  kReplaceTheFile,
  kCrashWhenUnloaded
};

struct Settings {
  int32_t tile = 256;
  uint8_t invertTransparency = 0;
  uint8_t throughContinue = 0;
  int32_t fault = kNone;
  int32_t output = 0;        // written back only: what an automation module makes of the run
  uint8_t passThrough = 0;   // leaves outData as served: the host's transfer alone
};

// Counts the runs of this copy of the module: two modules built from this source keep two counts.
int32_t gRuns = 0;
Settings gSettings;
int32_t gNextTile = 0;
int32_t gNextPlane = 0;
int32_t gTiles = 0;
bool gCrashWhenUnloaded = false;

HostCode Code(const char (&text)[5]) {
  return HOST_CODE(text[0], text[1], text[2], text[3]);
}

void ReadSettings(FilterRecord& record) {
  gSettings = Settings{};
  DescriptorParameters* parameters = record.descriptorParameters;
  if (parameters == nullptr || parameters->descriptor == nullptr) {
    return;
  }
  ReadDescriptorProcs* procs = parameters->readDescriptorProcs;
  const HostCode keys[] = {Code("tile"), Code("trns"), Code("loop"), Code("flt "), Code("outp"), Code("pass"), 0};
  ReadDescriptorToken token = procs->openReadDescriptorProc(parameters->descriptor, keys);
  HostCode key = 0;
  HostCode type = 0;
  int32_t flags = 0;
  while (token != nullptr && procs->getKeyProc(token, &key, &type, &flags)) {
    if (key == keys[0]) procs->getIntegerProc(token, &gSettings.tile);
    if (key == keys[1]) procs->getBooleanProc(token, &gSettings.invertTransparency);
    if (key == keys[2]) procs->getBooleanProc(token, &gSettings.throughContinue);
    if (key == keys[3]) procs->getIntegerProc(token, &gSettings.fault);
    if (key == keys[4]) procs->getIntegerProc(token, &gSettings.output);
    if (key == keys[5]) procs->getBooleanProc(token, &gSettings.passThrough);
  }
  if (token != nullptr) {
    procs->closeReadDescriptorProc(token);
  }
  record.handleProcs->disposeProc(parameters->descriptor);
  parameters->descriptor = nullptr;
  if (gSettings.tile < 1) {
    gSettings.tile = 1;
  }
}

void WriteSettings(FilterRecord& record) {
  DescriptorParameters* parameters = record.descriptorParameters;
  if (parameters == nullptr || parameters->writeDescriptorProcs == nullptr) {
    return;
  }
  WriteDescriptorProcs* procs = parameters->writeDescriptorProcs;
  WriteDescriptorToken token = procs->openWriteDescriptorProc();
  procs->putIntegerProc(token, Code("tile"), gSettings.tile);
  procs->putBooleanProc(token, Code("trns"), gSettings.invertTransparency);
  procs->putBooleanProc(token, Code("loop"), gSettings.throughContinue);
  procs->putIntegerProc(token, Code("outp"), gSettings.output);
  procs->putBooleanProc(token, Code("pass"), gSettings.passThrough);
  procs->putIntegerProc(token, Code("runs"), gRuns);
  procs->closeWriteDescriptorProc(token, &parameters->descriptor);
  parameters->recordInfo = 0;
}

int16_t PlaneCount(const FilterRecord& record) {
  int16_t planes = record.inLayerPlanes != 0 ? record.inLayerPlanes : record.planes;
  return gSettings.invertTransparency && record.outTransparencyMask ? planes + 1 : planes;
}

// Sets the request for tile `tile`, plane `plane` of the filter rectangle; false when there is no such tile.
bool Request(FilterRecord& record, int32_t tile, int16_t plane) {
  const int32_t size = gSettings.tile;
  const int32_t width = record.filterRect.right - record.filterRect.left;
  const int32_t height = record.filterRect.bottom - record.filterRect.top;
  const int32_t columns = (width + size - 1) / size;
  if (tile >= columns * ((height + size - 1) / size)) {
    std::memset(&record.inRect, 0, sizeof record.inRect);
    std::memset(&record.outRect, 0, sizeof record.outRect);
    std::memset(&record.maskRect, 0, sizeof record.maskRect);
    return false;
  }
  HostRect16 rect;
  rect.top = static_cast<int16_t>(record.filterRect.top + tile / columns * size);
  rect.left = static_cast<int16_t>(record.filterRect.left + tile % columns * size);
  rect.bottom = static_cast<int16_t>(rect.top + size < record.filterRect.bottom ? rect.top + size
                                                                               : record.filterRect.bottom);
  rect.right = static_cast<int16_t>(rect.left + size < record.filterRect.right ? rect.left + size
                                                                              : record.filterRect.right);
  if (gSettings.fault == kRectOutside) {
    rect.right = static_cast<int16_t>(record.imageSize.h + 10);
  }
  record.inRect = rect;
  record.outRect = rect;
  record.inLoPlane = record.inHiPlane = record.outLoPlane = record.outHiPlane =
      gSettings.fault == kPlaneOutOfRange ? static_cast<int16_t>(plane + 7) : plane;
  return true;
}

// Inverts what the host served for the current request.
void Invert(const FilterRecord& record) {
  if (gSettings.passThrough) {
    return;
  }
  const int32_t width = record.outRect.right - record.outRect.left;
  const int32_t height = record.outRect.bottom - record.outRect.top;
  for (int32_t row = 0; row < height; ++row) {
    if (record.depth == 16) {
      auto* in = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(record.inData) + row * record.inRowBytes);
      auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(record.outData) + row * record.outRowBytes);
      for (int32_t column = 0; column < width; ++column) out[column] = static_cast<uint16_t>(32768 - in[column]);
    } else {
      auto* in = static_cast<const uint8_t*>(record.inData) + row * record.inRowBytes;
      auto* out = static_cast<uint8_t*>(record.outData) + row * record.outRowBytes;
      for (int32_t column = 0; column < width; ++column) out[column] = static_cast<uint8_t>(255 - in[column]);
    }
  }
}

// Moves the request on to the next plane, then the next tile.
bool Advance(FilterRecord& record) {
  if (++gNextPlane >= PlaneCount(record)) {
    gNextPlane = 0;
    ++gNextTile;
    record.progressProc(gNextTile, gTiles);
  }
  return Request(record, gNextTile, static_cast<int16_t>(gNextPlane));
}

int16_t Start(FilterRecord& record) {
  ++gRuns;
  ReadSettings(record);
  if (gSettings.fault == kEndTheProcess) {
    std::exit(0);
  }
  if (gSettings.fault == kCrash) {
    std::raise(SIGSEGV);
  }
  if (gSettings.fault == kCrashWhenUnloaded) gCrashWhenUnloaded = true;
  if (const char* written = std::getenv("VL_TINY_WRITTEN");
      (gSettings.fault == kWriteTheFile || gSettings.fault == kReplaceTheFile) && written != nullptr) {
    const std::string replacement = std::string(written) + ".new";
    const bool replacing = gSettings.fault == kReplaceTheFile;
    if (std::FILE* file = std::fopen(replacing ? replacement.c_str() : written, "a")) {
      std::fputs("a newer edit", file);
      std::fclose(file);
    }
    if (replacing) std::rename(replacement.c_str(), written);
  }
  // A run whose result an automation module makes into a new layer asks the host first whether it will be made.
  if (gSettings.output != 0) {
    const int16_t answer =
        record.propertyProcs->setPropertyProc(kPropertySignatureHost, kPropertyNewOutputs, kNewOutputLayers, 1, nullptr);
    if (answer != 0) {
      return answer;
    }
  }
  const int32_t width = record.filterRect.right - record.filterRect.left;
  const int32_t height = record.filterRect.bottom - record.filterRect.top;
  gTiles = ((width + gSettings.tile - 1) / gSettings.tile) * ((height + gSettings.tile - 1) / gSettings.tile);
  record.progressProc(0, gTiles);
  gNextTile = 0;
  gNextPlane = 0;
  if (gSettings.fault == kKeepSuite || gSettings.fault == kLeakDescriptor) {
    const ActionDescriptorSuite* suite = nullptr;
    record.sSPBasic->AcquireSuite(kActionDescriptorSuite, kActionDescriptorSuiteVersion5,
                                  reinterpret_cast<const void**>(&suite));
    if (suite != nullptr && gSettings.fault == kLeakDescriptor) {
      ActionDescriptorRef leaked = nullptr;
      suite->Make(&leaked);
      record.sSPBasic->ReleaseSuite(kActionDescriptorSuite, kActionDescriptorSuiteVersion5);
    }
  }
  if (!Request(record, 0, 0) || gSettings.throughContinue) {
    return 0;
  }
  do {
    const int16_t result = record.advanceState();
    if (result != 0) {
      return result;
    }
    Invert(record);
  } while (Advance(record));
  return 0;
}

int16_t Continue(FilterRecord& record) {
  if (record.abortProc()) {
    return kHostUserCanceled;
  }
  Invert(record);
  Advance(record);
  return 0;
}

__attribute__((destructor)) void CrashIfAsked() {
  if (gCrashWhenUnloaded) std::raise(SIGSEGV);
}

}  // namespace

#ifdef TINY_EXTRA
// A second exported symbol: the host refuses a module that exports more than its entry.
extern "C" HOST_MODULE_ENTRY int32_t TinyExtra() {
  return gRuns;
}

// Leaves a mark where VL_TINY_EXTRA_MARK says when it is loaded: a refused module's constructors must never run.
__attribute__((constructor)) void MarkLoaded() {
  if (const char* mark = std::getenv("VL_TINY_EXTRA_MARK")) {
    if (std::FILE* file = std::fopen(mark, "w")) std::fclose(file);
  }
}
#endif

extern "C" HOST_MODULE_ENTRY void PluginMain(int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) {
  auto& filter = *static_cast<FilterRecord*>(record);
  switch (selector) {
    case kFilterSelectorPrepare:
      filter.bufferSpace = 0;
      filter.maxSpace = 0;
      *result = 0;
      break;
    case kFilterSelectorStart:
      *result = Start(filter);
      break;
    case kFilterSelectorContinue:
      *result = Continue(filter);
      break;
    case kFilterSelectorFinish:
      WriteSettings(filter);
      *result = 0;
      break;
    default:
      *result = 0;
  }
}
