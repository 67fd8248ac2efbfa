// What the filter asks of the host about where a run's result goes: whether an automation module will make the new
// layers or documents a run leaves its result to (the host's 'nwOu' property), whether the run's output requests are
// written whole ('whOu'), and the reason for a refusal that the host is to give its user (the filter record's error
// string).
#pragma once

#include <cstdint>
#include <string_view>

#include "hostapi/filter_record.h"

namespace velourette {

// Whether the host of the call with that filter record will have new layers or documents made from what a run
// records; true when the host does not say (a host without the property has always made them) or there is no record.
bool HostMakesNewOutputs(const FilterRecord* record);

// Tells the host that the run asks for `count` new layers (kNewOutputLayers) or documents: kHostNoError when they
// will be made (or the host does not say), else the host's refusal, which the run ends with.
int16_t AskHostForNewOutputs(const FilterRecord* record, int32_t kind, int32_t count);

// Tells the host whether the run writes every sample of each output rectangle it asks for from now on, so that the
// host need not fill outData with the layer's samples first (a host without the property fills it as always).
void TellHostOutputWrittenWhole(const FilterRecord* record, bool whole);

// Writes why the call fails into the host's error string: the result to end the call with (kHostReportString, or
// kHostBadParameters when the host offers no error string).
int16_t ReportToHost(FilterRecord* record, std::string_view why);

}  // namespace velourette
