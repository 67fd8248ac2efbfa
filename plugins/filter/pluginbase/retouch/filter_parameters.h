// The filter function's definition pass: the parameter table into the application's session, then the
// application's image engine prepares its smoothing level tables, so that they exist before the first parameter
// block is built.
#pragma once

#include "retouch/table/filter_parameter_table.h"

class CApplication;

// Without an engine the table alone.
void DefineFilterParameters(CApplication& application, FilterTableEdition edition = FilterTableEdition::kFilter);
