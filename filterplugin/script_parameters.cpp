/*
 * Moves the filter's settings between the session and the host's scripting descriptors.
 * ReadScriptParameters turns the played handle into a descriptor and takes the preset document,
 * the console flag and the output option from it. It refuses the run on a damaged document or a
 * bad output option, applies the document to the session's parameters, then reads each played key
 * through the host's read procs, resetting, scaling by step and clamping each one.
 * WriteScriptParameters records the output option, the session as one preset document in bytes and
 * the new-layer opacity, and hands the descriptor back as a handle. ScriptEnumToIndex maps played
 * enumerations to parameter indices.
 */
#include "filterplugin/script_parameters.h"

#include <string>
#include <vector>

#include "app/application.h"
#include "app/preset.h"
#include "app/unique_counter.h"
#include "app/values/four_char_code.h"
#include "app/values/xml_document.h"
#include "filterplugin/plugin_call.h"
#include "hostapi/action_suites.h"
#include "retouch/table/parameter_codes.h"

namespace velourette {
namespace {

// The document key holds preset XML as bytes, one per text unit, with no terminator when written;
// reading appends one.
constexpr HostCode kDocumentKey = HOST_CODE('p', 'd', 'R', 'w');
constexpr HostCode kConsoleKey = HOST_CODE('c', 'n', 'R', 'n');
constexpr HostCode kOutputKey = HOST_CODE('p', 'd', 'O', 'u');
constexpr HostCode kOpacityKey = HOST_CODE('p', 'd', 'N', 'o');
constexpr HostCode kProfileKey = HOST_CODE('n', 'p', 'Y', 'H');
// The parameter group whose values a recorded run carries in its document.
constexpr int32_t kRecordedGroups = 4;

// A descriptor made from the played handle, freed when the reading ends.
class CScopedDescriptor {
 public:
  // A null descriptor is accepted and is then never freed, so the suite only has to be usable when
  // a descriptor was made.
  CScopedDescriptor(const ActionDescriptorSuite* suite, ActionDescriptorRef descriptor)
      : suite_(suite), descriptor_(descriptor) {}
  ~CScopedDescriptor() {
    if (descriptor_ != nullptr) suite_->Free(descriptor_);
  }
  // Copying is deleted so that each descriptor is freed exactly once.
  CScopedDescriptor(const CScopedDescriptor&) = delete;
  CScopedDescriptor& operator=(const CScopedDescriptor&) = delete;
  ActionDescriptorRef Get() const { return descriptor_; }

 private:
  const ActionDescriptorSuite* suite_;
  ActionDescriptorRef descriptor_;
};

// The played handle belongs to the filter once it runs: it is disposed when the reading ends, however it ends.
class CPlayedHandle {
 public:
  explicit CPlayedHandle(FilterRecord& record) : record_(record) {}
  ~CPlayedHandle() {
    DescriptorParameters* parameters = record_.descriptorParameters;
    // Nothing was played, so there is nothing to dispose.
    if (parameters == nullptr || parameters->descriptor == nullptr) return;
    // Without a dispose proc the handle is not disposed, but the field is still cleared below.
    if (record_.handleProcs != nullptr && record_.handleProcs->disposeProc != nullptr) {
      record_.handleProcs->disposeProc(parameters->descriptor);
    }
    // Cleared so that no later code in this call reads or disposes the same handle again.
    parameters->descriptor = nullptr;
  }
  CPlayedHandle(const CPlayedHandle&) = delete;
  CPlayedHandle& operator=(const CPlayedHandle&) = delete;

