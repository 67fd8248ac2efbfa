// The filter's parameter table as a session holds it: the 41 user parameters with their four-character codes, in
// definition order, grouped under four headers (Detail Smoothing, Skin Tones Mask, Enhancements, Output Options),
// with labels, ranges, defaults, engine scales, control kinds, document keys, choice labels, linked codes and flag
// words, made from the rows of filter_parameter_rows.h. The filter window, the presets, the undo history, the host
// adaptors and the engine address values by these codes.
#pragma once

#include "app/values/sdk_value_list.h"

// The standalone program and the filter plug-in key the Use Mask value as "Use Mask"; the console's edition of
// the table as "UseMask". The key matters only to documents that name the element by key.
enum class FilterTableEdition { kFilter, kConsole };

// Appends the 41 rows to the parameter list, then gives the rows their choices, flag words and linked codes (a
// row that cannot be found again gets none).
void DefineFilterParameterTable(CSDKValueList& parameters, FilterTableEdition edition = FilterTableEdition::kFilter);

// The table with its defaults, as a fresh session holds it.
CSDKValueList FilterParameterDefaults(FilterTableEdition edition = FilterTableEdition::kFilter);
