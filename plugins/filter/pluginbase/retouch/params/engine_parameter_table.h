// The image engine's internal parameter table: the 22 settings its processors read, in the units and ranges the
// processors expect (some differ from the user's table: the threshold runs 0..100 with scale 160, the portrait
// size class has three choices). The engine rebuilds it for every pass and fills it from the user's values.
#pragma once

#include "app/values/sdk_value_list.h"

// Empties both lists, appends the 22 definitions in order (with their choices and flag words), then one value per
// definition (code, index -1, the default) in the same order.
void DefineEngineParameters(CSDKValueList& definitions, CSDKValueDataList& values);
