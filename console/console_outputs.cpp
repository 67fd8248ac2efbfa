/*
 * Turns a recorded filter run into new layers or documents. MakeConsoleOutputs splits the run's
 * preset data into separate documents. For each one, MakeLayer or MakeDocument duplicates the
 * current layer or document, names the copy after the preset, and plays the filter's event
 * silently with that preset alone. Each helper first reads the current index and selects it again
 * at the end, whether or not a step failed, so the next copy starts from the same original. To
 * read a preset's name, its bytes are widened one byte per UTF-16 unit and narrowed back to their
 * low bytes.
 */
#include "console/console_outputs.h"

#include "app/values/xml_document.h"
#include "console/console_host.h"
#include "console/console_message.h"
#include "controls/base/text_tables.h"

namespace {

void MakeLayer(const RecordedFilterRun& run, std::string_view document, CConsoleHost& host) {
  const std::string name = PresetDocumentName(document);
  // The layer that was current is selected again whatever happens, so that every copy is made from it.
  int32_t original = -1;
  host.GetCurrentLayerIndex(original);
  if (!host.DuplicateCurrentLayer(-1, name.c_str())) {
    ShowConsoleInformation(T8[Text8::kErrorDuplicatingLayer]);
  } else {
    if (run.layerOpacity && !host.SetCurrentLayerOpacity(*run.layerOpacity))
      ShowConsoleInformation(T8[Text8::kErrorSettingLayerOpacity]);
    if (!host.PlayFilterEvent(run.eventId.c_str(), document, false))
      ShowConsoleInformation(T8[Text8::kErrorFilteringImage]);
  }
  host.SelectLayerByIndex(original);
}

void MakeDocument(const RecordedFilterRun& run, std::string_view document, CConsoleHost& host) {
  const std::string name = PresetDocumentName(document);
  int32_t original = -1;
  host.GetCurrentDocumentIndex(original);
  // An empty name is passed as null, so the document copy gets no name key, while MakeLayer passes
  // even an empty name on.
  if (!host.DuplicateCurrentDocument(name.empty() ? nullptr : name.c_str())) {
    ShowConsoleInformation(T8[Text8::kErrorDuplicatingDocument]);
  } else if (!host.PlayFilterEvent(run.eventId.c_str(), document, false)) {
    ShowConsoleInformation(T8[Text8::kErrorFilteringImage]);
  }
  host.SelectDocument(original);
}

}  // namespace

void MakeConsoleOutputs(const RecordedFilterRun& run, CConsoleHost& host) {
  if (run.outputMode != kOutputNewLayer && run.outputMode != kOutputNewDocument) return;
  for (const std::string_view document : SplitPresetDocuments(run.presetData)) {
    if (run.outputMode == kOutputNewLayer) {
      MakeLayer(run, document, host);
    } else {
      MakeDocument(run, document, host);
    }
  }
}

std::vector<std::string_view> SplitPresetDocuments(std::string_view data) {
  std::vector<std::string_view> documents;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\0', start);
    if (end == std::string_view::npos) end = data.size();
    // Adjacent, leading or trailing zero bytes give end == start or end past the last text and add
    // nothing; for example, "A\0\0B" has size 4 and yields "A" (end 1), skips end 2, then yields
    // "B" (end npos, taken as 4).
    if (end > start) documents.push_back(data.substr(start, end - start));
    start = end + 1;
  }
  return documents;
}

std::u16string WidenPresetBytes(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (const char byte : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  return text;
}

std::string NarrowPresetText(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t unit : text) bytes.push_back(static_cast<char>(unit & 0xFF));
  return bytes;
}

std::string PresetDocumentName(std::string_view document) {
  std::u16string name;
  XmlExtractElement(name, WidenPresetBytes(document), u"hwv", u"Name");
  return NarrowPresetText(name);
}
