// A stand-in for the filter in the console's tests: a small filter module that answers to the filter's event and
// keeps its descriptor contract. Played with the console's mark and a preset document, it fills the layer with a
// grey that depends on the document's length (so that each output shows which preset made it); played with an
// output mode and no mark, it leaves the image alone and records the mode, the documents and the opacity, as the
// filter does; played otherwise it inverts the image.
#include <cstdint>
#include <cstring>
#include <string>

#include "hostapi/action_suites.h"
#include "hostapi/filter_record.h"
#include "hostapi/module_resources.h"
#include "hostapi/resource_writer.h"

#ifndef STANDIN_SCOPE
// The filter's scope string: the console plays the filter's event by it.
#define STANDIN_SCOPE "3C1B8E40-5A7D-4F12-8C63-0B9D2E4A7F15"
#define STANDIN_NAME "Velourette Stand-in..."
#define STANDIN_EVENT "hwR1"
#endif

namespace {

constexpr void WritePropertyList(hostapi::ResourceWriter& out) {
  out.PropertyListHead(5);
  out.CodeProperty("8BIM", "kind", "8BFM");
  out.ByteStringProperty("8BIM", "name", STANDIN_NAME);
  out.CStringProperty("8BIM", "8664", "PluginMain");
  out.ScriptingProperty("hwR1", STANDIN_EVENT, 16001, STANDIN_SCOPE, false);
  out.CStringProperty("8BIM", "enbl", "in (PSHOP_ImageMode, RGBMode, GrayScaleMode)");
}

constexpr void WriteTerminology(hostapi::ResourceWriter& out) {
  out.TerminologyHead("Tests", "Test modules", "hwR1");
  out.EventHead("Velourette Stand-in", "Stands in for the filter", "hwR1", STANDIN_EVENT);
  for (int count = 0; count < 4; ++count) out.Int16(0);  // parameters, classes, comparisons, enumerations
}

HOST_RESOURCE(HOST_PROPERTY_LIST_SECTION(16001))
constexpr auto kPropertyList = hostapi::BuildResource<WritePropertyList>();
HOST_RESOURCE(HOST_TERMINOLOGY_SECTION(16001))
constexpr auto kTerminology = hostapi::BuildResource<WriteTerminology>();

constexpr HostCode kOutput = HOST_CODE('p', 'd', 'O', 'u');
constexpr HostCode kDocuments = HOST_CODE('p', 'd', 'R', 'w');
constexpr HostCode kOpacity = HOST_CODE('p', 'd', 'N', 'o');
constexpr HostCode kConsole = HOST_CODE('c', 'n', 'R', 'n');

struct Played {
  int32_t output = 0;
  std::string documents;
  bool hasOpacity = false;
  int32_t opacity = 0;
  int32_t console = 0;
};

Played gPlayed;

const ActionDescriptorSuite* AcquireDescriptors(FilterRecord& record) {
  const void* suite = nullptr;
  if (record.sSPBasic->AcquireSuite(kActionDescriptorSuite, kActionDescriptorSuiteVersion5, &suite) != 0)
    return nullptr;
  return static_cast<const ActionDescriptorSuite*>(suite);
}

void ReleaseDescriptors(FilterRecord& record) {
  record.sSPBasic->ReleaseSuite(kActionDescriptorSuite, kActionDescriptorSuiteVersion5);
}

void ReadPlayed(FilterRecord& record) {
  gPlayed = Played{};
  DescriptorParameters* parameters = record.descriptorParameters;
  if (!parameters || !parameters->descriptor) return;
  if (const ActionDescriptorSuite* suite = AcquireDescriptors(record)) {
    ActionDescriptorRef descriptor = nullptr;
    if (suite->HandleToDescriptor(parameters->descriptor, &descriptor) == 0) {
      suite->GetInteger(descriptor, kOutput, &gPlayed.output);
      gPlayed.hasOpacity = suite->GetInteger(descriptor, kOpacity, &gPlayed.opacity) == 0;
      suite->GetInteger(descriptor, kConsole, &gPlayed.console);
      int32_t length = 0;
      if (suite->GetDataLength(descriptor, kDocuments, &length) == 0 && length > 0) {
        gPlayed.documents.resize(static_cast<size_t>(length));
        suite->GetData(descriptor, kDocuments, gPlayed.documents.data());
      }
      suite->Free(descriptor);
    }
    ReleaseDescriptors(record);
  }
  record.handleProcs->disposeProc(parameters->descriptor);
  parameters->descriptor = nullptr;
}

// A run recorded with an output mode keeps its mode, documents and opacity for the automation module.
void RecordOutputRun(FilterRecord& record) {
  DescriptorParameters* parameters = record.descriptorParameters;
  const ActionDescriptorSuite* suite = parameters ? AcquireDescriptors(record) : nullptr;
  if (!suite) return;
  ActionDescriptorRef descriptor = nullptr;
  suite->Make(&descriptor);
  suite->PutInteger(descriptor, kOutput, gPlayed.output);
  suite->PutData(descriptor, kDocuments, static_cast<int32_t>(gPlayed.documents.size()), gPlayed.documents.data());
  if (gPlayed.hasOpacity) suite->PutInteger(descriptor, kOpacity, gPlayed.opacity);
  suite->AsHandle(descriptor, &parameters->descriptor);
  parameters->recordInfo = 0;
  suite->Free(descriptor);
  ReleaseDescriptors(record);
}

int16_t Start(FilterRecord& record) {
  ReadPlayed(record);
  const bool presetRun = gPlayed.console == 1 && !gPlayed.documents.empty();
  if (!presetRun && gPlayed.output != 0) {
    RecordOutputRun(record);
    return 0;
  }
  record.inRect = record.outRect = record.filterRect;
  record.inLoPlane = record.outLoPlane = 0;
  record.inHiPlane = record.outHiPlane = static_cast<int16_t>(record.planes - 1);
  const int16_t result = record.advanceState();
  if (result != 0) return result;
  const int32_t width = record.outRect.right - record.outRect.left;
  const int32_t height = record.outRect.bottom - record.outRect.top;
  const uint8_t grey = static_cast<uint8_t>(20 + gPlayed.documents.size() % 200);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t column = 0; column < width; ++column) {
      for (int16_t plane = 0; plane < record.planes; ++plane) {
        const int32_t in = row * record.inRowBytes + column * record.inColumnBytes + plane * record.inPlaneBytes;
        const int32_t out = row * record.outRowBytes + column * record.outColumnBytes + plane * record.outPlaneBytes;
        const uint8_t value = static_cast<const uint8_t*>(record.inData)[in];
        static_cast<uint8_t*>(record.outData)[out] = presetRun ? grey : static_cast<uint8_t>(255 - value);
      }
    }
  }
  std::memset(&record.inRect, 0, sizeof record.inRect);
  std::memset(&record.outRect, 0, sizeof record.outRect);
  return 0;
}

}  // namespace

extern "C" HOST_MODULE_ENTRY void PluginMain(int16_t selector, void* record, intptr_t* /*data*/, int16_t* result) {
  auto& filter = *static_cast<FilterRecord*>(record);
  *result = 0;
  if (selector == kFilterSelectorPrepare) {
    filter.bufferSpace = 0;
    filter.maxSpace = 0;
  } else if (selector == kFilterSelectorStart) {
    *result = Start(filter);
  }
}
