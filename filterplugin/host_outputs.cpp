/*
 * Wraps the host's property procedures and error string for a run's outputs. Each call falls back
 * to a fixed answer when the record or the procedure it needs is absent, so callers need no checks
 * of their own.
 */
#include "filterplugin/host_outputs.h"

#include <algorithm>

namespace velourette {

namespace {

PropertyProcs* HostProperties(const FilterRecord* record) { return record != nullptr ? record->propertyProcs : nullptr; }

}  // namespace

bool HostMakesNewOutputs(const FilterRecord* record) {
  PropertyProcs* properties = HostProperties(record);
  // A host with no property procedures, or a get that fails, counts as yes.
  if (properties == nullptr || properties->getPropertyProc == nullptr) return true;
  intptr_t made = 0;
  if (properties->getPropertyProc(kPropertySignatureHost, kPropertyNewOutputs, 0, &made, nullptr) != kHostNoError) {
    return true;
  }
  return made != 0;
}

int16_t AskHostForNewOutputs(const FilterRecord* record, int32_t kind, int32_t count) {
  PropertyProcs* properties = HostProperties(record);
  if (properties == nullptr || properties->setPropertyProc == nullptr) return kHostNoError;
  const int16_t answer = properties->setPropertyProc(kPropertySignatureHost, kPropertyNewOutputs, kind, count, nullptr);
  // An undefined property means the host does not know the request, so it counts as consent rather
  // than a refusal.
  return answer == kHostPropertyUndefined ? int16_t{kHostNoError} : answer;
}

void TellHostOutputWrittenWhole(const FilterRecord* record, bool whole) {
  PropertyProcs* properties = HostProperties(record);
  if (properties == nullptr || properties->setPropertyProc == nullptr) return;
  properties->setPropertyProc(kPropertySignatureHost, kPropertyOutputWrittenWhole, 0, whole ? 1 : 0, nullptr);
}

int16_t ReportToHost(FilterRecord* record, std::string_view why) {
  if (record == nullptr || record->errorString == nullptr) return kHostBadParameters;
  // The reason is cut to leave room for the terminator: one of kErrorStringSize characters or more
  // keeps only its first kErrorStringSize - 1.
  const size_t length = std::min(why.size(), size_t{kErrorStringSize - 1});
  std::copy_n(why.data(), length, record->errorString);
  record->errorString[length] = '\0';
  return kHostReportString;
}

}  // namespace velourette