 private:
  FilterRecord& record_;
};

// The document's bytes up to the first zero, one text unit each (bytes above 0x7F as Latin-1).
std::u16string WidenDocument(const std::vector<char>& bytes) {
  std::u16string text;
  for (char byte : bytes) {
    if (byte == 0) break;
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  return text;
}

// The non-empty texts between zero bytes of the played data: the preset documents it carries.
int32_t CountDocuments(const std::vector<char>& data) {
  int32_t count = 0;
  bool inDocument = false;
  for (const char byte : data) {
    // Counts each step from a zero (or the start) to a non-zero byte. "ab\0\0cd" gives 2, and an
    // empty buffer gives 0.
    if (byte != 0 && !inDocument) ++count;
    inDocument = byte != 0;
  }
  return count;
}

// Why the played output option is none of the three, or nothing. Clamped, a wrong value would send the result to a
// new document or into the photo itself, where the user asked for neither.
std::string OutputOptionFault(const ActionDescriptorSuite* suite, ActionDescriptorRef descriptor) {
  uint8_t has = 0;
  // An absent key, or a failed HasKey, is no fault.
  if (suite->HasKey(descriptor, kOutputKey, &has) != 0 || has == 0) return {};
  constexpr const char* kChoices = " (0 the current layer, 1 a new layer, 2 a new document)";
  HostCode type = 0;
  int32_t value = 0;
  // A key of another type, or an integer that cannot be read, is a fault.
  if (suite->GetType(descriptor, kOutputKey, &type) != 0 || type != kTypeInteger ||
      suite->GetInteger(descriptor, kOutputKey, &value) != 0) {
    return std::string("the output option 'pdOu' is not an integer") + kChoices;
  }
  // For example, 3 gives "the output option 'pdOu' is 3, not one of 0, 1 and 2" followed by the
  // choices.
  if (value < 0 || value > 2) {
    return "the output option 'pdOu' is " + std::to_string(value) + ", not one of 0, 1 and 2" + kChoices;
  }
  return {};
}

// True when the document holds a value for the output option.
bool ApplyDocument(CApplication& application, const std::u16string& document) {
  CSDKValueList& parameters = *application.GetSession()->GetParameters();
  CPreset preset(&application);
  // Parses the XML against the session's parameters; each parameter whose code the preset holds
  // then takes the preset's value, and the rest keep theirs.
  preset.ReadXml(document, &parameters);
  for (CSDKValue& parameter : parameters) {
    if (const CSDKValueData* value = preset.FindByKey(parameter.GetCode())) {
      static_cast<CSDKValueData&>(parameter).Assign(*value);
    }
  }
  int64_t id = preset.GetId();
  // A preset without an id takes the next unique counter value.
  if (id == 0) id = NextUniqueCounter();
  // The 64-bit id is narrowed to 32 bits when stored in the selector.
  if (CSDKValue* selector = application.FindParameter(ParameterCode::kFilterSettings))
    selector->SetValue(static_cast<int32_t>(id));
  // True only when the document itself holds the output option, not when the session merely has
  // one.
  return preset.FindByKey(ParameterCode::kOutput) != nullptr;
}

// Reads the value of one played key into its parameter: reset to the default first, clamped to the range after.
int16_t ReadKeyValue(const FilterRecord& record, ReadDescriptorToken token, CSDKValue& parameter,
                     const ActionDescriptorSuite* suite, ActionDescriptorRef descriptor, HostCode key) {
  // Assumes the record's descriptor parameters and read procs exist; the caller checks them first.
  const ReadDescriptorProcs& procs = *record.descriptorParameters->readDescriptorProcs;
  // Because of this reset, a failed read leaves the default rather than the value from the
  // last-used file or the document.
  parameter.ResetToDefault();
  // A step of 0 is treated as 1 so that the division cannot fail. Values are divided and
  // truncated: 45 with step 10 becomes 4, and 2.5 with step 1 becomes 2.
  const int32_t step = parameter.GetStep() != 0 ? parameter.GetStep() : 1;
  int16_t result = kHostNoError;
  if (parameter.GetKind() == 1) {
    HostCode unit = 0;
    double value = 0;
    // The unit is read but not used.
    result = procs.getUnitFloatProc(token, &unit, &value);
    if (result == kHostNoError) parameter.SetValue(static_cast<int32_t>(value / step));
  } else if (parameter.GetMin() == 0 && parameter.GetMax() == 1) {
    uint8_t value = 0;
    result = procs.getBooleanProc(token, &value);
    if (result == kHostNoError) parameter.SetValue(value != 0 ? 1 : 0);
  } else {
    HostCode type = 0;
    // The enumerated type is looked up on the descriptor made from the handle. Without that
    // descriptor, or for any other type, an integer is read.
    if (descriptor != nullptr && suite->GetType(descriptor, key, &type) == 0 && type == kTypeEnumerated) {
      HostCode enumType = 0;
      HostCode enumValue = 0;
      const int32_t found = suite->GetEnumerated(descriptor, key, &enumType, &enumValue);
      if (found == 0) {
        parameter.SetValue(static_cast<int16_t>(ScriptEnumToIndex(enumValue, enumType)));
      } else {
        // The suite's nonzero code, narrowed to 16 bits, becomes this key's result.
        result = static_cast<int16_t>(found);
      }
    } else {
      int32_t value = 0;
      result = procs.getIntegerProc(token, &value);
      if (result == kHostNoError) parameter.SetValue(value / step);
    }
  }
  // The clamp runs even after a failed read. For example, with a maximum of 100, a played 150
  // becomes 100.
  if (parameter.GetValue() > parameter.GetMax()) parameter.SetValue(parameter.GetMax());
  if (parameter.GetValue() < parameter.GetMin()) parameter.SetValue(parameter.GetMin());
  return result;
}

// The fallback is used when the session has no parameter with this code.
int32_t ValueOr(CApplication& application, FourCharCode code, int32_t fallback) {
  const CSDKValue* parameter = application.FindParameter(code);
  return parameter != nullptr ? parameter->GetValue() : fallback;
}

}  // namespace

int16_t ReadScriptParameters(CApplication& application, CPluginCall& call, bool* display,
                             PlayedParameters* playedReport) {
  // Fails before the report is touched.
  if (display == nullptr) return kHostParameterMissing;
  *display = true;
  PlayedParameters ignored;
  PlayedParameters& report = playedReport != nullptr ? *playedReport : ignored;
  // Reset so that nothing from an earlier call survives in the report.
  report = PlayedParameters{};
  FilterRecord* record = call.GetFilterRecord();
  // Nothing was played: the window shows, and no handle is taken over.
  if (record == nullptr || record->descriptorParameters == nullptr) return kHostNoError;
  DescriptorParameters& parameters = *record->descriptorParameters;
  // Declared before the scoped descriptor, so the descriptor is freed before the handle it was
  // made from is disposed, on every return from here on.
  CPlayedHandle played(*record);

  const ActionDescriptorSuite* suite = call.AcquireActionDescriptorSuite();
  ActionDescriptorRef made = nullptr;
  // A failed conversion counts as no descriptor; the read procs below still use the raw handle.
  if (parameters.descriptor != nullptr && suite->HandleToDescriptor(parameters.descriptor, &made) != 0) made = nullptr;
  const CScopedDescriptor descriptor(suite, made);

  std::vector<char> document;
  bool documentPlayed = false;
  int16_t result = kHostNoError;
  int32_t console = 0;
  if (descriptor.Get() != nullptr) {
    uint8_t has = 0;
    int32_t length = 0;
    documentPlayed = suite->HasKey(descriptor.Get(), kDocumentKey, &has) == 0 && has != 0;
    // One extra byte is allocated so that the buffer always ends in a zero.
    if (documentPlayed && suite->GetDataLength(descriptor.Get(), kDocumentKey, &length) == 0 && length > 0) {
      document.assign(static_cast<size_t>(length) + 1, 0);
      // A failed read empties the buffer, so the document counts 0 and its text is empty.
      if (suite->GetData(descriptor.Get(), kDocumentKey, document.data()) != 0) document.clear();
      if (!document.empty()) document[static_cast<size_t>(length)] = 0;
    }
    has = 0;
    // The console value is taken only when HasKey succeeds and reports the key. GetInteger's
    // result is not checked, so console stays 0 if that read fails.
    result = static_cast<int16_t>(suite->HasKey(descriptor.Get(), kConsoleKey, &has));
    if (result == kHostNoError && has != 0) suite->GetInteger(descriptor.Get(), kConsoleKey, &console);
    // Counts every text in the buffer, although only the first is widened and applied.
    report.documentCount = CountDocuments(document);
    report.outputFault = OutputOptionFault(suite, descriptor.Get());
    // Refused before any played value reaches the session; the display flag still follows the play
    // mode.
    if (!report.outputFault.empty()) {
      *display = parameters.playInfo == kPlayDialogDisplay;
      return kHostBadParameters;
    }
  }
  // This is true even when the key's data was empty or could not be read.
  if (documentPlayed) {
    const std::u16string text = WidenDocument(document);
    // A cut, foreign, empty or unreadable document is refused whole: a run with some or none of its values and the
    // rest from elsewhere would retouch the photo with settings nobody chose.
    if (IsDamagedDocument(text)) {
      report.damagedDocument = true;
      *display = parameters.playInfo == kPlayDialogDisplay;
      return kHostBadParameters;
    }
    report.outputPlayed = ApplyDocument(application, text);
  }
  // Only the value 1 marks a console run.
  if (console == 1) {
    if (CSDKValue* fromConsole = application.FindParameter(ParameterCode::kRunFromConsole)) fromConsole->SetValue(1);
  }
  *display = parameters.playInfo == kPlayDialogDisplay;

  // Without read procs or a handle, the result so far is returned and no key is read.
  if (parameters.readDescriptorProcs == nullptr || parameters.descriptor == nullptr) return result;
  const ReadDescriptorProcs& procs = *parameters.readDescriptorProcs;
  std::vector<HostCode> keys;
  for (const CSDKValue& parameter : *application.GetSession()->GetParameters()) {
    keys.push_back(static_cast<HostCode>(parameter.GetCode()));
  }
  keys.push_back(kProfileKey);
  // The host's key list ends with a zero; it holds each session parameter's code and the profile
  // key.
  keys.push_back(0);
  ReadDescriptorToken token = procs.openReadDescriptorProc(parameters.descriptor, keys.data());
  if (token == nullptr) return result;
  HostCode key = 0;
  HostCode type = 0;
  int32_t flags = 0;
  // Stops at the first failing key, or when the host reports no further key.
  while (result == kHostNoError && procs.getKeyProc(token, &key, &type, &flags) != 0) {
    CSDKValue* parameter = application.FindParameter(key);
    // The document's own key, and keys of no parameter, end the reading.
    if (parameter == nullptr) {
      result = kHostReadError;
      break;
    }
    result = ReadKeyValue(*record, token, *parameter, suite, descriptor.Get(), key);
    // Marked as played whether or not the value read cleanly.
    if (key == kOutputKey) report.outputPlayed = true;
  }
  // The call returns what closing the token returns.
  return procs.closeReadDescriptorProc(token);
}

int16_t WriteScriptParameters(CApplication& application, CPluginCall& call) {
  FilterRecord* record = call.GetFilterRecord();
  // Without a record or write procs, nothing is recorded and no error is reported.
  if (record == nullptr || record->descriptorParameters == nullptr ||
      record->descriptorParameters->writeDescriptorProcs == nullptr) {
    return kHostNoError;
  }
  const ActionDescriptorSuite* suite = call.AcquireActionDescriptorSuite();
  ActionDescriptorRef made = nullptr;
  const int32_t madeResult = suite->Make(&made);
  // Returns Make's error, or out-of-memory when Make reported success but gave no descriptor.
  if (madeResult != 0 || made == nullptr) return static_cast<int16_t>(madeResult != 0 ? madeResult : kHostOutOfMemory);
  const CScopedDescriptor descriptor(suite, made);

  // The output option is written as 0 when the session has no such parameter.
  suite->PutInteger(descriptor.Get(), kOutputKey, ValueOr(application, ParameterCode::kOutput, 0));
  CSDKValueList& parameters = *application.GetSession()->GetParameters();
  CPreset preset(&application);
  preset.AssignFromValues(parameters);
  // The settings selector supplies the preset id, 0 when it is absent.
  preset.SetId(ValueOr(application, ParameterCode::kFilterSettings, 0));
  std::u16string text;
  preset.WriteXml(text, &parameters, kRecordedGroups);
  // One byte per text unit: the unit's low eight bits.
  std::string bytes(text.size(), '\0');
  // Units up to 0xFF round-trip through WidenDocument, for example U+00E9 to 0xE9 and back. A
  // higher unit keeps only its low byte, so U+0141 becomes 0x41.
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  suite->PutData(descriptor.Get(), kDocumentKey, static_cast<int32_t>(bytes.size()), bytes.data());
  // Only the opacity put's result is returned; opacity defaults to 100 when the session lacks it.
  const auto result = static_cast<int16_t>(
      suite->PutInteger(descriptor.Get(), kOpacityKey, ValueOr(application, ParameterCode::kNewLayerOpacity, 100)));
  DescriptorParameters& out = *record->descriptorParameters;
  // The record receives the descriptor as a handle, and the scoped descriptor is still freed on
  // return.
  suite->AsHandle(descriptor.Get(), &out.descriptor);
  out.recordInfo = 0;
  return result;
}

// An unknown type, or a value not listed for its type, gives 0.
int32_t ScriptEnumToIndex(HostCode value, HostCode type) {
  // Returns the first matching code's index. So gsDn and otBw give 1, and any other value of their
  // types gives 0.
  const auto lookup = [value](std::initializer_list<std::pair<FourCharCode, int32_t>> items) {
    for (const auto& [code, index] : items) {
      if (static_cast<HostCode>(code) == value) return index;
    }
    return 0;
  };
  // From the first code upwards, the low 16 bits less the first code's; a value below it gives `below`.
  const auto range = [value](FourCharCode first, int32_t base, int32_t below) {
    // Compares the whole four-character codes as signed integers.
    if (static_cast<int32_t>(value) < static_cast<int32_t>(first)) return below;
    // The base is the first code's low 16 bits. For example, 'tnTa' gives 0 and 'tnTb' gives 1.
    return static_cast<int32_t>(value & 0xFFFF) - base;
  };
  switch (static_cast<FourCharCode>(type)) {
    case FourCC("tpPs"):
      return lookup({{FourCC("psAu"), 0}, {FourCC("psSm"), 1}, {FourCC("psMd"), 2}, {FourCC("psLg"), 3}});
    case FourCC("tpMm"):
      return lookup({{FourCC("mmNn"), 0}, {FourCC("mmWt"), 1}, {FourCC("mmBl"), 2}});
    case FourCC("tpPd"):
      return lookup({{FourCC("pdAu"), 0}, {FourCC("pdHi"), 1}, {FourCC("pdNm"), 2}, {FourCC("pdLw"), 3}});
    case FourCC("tpPt"):
      return lookup({{FourCC("dtFM"), 0}, {FourCC("dtFi"), 1}, {FourCC("dtMe"), 2}, {FourCC("dtML"), 3},
                     {FourCC("dtLg"), 4}});
    case FourCC("tpPu"):
      return lookup({{FourCC("slLA"), 0}, {FourCC("slLO"), 1}, {FourCC("slAO"), 2}, {FourCC("slDs"), 3}});
    case FourCC("tpGs"):
      return lookup({{FourCC("gsDn"), 1}});
    case FourCC("tpOt"):
      return lookup({{FourCC("otBw"), 1}});
    case FourCC("tpNt"):
      return range(FourCC("tnTa"), 0x5461, 0);
    case FourCC("tpFc"):
      // 'fcC3' gives 2, and any value below 'fcC1' gives 8.
      return range(FourCC("fcC1"), 0x4331, 8);
    case FourCC("tpFf"):
      return range(FourCC("ffC1"), 0x4331, 0);
    default:
      return 0;
  }
}

}  // namespace velourette
