// The filter's parameter table: the 41 user parameters with their four-character codes, in definition order,
// grouped under four headers (Detail Smoothing, Skin Tones Mask, Enhancements, Output Options), with labels,
// ranges, defaults, engine scales, control kinds, document keys, choice labels, linked codes and flag words.
// The filter window, the presets, the undo history, the host adaptors and the engine address values by these codes.
#pragma once

#include <string_view>

class CApplication;

// The standalone program and the filter plug-in key the Use Mask value as "Use Mask"; the console's edition of
// the table as "UseMask". The key matters only to documents that name the element by key.
enum class FilterTableEdition { kFilter, kConsole };

// Appends the 41 rows through CApplication::AddParameter, then gives the rows their choices, flag words and
// linked codes (a row that cannot be found again gets none).
void DefineFilterParameterTable(CApplication& application, FilterTableEdition edition = FilterTableEdition::kFilter);

// The filter function's definition pass: the table, then the application's image engine prepares its smoothing
// level tables, so that they exist before the first parameter block is built. Without an engine the table alone.
void DefineFilterParameters(CApplication& application);
